// The job builder's products as test stand-ins: the cover routine copies the source PDF to the
// print file (adding a page for a cover sheet), the padding appends a page, the hand-off and the
// links answer as a reachable print production and orders interface would; the listings, volume,
// labels and postcards write nothing but keep the rows they were handed. Every call is recorded
// in order.
#pragma once

#include "jobs/job_products.h"
#include "platform/list_table.h"
#include "print/page_count.h"
#include "shell/services.h"
#include "shell/settings.h"
#include "tests/jobs/intake_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace vorn::test {

class RecordingJobProducts final : public jobs::JobProducts {
public:
    RecordingJobProducts(shell::Services& services, const shell::Settings& settings)
        : svc_(services), settings_(settings) {}

    std::vector<std::string> calls;
    // What the closing outputs and the hand-off answer.
    bool outputs = true, sends = true;
    // Told each call as it is made, and each hand-off once it has copied.
    std::function<void(const std::string&)> onCall;
    std::function<void()> onSent, onInserterFile; // once the copy or the file took its name
    size_t handedOff = 0;                         // hand-offs whose copy took its name
    size_t inserterFiles = 0; // inserter files that took their name in the share
    std::vector<backoffice::InserterJob> inserterJobs; // the inserter jobs of the drops
    // With `logCopies` the drop also makes the copy among the production logs (`inserterLogs`
    // counts them; `onInserterLog` runs once one took its name).
    bool logCopies = false;
    size_t inserterLogs = 0;
    std::function<void()> onInserterLog;
    void record(std::string call) {
        calls.push_back(call);
        if (onCall)
            onCall(call);
    }
    // What logoPATH answers for every logo code (the rig writes the file).
    std::string logo;
    // What the orders interface answers: the customer id and the new order's id.
    std::string customerId = "17";
    std::string orderId = "4711";

    // The cover routine's arguments, one per print file written.
    std::vector<print::CoverArgs> covers;
    int pdfSTAMPA_FP(const print::CoverArgs& c) override {
        record("pdfSTAMPA_FP " + c.boxText);
        covers.push_back(c);
        const int pages = print::pdf_getPAGES(svc_, settings_.tools, c.source) +
                          (c.record.cover() ? (c.record.duplex() ? 2 : 1) : 0);
        makePdf(*svc_.files().native(c.destination), pages);
        return pages;
    }
    std::string logoPATH(const std::string&, bool) override { return logo; }
    bool pdf_addBLANK(const std::string& pdf) override {
        record("pdf_addBLANK");
        const int pages = print::pdf_getPAGES(svc_, settings_.tools, pdf);
        makePdf(*svc_.files().native(pdf), pages + 1);
        return true;
    }
    // The rows the last closing outputs were made from.
    std::vector<print::ListingRow> listings008, listings009;
    std::vector<print::CardRow> cards;
    print::BoxLabels printedLabels;
    bool xlsASSEMBLA(const std::string&, const std::string&, const std::string& order,
                     const std::string&, const std::vector<print::ListingRow>& rows008,
                     const std::vector<print::ListingRow>& rows009) override {
        record("xlsASSEMBLA " + order);
        listings008 = rows008;
        listings009 = rows009;
        return outputs;
    }
    bool pdfASSEMBLA(const std::string&, const std::string&, const std::string& order,
                     const std::string&, int pageLimit) override {
        record("pdfASSEMBLA " + order + " " + std::to_string(pageLimit));
        return outputs;
    }
    bool pdfSTAMPA_ETICHETTA(const print::BoxLabels& l, const std::string&) override {
        record("pdfSTAMPA_ETICHETTA");
        printedLabels = l;
        return outputs;
    }
    bool pdfSTAMPA_CARTOLINA(const std::vector<print::CardRow>& rows,
                             const std::string& file) override {
        record("pdfSTAMPA_CARTOLINA " + file);
        cards = rows;
        return outputs;
    }
    bool pdfSTAMPA_CARTOLINA_SM(const std::vector<print::CardRow>& rows, const std::string& file,
                                const std::string& tariff) override {
        record("pdfSTAMPA_CARTOLINA_SM " + file + " " + tariff);
        cards = rows;
        return outputs;
    }
    bool sendFOLDER_ToTrelPRINT(const print::HandOffArgs& a) override {
        record("send " + a.companyName + " " + a.productName + " " + a.order);
        const bool sent = sends && (!a.copying || (a.copying("hot\\") && a.copied("hot\\")));
        handedOff += sent ? 1 : 0;
        if (sent && onSent)
            onSent();
        return sent;
    }
    void initCartolineAR() override { record("initCartolineAR"); }
    // The labels a run makes: as a test sets them (the recorder makes none).
    print::BoxLabels labels;
    print::BoxLabels etichettaINIZIALIZZA(platform::ListTable& list, const std::string& code,
                                          const std::string&, const std::string& account) override {
        record("labels " + list.name() + " " + code + " " + account);
        return labels;
    }
    // The labels of a resumed job, as lvwDATA shows them.
    print::BoxLabels shownLabels;
    void showBoxLabels(const print::BoxLabels& l) override { shownLabels = l; }
    void initJSON() override { record("initJSON"); }
    void jsonGETDATALIST() override { record("jsonGETDATALIST"); }
    std::string jsonFINDCUSTOMER(const std::string& firm) override {
        record("jsonFINDCUSTOMER " + firm);
        return customerId;
    }
    std::string jsonCOMMESSA(const jobs::OrderRecord& order) override {
        record("jsonCOMMESSA " + order.customer);
        return orderId;
    }
    void jsonSTAMPA(const jobs::OrderRecord&, const jobs::PrintRecord& print) override {
        record("jsonSTAMPA " + print.idCommessa + " " + print.quantita);
    }
    std::string I40nomeJAF(const std::string& order) override {
        record("I40nomeJAF " + order);
        return "JAF_" + order;
    }
    void i40ExpQUAD(const backoffice::InserterJob& job, const backoffice::JafDrop& drop) override {
        record(std::string("i40ExpQUAD") + (drop.share ? "" : " log only"));
        inserterJobs.push_back(job);
        if (drop.share && (!drop.shareWhole || drop.shareWhole("jaf\\job.jaf"))) {
            ++inserterFiles;
            if (onInserterFile)
                onInserterFile();
        }
        if (drop.log && logCopies && (!drop.logWhole || drop.logWhole("log\\job.jaf"))) {
            ++inserterLogs;
            if (onInserterLog)
                onInserterLog();
        }
    }
    void i40FinishQUAD(const std::string& drop) override { record("i40FinishQUAD " + drop); }

private:
    shell::Services& svc_;
    const shell::Settings& settings_;
};

} // namespace vorn::test
