// Page counts of PDF files and the page key of a document row.
//
// pdf_getPAGES asks the PDF engine's document-information reader first (the work of
// vbPDF::GetInfo, on a fresh list of sources for every file, as a fresh engine instance would
// run it) and, when that answers 0 (a file the reader cannot read, an encrypted one), the
// outside page-count tool of the settings ([Programmi] cmdPAGINE, an argument vector such as
// "qpdf --no-warn --show-pages {pdf}", whose listing of the pages it walks is counted) through
// the process runner: no shell, the path one argument of its own, a time limit of cmdTIMEOUT
// seconds.
#pragma once

#include "pdf/reader_diagnostics.h"
#include "shell/settings.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorn::platform {
class GuardedFile;
}
namespace vorn::shell {
class Services;
}

namespace vorn::print {

// The reader's reports of a damaged cross-reference section go to the daily log and to a
// status-bar panel through the shell's services.
class ShellReaderDiagnostics final : public pdf::ReaderDiagnostics {
public:
    explicit ShellReaderDiagnostics(shell::Services& services) : services_(services) {}
    void LogLine(const std::string& tag, const std::string& text,
                 const std::string& message) override;
    void StatusText(int panel, const std::string& text) override;

private:
    shell::Services& services_;
};

// Page count of the PDF file at a path text (drive letters and shares go through the path
// layer). A missing file writes the log line "    pdf_getPAGES" / "FILE NOT FOUND [fSRC]" /
// path and answers 0; 0 also when neither the engine nor the tool can count the pages. A
// damaged page tree (the engine answers 0) is counted by the tool; when the tool's count
// differs from the pages the engine's walk found, one "ATTENZIONE" line names the file and
// both counts (once for each state of the file).
// The file is opened guarded (platform::FileLayer::openGuarded: no link followed, a regular
// file only; anything else counts 0 with the line "NOT A REGULAR FILE [fSRC]"), and both the
// engine and the tool read the file so opened, never the name again.
std::int32_t pdf_getPAGES(shell::Services& services, const shell::ToolSettings& tools,
                          std::string_view pdfPath);
// The same for a file the caller has opened guarded already (the intake scan): `pdfPath` is
// the path text of the log lines. The engine reads it as its descriptor's own name, the tool is
// given the descriptor (platform::ProcessRequest::passedFile), so a name swapped after the
// open is not what either counts.
std::int32_t pdf_getPAGES(shell::Services& services, const shell::ToolSettings& tools,
                          std::string_view pdfPath, const platform::GuardedFile& file);

// The engine's count alone, as GetInfo gives it on a fresh instance: the file is indexed from
// nothing, so a file changed since an earlier count is read again. 0 for a file the engine
// cannot read; damaged cross-reference sections are reported to `diag` (may be null).
std::int32_t engineCount(const std::filesystem::path& file, pdf::ReaderDiagnostics* diag);

// The outside tool alone: the count of its output (page_count_output.h: the first line's
// whole number, or the pages of a "page N:" listing); 0 when the file is missing, the tool
// cannot be started or does not end by itself, or the output is neither form.
std::int32_t pdf_getPAGES_CPDF(shell::Services& services, const shell::ToolSettings& tools,
                               std::string_view pdfPath);
// The tool alone on a file opened guarded (0 when it is not open).
std::int32_t pdf_getPAGES_CPDF(shell::Services& services, const shell::ToolSettings& tools,
                               const platform::GuardedFile& file);

// The "PAG|PAG" key of a document row: the last two characters of the "CAP|BAC" key, "|",
// the page count as "0000" (a count above 9999 keeps all its digits). A page text that is
// not a number counts 0.
std::string pagineORDINA(std::string_view basinKey, std::string_view pages);

} // namespace vorn::print
