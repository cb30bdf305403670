// The job builder's products as test stand-ins: the cover routine copies the source PDF to the
// print file (adding a page for a cover sheet), the padding appends a page, the hand-off and the
// links answer as a reachable print production and orders interface would; the listings, volume,
// labels and postcards write nothing. Every call is recorded in order.
#pragma once

#include "jobs/job_products.h"
#include "platform/list_table.h"
#include "print/page_count.h"
#include "shell/services.h"
#include "shell/settings.h"
#include "tests/jobs/intake_fixture.h"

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
    // What logoPath answers for every logo code (the rig writes the file).
    std::string logo;
    // What the orders interface answers: the customer id and the new order's id.
    std::string customerId = "17";
    std::string orderId = "4711";

    int pdfSTAMPA_FP(const jobs::CoverRequest& c) override {
        calls.push_back("pdfSTAMPA_FP " + c.boxText);
        const int pages = print::pdf_getPAGES(svc_, settings_.tools, c.sourcePdf) +
                          (c.cover ? (c.duplex ? 2 : 1) : 0);
        makePdf(*svc_.files().native(c.printFile), pages);
        return pages;
    }
    std::string logoPath(const std::string&) override { return logo; }
    bool pdf_addBLANK(const std::string& pdf) override {
        calls.push_back("pdf_addBLANK");
        const int pages = print::pdf_getPAGES(svc_, settings_.tools, pdf);
        makePdf(*svc_.files().native(pdf), pages + 1);
        return true;
    }
    bool xlsASSEMBLA(const std::string&, const std::string&, const std::string& order,
                     const std::string&) override {
        calls.push_back("xlsASSEMBLA " + order);
        return outputs;
    }
    bool pdfASSEMBLA(const std::string&, const std::string&, const std::string& order,
                     const std::string&, int pageLimit) override {
        calls.push_back("pdfASSEMBLA " + order + " " + std::to_string(pageLimit));
        return outputs;
    }
    bool pdfSTAMPA_ETICHETTA(const std::string&) override {
        calls.push_back("pdfSTAMPA_ETICHETTA");
        return outputs;
    }
    bool pdfSTAMPA_CARTOLINA(platform::ListTable& cards, const std::string&) override {
        calls.push_back("pdfSTAMPA_CARTOLINA " + cards.name());
        return outputs;
    }
    bool pdfSTAMPA_CARTOLINA_SM(platform::ListTable& cards, const std::string&,
                                const std::string& tariff) override {
        calls.push_back("pdfSTAMPA_CARTOLINA_SM " + cards.name() + " " + tariff);
        return outputs;
    }
    bool sendFOLDER_ToTrelPRINT(const std::string& company, const std::string&,
                                const std::string& tariff, const std::string&, bool,
                                jobs::HandOffSteps* steps, bool) override {
        calls.push_back("send " + company + " " + tariff);
        if (steps && sends) {
            steps->copying("hot\\");
            steps->copied("hot\\");
        }
        return sends;
    }
    void initCartolineAR() override { calls.push_back("initCartolineAR"); }
    void etichettaINIZIALIZZA(platform::ListTable& list, const std::string& code,
                              const std::string&, const std::string& account) override {
        calls.push_back("labels " + list.name() + " " + code + " " + account);
    }
    void initJSON() override { calls.push_back("initJSON"); }
    void jsonGETDATALIST() override { calls.push_back("jsonGETDATALIST"); }
    std::string jsonFINDCUSTOMER(const std::string& firm) override {
        calls.push_back("jsonFINDCUSTOMER " + firm);
        return customerId;
    }
    std::string jsonCOMMESSA(const jobs::OrderRecord& order) override {
        calls.push_back("jsonCOMMESSA " + order.customer);
        return orderId;
    }
    void jsonSTAMPA(const jobs::OrderRecord&, const jobs::PrintRecord& print) override {
        calls.push_back("jsonSTAMPA " + print.idCommessa + " " + print.quantita);
    }
    std::string I40nomeJAF(const std::string& order) override {
        calls.push_back("I40nomeJAF " + order);
        return "JAF_" + order;
    }
    void i40ExpQUAD() override { calls.push_back("i40ExpQUAD"); }

private:
    shell::Services& svc_;
    const shell::Settings& settings_;
};

} // namespace vorn::test
