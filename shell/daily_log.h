// The daily log: one file per calendar day in the program folder,
// peRC + "yyyy-mm-dd_VornServer_ZIRA.log", Windows-1252 text with CR LF line ends, opened
// and closed for every line so that a crash loses nothing and the file can be read while the
// server runs. A line is the time "yyyy-mm-dd hh:mm:ss", " ¦ " (the bar is byte A6), then
// the caller's category, separator and message joined as they are. A copy of the lines stays
// in the log mirror list (no_lstLOG), which keeps 501 lines at most.
#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_layer.h"
#include "platform/list_table.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::shell {

// The separator of a warning line ("ATTENZIONE", kStars, the message).
inline constexpr const char* kStars = " ******************** ";

class DailyLog {
public:
    // `peRC` is the program folder as a path text ending in a separator; `mirror` may be
    // null (no mirror).
    DailyLog(platform::FileLayer& files, const platform::Clock& clock, std::string peRC,
             platform::ListTable* mirror)
        : files_(files), clock_(clock), peRC_(std::move(peRC)), mirror_(mirror) {}

    // Appends one line. Date and time come from one clock reading, so a line written at
    // midnight goes whole to one file. Never throws; a line the file refuses (disk full,
    // folder gone) goes to the standard error stream instead, and never in part to the file.
    void logWRITE(std::string_view category, std::string_view separator,
                  std::string_view message) noexcept;

    // The file of the given day.
    std::string fileFor(const platform::DateTime& day) const;
    // The line as it is written (without its CR LF).
    static std::string lineFor(const platform::DateTime& t, std::string_view category,
                               std::string_view separator, std::string_view message);

    static constexpr size_t kMirrorLimit = 500; // more than this before an addition: drop one

private:
    platform::FileLayer& files_;
    const platform::Clock& clock_;
    std::string peRC_;
    platform::ListTable* mirror_;
    std::string file_;                            // the file of the last line written
    std::optional<std::filesystem::path> native_; // its native path
};

// A progress line of a progress list (the splash's, the progress panel's, the archive run's):
// the seconds since the time stored in the list's tag (seconds since midnight) in `pattern`
// ("0000.0"), a blank, the text. A run that crosses midnight keeps counting up. The list keeps
// 1,001 lines. With `select` the new line is selected; then the message loop runs once.
void wipADD(platform::ListTable& list, std::string_view text, bool select,
            const platform::Clock& clock, platform::Dialogs& dialogs,
            std::string_view pattern = "0000.0");

} // namespace vorn::shell
