// The parsed lines of the outcome reports: the fields of a registered-mail record taken by their
// fixed positions, the kept kinds of a timed-mail line, and the texts of the record's codes.
#include "backoffice/tracking_lines.h"

#include "platform/vb_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vorn::backoffice {

namespace {

// The numeric value of the code is the index, so the order of the entries must not change; entry 0
// is empty and gives "00" no text.
const std::array<const char*, 5> kStatus{"", "Consegnato al Destinatario", "Inviato in giacenza",
                                         "Non consegnabile", "In giacenza"};
const std::array<const char*, 10> kCause{"",
                                         "Invio Rifiutato",
                                         "Destinatario sconosciuto",
                                         "Destinatario irreperibile",
                                         "Destinatario deceduto",
                                         "Destinatario trasferito",
                                         "Indirizzo errato o inesatto",
                                         "Indirizzo sconosciuto o inesistente",
                                         "Compiuta Giacenza",
                                         "Indirizzo insufficiente"};

// The text of a two-character code field read by its numeric value; "" beyond the table.
template <std::size_t N>
std::string codeText(const std::array<const char*, N>& table, const std::string& code) {
    // Val gives a number, so "04" and "4" choose the same entry; in kStatus that is "In giacenza".
    const double v = vb::Val(code);
    // All three tests must pass before the cast to an index: "-1" is below the table, "05" is past
    // kStatus though still inside kCause, and ".5" would otherwise be cut down to entry 0.
    if (v < 0 || v >= static_cast<double>(N) || v != std::floor(v))
        return "";
    return table[static_cast<std::size_t>(v)];
}

} // namespace

std::string rmStatusText(const std::string& code) { return codeText(kStatus, code); }
std::string rmCauseText(const std::string& code) { return codeText(kCause, code); }

std::string parseRMRecord(const std::string& record) {
    if (vb::startsWithNoCase(record, "F00"))
        return "";
    // Mid counts from 1: the status is at 243-244, the cause at 245-246 and the date at 247-254,
    // yet the date is written before both texts. registeredOutcome relies on this order.
    return vb::Mid(record, 1, 13) + ";" + vb::Mid(record, 247, 8) + ";" +
           rmStatusText(vb::Mid(record, 243, 2)) + ";" + rmCauseText(vb::Mid(record, 245, 2));
}

std::string parsePTLine(const std::string& line) {
    if (line.empty())
        return "";
    const std::vector<std::string> f = vb::Split(line, "|");
    // The eighth field, f[7], is read below, so a shorter line is dropped here.
    if (f.size() < 8)
        return "";
    // The kind is not a field of its own: it is characters 50 to 55 of the third field.
    const std::string kind = vb::Mid(f[2], 50, 6);
    if (kind != "PI0300" && kind != "PI0303" && kind != "PI0309")
        return "";
    const std::string detail = f[7] == "NOTFOUND" ? "" : f[7];
    return f[2] + ";" + f[4] + ";" + f[5] + ";" + f[6] + ";" + detail;
}

namespace {

std::vector<std::string> parsedFields(const std::string& parsedLine, size_t count) {
    std::vector<std::string> f = vb::Split(parsedLine, ";");
    // Only ever lengthens the list, so the callers can index up to count - 1 even for an empty
    // line.
    f.resize(std::max(f.size(), count));
    return f;
}

} // namespace

RegisteredOutcome registeredOutcome(const std::string& parsedLine) {
    const std::vector<std::string> f = parsedFields(parsedLine, 4);
    // The 13 leading characters split into 1 + 12; the 12 are the key that matchReceipts looks up.
    return {vb::Left(f[0], 1), vb::Right(f[0], 12), f[1], f[2], f[3]};
}

TimedOutcome timedOutcome(const std::string& parsedLine) {
    const std::vector<std::string> f = parsedFields(parsedLine, 5);
    const std::string& d = f[1];
    // "31012024" becomes "31-01-2024"; an empty date becomes "--".
    return {f[0], vb::Mid(d, 1, 2) + "-" + vb::Mid(d, 3, 2) + "-" + vb::Mid(d, 5, 4), f[2], f[3],
            f[4]};
}

} // namespace vorn::backoffice
