// The one way the program splits a text file into lines: metadata files, receipts, code-pool and
// outcome files. A line ends at CR LF, at CR or at LF; a last line without its end counts, and
// an ending line end makes no empty line after it.
#pragma once

#include "platform/file_layer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::records {

// The lines of the text, at most `maxLines` of them (the rest is not split).
std::vector<std::string> splitLines(std::string_view text, size_t maxLines = SIZE_MAX);

// The lines joined, each followed by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

// The lines of a text, read by number: a line beyond the last reads as "".
class TextLines {
public:
    TextLines() = default;
    explicit TextLines(std::string_view text, size_t maxLines = SIZE_MAX)
        : lines_(splitLines(text, maxLines)) {}
    explicit TextLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    size_t count() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    // Line `i` from 0; "" beyond the last.
    const std::string& line(size_t i) const;
    const std::vector<std::string>& all() const { return lines_; }
    std::vector<std::string> take() && { return std::move(lines_); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

    // The lines of a file in a folder that others can write to, read guarded (no link or FIFO
    // followed) when it holds at most `limit` bytes; none when it cannot be read or is larger
    // (`why` tells a refusal, `tooLarge` a larger file).
    static TextLines readGuarded(const platform::FileLayer& files, std::string_view path,
                                 size_t limit, platform::Refusal& why, bool& tooLarge);
    static TextLines readGuarded(const platform::FileLayer& files, std::string_view path,
                                 platform::Refusal& why);

private:
    std::vector<std::string> lines_;
};

} // namespace vorn::records
