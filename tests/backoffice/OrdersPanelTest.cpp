// The orders panel against a recording HTTP stub: the customer and order lists with their
// formats, the combo's item data, the customer lookup, the creation from the fields with its
// boxes, the red background on every path, and the sample request without the cookie.

#include "backoffice/orders_panel.h"

#include "backoffice/http_stub.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::test::HttpStub;
using vorn::test::RecordedRequest;
using vorn::test::ShellFixture;
using vorn::test::StubAnswer;

namespace {

// The stub compares a request's body with this text as a whole, so a load that changes even one
// blank in its query no longer gets the order list and receives "ok" instead.
const std::string kShort =
    R"({"operationName": "listCommesse","variables": {},"query": "query listCommesse($tl: Boolean) {listCommesse(tl: $tl) {id,cliente {id,nome}}}"})";

// The stub's handler reads the answer strings through this at each request, so a test can change
// customers, orders or created between two calls. Members are destroyed in reverse order of
// declaration, so the stub goes before the strings its handler reads, and the panel before the
// client and the colours it was given.
struct Rig {
    explicit Rig(std::vector<std::string> answers = {})
        : fx(std::move(answers)), stub([this](const RecordedRequest& r) {
              StubAnswer a;
              // The two order queries are told apart by their text: the short one writes
              // "{id,nome}" and the one for the highest number writes "{id, nome}" with a blank,
              // so neither can match the other's branch.
              if (r.body.find("\"clienti\"") != std::string::npos)
                  a.body = customers;
              else if (r.body == kShort)
                  a.body = orders;
              else if (r.body.find("{id,cliente {id, nome}") != std::string::npos)
                  a.body =
                      R"({"data":{"listCommesse":[{"id":"9","cliente":{"id":"1","nome":"A"},"dataCreazione":"2026-12-01","lavoro":"l","descrizione":"d","status":{"id":"1","status":"NUOVA"}},{"id":"120","cliente":{"id":"1","nome":"A"},"dataCreazione":"2026-12-01","lavoro":"l","descrizione":"d","status":{"id":"1","status":"NUOVA"}}]}})";
              else if (r.body.find("creaCommessa") != std::string::npos)
                  a.body = created;
              else
                  a.body = "ok";
              return a;
          }) {
        // The stub's address is known only once the stub exists. All members are built before this
        // body runs, so the client can be pointed at it here.
        client.setUrlCOMMESSA(stub.url() + "/query");
    }
    ShellFixture fx;
    std::string customers =
        R"({"data":{"clienti":[{"id":"3","nome":"ALFA","sub":""},{"id":"123456","nome":"Beta \u0026 \"Figli\" Srl","sub":"3"},{"id":"8","nome":"alfa","sub":""}]}})";
    std::string orders =
        R"({"data":{"listCommesse":[{"id":"41","cliente":{"id":"3","nome":"ALFA"}},{"id":"7","cliente":{"id":"8","nome":"X \u0026 Y"}}]}})";
    std::string created = R"({"data":{"creaCommessa":"912"}})";
    HttpStub stub;
    OrdersClient client{*fx.services};
    // Keeps each colour in the order the panel sets it, so a test can look at the first and the
    // last one.
    struct Colours final : OrdersPanelHost {
        std::vector<uint32_t> set;
        void formBackCOLOR(uint32_t c) override { set.push_back(c); }
    } colours;
    OrdersPanel panel{*fx.services, client, colours};
    platform::ListTable& lvwCLI() { return fx.services->window().lvwCLI; }
    platform::ListTable& lvwCOM() { return fx.services->window().lvwCOM; }
};

std::vector<std::string> cells(const platform::ListTable& t, size_t row) {
    return t.row(row).cells;
}

} // namespace

TEST(OrdersPanel, ListsLoadWithTheirFormats) {
    Rig rig;
    rig.panel.cmdJSON_Click();
    ASSERT_EQ(rig.lvwCLI().count(), 3u);
    // The row number and the id are filled with zeros to five digits: row 1 with id 3 gives 00001
    // and 00003.
    EXPECT_EQ(cells(rig.lvwCLI(), 0), (std::vector<std::string>{"00001", "00003", "ALFA", ""}));
    // All digits of a long id; an escaped quote stays as written.
    EXPECT_EQ(cells(rig.lvwCLI(), 1),
              (std::vector<std::string>{"00002", "123456", "Beta & \\\"Figli\\\" Srl", "3"}));
    // The combo keeps the id as a number without the zeros of the list, which is the form a
    // request needs.
    EXPECT_EQ(rig.panel.cmbCLI.row(0).itemData, 3);
    EXPECT_EQ(rig.panel.cmbCLI.row(1).itemData, 123456);
    EXPECT_EQ(rig.panel.txtCLI, "3"); // the first item selected
    ASSERT_EQ(rig.lvwCOM().count(), 2u);
    // An order row holds the row number, the order's id, the customer's id and the name, so order
    // 41 of customer 3 reads 00001, 00041, 00003, ALFA.
    EXPECT_EQ(cells(rig.lvwCOM(), 0),
              (std::vector<std::string>{"00001", "00041", "00003", "ALFA"}));
    EXPECT_EQ(cells(rig.lvwCOM(), 1),
              (std::vector<std::string>{"00002", "00007", "00008", "X & Y"}));
    EXPECT_EQ(rig.panel.txtCOM, "41");
    // The literal is split after the first \xA7 because a hex escape takes every hex digit that
    // follows it, and the 8 of the customer's id would become part of the escape.
    EXPECT_EQ(rig.fx.services->window().lstDATA.row(1).text(), "7\xA7"
                                                               "8\xA7X & Y");
    const auto rq = rig.stub.requests();
    // One click sends two requests, the customers first and the orders second.
    ASSERT_EQ(rq.size(), 2u);
    EXPECT_EQ(rq[1].body, kShort);
    // Red while loading, the button face on the way out.
    ASSERT_FALSE(rig.colours.set.empty());
    EXPECT_EQ(rig.colours.set.front(), kOrdersBusyColour);
    EXPECT_EQ(rig.colours.set.back(), kOrdersIdleColour);

    // The last equal name wins.
    EXPECT_EQ(rig.panel.jsonFINDCUSTOMER("Alfa"), "8");
    // The lookup ignores case and also moves the combo's selection: ALFA at index 0 and alfa at
    // index 2 both match, and the later one stays selected.
    EXPECT_EQ(rig.panel.cmbCLI.selected(), std::optional<size_t>(2));
    EXPECT_EQ(rig.panel.jsonFINDCUSTOMER("Gamma"), "");
}

TEST(OrdersPanel, EmptyAndFailedAnswers) {
    Rig rig;
    rig.panel.jsonGETDATALIST();
    rig.customers = R"({"data":{"clienti":[]}})";
    rig.orders = R"({"data":{"listCommesse":[]}})";
    rig.panel.txtCLI = "3";
    // An empty list is still a successful load. It clears the combo but does not touch the id
    // field, while the order load below empties its own field.
    EXPECT_TRUE(rig.panel.jsonGET_CLI());
    EXPECT_TRUE(rig.panel.cmbCLI.empty());
    EXPECT_EQ(rig.panel.txtCLI, "3"); // left as it was
    EXPECT_TRUE(rig.panel.jsonGET_COM());
    EXPECT_TRUE(rig.lvwCOM().empty());
    EXPECT_EQ(rig.panel.txtCOM, "");

    Rig down;
    down.panel.jsonGETDATALIST();
    down.stub.stop();
    // The marker shows that a failed load still writes the order field: x is replaced by 41, the
    // id of the first row kept from the load before.
    down.panel.txtCOM = "x";
    EXPECT_FALSE(down.panel.jsonGET_CLI());
    EXPECT_FALSE(down.panel.jsonGET_COM());
    EXPECT_EQ(down.lvwCLI().count(), 3u);
    EXPECT_EQ(down.panel.txtCOM, "41"); // from the rows of the previous load
    EXPECT_EQ(down.colours.set.back(), kOrdersIdleColour);
}

TEST(OrdersPanel, CreationFromTheFields) {
    // The scripted answers go to the two confirmations in turn. The result box between them is
    // recorded with OK, so the second creation still meets the No.
    Rig rig({"Yes", "No"});
    rig.panel.jsonGETDATALIST();
    rig.panel.txtSLA = "1";
    rig.panel.txtOPE = "100";
    rig.panel.txtLAV = "[M] Posta";
    rig.panel.txtDES = "Posta Estera";
    EXPECT_EQ(rig.panel.jsonPOST_NEWCOM(true), "912");
    const auto rq = rig.stub.requests();
    // Requests 0 and 1 are the two lists and one more goes out before the mutation, which makes it
    // number 3. The customer's id comes from the field filled by the list load. The three ids are
    // written as bare numbers, the two texts as quoted strings.
    EXPECT_EQ(
        rq[3].body,
        R"({"query":"mutation QMZ {creaCommessa(ci: {cliente: 3,operatore: 100,sla: 1,lavoro: \"[M] Posta\",descrizione: \"Posta Estera\"})}"})");
    const std::string t = rig.fx.transcript();
    EXPECT_NE(
        t.find(
            "Creare una commessa? | Vuoi creare una commessa con i dati indicati? | YesNo | Yes"),
        std::string::npos);
    // The transcript writes tabs and line breaks as backslash sequences, hence the doubled
    // backslashes. The customer's name is not among the typed fields; it belongs to id 3 of the
    // loaded list.
    EXPECT_NE(
        t.find("NUMERO COMMESSA ASSEGNATO [912] | numero commessa:\\t912\\nnome del cliente:\\tALFA"
               "\\nid del cliente:\\t3\\nSLA impostata:\\t1\\nnome operatore:\\t100"
               "\\nnome del lavoro:\\t[M] Posta\\ndescrizione job:\\tPosta Estera | OK | OK"),
        std::string::npos);
    // No: nothing created.
    EXPECT_EQ(rig.panel.jsonPOST_NEWCOM(true), "");
    // No id in the answer: the error box.
    rig.created = "{}";
    EXPECT_EQ(rig.panel.jsonPOST_NEWCOM(false), "");
    // A fresh rig brings a Yes of its own, since both answers of the first one are used up. The
    // text of the error box is checked here.
    Rig none({"Yes"});
    none.panel.jsonGETDATALIST();
    none.created = "{}";
    none.panel.txtSLA = "1";
    none.panel.txtOPE = "100";
    EXPECT_EQ(none.panel.jsonPOST_NEWCOM(true), "");
    EXPECT_NE(
        none.fx.transcript().find("OPERAZIONE ERRATA | Impossibile ottenere creare una commessa."),
        std::string::npos);
}

TEST(OrdersPanel, ChecksOfTheVerboseCreation) {
    Rig rig;
    // Only the orders are loaded, so nothing has filled the customer field and the first check
    // must stop the creation.
    rig.panel.jsonGET_COM();
    EXPECT_EQ(rig.panel.jsonPOST_NEWCOM(true), ""); // no customer chosen
    EXPECT_NE(rig.fx.transcript().find("DATI INSUFFICIENTI | Selezionare il cliente che ha "
                                       "commissionato\\nil lavoro che si sta creando. | OK"),
              std::string::npos);
    // With a customer set the first check passes. The archive can no longer be read, so the
    // creation ends at the second check with a different box.
    rig.stub.stop();
    rig.panel.txtCLI = "3";
    EXPECT_EQ(rig.panel.jsonPOST_NEWCOM(true), "");
    EXPECT_NE(rig.fx.transcript().find("IMPOSSIBILE AGGIORNARE | Impossibile leggere i dati in "
                                       "archivio\\nper ottenere il numero della commessa. | OK"),
              std::string::npos);
}

TEST(OrdersPanel, MaxSampleAndReply) {
    Rig rig;
    // The stub offers orders 9 and 120. Compared as text 9 would be the greater, so the expected
    // 120 holds the ids to their numeric order.
    EXPECT_EQ(rig.panel.jsonMAX_COM(), "120");
    rig.panel.jsonTEST();
    const auto rq = rig.stub.requests();
    ASSERT_EQ(rq.size(), 2u);
    EXPECT_EQ(
        rq[1].body,
        R"({"id_cliente": 1,"id_operatore": 100,"id_status": 1,"ricorrente": false,"arrivo_materiale": null,"sla": null,"lavoro": "breve testo che identifica il lavoro","descrizione:": "descrizione libera"})");
    // The sample request is the one that must go out without the cookie; the query for the highest
    // number, sent just before, carries it.
    EXPECT_FALSE(rq[1].has("Cookie"));
    EXPECT_TRUE(rq[0].has("Cookie"));

    std::string reply;
    rig.panel.replyBuffer = "OK 12\r\nrest";
    // The reply is cut at the first line break, so "rest" is not part of it. The result is false
    // although a line was taken, so the text has to be checked by itself.
    EXPECT_FALSE(rig.panel.getREPLY(reply));
    EXPECT_EQ(reply, "OK 12");
    rig.stub.stop();
    EXPECT_EQ(rig.panel.jsonMAX_COM(), "");
}
