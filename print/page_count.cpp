#include "print/page_count.h"

#include "pdf/docinfo.h"
#include "platform/file_layer.h"
#include "platform/process.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/page_count_output.h"
#include "shell/services.h"

#include <chrono>
#include <sys/stat.h>
#include <vector>

namespace vorn::print {

namespace {

constexpr const char* kTag = "    pdf_getPAGES";

// The engine's count with what the reader found, as GetInfo gives it on a fresh instance.
std::int32_t countInto(const std::filesystem::path& file, pdf::ReaderDiagnostics* diag,
                       pdf::DocumentInfo& info) {
    std::vector<pdf::SourceDocument> sources;
    std::int32_t current = 0;
    try {
        return pdf::ReadDocumentInfo(sources, current, file.string(), info, diag,
                                     [](const pdf::RuntimeError&) {});
    } catch (const std::exception&) {
        return 0;
    }
}

// A damaged page tree is counted by the tool; when the tool's count still differs from the
// pages the engine's walk found, one warning names the file and both counts. It is written
// once per file state, since the intake counts a waiting file at every scan.
void warnDisagreement(shell::Services& services, std::string_view pdfPath,
                      const platform::GuardedFile& file, const pdf::DocumentInfo& info,
                      std::int32_t toolPages) {
    if (!info.damagedTree || toolPages == info.walkedPages)
        return;
    struct stat st {};
    (void)::fstat(file.fd(), &st);
    const std::string key = "pdf_getPAGES|" + std::string(pdfPath) + "|" +
                            std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "|" +
                            std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) +
                            "." + std::to_string(st.st_mtim.tv_nsec) + "|" +
                            std::to_string(info.walkedPages) + "|" + std::to_string(toolPages);
    if (!services.firstNotice(key))
        return;
    services.logWRITE("ATTENZIONE", shell::kStars,
                      "pdf_getPAGES: PAGINE DISCORDI [" + std::string(pdfPath) + "] lettore PDF " +
                          std::to_string(info.walkedPages) + ", programma esterno " +
                          std::to_string(toolPages));
}

} // namespace

// Building the list of sources here rather than a whole vbPDF spares the set-up of an output
// document that a count never writes.
std::int32_t engineCount(const std::filesystem::path& file, pdf::ReaderDiagnostics* diag) {
    pdf::DocumentInfo info;
    return countInto(file, diag, info);
}

void ShellReaderDiagnostics::LogLine(const std::string& tag, const std::string& text,
                                     const std::string& message) {
    services_.logWRITE(tag, text, message);
}

void ShellReaderDiagnostics::StatusText(int panel, const std::string& text) {
    services_.dialogs().setStatusText(panel, text);
}

std::int32_t pdf_getPAGES(shell::Services& services, const shell::ToolSettings& tools,
                          std::string_view pdfPath) {
    const platform::GuardedFile file =
        services.files().openGuarded(pdfPath, platform::FileLayer::Access::Read);
    return pdf_getPAGES(services, tools, pdfPath, file);
}

std::int32_t pdf_getPAGES(shell::Services& services, const shell::ToolSettings& tools,
                          std::string_view pdfPath, const platform::GuardedFile& file) {
    // Only a regular file reached without a link is read, by the engine or the tool: a FIFO
    // would hold either, a link could name any file of the server's.
    if (!file) {
        const platform::Refusal why = file.refusal();
        services.logWRITE(kTag,
                          platform::isPlanted(why) || why == platform::Refusal::Folder
                              ? "NOT A REGULAR FILE [fSRC]"
                              : "FILE NOT FOUND [fSRC]",
                          pdfPath);
        return 0;
    }
    ShellReaderDiagnostics diag(services);
    pdf::DocumentInfo info;
    const std::int32_t pages = countInto(file.openName(), &diag, info);
    if (pages > 0)
        return pages;
    const std::int32_t toolPages = pdf_getPAGES_CPDF(services, tools, file);
    warnDisagreement(services, pdfPath, file, info, toolPages);
    return toolPages;
}

std::int32_t pdf_getPAGES_CPDF(shell::Services& services, const shell::ToolSettings& tools,
                               std::string_view pdfPath) {
    const platform::GuardedFile file =
        services.files().openGuarded(pdfPath, platform::FileLayer::Access::Read);
    return pdf_getPAGES_CPDF(services, tools, file);
}

std::int32_t pdf_getPAGES_CPDF(shell::Services& services, const shell::ToolSettings& tools,
                               const platform::GuardedFile& file) {
    if (!file)
        return 0;
    platform::ProcessRequest request;
    // The tool opens the file the server checked, handed to it as its descriptor 3.
    request.argv = shell::toolArgv(tools.cmdPAGINE, {{"pdf", platform::kPassedFileName}});
    if (request.argv.empty())
        return 0;
    request.passedFile = file.fd();
    request.captureOutput = true;
    if (tools.cmdTIMEOUT > 0)
        request.timeLimit = std::chrono::seconds(tools.cmdTIMEOUT);
    request.whileWaiting = [&services] { services.dialogs().processEvents(); };
    request.stop = &services.stopRequest();
    const platform::ProcessResult result = services.processRunner().run(request);
    // A tool that did not end by itself gave no answer: its listing may be cut short.
    if (!result.started || !result.exited || result.timedOut || result.stopped)
        return 0;
    return pageCountFromOutput(result.text());
}

std::string pagineORDINA(std::string_view basinKey, std::string_view pages) {
    const auto value = vb::tryCDbl(pages);
    const std::int64_t n = value ? static_cast<std::int64_t>(*value) : 0;
    return vb::Right(basinKey, 2) + "|" + vb::Format(n, "0000");
}

} // namespace vorn::print
