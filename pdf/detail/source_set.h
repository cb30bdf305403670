// The source files read by the reader: each source document, the one GetInfo indexed last,
// and the text last loaded into the reader's parser.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/docinfo.h"
#include "pdf/held_source.h"
#include "pdf/source_document.h"

namespace vorn::pdf {

class SourceSet {
public:
    // GetInfo over the sources: the file indexed once and made the current source; answers
    // the page count (ReadDocumentInfo). A source offered for the path is taken in its place.
    std::int32_t ReadInfo(const std::string& path, DocumentInfo& info,
                          ReaderDiagnostics* diagnostics,
                          const std::function<void(const RuntimeError&)>& report);
    // GetInfoPage's part over the current source (ReadPageGeometry).
    bool ReadPageGeometry(const std::string& path, std::int32_t pageNumber, float scale,
                          float& width, float& height, std::int16_t& rotate,
                          ReaderDiagnostics* diagnostics);
    // The current source, for reading it; nullptr when there is none.
    SourceDocument* FindCurrent();
    // The open file of `doc`, one of the sources, opened when it is not (OpenSourceFile).
    SourceFile& OpenFile(SourceDocument& doc);
    // Closes every open file of the sources (the indexes stay) and ends the offers.
    void CloseFiles();
    // A source read already, taken (a copy of its index, its open file shared) at the first
    // question about its path instead of opening and indexing the file.
    void Offer(std::shared_ptr<const HeldSource> source);
    // Closes the files when it goes out of scope.
    struct FilesCloser {
        SourceSet& sources;
        ~FilesCloser() { sources.CloseFiles(); }
    };
    // The text just loaded into the reader's parser.
    void SetParserText(std::string text) { parserText_ = std::move(text); }

    const std::vector<SourceDocument>& documents() const { return documents_; }
    // 1-based index of the source GetInfo indexed, 0 = none.
    std::int32_t current() const { return current_; }
    // The text last loaded into the reader's parser.
    const std::string& parserText() const { return parserText_; }

    // A new document's state.
    void Reset() { *this = SourceSet{}; }

private:
    // Appends the offered source of the path unless the list holds the path already.
    void TakeOffer(const std::string& path, const std::function<void(const RuntimeError&)>& report);

    std::vector<SourceDocument> documents_;
    std::vector<std::shared_ptr<const HeldSource>> offered_;
    std::int32_t current_ = 0;
    std::string parserText_;
};

} // namespace vorn::pdf
