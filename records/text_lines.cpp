/*
 * Splits text into lines at whichever line end it uses and joins lines with CR LF, so a text that
 * passes through both comes out with uniform ends.
 */
#include "records/text_lines.h"

namespace vorn::records {

std::vector<std::string> splitLines(std::string_view text, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size() && lines.size() < maxLines; ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // Skips the LF of a pair, which would otherwise end a second, empty line: "a\r\n\nb" gives
        // "a", "" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // An empty text thus gives no lines, and the second test keeps the rest beyond maxLines from
    // being added.
    if (start < text.size() && lines.size() < maxLines)
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out.append(l).append("\r\n");
    return out;
}

const std::string& TextLines::line(size_t i) const {
    static const std::string none;
    return i < lines_.size() ? lines_[i] : none;
}

TextLines TextLines::readGuarded(const platform::FileLayer& files, std::string_view path,
                                 size_t limit, platform::Refusal& why, bool& tooLarge) {
    const std::optional<std::string> text = files.readGuarded(path, limit, tooLarge, why);
    // An empty file gives no lines either; only the two out-values tell it from one that was not
    // read.
    return text ? TextLines(*text) : TextLines();
}

TextLines TextLines::readGuarded(const platform::FileLayer& files, std::string_view path,
                                 platform::Refusal& why) {
    const std::optional<std::string> text = files.readGuarded(path, why);
    return text ? TextLines(*text) : TextLines();
}

} // namespace vorn::records
