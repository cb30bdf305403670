// The source files read by the reader: each source document, the one GetInfo indexed last,
// and the text last loaded into the reader's parser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/source_document.h"

namespace vorn::pdf {

class SourceSet {
public:
    std::vector<SourceDocument>& documents() { return documents_; }
    const std::vector<SourceDocument>& documents() const { return documents_; }
    // 1-based index of the source GetInfo indexed, 0 = none.
    std::int32_t& current() { return current_; }
    std::int32_t current() const { return current_; }
    // The text last loaded into the reader's parser.
    std::string& parserText() { return parserText_; }
    const std::string& parserText() const { return parserText_; }

    // A new document's state.
    void Reset() { *this = SourceSet{}; }

private:
    std::vector<SourceDocument> documents_;
    std::int32_t current_ = 0;
    std::string parserText_;
};

} // namespace vorn::pdf
