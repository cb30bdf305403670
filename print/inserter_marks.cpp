/*
 * Writes a document's pages into an output PDF, with or without a cover in front, and draws an
 * inserter mark on each page before the next one begins. pdf_merge2FILES and pdf_addOMR check
 * their input paths, open the sources, look up the mark pictures once and run a page loop inside
 * the callback they give writeProduct, whose answer they return. Both loops keep w, the number of
 * pages written so far, and choose the mark from it; a page that copyPage refuses is not counted.
 */
#include "print/inserter_marks.h"

#include "print/page_copy.h"
#include "print/source_door.h"
#include "shell/services.h"

namespace vorn::print {

namespace {

// An empty setting, an absent file and a path without native form all end as "", which drawMark
// takes as no mark. A missing picture therefore never stops the document.
std::string existingImage(const PrintContext& ctx, const std::string& relative) {
    if (relative.empty())
        return "";
    const std::string path = ctx.programPath(relative);
    if (!ctx.services.files().isFile(path))
        return "";
    return ctx.native(path).value_or("");
}

void emptyPage(pdf::vbPDF& pdf) { pdf.BeginPage(); }

} // namespace

MarkImages markImages(const PrintContext& ctx, bool omr) {
    const shell::PrintSettings& p = ctx.settings.print;
    MarkImages m;
    m.first = existingImage(ctx, omr ? p.om11 : p.bc11);
    m.next = existingImage(ctx, omr ? p.om02 : p.bc02);
    m.last = existingImage(ctx, omr ? p.omUL : p.bcUL);
    return m;
}

void drawMark(pdf::vbPDF& pdf, const PrintContext& ctx, const std::string& image) {
    if (image.empty() || ctx.host.noBC())
        return;
    const shell::PrintSettings& p = ctx.settings.print;
    // The mark settings are millimetres whatever unit the document is in.
    const float k = 2.8346455f / pdf.ScaleFactor();
    // With a ScaleFactor of 1, k is 2.8346455 and a bcLEFT of 10 is passed as about 28.35; with a
    // ScaleFactor of 2.8346455 it is passed as 10.
    pdf.DrawImage(image, p.bcLEFT * k, p.bcTOP * k, p.bcWIDTH * k, p.bcHEIGHT * k);
}

void merge2Pages(pdf::vbPDF& pdf, const PrintContext& ctx,
                 const std::function<bool(pdf::vbPDF&)>& frontPage, const std::string& document,
                 int n, bool duplex, bool filler, const MarkImages& images) {
    // The expected page count with a cover, including its back in duplex but not the filler. In
    // duplex n = 2 gives 4, so page 2 is written at w = 4, an even number, and takes the last
    // mark. n = 3 gives 5: page 3 falls on a front and takes the next mark.
    const int total = (duplex ? 2 : 1) + n;
    int w = 0;
    if (frontPage(pdf)) {
        drawMark(pdf, ctx, images.first);
        ++w;
        if (duplex) {
            emptyPage(pdf);
            drawMark(pdf, ctx, images.next);
            ++w;
        }
    }
    for (int p = 1; p <= n; ++p) {
        if (!copyPage(pdf, document, p, PaperRule::OwnSize))
            continue;
        ++w;
        const bool last = w == total && (!duplex || w % 2 == 0);
        drawMark(pdf, ctx, last ? images.last : images.next);
    }
    // The filler is not added to w, so in duplex n = 3 arrives here with w = 5, equal to total,
    // and the filler takes the last mark.
    if (filler && duplex && w % 2 != 0) {
        emptyPage(pdf);
        drawMark(pdf, ctx, w >= total ? images.last : images.next);
    }
}

void addOmrPages(pdf::vbPDF& pdf, const PrintContext& ctx, const std::string& source, int n,
                 PaperRule rule, bool duplex, bool filler, const MarkImages& images,
                 const std::function<void(pdf::vbPDF&)>& firstPage) {
    int w = 0;
    for (int p = 1; p <= n; ++p) {
        if (!copyPage(pdf, source, p, rule))
            continue;
        ++w;
        // This tests w and not p, so when page 1 cannot be copied the drawing goes on the first
        // page that can.
        if (w == 1 && firstPage)
            firstPage(pdf);
        // In duplex with n = 4, page 4 takes images.next; with n = 3, page 3 is odd and keeps
        // images.first. images.last is not used in this loop.
        const bool last = w == n && (!duplex || w % 2 == 0);
        drawMark(pdf, ctx, last ? images.next : images.first);
    }
    if (filler && duplex && w % 2 != 0) {
        emptyPage(pdf);
        // When all n pages were copied, w equals n, this test is false and the filler stays bare.
        if (w + 1 < n)
            drawMark(pdf, ctx, images.first);
    }
}

bool pdf_merge2FILES(PrintContext& ctx, const MergeArgs& args) {
    const std::string tag = routineTag("pdf_merge2FILES");
    ctx.services.logWRITE(tag, "AVVIO", "");
    if (!shell::isTrue(ctx.services.fileEXISTS(args.coverFile))) {
        ctx.services.logWRITE(tag, "FILE NOT FOUND [fSRC1]", args.coverFile);
        return false;
    }
    if (!shell::isTrue(ctx.services.fileEXISTS(args.document))) {
        ctx.services.logWRITE(tag, "FILE NOT FOUND [fSRC2]", args.document);
        return false;
    }
    const auto destination = ctx.services.files().native(args.destination);
    SourcePdf cover(ctx, args.coverFile);
    SourcePdf document(ctx, args.document);
    if (!document.readable() || !destination) {
        document.refuse("pdf_merge2FILES");
        ctx.services.logWRITE(tag, "FINE", "");
        return false;
    }
    const int n = document.pages();
    // With marks off the three paths stay empty and drawMark returns at once, so the page sequence
    // is the same either way.
    const MarkImages images = args.marks ? markImages(ctx, args.omr) : MarkImages{};
    const bool written =
        writeProduct(ctx, "pdf_merge2FILES", *destination, args.document, [&](pdf::vbPDF& pdf) {
            cover.offer(pdf);
            document.offer(pdf);
            merge2Pages(
                pdf, ctx,
                [&](pdf::vbPDF& out) {
                    // An unreadable cover answers false before copyPage is tried; merge2Pages then
                    // writes neither cover nor back, and goes on with the document's pages.
                    return cover.readable() &&
                           copyPage(out, cover.enginePath(), 1, PaperRule::OwnSize);
                },
                document.enginePath(), n, args.duplex, args.filler, images);
        });
    ctx.services.logWRITE(tag, "FINE", "");
    return written;
}

bool pdf_addOMR(PrintContext& ctx, const OmrArgs& args) {
    const std::string tag = routineTag("pdf_addOMR");
    ctx.services.logWRITE(tag, "AVVIO", "");
    if (!shell::isTrue(ctx.services.fileEXISTS(args.source))) {
        ctx.services.logWRITE(tag, "FILE NOT FOUND [fSRC]", args.source);
        return false;
    }
    const auto destination = ctx.services.files().native(args.destination);
    SourcePdf source(ctx, args.source);
    if (!source.readable() || !destination) {
        source.refuse("pdf_addOMR");
        ctx.services.logWRITE(tag, "FINE", "");
        return false;
    }
    const int n = source.pages();
    const MarkImages images = args.marks ? markImages(ctx, args.omr) : MarkImages{};
    const bool written =
        writeProduct(ctx, "pdf_addOMR", *destination, args.source, [&](pdf::vbPDF& pdf) {
            source.offer(pdf);
            addOmrPages(pdf, ctx, source.enginePath(), n, PaperRule::OwnSize, args.duplex,
                        args.filler, images, nullptr);
        });
    ctx.services.logWRITE(tag, "FINE", "");
    return written;
}

} // namespace vorn::print
