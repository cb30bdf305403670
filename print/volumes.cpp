/*
 * Joins the PDFs of a job's two batch folders into numbered volumes. pdfASSEMBLA checks the folder
 * and the two codes, builds a base name for each batch and hands its folder to pdf_mergeVOLUMES,
 * which sorts the files and copies their pages into the current Volume. A volume is opened by
 * begin and closed by finish, and its path joins the answer only after its file is committed.
 * Failures travel through one flag, which can lower the caller's `complete` to false but never
 * raises it again.
 */
#include "print/volumes.h"

#include "platform/vb_format.h"
#include "print/page_copy.h"
#include "print/source_door.h"
#include "shell/services.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace vorn::print {

namespace {

// Tests plain ASCII ranges, so the locale has no say. An empty text fails, as does one with a
// blank, an accented letter or a path separator.
bool lettersAndDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// One volume being written: its engine, its file and its page count.
struct Volume {
    std::unique_ptr<pdf::vbPDF> pdf;
    std::unique_ptr<OutputFile> file;
    std::string pathText;
    int pages = 0;
};

} // namespace

std::vector<std::string> pdf_mergeVOLUMES(PrintContext& ctx, std::string_view folder,
                                          std::string_view pattern, std::string_view baseName,
                                          int pageLimit, bool* complete) {
    shell::Services& svc = ctx.services;
    std::vector<std::string> written;
    bool whole = true;
    // The destructor runs on every way out, early returns included, and writes nothing but false.
    // The caller must therefore set `complete` to true beforehand, and several calls can share one
    // flag without a later success hiding an earlier failure.
    struct Report {
        bool& whole;
        bool* out;
        ~Report() {
            if (out && !whole)
                *out = false;
        }
    } report{whole, complete};
    std::string dir(folder);
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
        dir += "\\";
    auto files = svc.files().list(dir, pattern, platform::FileLayer::Kind::Files);
    if (files.empty())
        return written;
    // Names compare as text: "10.pdf" sorts before "9.pdf", so running numbers keep their order
    // only when padded to the same width.
    std::sort(
        files.begin(), files.end(),
        [](const platform::FileInfo& a, const platform::FileInfo& b) { return a.name < b.name; });
    // With the extension dropped, "x_doc_008.pdf" gives "x_doc_008_001.pdf", then
    // "x_doc_008_002.pdf". A base name under four characters leaves an empty stem.
    const std::string stem(baseName.substr(0, baseName.size() >= 4 ? baseName.size() - 4 : 0));
    ctx.host.hBAR(0, static_cast<int>(files.size()) - 1, 0);

    int k = 1;
    Volume volume;
    // Assigning a new Volume drops the previous engine and file and sets the page count back to 0.
    // The OutputFile must exist before the document begins, because the engine writes to its
    // scratch path.
    const auto begin = [&]() -> bool {
        volume = Volume{};
        volume.pathText = stem + "_" + vb::Format(k, "000") + ".pdf";
        const auto native = svc.files().native(volume.pathText);
        if (!native)
            return whole = false;
        volume.file = std::make_unique<OutputFile>(*native);
        volume.pdf = ctx.newEngine();
        volume.pdf->SetReaderDiagnostics(&ctx.readerDiagnostics);
        beginProductDoc(*volume.pdf, ctx, volume.file->scratch());
        return true;
    };
    // EndDoc comes first, since the engine must be done with the scratch file before it is
    // committed. A failed commit does not stop the loop: the later volumes are still written.
    const auto finish = [&] {
        volume.pdf->EndDoc();
        if (volume.file->commit())
            written.push_back(volume.pathText);
        else
            whole = false;
    };

    try {
        if (!begin())
            return written;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (i % 16 == 0) {
                ctx.host.hBAR(0, static_cast<int>(files.size()) - 1, static_cast<int>(i));
                svc.dialogs().processEvents();
            }
            // Checked before a file is opened, never inside one. With a limit of 1800 and files of
            // 1000, 900 and 10 pages, the second file still joins the first (1000 < 1800) and the
            // volume grows to 1900; the third then starts volume 2.
            if (pageLimit > 0 && volume.pages >= pageLimit) {
                finish();
                ++k;
                if (!begin())
                    return written;
            }
            const std::string pathText = dir + files[i].name;
            const std::string native = ctx.native(pathText).value_or("");
            // Most files are the job's own print files, read as they are; only one the
            // engine cannot count goes through the repair door. The volume's engine reads
            // each file first and reports a damaged one, so the door does not report it again.
            std::string source = native;
            int n = volume.pdf->GetInfo(native);
            // Declared outside the `if` so that the repaired source lives until its pages have
            // been copied below.
            std::optional<SourcePdf> repaired;
            if (n <= 0) {
                repaired.emplace(ctx, pathText, SourcePdf::Report::Already);
                if (!repaired->readable()) {
                    repaired->refuse("pdf_mergeVOLUMES");
                    continue;
                }
                source = repaired->enginePath();
                n = repaired->pages();
                repaired->offer(*volume.pdf);
            }
            for (int p = 1; p <= n; ++p) {
                // A page that is not copied gets no EndPage and does not count towards the limit.
                if (!copyPage(*volume.pdf, source, p, PaperRule::OwnSize))
                    continue;
                volume.pdf->EndPage();
                ++volume.pages;
            }
        }
        // The loop closes a volume only when another file follows, so the last one is closed here.
        finish();
    } catch (const pdf::RuntimeError& e) {
        // The volume in progress is neither ended nor committed, while those committed earlier
        // stay in the answer.
        whole = false;
        logEngineError(ctx, "pdf_mergeVOLUMES", e, volume.pathText);
    }
    return written;
}

std::vector<std::string> pdfASSEMBLA(PrintContext& ctx, const VolumeArgs& args, bool* complete) {
    shell::Services& svc = ctx.services;
    std::string job = args.jobFolder;
    if (job.empty() || (job.back() != '\\' && job.back() != '/'))
        job += "\\";
    std::vector<std::string> written;
    // Raised once for both batches; the calls below can only lower it.
    if (complete)
        *complete = true;
    if (!shell::isTrue(svc.folderEXISTS(job))) {
        if (complete)
            *complete = false;
        return written;
    }
    // Both codes become part of the file names, so they are checked before any path is built from
    // them.
    if (!lettersAndDigits(args.company) || !lettersAndDigits(args.order)) {
        svc.logWRITE("ATTENZIONE", shell::kStars,
                     "pdfASSEMBLA: codice azienda o commessa non valido [" + args.company + "|" +
                         args.order + "]");
        return written;
    }
    for (const char* batch : {"008", "009"}) {
        const std::string base = job + vb::Format(svc.clock().now(), "yyyymmdd_hhmm") + "_" +
                                 args.order + "_" + args.company + "_doc_" + batch + ".pdf";
        // A batch folder without matching files adds no volumes and leaves `complete` as it was.
        const auto volumes =
            pdf_mergeVOLUMES(ctx, job + batch, "*.pdf", base, args.pageLimit, complete);
        written.insert(written.end(), volumes.begin(), volumes.end());
    }
    return written;
}

} // namespace vorn::print
