#include "print/source_door.h"

#include "platform/file_layer.h"
#include "platform/process.h"
#include "print/page_count.h"
#include "shell/services.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace vorn::print {

namespace {

bool endedWell(const platform::ProcessResult& r, const std::vector<std::string>& argv) {
    if (!r.started || r.timedOut || !r.exited)
        return false;
    if (r.exitCode == 0)
        return true;
    return r.exitCode == 3 && std::filesystem::path(argv.front()).filename() == "qpdf";
}

bool runTool(const PrintContext& ctx, const std::string& argvTemplate,
             const std::filesystem::path& in, int inFile, const std::filesystem::path& out) {
    platform::ProcessRequest request;
    // A file the door opened is handed to the tool as that open file, never by its name.
    request.argv = shell::toolArgv(
        argvTemplate, {{"in", inFile >= 0 ? std::string(platform::kPassedFileName) : in.string()},
                       {"out", out.string()}});
    if (request.argv.empty())
        return false;
    request.passedFile = inFile;
    if (ctx.settings.tools.cmdTIMEOUT > 0)
        request.timeLimit = std::chrono::seconds(ctx.settings.tools.cmdTIMEOUT);
    request.captureOutput = true; // the tools' chatter stays out of the server's own output
    // A repair tool sets up and frees a compressor for each stream it rewrites, and the C
    // library hands the memory back to the system at every free: on a volume of a few hundred
    // pages that costs several times the work. For the tool's short life its heap is kept as
    // it grew (unless the environment tunes the library itself).
    if (!std::getenv("GLIBC_TUNABLES"))
        request.environment.emplace_back(
            "GLIBC_TUNABLES",
            "glibc.malloc.trim_threshold=1073741824:glibc.malloc.top_pad=67108864");
    request.stop = &ctx.services.stopRequest();
    const platform::ProcessResult result = ctx.services.processRunner().run(request);
    std::error_code ec;
    const bool ok = endedWell(result, request.argv) && std::filesystem::is_regular_file(out, ec) &&
                    std::filesystem::file_size(out, ec) > 0;
    if (!ok)
        std::filesystem::remove(out, ec);
    return ok;
}

// What identifies a file as it stands: its path, size and modification time.
std::string fileIdentity(const std::string& native) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(native, ec);
    const auto time = std::filesystem::last_write_time(native, ec);
    return native + "|" + std::to_string(ec ? 0 : size) + "|" +
           std::to_string(time.time_since_epoch().count());
}

} // namespace

bool repairPdf(const PrintContext& ctx, const std::filesystem::path& in,
               const std::filesystem::path& out,
               const std::function<bool(const std::filesystem::path&)>& accept, int inFile) {
    std::error_code ec;
    for (const std::string* tool :
         {&ctx.settings.tools.cmdRIPARA, &ctx.settings.tools.cmdRIPARA2}) {
        std::filesystem::remove(out, ec);
        if (runTool(ctx, *tool, in, inFile, out) && accept(out))
            return true;
    }
    std::filesystem::remove(out, ec);
    return false;
}

SourcePdf::SourcePdf(PrintContext& ctx, std::string_view pathText, Report report)
    : ctx_(ctx), pathText_(pathText) {
    // Taken whatever this door reads: a kept source is held from one product to the next only.
    const std::shared_ptr<const pdf::HeldSource> kept = std::move(ctx.keptSource);
    ctx.keptSource.reset();
    // The file a product kept (the padded source, written by the server itself and held open
    // as written) serves while the name still names it: what is read is then that open file.
    const auto native = ctx.services.files().native(pathText);
    if (!native)
        return;
    if (kept && kept->Path() == native->string() && kept->Pages() > 0 && kept->Unchanged()) {
        enginePath_ = native->string();
        held_ = kept;
        pages_ = held_->Pages();
        state_ = State::Readable;
        return;
    }
    // Otherwise the file is opened guarded (no link followed, a regular file only: a
    // customer's folder may hold anything at the name), and everything the door does reads that
    // open file: the engine's reading, the page-count tool and the repair tools. A name swapped
    // after the open is not what is printed.
    const platform::GuardedFile file =
        ctx.services.files().openGuarded(pathText, platform::FileLayer::Access::Read);
    if (!file)
        return;
    enginePath_ = native->string();
    held_ = pdf::HeldSource::Adopt(::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0), enginePath_,
                                   report == Report::Reader ? &ctx.readerDiagnostics : nullptr);
    pages_ = held_->Pages();
    if (pages_ > 0) {
        state_ = State::Readable;
        return;
    }
    held_.reset();
    state_ = State::Unreadable;
    const auto temp = ctx.services.files().native(ctx.services.tempPERC());
    if (!temp)
        return;
    std::error_code ec;
    std::filesystem::create_directories(*temp, ec);
    repaired_ = *temp / ("_VornSERVER_Ripara_" + std::to_string(::getpid()) + "_" +
                         std::to_string(++ctx.scratchSerial) + ".temp");
    // What the outside tool counts in the original is what a copy must hold.
    const int expected = pdf_getPAGES_CPDF(ctx.services, ctx.settings.tools, file);
    if (expected <= 0)
        return;
    std::shared_ptr<const pdf::HeldSource> copy;
    const auto sameCount = [&](const std::filesystem::path& repaired) {
        copy = pdf::HeldSource::Read(repaired.string(), nullptr);
        return copy->Pages() == expected;
    };
    if (!repairPdf(ctx, *native, repaired_, sameCount, file.fd()))
        return;
    pages_ = expected;
    state_ = State::Repaired;
    enginePath_ = repaired_.string();
    held_ = std::move(copy);
}

SourcePdf::~SourcePdf() {
    if (!repaired_.empty()) {
        std::error_code ec;
        std::filesystem::remove(repaired_, ec);
    }
}

void SourcePdf::offer(pdf::vbPDF& pdf) const {
    if (held_)
        pdf.OfferSource(held_);
}

void SourcePdf::refuse(std::string_view routine) {
    if (state_ != State::Unreadable)
        return;
    const auto native = ctx_.services.files().native(pathText_);
    if (!ctx_.services.firstNotice("SourcePdf|" +
                                   fileIdentity(native ? native->string() : pathText_)))
        return;
    ctx_.services.logWRITE("ATTENZIONE", shell::kStars,
                           std::string(routine) + ": PDF non leggibile, documento non stampato [" +
                               pathText_ + "]");
    ctx_.host.mailSEND_WARNING("PDF NON LEGGIBILE",
                               "Il file PDF non si può leggere, neppure riparato, e non è stato "
                               "stampato:\r\n" +
                                   pathText_);
}

} // namespace vorn::print
