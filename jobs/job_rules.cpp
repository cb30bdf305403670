/*
 * Decides, from a job's client, job code, tariff and reference, which accounts, approval codes,
 * labels and postcards it gets, and does the page arithmetic. Settings come in once through
 * cardAccountsFromIni; the rules after it work on their arguments alone and keep nothing between
 * calls. Several rules overlap, so the order of the tests is part of the result.
 */
#include "jobs/job_rules.h"

#include "jobs/job_files.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/services.h"

namespace vorn::jobs {

namespace {

// Whole codes are compared, case included: "Z" does not match "Z1", and an empty code matches none
// of the lists used here.
bool inList(std::string_view set, std::string_view code) {
    for (const std::string& c : vb::Split(set, "|"))
        if (c == code)
            return true;
    return false;
}

// A record shorter than expected gives an empty text instead of a read past its end. The empty
// string is static because the function returns a reference.
const std::string& field(const std::vector<std::string>& r, size_t i) {
    static const std::string empty;
    return i < r.size() ? r[i] : empty;
}

// The installation keys of the postcards and partner box labels.
constexpr const char* kCardSection = "Cartoline";
constexpr const char* kPartnerSection = "ContrattiPartner";
constexpr const char* kNoContract = "00000000";
constexpr const char* kNoCardCode = "00000";
const char* const kCardCustomers[] = {"SMART", "NORV", "QEMAR", "VELM", "JOLB"};
// Z6 is not among them, so partnerContract answers the zero contract for it.
const char* const kPartnerClients[] = {"Z1", "Z2", "Z3", "Z4", "Z5", "Z7", "Z8", "Z9", "ZA", "ZB"};

std::string lookup(const std::vector<std::pair<std::string, std::string>>& table,
                   const std::string& key, const char* fallback) {
    for (const auto& [k, v] : table)
        if (k == key)
            return v;
    return fallback;
}

} // namespace

std::string CardAccounts::contract(const std::string& customer) const {
    return lookup(contracts, customer, kNoContract);
}
std::string CardAccounts::cardCode(const std::string& customer) const {
    return lookup(codes, customer, kNoCardCode);
}
std::string CardAccounts::partnerContract(const std::string& client) const {
    return lookup(partners, client, kNoContract);
}

CardAccounts cardAccountsFromIni(const shell::Services& svc) {
    CardAccounts a;
    // A key that is blank after trimming counts as missing, so the tables never hold an empty
    // account.
    auto read = [&](const char* section, const std::string& key, const char* fallback) {
        const std::string v = vb::Trim(svc.iniREAD(section, key));
        return v.empty() ? std::string(fallback) : v;
    };
    a.contracts.emplace_back("NORV", read(kCardSection, "contratto_NORV", kNoContract));
    for (const char* c : kCardCustomers)
        a.codes.emplace_back(c, read(kCardSection, std::string("codice_") + c, kNoCardCode));
    for (const char* z : kPartnerClients)
        a.partners.emplace_back(z,
                                read(kPartnerSection, std::string("contratto_") + z, kNoContract));
    return a;
}

std::optional<CardConstants> cardConstantsFor(std::string_view t, std::string_view f,
                                              std::string_view job, const CardAccounts& a,
                                              const shell::PrintSettings& p) {
    // The first match wins, so tariff V1 takes the VELM card code even when the job code is SM,
    // and reference KA takes the SMART constants even when the job code is AR.
    const CardConstants smart{"1R", p.etiSMTmittSAP, a.cardCode("SMART"), "RACCOMANDATA SMART"};
    if (t == "V1" || t == "V2")
        return CardConstants{"1R", p.etiVMmittSAP, a.cardCode("VELM"), "RACCOMANDATA SMART"};
    if (t == "SR")
        return smart;
    if (f == "KA" || f == "KC" || job == "SM" || t == "XM" || t == "KA" || t == "KC")
        return smart;
    if (job == "AR")
        return CardConstants{"1C", a.contract("NORV"), a.cardCode("NORV"), "RACCOMANDATA RK"};
    // Reached only when the job code is not AR; a QA tariff under job code AR has already taken
    // the NORV account.
    if (t == "QA")
        return CardConstants{"1C", p.etiQAmittSAP, a.cardCode("QEMAR"), "RACCOMANDATA RK"};
    // The MARKET A/R job of JOLB matches none of the rules above: the account of its box
    // labels and a card code of its own.
    if (job == "JO" && t == "AR")
        return CardConstants{"1C", p.etiJOmittSAP, a.cardCode("JOLB"), "RACCOMANDATA RK"};
    return std::nullopt;
}

std::string cardDataMatrix(const CardConstants& c, const std::vector<std::string>& r,
                           size_t position, std::string_view omoLOTTO, std::string_view trackCode) {
    // The parts are joined without padding or length checks, so a short contract or postal code
    // shifts everything after it. Position 12 with approval "AB123456" gives "000012", "000",
    // "123456".
    return c.serviceCode + c.contract + c.cardCode + field(r, meta::kCap) + "    " +
           field(r, meta::kSenderCap) + "    " + "ZZZZZ" + "BC" +
           vb::Format(static_cast<int64_t>(position), "000000") + "000" + vb::Right(omoLOTTO, 6) +
           "OOOO" + " " + std::string(trackCode);
}

bool takesBoxLabels(std::string_view c, std::string_view job, std::string_view t) {
    // One match is enough, and each list belongs to its own argument: client, job code, tariff.
    return inList("NA|XV|OX|TE|AV|Z1|Z2|Z3|Z4|Z5|QS|QC|Z7|Z8|Z9|ZA|ZB|JO|KE|KL", c) ||
           inList("AR|RS|SM", job) || inList("KA|KB|KC|KD|V1|V2", t);
}

bool marketPostcards(std::string_view job, std::string_view t) {
    return job == "AR" || (job == "JO" && t == "AR") || t == "QA";
}

bool smartPostcards(std::string_view job, std::string_view t) {
    // JobOutputs::write asks marketPostcards first, so a job that meets both rules gets the MARKET
    // postcards.
    return job == "SM" || inList("KA|KC|SR|V2", t);
}

BatchApproval batchApproval(std::string_view batch, std::string_view t, std::string_view c,
                            std::string_view omo008, const shell::PrintSettings& p) {
    // The customers' own approval codes are the job lists' codes ([Omologazioni]), XALVUDO's
    // the [Frontespizio] omoXV8 setting.
    if (batch == "008") {
        // These clients are settled before the tariff is looked at, so they keep their own code
        // even under tariff SM.
        if (c == "JO" || inList("Z1|Z2|Z3|Z4|Z5|QS|Z7|Z8|Z9|ZA|ZB", c))
            return {std::string(omo008), ""};
        // Tariff SM also skips the renaming below: client XV under SM gets omoSM8 and keeps its
        // tag.
        if (t != "SM" && c != "KE" && c != "KL") {
            if (c == "XV")
                return {p.omoXV8, "XALVUDO"};
            if (c == "MV")
                return {std::string(omo008), "VELDRA MERSO"};
            if (c == "MP")
                return {std::string(omo008), "VELDRA MERSO PLUS"};
            return {p.omoC4, ""};
        }
        return {p.omoSM8, ""};
    }
    // Any batch other than "008" ends up here. Of the clients with a code of their own only JO
    // keeps it; KE and KL take omoC6 unless the tariff is SM.
    if (c == "JO")
        return {std::string(omo008), ""};
    if (t == "SM")
        return {p.omoSM9, ""};
    return {p.omoC6, ""};
}

// Three pages with a cover make 4 in simplex; in duplex they make 3 + 2 = 5, which is odd, so the
// total becomes 6 and a blank page is due.
int pageTotal(int pages, bool cover, bool duplex, bool* pad) {
    int total = pages;
    if (cover)
        total += duplex ? 2 : 1;
    const bool odd = duplex && total % 2 != 0;
    // Written in both cases, so a flag left over from the previous document is cleared.
    if (pad)
        *pad = odd;
    return odd ? total + 1 : total;
}

// Dividing by 2.0 keeps the half for the rounding: 5 pages give 2.5 and then 2, 7 give 3.5 and
// then 4.
int inserterAfter(int total) { return static_cast<int>(vb::Round(total / 2.0)); }

} // namespace vorn::jobs
