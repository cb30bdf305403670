/*
 * Turns log output into plain lines that tests can compare. A daily log file is split at its
 * CRLFs, a log table is taken row by row, and both lose their time stamps the same way. The
 * remaining helpers pick the file, join lines or filter them.
 */
#include "support/daily_log.h"

#include "support/test_folder.h"

#include "platform/list_table.h"

namespace vorn::test {

namespace fs = std::filesystem;

namespace {
// 19 for date and time, then space, bar, space: the bar counts as one byte, as in Latin-1, not two
// as in UTF-8.
constexpr size_t kStamp = 22; // "yyyy-mm-dd hh:mm:ss ¦ "
}

// "a\r\n\r\nb\r\n" gives "a", "", "b": inner empty lines stay, a final eol adds none. eol must not
// be empty, or the loop would stop advancing.
std::vector<std::string> splitLines(const std::string& text, const std::string& eol) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(eol, at);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + eol.size();
    }
    return out;
}

std::string withoutStamp(const std::string& line) {
    // Cuts by length alone; shorter lines stay whole.
    return line.size() >= kStamp ? line.substr(kStamp) : line;
}

std::vector<std::string> dailyLogLines(const fs::path& file) {
    std::vector<std::string> out;
    for (const std::string& l : splitLines(TestFolder::read(file), "\r\n"))
        out.push_back(withoutStamp(l));
    return out;
}

// Names start with the date, so the greatest path is the latest day. Without a log the path is
// empty.
fs::path newestDailyLog(const fs::path& programFolder) {
    fs::path newest;
    for (const auto& e : fs::directory_iterator(programFolder))
        if (e.path().string().ends_with("_VornServer_ZIRA.log") &&
            (newest.empty() || e.path() > newest))
            newest = e.path();
    return newest;
}

std::vector<std::string> logRows(const platform::ListTable& log) {
    std::vector<std::string> out;
    for (const platform::ListRow& r : log.rows())
        out.push_back(withoutStamp(r.text()));
    return out;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

std::vector<std::string> linesContaining(const std::vector<std::string>& lines,
                                         const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos)
            out.push_back(l);
    return out;
}

} // namespace vorn::test
