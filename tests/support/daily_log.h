// Reading the daily log back: its lines without the time stamp and separator that begin each
// one ("yyyy-mm-dd hh:mm:ss ¦ ", 22 bytes), from the file or from the window's log list.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorn::platform {
class ListTable;
}

namespace vorn::test {

// The text cut at every `eol`; a closing `eol` gives no empty last line.
std::vector<std::string> splitLines(const std::string& text, const std::string& eol = "\r\n");

// A log line without its time stamp and separator (a shorter line as it is).
std::string withoutStamp(const std::string& line);

// The lines of a daily-log file, without their time stamps (none when there is no file).
std::vector<std::string> dailyLogLines(const std::filesystem::path& file);

// The newest daily log ("<date>_VornServer_ZIRA.log") of a program folder; empty when none.
std::filesystem::path newestDailyLog(const std::filesystem::path& programFolder);

// The rows of the window's log list, without their time stamps.
std::vector<std::string> logRows(const platform::ListTable& log);

// The lines, each ended by "\n" (for a test's failure message).
std::string joinedLines(const std::vector<std::string>& lines);

// The lines that hold `part`.
std::vector<std::string> linesContaining(const std::vector<std::string>& lines,
                                         const std::string& part);

} // namespace vorn::test
