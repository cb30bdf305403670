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

// The drawing of one intermediate document, in millimetres on A4.
class CoverWriter {
public:
    // A picture is drawn by its name; a null picture was not made and is left out.
    struct Picture {
        std::string name;
        const pdf::MemoryImage* image = nullptr;
    };

    CoverWriter(const PrintContext& ctx, pdf::vbPDF& pdf, const CoverArgs& args,
                const CoverStyle& style, Picture dmPicture, Picture itfPicture)
        : ctx_(ctx), p_(ctx.settings.print), pdf_(pdf), args_(args), style_(style),
          dm_(std::move(dmPicture)), itf_(std::move(itfPicture)), noBC_(ctx.host.noBC()) {}

    void coverPage(const std::string& logo) {
        pdf_.BeginPage();
        pdf_.DrawImage(logo, p_.logoLEFT, p_.logoTOP, p_.logoWIDTH, p_.logoHEIGHT);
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
                    text(p_.omoCAR, 6, p_.omoLEFT, p_.omoTOP - 2, args_.reference);
                if (auth)
                    text(p_.omoCAR, 6, p_.omoLEFT, p_.omoTOP, auth->duAuthCODE);
            }
            address(p_.indCAR, p_.indDIM, p_.indLEFT, p_.indTOP, p_.indINTERLINEA);
        }
        boxText();
        pdf_.EndPage();
        // The back of the cover sheet; the assembly takes it for duplex documents only.
        pdf_.BeginPage();
        pdf_.EndPage();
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
            pdf_.DrawImage(dm_.name, *dm_.image, p_.dmLEFT, p_.dmTOP, p_.dmWIDTH, p_.dmHEIGHT);
    }

    // The ITF picture, the tracking code in text and the product mark.
    void codes(const std::string& mark, float shift) {
        if (itf_.image)
            pdf_.DrawImage(itf_.name, *itf_.image, p_.bcodeLEFT, p_.bcodeTOP + shift, p_.bcodeWIDTH,
                           p_.bcodeHEIGHT);
        text(p_.codCAR, p_.codDIM, p_.codLEFT, p_.codTOP + shift, trackingText(args_.tracking));
        text(p_.rkCAR, p_.rkDIM, p_.rkLEFT, p_.rkTOP + shift, mark);
    }

    void boxText() {
        if (style_.boxText && !noBC_)
            text(p_.scaCAR, p_.scaDIM, p_.scaLEFT, p_.scaTOP, args_.boxText, 2);
    }

    void text(const std::string& family, float size, float x, float y, const std::string& t,
              int align = 1) {
        pdf_.SetFont(family, size, 0, 0);
        pdf_.DrawText(x, y, t, align);
    }

    // The parts of the address text from the second on (the title line is not printed); a
    // part that is blank takes no line.
    void address(const std::string& family, float size, float x, float y, float step) {
        const std::string all = args_.title + "\xA7" + args_.nameLines + "\xA7" +
                                args_.streetLines + "\xA7" + args_.townLine;
        const auto parts = vb::Split(all, "\xA7");
        pdf_.SetFont(family, size, 0, 0);
        for (std::size_t k = 1; k < parts.size(); ++k) {
            if (vb::Trim(parts[k]).empty())
                continue;
            pdf_.DrawText(x, y, parts[k], 1);
            y += step;
        }
    }

    const PrintContext& ctx_;
    const shell::PrintSettings& p_;
    pdf::vbPDF& pdf_;
    const CoverArgs& args_;
    const CoverStyle& style_;
    Picture dm_, itf_;
    bool noBC_;
};

void removeFile(const PrintContext& ctx, const std::string& pathText) {
    if (ctx.services.files().exists(pathText))
        ctx.services.files().removeFile(pathText);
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
    platform::MessageBox box;
    box.text = "[" + logo + "] Manca il logo della società!";
    box.icon = platform::Icon::Critical;
    box.title = "ATTENZIONE";
    ctx.services.dialogs().msgBox(box);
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

bool pdfSTAMPA_FP(PrintContext& ctx, BarcodePictures& pictures, const CoverArgs& args) {
    shell::Services& svc = ctx.services;
    svc.dialogs().setBusyCursor(true);
    ctx.host.lblEND("");
    struct Pointer {
        shell::Services& svc;
        ~Pointer() { svc.dialogs().setBusyCursor(false); }
    } pointer{svc};

    removeFile(ctx, args.destination);
    const std::string logo = logoPATH(ctx, args.company, args.colour);
    if (args.cover && !logoCHECK(ctx, args.company, args.colour))
        return false;

    const CoverStyle style = coverStyle(args.company, args.product, args.referenceTariff);
    const std::string temp = svc.tempPERC();
    const std::string itfPath = temp + "bcode_fp.bmp";
    const std::string dmPath = temp + "dmcode_fp.bmp";
    // Both pictures go before anything is drawn, so a code that is not made this time can
    // never be another letter's.
    pictures.forget(itfPath);
    pictures.forget(dmPath);
    if (style.itfPicture)
        pictures.bcodeITFPICTURE(args.tracking, pictures.picBCOD, itfPath);
    pictures.dmCREA(args.inserterJob + "01" + vb::Format(args.sheet, "00"), temp, "dmcode_fp.bmp",
                    pictures.picDM);

    const std::string intermediate =
        args.intermediate.empty() ? temp + "VornServerZIRA_temp.temp" : args.intermediate;
    const auto intermediateNative = ctx.native(intermediate);
    SourcePdf source(ctx, args.cover ? std::string_view() : std::string_view(args.source));
    if (!args.cover) {
        if (!svc.files().isFile(args.source)) {
            svc.logWRITE(routineTag("pdfSTAMPA_FP"), "FILE NOT FOUND [fSRC]", args.source);
            return false;
        }
        if (!source.readable()) {
            source.refuse("pdfSTAMPA_FP");
            return false;
        }
    }
    if (!intermediateNative)
        return false;

    // The intermediate is a scratch file read once by the merge below and written over for
    // the next letter: it is written in place, with no flush to the disk. What a failure
    // leaves of it is removed, so no merge can ever take another letter's page.
    struct Scratch {
        const std::string& file;
        bool keep = false;
        ~Scratch() {
            if (!keep)
                ::unlink(file.c_str());
        }
    } scratch{*intermediateNative};
    try {
        auto pdf = ctx.newEngine();
        pdf->SetScale(2);
        pdf->SetPaperSize(0);
        pdf->SetMargins(0, 0, 0, 0, true);
        pdf->SetPageView(0);
        applyCompression(*pdf, ctx);
        pdf->BeginDoc(*intermediateNative);
        ensureOpen(*pdf);
        CoverWriter writer(ctx, *pdf, args, style, {dmPath, pictures.picture(dmPath)},
                           {itfPath, pictures.picture(itfPath)});
        if (args.cover) {
            writer.coverPage(ctx.native(logo).value_or(""));
        } else {
            for (int p = 1; p <= source.pages(); ++p) {
                if (!copyPage(*pdf, source.enginePath(), p, PaperRule::A4)) {
                    // The reader could not measure this page: the document ends here.
                    svc.logWRITE("ATTENZIONE", " ******************** ",
                                 "pdfSTAMPA_FP: pagina " + std::to_string(p) +
                                     " non misurabile, documento interrotto [" + args.source + "]");
                    break;
                }
                if (p == 1)
                    writer.firstPage();
                pdf->EndPage();
            }
        }
        pdf->EndDoc();
        scratch.keep = true;
    } catch (const pdf::RuntimeError& e) {
        logEngineError(ctx, "pdfSTAMPA_FP", e, args.cover ? intermediate : args.source);
        return false;
    }

    bool written;
    if (args.cover) {
        MergeArgs m{intermediate, args.source, args.destination};
        m.omr = args.company == "XV";
        m.duplex = args.duplex;
        written = pdf_merge2FILES(ctx, m);
    } else {
        OmrArgs o{intermediate, args.destination};
        o.duplex = args.duplex;
        written = pdf_addOMR(ctx, o);
    }
    if (written && args.show)
        svc.processes().shellOPEN(args.destination);
    return written;
}

} // namespace vorn::print
