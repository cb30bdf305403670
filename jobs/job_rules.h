// The job's rules that need no file: the postcard accounts and constants of a customer, the
// box-label and postcard rules, the approval text of a batch, the page total with cover and
// duplex padding and the inserter figure.
#pragma once

#include "platform/datetime.h"
#include "shell/settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::shell {
class Services;
}

namespace vorn::jobs {

// Installation data the postcards and box labels need per customer: [Cartoline] postcard
// approval codes ("codice_<customer>") for SMART (the bureau's own SMART card), NORV, QEMAR,
// VELM and JOLB and the insurer's account number "contratto_NORV" (the other accounts are the
// box-label contract settings etiQAmittSAP, etiVMmittSAP, etiJOmittSAP), and
// [ContrattiPartner] "contratto_Z1" .. "contratto_ZB" for the partner jobs' box labels.
// Missing keys keep "00000000" and "00000".
struct CardAccounts {
    std::string contract(const std::string& customer) const;
    std::string cardCode(const std::string& customer) const;
    std::string partnerContract(const std::string& client) const;
    std::vector<std::pair<std::string, std::string>> contracts, codes, partners;
};
CardAccounts cardAccountsFromIni(const shell::Services& services);

// The postcard constants of a document (the part of the job state the card rows read).
struct CardConstants {
    std::string serviceCode, contract, cardCode, serviceText;
};
// The first rule that holds for the job's T (after the parameter table), F and job code;
// nullopt when none holds (the constants stay as they were).
std::optional<CardConstants> cardConstantsFor(std::string_view tariff, std::string_view reference,
                                              std::string_view jobCode,
                                              const CardAccounts& accounts,
                                              const shell::PrintSettings& print);

// The card row's DataMatrix text (column 6).
std::string cardDataMatrix(const CardConstants& c, const std::vector<std::string>& record,
                           size_t position, std::string_view omoLOTTO, std::string_view trackCode);

// The box-label rule, the MARKET and the SMART postcard rules of a job.
bool takesBoxLabels(std::string_view client, std::string_view jobCode, std::string_view tariff);
bool marketPostcards(std::string_view jobCode, std::string_view tariff);
bool smartPostcards(std::string_view jobCode, std::string_view tariff);

// omoLOTTO of a batch ("008" or "009"); `renamedCustomer` gets the customer text the job's
// lists take instead of their tag ("" when it stays).
struct BatchApproval {
    std::string omoLOTTO;
    std::string renamedCustomer;
};
BatchApproval batchApproval(std::string_view batch, std::string_view tariff,
                            std::string_view client, std::string_view omo008,
                            const shell::PrintSettings& print);

// Page total of a document: p pages, plus 1 with a cover sheet (2 when duplex), plus 1 when
// the duplex total is odd (then *pad is set).
int pageTotal(int pages, bool cover, bool duplex, bool* pad = nullptr);

// The inserter figure after a document of `pageTotal` pages: half of it, halves to even.
int inserterAfter(int pageTotal);

} // namespace vorn::jobs
