/*
 * Assembles mail text from labels, counts and fixed Italian phrases; its one shared state is a row
 * table filled at first use. For the job notification, each waiting file name is cut to its token,
 * the token is looked up in that table, and the rows that were hit are printed in table order.
 * Bulk requests arrive already counted in MultiSendCounts: the notification body reports folders 1
 * to 10 and the group, the multi-send alert all twelve and the group. Both bodies close with the
 * footer made from MailBranding.
 */
#include "backoffice/mail_texts.h"

#include "platform/vb_format.h"

namespace vorn::backoffice {
namespace {

constexpr const char* CRLF = "\r\n";
constexpr const char* kGroupLabel = "\\gruppo_avendro";

// Gives 9 x 5 = 45 composed rows, then the 17 of `rest`, 62 in all. Each label ends in an open
// bracket that mailCreaBODY closes after the count. Tokens must differ from one another: counting
// stops at the first match, so a second row with the same token would stay at 0.
std::vector<DocumentCounterRow> buildRows() {
    // The insurer's nine companies, five products each, in this order.
    static const char* const companies[][2] = {
        {"HX", "HXR Vita"},    {"GV", "Gavresa Vita"}, {"NA", "Assic."},
        {"NP", "Previd."},     {"FV", "Fulm. Vita"},   {"EZ", "EZU Assic."},
        {"OA", "Olpa Assic."}, {"OP", "Olpa Protez."}, {"OO", "Olpa Vita"},
    };
    static const char* const products[][2] = {
        {"PT", "[Posta Time]"},   {"AR", "[Racc Market a/r]"}, {"RS", "[Racc Market]"},
        {"PE", "[Posta Estera]"}, {"PC", "[Posta Semplice]"},
    };
    std::vector<DocumentCounterRow> rows;
    for (const auto& c : companies) {
        for (const auto& p : products) {
            std::string token = std::string("_") + p[0] + "_" + c[0] + "_";
            std::string label = std::string("Norvesta (") + c[1] + ") " + p[1] + ": [";
            // This pair has its own wording, "PC" where the composed label would say "[Posta
            // Semplice]".
            if (token == "_PC_GV_")
                label = "Norvesta (Gavresa Vita) PC: [";
            rows.push_back({token, label});
        }
    }
    static const char* const rest[][2] = {
        {"_KA_KE_", "KEZO [Racc a/r]: ["},
        // The customer's other products: KB its plain registered mail, KC and KD those of
        // its legal division (customer code KL).
        {"_KB_KE_", "KEZO [Racc]: ["},
        {"_KC_KL_", "KEZO LEGALE [Racc a/r]: ["},
        {"_KD_KL_", "KEZO LEGALE[Racc]: ["},
        {"_SM_TB_", "TEBULO [Racc Smart a/r]: ["},
        {"_JA_JO_", "JOLB [Racc Market a/r]: ["},
        {"_JK_JO_", "JOLB [Racc Market]: ["},
        {"_PE_JO_", "JOLB [Posta Estera]: ["},
        {"_PC_JO_", "JOLB [Posta Semplice]: ["},
        {"_QA_QE_", "Zirvan QEMAR [Racc Market a/r]: ["},
        {"_QR_QE_", "Zirvan QEMAR [Racc Market]: ["},
        {"_QA_QC_", "Zirvan QEMAR Tiorbana [Racc Market a/r]: ["},
        {"_QR_QC_", "Zirvan QEMAR Tiorbana [Racc Market]: ["},
        {"_QA_QS_", "Zirvan QEMAR Calvirra [Racc Market a/r]: ["},
        {"_QR_QS_", "Zirvan QEMAR Calvirra [Racc Market]: ["},
        {"_PE_QE_", "Zirvan QEMAR [Posta Estera]: ["},
        {"_PC_QE_", "Zirvan QEMAR [Posta Semplice]: ["},
    };
    for (const auto& r : rest)
        rows.push_back({r[0], r[1]});
    return rows;
}

std::string grouped(int n) { return vb::Format(n, "#,##0"); }

std::string massiviLine(const std::string& label, int count) {
    return "Massivi " + label + ": [" + grouped(count) + "]" + CRLF;
}

// n must not be negative: the cast would turn it into a huge length.
std::string line(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

} // namespace

std::string MailBranding::notice(const platform::DateTime& now) const {
    std::string out = noticeLine;
    std::string yy = vb::Format(now, "yy");
    // The search resumes behind the inserted digits, so each mark is replaced once; 4 is the
    // length of "{yy}". In 2031 a text with "2003-{yy}" becomes "2003-31".
    for (std::size_t p = 0; (p = out.find("{yy}", p)) != std::string::npos; p += yy.size())
        out.replace(p, 4, yy);
    return out;
}

// Negative counters are left out here, whereas total() adds the raw values: with folder[1] = 3,
// folder[2] = -1 and the rest 0, this gives 3 and total() gives 2.
int MultiSendCounts::notificationTotal() const {
    int sum = 0;
    for (int k = 1; k <= 10; ++k)
        if (folder[k] > 0)
            sum += folder[k];
    return sum + (group > 0 ? group : 0);
}

int MultiSendCounts::total() const {
    int sum = group;
    for (int k = 1; k <= 12; ++k)
        sum += folder[k];
    return sum;
}

std::string documentToken(std::string_view name) {
    // substr(51) throws for a name of fewer than 51 characters, hence the test. A name of 55
    // characters yields only 4, which match no row, since the tokens in the table have 7.
    if (name.size() < 52)
        return "";
    return std::string(name.substr(51, 7));
}

const std::vector<DocumentCounterRow>& documentCounterRows() {
    // Built at the first call and shared afterwards, so callers may hold the reference.
    static const std::vector<DocumentCounterRow> rows = buildRows();
    return rows;
}

std::string mailNow(const platform::DateTime& now) {
    // "mm" means the month after "dd-" but the minutes after "hh:", as in VB's Format.
    return vb::Format(now, "dd-mm-yyyy hh:mm:ss");
}

std::string mailCreaSUBJ(int waiting, const MultiSendCounts& counts,
                         const platform::DateTime& now) {
    // The group folder is not part of this sum, so requests found only there show as "[0 massiva]"
    // in the subject while the body lists them.
    int bulk = 0;
    for (int k = 1; k <= 10; ++k)
        bulk += counts.folder[k];
    return "Vorn® SERVER [" + grouped(waiting) + " buste] [" + grouped(bulk) + " massiva] " +
           mailNow(now);
}

std::string mailCreaBODY(const std::vector<std::string>& waitingFiles,
                         const MultiSendCounts& counts, const std::vector<std::string>& pathMASSI,
                         bool shippingDay, const MailBranding& brand,
                         const platform::DateTime& now) {
    const auto& rows = documentCounterRows();
    // counter[i] belongs to rows[i]. A name whose token matches no row still counts in `waiting`,
    // so the detail lines can add up to less than "Invii singoli".
    std::vector<int> counter(rows.size(), 0);
    for (const auto& name : waitingFiles) {
        std::string token = documentToken(name);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (token == rows[i].token) {
                ++counter[i];
                break;
            }
        }
    }
    std::string detail;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (counter[i] > 0)
            detail += rows[i].label + std::to_string(counter[i]) + "]" + CRLF;

    const int waiting = static_cast<int>(waitingFiles.size());
    const int bulk = counts.notificationTotal();

    std::string head1, head2;
    // Waiting documents on a day without shipping also get the second heading, so counts above 0
    // can follow it.
    if ((waiting != 0 || bulk != 0) && shippingDay) {
        head1 = "LAVORI DA POSTALIZZARE";
        head2 = "Documenti inviati a TrelPRINT per la stampa:";
    } else {
        head1 = "PER OGGI NON CI SONO LAVORI DA POSTALIZZARE";
        head2 = "Documenti presenti (non elaborati) nel server Vorn®:";
    }

    std::string envelopes;
    if (waiting == 0) {
        envelopes = std::string(CRLF) + "* NON CI SONO BUSTE" + CRLF;
    } else {
        envelopes = std::string(CRLF) + "* BUSTE" + CRLF + "Invii singoli: [" + grouped(waiting) +
                    "]" + CRLF + CRLF + "* DETTAGLIO BUSTE" + CRLF + detail;
    }

    std::string bulkPart;
    if (bulk == 0) {
        bulkPart = std::string(CRLF) + "* NON CI SONO INVII MASSIVI" + CRLF;
    } else {
        bulkPart = std::string(CRLF) + "* INVII MASSIVI" + CRLF;
        for (int k = 1; k <= 10; ++k) {
            // The conditional makes a temporary string in both cases, which the reference keeps
            // alive until the end of the pass. A list too short for k is treated like an empty
            // setting.
            const std::string& label = k < static_cast<int>(pathMASSI.size()) ? pathMASSI[k] : "";
            // A folder with requests but an empty setting is included in `bulk` yet gets no line.
            if (!label.empty() && counts.folder[k] > 0)
                bulkPart += massiviLine(label, counts.folder[k]);
        }
        if (counts.group > 0)
            bulkPart += massiviLine(std::string("[") + kGroupLabel + "]", counts.group);
    }

    return head1 + CRLF + CRLF + head2 + CRLF + line('=', 46) + CRLF + CRLF + envelopes + CRLF +
           line('-', 39) + CRLF + bulkPart + CRLF + line('-', 39) + CRLF + "Vorn® SERVER ZIRA" +
           CRLF + brand.notice(now) + CRLF + brand.webAddress + CRLF + CRLF + CRLF + ".: EOF :.";
}

std::string mailMultiBODY(const MultiSendCounts& counts, const std::vector<std::string>& pathMASSI,
                          const std::string& pathMULTI, const MailBranding& brand,
                          const platform::DateTime& now) {
    std::string lines;
    for (int k = 1; k <= 12; ++k) {
        const std::string& label = k < static_cast<int>(pathMASSI.size()) ? pathMASSI[k] : "";
        if (!label.empty() && counts.folder[k] > 0)
            lines += massiviLine(label, counts.folder[k]);
    }
    if (counts.group > 0)
        lines += massiviLine(std::string("[") + kGroupLabel + "]", counts.group);
    // The printed lines decide, not total(): requests found only in folders with an empty setting
    // also give "".
    if (lines.empty())
        return "";
    return std::string("Richieste presenti nel server Vorn:") + CRLF +
           "- files di invii multipli -------------" + CRLF + "i files sono in " +
           brand.intakeShare + pathMULTI + CRLF + line('-', 39) + CRLF + lines + line('-', 39) +
           CRLF + "Vorn SeRVer ZIRA (" + mailNow(now) + ") " + CRLF + line('-', 39) + CRLF +
           brand.notice(now) + CRLF + brand.webAddress + CRLF + CRLF + CRLF + ".: EOF :.";
}

} // namespace vorn::backoffice
