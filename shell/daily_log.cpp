#include "shell/daily_log.h"

#include "platform/codec.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"

#include <cstdio>

namespace vorn::shell {

std::string DailyLog::fileFor(const platform::DateTime& day) const {
    return peRC_ + vb::Format(day, "yyyy-mm-dd") + "_VornServer_ZIRA.log";
}

std::string DailyLog::lineFor(const platform::DateTime& t, std::string_view category,
                              std::string_view separator, std::string_view message) {
    std::string line = vb::Format(t, "yyyy-mm-dd hh:mm:ss");
    line += " ¦ ";
    line.append(category);
    line.append(separator);
    line.append(message);
    return line;
}

void DailyLog::logWRITE(std::string_view category, std::string_view separator,
                        std::string_view message) noexcept {
    try {
        const platform::DateTime now = clock_.now();
        const std::string line = lineFor(now, category, separator, message);
        if (!files_.append(fileFor(now), line + "\r\n")) {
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
            const platform::Clock& clock, platform::Dialogs& dialogs) {
    if (list.count() > 1000)
        list.remove(0);
    const double elapsed = clock.timer() - vb::Val(list.tag());
    list.add(vb::Format(elapsed, "0000.0") + " " + std::string(text));
    if (select)
        list.selectLast();
    dialogs.processEvents();
}

} // namespace vorn::shell
