#include "shell/daily_log.h"

#include "platform/codec.h"
#include "platform/outside_text.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"

#include <cstdio>

namespace vorn::shell {

namespace {

// The date, or date and time, as Format's "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss" write them,
// put together directly: every log line takes one, and the pattern need not be read each time.
std::string stamp(const platform::DateTime& t, bool withTime) {
    const int year = t.year();
    if (year < 0 || year > 9999)
        return vb::Format(t, withTime ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd");
    char text[32];
    const int n =
        withTime ? std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year,
                                 t.month(), t.day(), t.hour(), t.minute(), t.second())
                 : std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, t.month(), t.day());
    return std::string(text, static_cast<size_t>(n));
}

} // namespace

std::string DailyLog::fileFor(const platform::DateTime& day) const {
    return peRC_ + stamp(day, false) + "_VornServer_ZIRA.log";
}

std::string DailyLog::lineFor(const platform::DateTime& t, std::string_view category,
                              std::string_view separator, std::string_view message) {
    std::string line = stamp(t, true);
    line += " ¦ ";
    // A name, a field or a peer's answer in the message stays within its line: a control byte
    // in it is escaped, so that every line of the file begins with its time.
    for (const std::string_view part : {category, separator, message}) {
        if (platform::hasControlBytes(part))
            line += platform::escapeControlBytes(part);
        else
            line.append(part);
    }
    return line;
}

void DailyLog::logWRITE(std::string_view category, std::string_view separator,
                        std::string_view message) noexcept {
    try {
        const platform::DateTime now = clock_.now();
        const std::string line = lineFor(now, category, separator, message);
        // The file's native path is resolved once for its day, not for every line; a line the
        // file refuses drops it, so the next line resolves the path again.
        const std::string file = fileFor(now);
        if (file != file_) {
            file_ = file;
            native_ = files_.native(file);
        }
        if (!(native_ && platform::FileLayer::appendNative(*native_, line + "\r\n"))) {
            file_.clear();
            native_.reset();
            const std::string utf8 = platform::cp1252ToUtf8(line) + "\n";
            std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        }
        if (mirror_) {
            if (mirror_->count() > kMirrorLimit)
                mirror_->remove(0);
            mirror_->add(line);
            mirror_->selectLast();
        }
    } catch (...) {
        // The callers rely on the log never failing.
    }
}

void wipADD(platform::ListTable& list, std::string_view text, bool select,
            const platform::Clock& clock, platform::Dialogs& dialogs, std::string_view pattern) {
    if (list.count() > 1000)
        list.remove(0);
    double elapsed = clock.timer() - vb::Val(list.tag());
    if (elapsed < 0)
        elapsed += 86400;
    list.add(vb::Format(elapsed, pattern) + " " + std::string(text));
    if (select)
        list.selectLast();
    dialogs.processEvents();
}

} // namespace vorn::shell
