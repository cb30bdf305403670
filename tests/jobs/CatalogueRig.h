// A main window's state on a scratch program folder with the job catalogue over it, and
// waiting documents put into the store and lvwFILE as the intake scan lists them.
#pragma once

#include "jobs/catalogue.h"
#include "platform/vb_format.h"
#include "shell/main_window_state.h"
#include "shell/server_operations.h"
#include "shell/shell_fixture.h"
#include "support/daily_log.h"
#include "support/listed_documents.h"

#include <memory>
#include <string>
#include <vector>

namespace vorn::test {

class CatalogueRig {
public:
    explicit CatalogueRig(std::vector<std::string> answers = {},
                          const std::string& ini = std::string())
        : fx(std::move(answers)) {
        svc().ini().setFileINI(svc().peRC() + "VornSERVER_ZIRA.ini");
        if (!ini.empty())
            TestFolder::write(fx.dir / "VornSERVER_ZIRA.ini", ini);
        window = std::make_unique<shell::MainWindowState>(svc(), ops);
        catalogue =
            std::make_unique<jobs::JobCatalogue>(svc(), *window, jobs::approvalCodesFromIni(svc()));
    }

    shell::Services& svc() { return *fx.services; }
    platform::WindowState& tables() { return svc().window(); }
    platform::ListTable& lvwFILE() { return tables().lvwFILE; }

    // The 36-character CLSID of document n.
    static std::string clsid(int n) {
        return "A0000000-0000-0000-0000-" + vb::Format(static_cast<int64_t>(n), "000000000000");
    }
    // The metadata file name of document n: CLSID, 15 characters, "_TT_CC_" at 52 to 58.
    static std::string metaName(int n, const std::string& tariff, const std::string& client) {
        return clsid(n) + "_20251216070000_" + tariff + "_" + client + "_doc.txt";
    }

    // Appends a waiting document as the scan lists it; answers its CLSID.
    std::string addDocument(const std::string& tariff, const std::string& client,
                            const std::string& capBac = "EU|0164", int pages = 3) {
        const int n = static_cast<int>(lvwFILE().count()) + 1;
        const std::string id = clsid(n);
        records::WaitingDocument d;
        d.metaName = metaName(n, tariff, client);
        d.pdfName = d.metaName.substr(0, d.metaName.size() - 3) + "pdf";
        d.clsid = id;
        d.tariff = tariff;
        d.client = client;
        d.pages = pages;
        d.fileTime = "16-12-2025 07:00:00";
        d.dateKey = "20251216070000";
        d.recordClsid = id;
        d.trackCode = "98765432109" + std::to_string(n % 10);
        d.cap = "20121";
        d.basinKey = capBac;
        d.pageKey = capBac + "|" + vb::Format(static_cast<int64_t>(pages), "000");
        d.place = static_cast<size_t>(n - 1);
        d.recordLine = "record of " + id;
        listDocument(svc(), std::move(d));
        return id;
    }

    // The CLSIDs (column 6) of a list, in order.
    static std::vector<std::string> ids(const platform::ListTable& list) {
        std::vector<std::string> out;
        for (const platform::ListRow& r : list.rows())
            out.push_back(r.cell(jobs::docrow::kClsid));
        return out;
    }

    // The daily-log lines written so far, without their time stamp and separator.
    std::vector<std::string> logLines() { return vorn::test::logRows(tables().no_lstLOG); }

    ShellFixture fx;
    shell::ServerOperations ops;
    std::unique_ptr<shell::MainWindowState> window;
    std::unique_ptr<jobs::JobCatalogue> catalogue;
};

} // namespace vorn::test
