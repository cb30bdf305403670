#include "print/blank_page.h"

#include "platform/vb_text.h"
#include "print/page_copy.h"
#include "print/source_door.h"
#include "records/metadata_file.h"
#include "shell/services.h"

namespace vorn::print {

namespace {

void warn(PrintContext& ctx, const std::string& why, std::string_view path) {
    ctx.services.logWRITE("ATTENZIONE", shell::kStars,
                          "pdf_addBLANK: pagina bianca non aggiunta, " + why + " [" +
                              std::string(path) + "]");
}

} // namespace

bool pdf_addBLANK(PrintContext& ctx, std::string_view pdfPath) {
    const std::string tag = routineTag("pdf_addBLANK");
    ctx.services.logWRITE(tag, "AVVIO", "");
    if (!shell::isTrue(ctx.services.fileEXISTS(pdfPath))) {
        ctx.services.logWRITE(tag, "FILE NOT FOUND [fDST]", pdfPath);
        return false;
    }
    bool added = false;
    SourcePdf source(ctx, pdfPath);
    if (!source.readable()) {
        warn(ctx, "file non leggibile", pdfPath);
    } else {
        OutputFile out(*ctx.services.files().native(pdfPath));
        try {
            auto pdf = ctx.newEngine();
            beginProductDoc(*pdf, ctx, out.scratch());
            source.offer(*pdf);
            const int n = source.pages();
            for (int p = 1; p <= n; ++p)
                if (copyPage(*pdf, source.enginePath(), p, PaperRule::OwnSize))
                    pdf->EndPage();
            pdf->BeginPage();
            pdf->EndPage();
            // The engine's own count of the pages it wrote: the copy is not read back for it.
            const int written = pdf->GetPages();
            // The padded file is kept open as it was written, for the print file made from it
            // next: the source is read once for both.
            const auto padded = pdf->EndDocHeld(out.destination().string());
            if (written == n + 1) {
                // The padded copy is flushed before it replaces the source; the folder is not:
                // a rename lost in a crash leaves the source as it came, whole, which a job
                // pads again or (past the document's point of no return) keeps unpadded, its
                // print file holding the padding page already.
                added = out.commit(platform::ReplacingFile::Folder::Unflushed);
                if (!added)
                    warn(ctx, "il file non si può sostituire", pdfPath);
                else if (padded->Pages() == written)
                    ctx.keptSource = padded;
            } else {
                warn(ctx,
                     "pagine copiate " + std::to_string(written > 0 ? written - 1 : 0) + " su " +
                         std::to_string(n),
                     pdfPath);
            }
        } catch (const pdf::RuntimeError& e) {
            warn(ctx, "errore " + std::to_string(e.number()) + " " + e.what(), pdfPath);
        }
    }
    // A source kept as it came (not padded, not repaired) is read as it was for the print file.
    if (!added && source.state() == SourcePdf::State::Readable)
        ctx.keptSource = source.held();
    ctx.services.logWRITE(tag, "FINE", "");
    return added;
}

bool stampaCOLORE(PrintContext& ctx, std::string_view pdfPath) {
    if (pdfPath.size() < 4)
        return false;
    const std::string txt = std::string(pdfPath.substr(0, pdfPath.size() - 4)) + ".txt";
    if (!shell::isTrue(ctx.services.fileEXISTS(txt)))
        return false;
    // Read as the intake reads it: guarded and within its size limit.
    const records::MetadataFile meta = records::MetadataFile::read(
        ctx.services.files(), txt, records::metadataLimit(ctx.settings.general.metaMAXKB));
    return meta.ok() && meta.record().colour();
}

} // namespace vorn::print
