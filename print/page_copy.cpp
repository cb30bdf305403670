/*
 * Builds output PDFs and copies source pages into them one at a time. writeProduct drives a run:
 * beginProductDoc opens a new engine on a scratch file, the caller's draw function fills it, and
 * EndDoc completes it before commit renames it. A pdf::RuntimeError on the way becomes a log line
 * and a false answer.
 */
#include "print/page_copy.h"

#include "shell/services.h"

#include <system_error>

namespace vorn::print {

void applyCompression(pdf::vbPDF& pdf, const PrintContext& ctx) {
    if (ctx.host.pdfCOMPRIMI())
        pdf.SetCompression(2, 4, 2);
}

void ensureOpen(const pdf::vbPDF& pdf) {
    if (!pdf.IsFileOpen())
        throw pdf::RuntimeError(pdf.ErrNumber() ? pdf.ErrNumber() : 75,
                                pdf.ErrDescription().empty() ? "Path/File access error"
                                                             : pdf.ErrDescription());
}

void beginProductDoc(pdf::vbPDF& pdf, const PrintContext& ctx, const std::string& nativePath) {
    pdf.BeginDoc(nativePath);
    ensureOpen(pdf);
    // OutputFile::commit states that the writer has already flushed the scratch file, and this
    // flag is what makes that true.
    pdf.SetFlushAtEnd(true);
    pdf.SetFont("Arial", 10);
    pdf.SetScale(3);
    applyCompression(pdf, ctx);
}

void setPrintA4(pdf::vbPDF& pdf) {
    // k converts centimetres to the document's unit: at 28.346457 points per unit it is 1, while
    // at 1 point per unit the paper becomes about 595.28 x 841.89.
    const float k = 28.346457f / pdf.ScaleFactor();
    pdf.SetPaperSize(255, 21.0f * k, 29.7f * k);
}

bool copyPage(pdf::vbPDF& pdf, const std::string& source, int page, PaperRule rule) {
    float width = 0, height = 0;
    std::int16_t rotation = 0;
    if (!pdf.GetInfoPage(source, page, width, height, rotation))
        return false;
    pdf.BeginPage();
    const bool a4 = rule == PaperRule::A4;
    if (rotation == 90) {
        a4 ? setPrintA4(pdf) : pdf.SetPaperSize(255, height, width);
        // For a page measured as 21 x 29.7 the origin moves to (29.7, 0) before the turn; at 270
        // it moves to (0, 21) instead.
        pdf.BeginSpace(height, 0, 1, 1, -90);
        pdf.ImportPage(source, page, 0, 0, 0, 0);
        pdf.EndSpace();
    } else if (rotation == 270) {
        a4 ? setPrintA4(pdf) : pdf.SetPaperSize(255, height, width);
        pdf.BeginSpace(0, width, 1, 1, -270);
        pdf.ImportPage(source, page, 0, 0, 0, 0);
        pdf.EndSpace();
    } else {
        a4 ? setPrintA4(pdf) : pdf.SetPaperSize(255, width, height);
        pdf.ImportPage(source, page, 0, 0, 0, 0);
    }
    return true;
}

void logEngineError(PrintContext& ctx, std::string_view routine, const pdf::RuntimeError& e,
                    std::string_view path) {
    ctx.services.logWRITE("ATTENZIONE", shell::kStars,
                          std::string(routine) + ": errore " + std::to_string(e.number()) + " " +
                              e.what() + " [" + std::string(path) + "]");
}

bool writeProduct(PrintContext& ctx, std::string_view routine,
                  const std::filesystem::path& destination, std::string_view subject,
                  const std::function<void(pdf::vbPDF&)>& draw, std::int32_t* pages) {
    // Declared outside the try block so that the engine is destroyed before an uncommitted scratch
    // file is dropped.
    OutputFile out(destination);
    if (pages)
        *pages = 0;
    try {
        auto pdf = ctx.newEngine();
        beginProductDoc(*pdf, ctx, out.scratch());
        draw(*pdf);
        // Held back until commit succeeds, so a failed run reports 0 pages.
        const std::int32_t written = pdf->GetPages();
        pdf->EndDoc();
        const bool committed = out.commit();
        if (pages && committed)
            *pages = written;
        return committed;
    } catch (const pdf::RuntimeError& e) {
        logEngineError(ctx, routine, e, subject);
        return false;
    }
}

} // namespace vorn::print
