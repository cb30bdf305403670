// The one door through which every print product reads a source PDF. A file the engine can
// read is read as it is. A file it cannot read (encrypted with an empty user password, a
// damaged cross-reference table, junk around the file) is first rewritten by the repair tools
// of the settings ([Programmi] cmdRIPARA, then cmdRIPARA2: argument vectors, no shell, the
// time limit cmdTIMEOUT) into a scratch file, and read from there. A file that cannot be read
// either way is refused (also one the outside page-count tool cannot count: a copy is taken
// only when it holds as many pages as the tool counts in the original, so a tool that makes a
// blank page of a broken file never has it printed): a line in the daily log and a warning mail
// (once per file and run), and the product writes nothing for it, so it is never printed as blank
// pages.
//
// The door reads the file once (pdf/held_source.h): the engine that copies its pages is offered
// that reading (offer), so the file is neither opened nor indexed again for the copy. It opens
// the file guarded (no link followed, a regular file only) and reads, counts and repairs that
// open file, never the name again.
#pragma once

#include "pdf/held_source.h"
#include "print/print_context.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vorn::print {

// Rewrites `in` into `out` with the repair tools: cmdRIPARA, then cmdRIPARA2 when the first
// did not end well or its output fails `accept`. A tool ends well when it exits with 0 within
// the time limit (qpdf also with 3, its "done with warnings") and leaves a non-empty `out`.
// True when one tool's output was accepted; otherwise `out` is removed. With `inFile` (a
// descriptor of `in` opened and checked by the caller) the tools read that open file, handed to
// them as platform::kPassedFileName, and never the name `in`.
bool repairPdf(const PrintContext& ctx, const std::filesystem::path& in,
               const std::filesystem::path& out,
               const std::function<bool(const std::filesystem::path&)>& accept, int inFile = -1);

class SourcePdf {
public:
    enum class State { Missing, Readable, Repaired, Unreadable };

    // Whether the door's own reading reports a damaged cross-reference section: not when the
    // caller's engine has read the file and reported it already.
    enum class Report { Reader, Already };

    // Looks at the file of the path text and, when the engine cannot read it, repairs it. The
    // source a product kept for the next one (PrintContext::keptSource) is taken here and
    // serves as the reading when it is the file of the path, unchanged.
    SourcePdf(PrintContext& ctx, std::string_view pathText, Report report = Report::Reader);
    ~SourcePdf(); // removes the repaired copy
    SourcePdf(const SourcePdf&) = delete;
    SourcePdf& operator=(const SourcePdf&) = delete;

    State state() const { return state_; }
    bool readable() const { return state_ == State::Readable || state_ == State::Repaired; }
    // The native path the engine is to read: the file itself, or its repaired copy.
    const std::string& enginePath() const { return enginePath_; }
    // The engine's page count of what it reads (0 unless readable).
    int pages() const { return pages_; }
    const std::string& pathText() const { return pathText_; }
    // The reading of what the engine is to read (null unless readable).
    const std::shared_ptr<const pdf::HeldSource>& held() const { return held_; }
    // Offers that reading to an engine begun for its output document.
    void offer(pdf::vbPDF& pdf) const;

    // For a refused file: the ATTENZIONE line naming the file and the routine, and the
    // warning mail; both only the first time this file (as it stands) is refused in the run.
    void refuse(std::string_view routine);

private:
    PrintContext& ctx_;
    std::string pathText_;
    std::string enginePath_;
    std::filesystem::path repaired_;
    std::shared_ptr<const pdf::HeldSource> held_;
    State state_ = State::Missing;
    int pages_ = 0;
};

} // namespace vorn::print
