// The sources over their reader: indexing, the current source and its open file.
#include "pdf/detail/source_set.h"

#include "pdf/source_files.h"

namespace vorn::pdf {

std::int32_t SourceSet::ReadInfo(const std::string& path, DocumentInfo& info,
                                 ReaderDiagnostics* diagnostics,
                                 const std::function<void(const RuntimeError&)>& report) {
    // Runs first, so that a matching offered index is already in documents_ when ReadDocumentInfo
    // searches or extends the list.
    TakeOffer(path, report);
    return ReadDocumentInfo(documents_, current_, path, info, diagnostics, report);
}

bool SourceSet::ReadPageGeometry(const std::string& path, std::int32_t pageNumber, float scale,
                                 float& width, float& height, std::int16_t& rotate,
                                 ReaderDiagnostics* diagnostics) {
    return pdf::ReadPageGeometry(documents_, current_, path, pageNumber, scale, width, height,
                                 rotate, diagnostics);
}

SourceDocument* SourceSet::FindCurrent() {
    // current_ counts from 1, and 0 or less means no current source: 3 selects documents_[2]. The
    // pointer returned goes stale when documents_ grows, as in TakeOffer.
    if (current_ <= 0 || static_cast<std::size_t>(current_) > documents_.size())
        return nullptr;
    return &documents_[static_cast<std::size_t>(current_ - 1)];
}

SourceFile& SourceSet::OpenFile(SourceDocument& doc) { return OpenSourceFile(documents_, doc); }

void SourceSet::CloseFiles() {
    CloseSourceFiles(documents_);
    // Offers not yet taken are dropped too, since each may hold a share of an open file.
    offered_.clear();
}

void SourceSet::Offer(std::shared_ptr<const HeldSource> source) {
    // Sources without a document are ignored here, which lets TakeOffer dereference Document()
    // unchecked.
    if (source && source->Document())
        offered_.push_back(std::move(source));
}

void SourceSet::TakeOffer(const std::string& path,
                          const std::function<void(const RuntimeError&)>& report) {
    if (offered_.empty())
        return;
    const std::string key = SourceKey(path);
    // A source already in the list wins over an offer with the same key, so no duplicate is added
    // and no error is reported twice.
    for (const SourceDocument& d : documents_)
        if (d.key == key)
            return;
    for (const auto& held : offered_) {
        const SourceDocument& doc = *held->Document();
        if (doc.key != key)
            continue;
        // Copies the index but shares the open file through its shared_ptr.
        documents_.push_back(doc);
        // What the reading recorded is recorded by this instance too, as its own reading would.
        if (doc.errorNumber != 0 && report)
            report(RuntimeError(doc.errorNumber, doc.errorText));
        return;
    }
}

} // namespace vorn::pdf
