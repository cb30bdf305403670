// The box labels of the real products: what a run makes is answered as a value and shown in
// lvwDATA; a "NO" clearing (the run of a job without label code, the reset after every scan)
// makes no rows and keeps the texts of the labels shown last, a resumed job's included.
#include "app/wiring.h"
#include "jobs/catalogue.h"
#include "jobs/server_job_products.h"
#include "platform/dialogs.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::e2e::ProgramFolder;

TEST(BoxLabelsProducts, ANoClearingKeepsTheTextsOfTheLabelsShownLast) {
    ProgramFolder f;
    shell::Server::Options o;
    o.programFolder = f.dir.path();
    o.dialogs =
        std::make_unique<platform::ScriptedDialogs>(std::vector<std::string>{}, "", [](int) {});
    shell::Server server(std::move(o));
    app::Wiring wiring(server);
    jobs::ServerJobProducts products(server, {.print = wiring.print().context(),
                                              .pictures = wiring.print().pictures(),
                                              .orders = wiring.links().orders(),
                                              .panel = wiring.links().panel(),
                                              .inserter = wiring.links().inserter()});
    const jobs::JobCatalogue catalogue(server.services(), server.window(),
                                       jobs::approvalCodesFromIni(server.services()));
    platform::WindowState& w = server.services().window();
    shell::WaitingStore& store = server.services().waiting();

    // One RS document in lvwRS, whose texts the catalogue set in the store.
    records::WaitingDocument d;
    d.metaName = "doc.txt";
    d.pages = 6;
    d.tariff = "RS";
    d.client = "NA";
    d.trackCode = "123456789018";
    d.cap = "37100";
    const shell::ListedDocument e{store.add(d), "", "CP|0001"};
    store.list(w.lvwRS.name()).entries.push_back(e);
    w.lvwRS.add(shell::documentRow(store.document(e), e));
    const shell::DocumentList& rs = store.list(w.lvwRS.name());
    ASSERT_EQ(rs.customer, std::string("NORVESTA\xA7"
                                       "ASSICURAZIONI"));

    const print::BoxLabels made = products.etichettaINIZIALIZZA(w.lvwRS, "RS", rs.customer, "");
    EXPECT_EQ(made.customerText, rs.customer);
    EXPECT_EQ(made.approvalCodes, rs.approvals);
    ASSERT_EQ(made.rows.size(), 1u);
    EXPECT_EQ(w.lvwDATA.count(), 1u);
    EXPECT_EQ(w.lvwDATA.tag(), rs.customer);

    // The reset after a scan, then a job without label code: no rows, the texts kept.
    products.etichettaINIZIALIZZA_ALL();
    EXPECT_TRUE(w.lvwDATA.empty());
    const print::BoxLabels none = products.etichettaINIZIALIZZA(w.lvwFILE, "NO", "", "");
    EXPECT_EQ(none, (print::BoxLabels{made.customerText, made.approvalCodes, {}}));
    EXPECT_TRUE(w.lvwDATA.empty());
    EXPECT_EQ(w.lvwDATA.tag(), made.customerText);
    EXPECT_EQ(w.lvwDATA.toolTip(), made.approvalCodes);

    // A resumed job's labels shown: a later "NO" keeps theirs.
    const print::BoxLabels resumed{"JOLB", "AAAAAAAAA", made.rows};
    products.showBoxLabels(resumed);
    EXPECT_EQ(w.lvwDATA.count(), 1u);
    EXPECT_EQ(products.etichettaINIZIALIZZA(w.lvwFILE, "NO", "", ""),
              (print::BoxLabels{"JOLB", "AAAAAAAAA", {}}));
    EXPECT_EQ(w.lvwDATA.tag(), "JOLB");
}
