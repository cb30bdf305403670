#include "print/cover_page.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/inserter_marks.h"
#include "print/page_copy.h"
#include "print/source_door.h"
#include "shell/services.h"

#include <algorithm>
#include <initializer_list>
#include <unistd.h>

namespace vorn::print {

namespace {

bool oneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool validCompany(std::string_view code) {
    return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// The drawing of the cover page and of the first-page codes, in millimetres on A4.
class CoverWriter {
public:
    // A picture is drawn by its name; a null picture was not made and is left out.
    struct Picture {
        std::string name;
        const pdf::MemoryImage* image = nullptr;
    };

    CoverWriter(const PrintContext& ctx, const CoverArgs& args, const CoverStyle& style,
                Picture dmPicture, Picture itfPicture)
        : ctx_(ctx), p_(ctx.settings.print), args_(args), style_(style), dm_(std::move(dmPicture)),
          itf_(std::move(itfPicture)), noBC_(ctx.host.noBC()) {}

    // The document the next drawing goes to, in millimetres.
    CoverWriter& draw(pdf::vbPDF& pdf) {
        pdf_ = &pdf;
        return *this;
    }

    // The cover, on the open page.
    void coverPage(const std::string& logo) {
        pdf_->DrawImage(logo, p_.logoLEFT, p_.logoTOP, p_.logoWIDTH, p_.logoHEIGHT);
        dataMatrix();
        if (!style_.registeredCover) {
            address(p_.PTindCAR, p_.PTindDIM, p_.PTindLEFT, p_.PTindTOP, p_.PTindINTERLINEA);
        } else {
            if (!noBC_) {
                codes(style_.markCover, 0);
                text(p_.omoCAR, 6, p_.omoLEFT, p_.omoTOP + 2, approval());
                const shell::DuContract* auth = style_.extraLines == 1   ? &ctx_.settings.duVM
                                                : style_.extraLines == 2 ? &ctx_.settings.duQE
                                                                         : nullptr;
                if (style_.extraLines == 1)
                    text(p_.omoCAR, 6, p_.omoLEFT, p_.omoTOP - 2, args_.record.reference());
                if (auth)
                    text(p_.omoCAR, 6, p_.omoLEFT, p_.omoTOP, auth->duAuthCODE);
            }
            address(p_.indCAR, p_.indDIM, p_.indLEFT, p_.indTOP, p_.indINTERLINEA);
        }
        boxText();
    }

    // The overlays of a document's first page (no cover sheet).
    void firstPage() {
        dataMatrix();
        if (!style_.registeredFirst || noBC_)
            return;
        codes(style_.markFirst, style_.shiftFirst ? 2.0f : 0.0f);
        text(p_.omoCAR, p_.omoDIM, p_.omoLEFT, p_.omoTOP, approval());
        boxText();
    }

private:
    std::string approval() const { return style_.approval ? args_.approval : ""; }

    void dataMatrix() {
        if (!noBC_ && dm_.image)
            pdf_->DrawImage(dm_.name, *dm_.image, p_.dmLEFT, p_.dmTOP, p_.dmWIDTH, p_.dmHEIGHT);
    }

    // The ITF picture, the tracking code in text and the product mark.
    void codes(const std::string& mark, float shift) {
        if (itf_.image)
            pdf_->DrawImage(itf_.name, *itf_.image, p_.bcodeLEFT, p_.bcodeTOP + shift,
                            p_.bcodeWIDTH, p_.bcodeHEIGHT);
        text(p_.codCAR, p_.codDIM, p_.codLEFT, p_.codTOP + shift,
             trackingText(args_.record.trackCode()));
        text(p_.rkCAR, p_.rkDIM, p_.rkLEFT, p_.rkTOP + shift, mark);
    }

    void boxText() {
        if (style_.boxText && !noBC_)
            text(p_.scaCAR, p_.scaDIM, p_.scaLEFT, p_.scaTOP, args_.boxText, 2);
    }

    void text(const std::string& family, float size, float x, float y, const std::string& t,
              int align = 1) {
        pdf_->SetFont(family, size, 0, 0);
        pdf_->DrawText(x, y, t, align);
    }

    // The parts of the address text from the second on (the title line is not printed); a
    // part that is blank takes no line.
    void address(const std::string& family, float size, float x, float y, float step) {
        const records::MetadataRecord& r = args_.record;
        const std::string all =
            r.title() + "\xA7" + r.nameBlock() + "\xA7" + r.addressBlock() + "\xA7" + r.capTown();
        const auto parts = vb::Split(all, "\xA7");
        pdf_->SetFont(family, size, 0, 0);
        for (std::size_t k = 1; k < parts.size(); ++k) {
            if (vb::Trim(parts[k]).empty())
                continue;
            pdf_->DrawText(x, y, parts[k], 1);
            y += step;
        }
    }

    const PrintContext& ctx_;
    const shell::PrintSettings& p_;
    pdf::vbPDF* pdf_ = nullptr;
    const CoverArgs& args_;
    const CoverStyle& style_;
    Picture dm_, itf_;
    bool noBC_;
};

void removeFile(const PrintContext& ctx, const std::string& pathText) {
    if (ctx.services.files().exists(pathText))
        ctx.services.files().removeFile(pathText);
}

// The number of pages from the first that the reader can measure: the document ends before
// the first page it cannot.
int measurablePages(pdf::vbPDF& pdf, const SourcePdf& source) {
    int n = 0;
    float width = 0, height = 0;
    std::int16_t rotation = 0;
    while (n < source.pages() &&
           pdf.GetInfoPage(source.enginePath(), n + 1, width, height, rotation))
        ++n;
    return n;
}

std::optional<std::filesystem::path> destinationOf(shell::Services& svc, const CoverArgs& args) {
    return args.destinationNative ? args.destinationNative : svc.files().native(args.destination);
}

// A document with a cover sheet, as pdf_merge2FILES assembles it: the cover page with the
// first-page mark, in duplex its empty back with the next-page mark, the document's pages by
// the page-copying rule, and a filler page after an odd duplex document.
bool coverDocument(PrintContext& ctx, const CoverArgs& args, std::string_view company,
                   CoverWriter& writer, std::int32_t* pages) {
    shell::Services& svc = ctx.services;
    const std::string tag = routineTag("pdf_merge2FILES");
    svc.logWRITE(tag, "AVVIO", "");
    if (!shell::isTrue(svc.fileEXISTS(args.source))) {
        svc.logWRITE(tag, "FILE NOT FOUND [fSRC2]", args.source);
        return false;
    }
    const auto destination = destinationOf(svc, args);
    SourcePdf document(ctx, args.source);
    if (!document.readable() || !destination) {
        document.refuse("pdf_merge2FILES");
        svc.logWRITE(tag, "FINE", "");
        return false;
    }
    const MarkImages images = markImages(ctx, company == "XV");
    const std::string logo = ctx.native(logoPATH(ctx, company, args.record.colour())).value_or("");
    const bool written = writeProduct(
        ctx, "pdf_merge2FILES", *destination, args.source,
        [&](pdf::vbPDF& pdf) {
            document.offer(pdf);
            merge2Pages(
                pdf, ctx,
                [&](pdf::vbPDF& out) {
                    // The cover is drawn in millimetres, the pages copied in centimetres.
                    setPrintA4(out);
                    out.BeginPage();
                    out.SetScale(2);
                    writer.draw(out).coverPage(logo);
                    out.SetScale(3);
                    return true;
                },
                document.enginePath(), document.pages(), args.record.duplex(), true, images);
        },
        pages);
    svc.logWRITE(tag, "FINE", "");
    return written;
}

// A document without cover sheet, as pdf_addOMR assembles it: its pages on A4 by the
// page-copying rule, the first-page codes on page 1, the first-page mark on every page but
// the last, which takes the next-page mark (in duplex only when its number is even), and an
// unmarked filler page after an odd duplex document.
bool firstPageDocument(PrintContext& ctx, const CoverArgs& args, CoverWriter& writer,
                       const SourcePdf& source, std::int32_t* pages) {
    shell::Services& svc = ctx.services;
    const std::string tag = routineTag("pdf_addOMR");
    const auto destination = destinationOf(svc, args);
    if (!destination)
        return false;
    const MarkImages images = markImages(ctx, false);
    bool empty = false;
    bool logged = false;
    const bool written = writeProduct(
        ctx, "pdfSTAMPA_FP", *destination, args.source,
        [&](pdf::vbPDF& pdf) {
            source.offer(pdf);
            pdf.SetScale(2);
            const int n = measurablePages(pdf, source);
            if (n < source.pages())
                // The reader could not measure this page: the document ends here.
                svc.logWRITE("ATTENZIONE", shell::kStars,
                             "pdfSTAMPA_FP: pagina " + std::to_string(n + 1) +
                                 " non misurabile, documento interrotto [" + args.source + "]");
            svc.logWRITE(tag, "AVVIO", "");
            logged = true;
            empty = n == 0;
            addOmrPages(pdf, ctx, source.enginePath(), n, PaperRule::A4, args.record.duplex(), true,
                        images, [&](pdf::vbPDF& out) { writer.draw(out).firstPage(); });
        },
        pages);
    if (logged)
        svc.logWRITE(tag, "FINE", "");
    return written && !empty;
}

} // namespace

std::string logoPATH(const PrintContext& ctx, std::string_view company, bool colour) {
    return ctx.services.peRC() + "_norv\\" + (colour ? "z_" : "z_bn_") + std::string(company) +
           ".jpg";
}

bool logoCHECK(PrintContext& ctx, std::string_view company, bool colour) {
    const std::string logo = logoPATH(ctx, company, colour);
    if (validCompany(company) && ctx.services.files().isFile(logo))
        return true;
    ctx.services.dialogs().msgBox("[" + logo + "] Manca il logo della società!",
                                  platform::Buttons::OK, platform::Icon::Critical, "ATTENZIONE");
    ctx.host.mailSEND_WARNING("ERRORE LOGO AZIENDA",
                              "Manca il logo della società da stampare nel frontespizio");
    return false;
}

CoverStyle coverStyle(std::string_view company, std::string_view product,
                      std::string_view referenceTariff) {
    const std::string_view deciding = company == "JO" ? product : company;
    const bool plainProduct =
        oneOf(product, {"PC", "PT", "PE", "PL", "K1", "K2", "PS"}) || oneOf(deciding, {"PT", "PE"});
    const bool otherTariff = !referenceTariff.empty() && referenceTariff[0] != 'R';
    CoverStyle s;
    s.registeredCover = !plainProduct && !(otherTariff && !oneOf(referenceTariff, {"V1", "V2"}));
    s.registeredFirst = !plainProduct && !otherTariff;
    s.markCover = oneOf(deciding, {"SM", "SR", "KL", "KE", "V1", "V2", "MP", "MV"}) ? "R" : "RK";
    s.markFirst = oneOf(deciding, {"SM", "SR", "KL", "KE"}) ? "R" : "RK";
    s.approval = !oneOf(deciding, {"SM", "KL", "KE"});
    s.itfPicture = !oneOf(deciding, {"PT", "PE", "PC"}) && !oneOf(product, {"PS", "K1", "K2"});
    s.boxText = !oneOf(product, {"PT", "PE", "PC", "PS"});
    s.shiftFirst = (!product.empty() && product[0] == 'R') || oneOf(product, {"JA", "JK"});
    s.extraLines = oneOf(deciding, {"MV", "MP", "V1", "V2"}) ? 1
                   : oneOf(deciding, {"NF", "AR", "RS"})     ? 2
                                                             : 0;
    return s;
}

std::string trackingText(std::string_view tracking) {
    const bool number =
        tracking.size() >= 2 &&
        std::all_of(tracking.begin(), tracking.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!number)
        return "";
    return std::string(tracking.substr(0, 11)) + "-" +
           std::string(tracking.substr(tracking.size() - 1));
}

bool pdfSTAMPA_FP(PrintContext& ctx, BarcodePictures& pictures, const CoverArgs& args,
                  std::int32_t* pages) {
    shell::Services& svc = ctx.services;
    std::int32_t written = 0;
    if (pages)
        *pages = 0;
    platform::BusyCursor busy(svc.dialogs());
    ctx.host.lblEND("");
    // A document that is refused leaves no print file of an earlier run at its destination;
    // one that is written replaces it.
    struct Refused {
        const PrintContext& ctx;
        const std::string& destination;
        bool written = false;
        ~Refused() {
            if (!written)
                removeFile(ctx, destination);
        }
    } refused{ctx, args.destination};

    const records::MetadataRecord& record = args.record;
    const std::string company = record.logoCode();
    if (record.cover() && !logoCHECK(ctx, company, record.colour()))
        return false;

    const CoverStyle style = coverStyle(company, record.tariff(), args.referenceTariff);
    const std::string temp = svc.tempPERC();
    const std::string itfPath = temp + "bcode_fp.bmp";
    const std::string dmPath = temp + "dmcode_fp.bmp";
    // Both pictures go before anything is drawn, so a code that is not made this time can
    // never be another letter's.
    pictures.forget(itfPath);
    pictures.forget(dmPath);
    if (style.itfPicture)
        pictures.bcodeITFPICTURE(record.trackCode(), pictures.picBCOD, itfPath);
    pictures.dmCREA(args.inserterJob + "01" + vb::Format(args.sheet, "00"), temp, "dmcode_fp.bmp",
                    pictures.picDM);
    CoverWriter writer(ctx, args, style, {dmPath, pictures.picture(dmPath)},
                       {itfPath, pictures.picture(itfPath)});

    // The print file is written in one pass, cover page or first-page codes, the document's
    // pages and the marks together.
    if (record.cover()) {
        refused.written = coverDocument(ctx, args, company, writer, &written);
    } else {
        if (!svc.files().isFile(args.source)) {
            svc.logWRITE(routineTag("pdfSTAMPA_FP"), "FILE NOT FOUND [fSRC]", args.source);
            return false;
        }
        SourcePdf source(ctx, args.source);
        if (!source.readable()) {
            source.refuse("pdfSTAMPA_FP");
            return false;
        }
        refused.written = firstPageDocument(ctx, args, writer, source, &written);
    }
    if (refused.written && pages)
        *pages = written;
    if (refused.written && args.show)
        svc.processes().shellOPEN(args.destination);
    return refused.written;
}

} // namespace vorn::print
