// The outcome-report parsers over arbitrary report bytes, read both ways: as registered-mail
// records (326-byte pieces up to the first carriage return, as the tracking run cuts them) and
// as timed-mail lines (pieces between line feeds). A record's line holds its code and date
// fields at their positions and a status and cause text from the tables; a timed-mail line is
// kept exactly when it has eight "|" fields and a kept kind, and then joins those fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "backoffice/tracking_lines.h"

namespace {

// The text `from` bytes into `s`, `count` long at most; "" past its end.
std::string piece(const std::string& s, std::size_t from, std::size_t count) {
    return from < s.size() ? s.substr(from, count) : std::string();
}

// A code text is "" or plain ASCII without the separator, and a digit code 1-4 always names one.
bool plainText(const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= ' ' && c < 127 && c != ';'; });
}

void checkRecord(const std::string& record) {
    using vorn::backoffice::parseRMRecord;
    const std::string line = parseRMRecord(record);
    const bool skipped = record.size() >= 3 && (record[0] == 'F' || record[0] == 'f') &&
                         record[1] == '0' && record[2] == '0';
    if (skipped != line.empty())
        std::abort();
    if (skipped)
        return;
    const std::string head = piece(record, 0, 13) + ";" + piece(record, 246, 8) + ";";
    if (line.compare(0, head.size(), head) != 0)
        std::abort();
    const std::string texts = line.substr(head.size());
    const std::size_t sep = texts.find(';');
    if (sep == std::string::npos || !plainText(texts.substr(0, sep)) ||
        !plainText(texts.substr(sep + 1)))
        std::abort();
    const std::string status = piece(record, 242, 2);
    if (status.size() == 2 && status[0] == '0' && status[1] >= '1' && status[1] <= '4' && sep == 0)
        std::abort();
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
        out.push_back(line.substr(from, bar - from));
    out.push_back(line.substr(from));
    return out;
}

void checkLine(const std::string& line) {
    const std::string parsed = vorn::backoffice::parsePTLine(line);
    const std::vector<std::string> f = fields(line);
    bool kept = false;
    if (!line.empty() && f.size() >= 8) {
        const std::string kind = piece(f[2], 49, 6);
        kept = kind == "PI0300" || kind == "PI0303" || kind == "PI0309";
    }
    if (!kept) {
        if (!parsed.empty())
            std::abort();
        return;
    }
    const std::string detail = f[7] == "NOTFOUND" ? "" : f[7];
    if (parsed != f[2] + ";" + f[4] + ";" + f[5] + ";" + f[6] + ";" + detail)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string report(reinterpret_cast<const char*>(data), size);
    const std::string content = report.substr(0, report.find('\r'));
    for (std::size_t at = 0; at < content.size(); at += 326)
        checkRecord(content.substr(at, 326));
    std::size_t from = 0;
    for (std::size_t lf; (lf = content.find('\n', from)) != std::string::npos; from = lf + 1)
        checkLine(content.substr(from, lf - from));
    checkLine(content.substr(from));
    return 0;
}
