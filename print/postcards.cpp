#include "print/postcards.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/barcode_pictures.h"
#include "print/pdf_output.h"
#include "shell/progress_bar.h"
#include "shell/services.h"

#include <array>

namespace vorn::print {

namespace {

constexpr int kLeft = 1, kCentre = 4;

struct SlotPictures {
    std::string dm, bc;
};

SlotPictures slotPictures(const std::string& temp, int slot, size_t sheet) {
    const std::string tail =
        std::to_string(slot) + vb::Format(static_cast<int64_t>(sheet), "00000") + "_temp.bmp";
    return {temp + "dm" + tail, temp + "bc" + tail};
}

void drawLines(pdf::vbPDF& doc, float x, float y, float step, const std::string& block) {
    int n = 0;
    for (const std::string& line : cardLines(block))
        doc.DrawText(x, y + step * static_cast<float>(n++), line, kLeft);
}

void drawCard(pdf::vbPDF& doc, const BarcodePictures& pictures, const shell::PostcardLayout& l,
              float y0, const CardRow& card, const SlotPictures& pics) {
    doc.SetFont("Arial", 9, 0);
    drawLines(doc, l.DestLEFT, y0 + l.DestTOP, l.DestSTEP, card.recipient);
    doc.SetFont("Arial", 8, 0);
    doc.DrawText(l.ScatLEFT, y0 + l.ScatTOP, card.boxText, kCentre);
    doc.DrawText(l.TipoLEFT, y0 + l.TipoTOP, card.serviceText, kLeft);
    doc.DrawText(l.OmolLEFT, y0 + l.OmolTOP, card.approval, kLeft);
    doc.SetFont("Arial", 9, 0);
    doc.DrawText(l.TrakLEFT, y0 + l.TrakTOP, card.trackCode, kLeft);
    // A picture that could not be made is left out: the card keeps an empty area.
    if (const pdf::MemoryImage* dm = pictures.picture(pics.dm))
        doc.DrawImage(pics.dm, *dm, l.DMtxLEFT, y0 + l.DMtxTOP, l.DMtxWIDTH, l.DMtxHEIGHT);
    if (const pdf::MemoryImage* bc = pictures.picture(pics.bc))
        doc.DrawImage(pics.bc, *bc, l.BCodLEFT, y0 + l.BCodTOP, l.BCodWIDTH, l.BCodHEIGHT);
    doc.DrawText(l.CmpLEFT, y0 + l.CmpTOP, card.firmText, kLeft);
    doc.DrawText(l.DataLEFT, y0 + l.DataTOP, card.jobDate, kLeft);
    doc.SetFont("Arial", 10, 0);
    drawLines(doc, l.MittLEFT, y0 + l.MittTOP, l.MittSTEP, card.sender);
}

void printCards(shell::Services& svc, BarcodePictures& pictures, const PostcardArgs& a,
                bool smart) {
    BusyCursor busy(svc.dialogs());
    const shell::PostcardLayout& l = a.layout;
    const std::string kind = smart ? "SMART" : "MARKET";
    PdfOutput out(svc, a.outputFile,
                  {"Vorn® SERVER ZIRA - Cartoline A/R Racc " + kind, "", "Vorn® SERVER ZIRA", "QMZ",
                   "OXEL Srl", ""},
                  a.compress);
    pdf::vbPDF& doc = out.doc();
    const auto front = out.picture(svc.peRC() + l.cart_1);
    const auto back = out.picture(svc.peRC() + l.cart_2);
    const float pitch = front ? l.CartDIM : 302.0f / 3.0f;
    const std::string temp = svc.tempPERC();

    const size_t n = a.cards.size();
    const size_t sheets = (n + 2) / 3;
    if (a.progress) {
        a.progress->setBarMin(0);
        a.progress->setBarMax(static_cast<int32_t>(n));
    }
    for (size_t i = 1; i <= sheets; ++i) {
        if (i % 16 == 0) {
            if (a.progress)
                a.progress->setBarValue(static_cast<int32_t>(i));
            svc.dialogs().processEvents();
        }
        std::array<size_t, 3> rows{};
        std::array<SlotPictures, 3> pics;
        for (int s = 0; s < 3; ++s) {
            rows[s] = i + static_cast<size_t>(s) * sheets;
            pics[s] = slotPictures(temp, s + 1, i);
            if (rows[s] > n)
                continue;
            const CardRow& card = a.cards[rows[s] - 1];
            pictures.dmCREA_2(card.dataMatrix, pics[s].dm, pictures.picDM2);
            pictures.bcCode39(card.trackText, pics[s].bc, pictures.pic39);
        }
        doc.BeginPage();
        if (front)
            doc.DrawImage(*front, 0, 0, 210, 303);
        for (int s = 0; s < 3 && rows[s] <= n; ++s) {
            if (a.progress)
                a.progress->setBarValue(static_cast<int32_t>(rows[s]));
            svc.dialogs().processEvents();
            drawCard(doc, pictures, l, pitch * static_cast<float>(s) + l.VOFS, a.cards[rows[s] - 1],
                     pics[s]);
        }
        doc.EndPage();
        // The sheet's pictures are drawn: none of them is kept for later sheets or products.
        for (const SlotPictures& p : pics) {
            pictures.forget(p.dm);
            pictures.forget(p.bc);
        }
        doc.BeginPage();
        if (back)
            doc.DrawImage(*back, 0, 0, 210, 303);
        if (smart && a.productCode == "V2") {
            doc.SetFont("Arial", 10, 0);
            for (int s = 0; s < 3 && rows[s] <= n; ++s)
                doc.DrawText(l.RefLEFT, pitch * static_cast<float>(s) + l.VOFS + l.RefTOP,
                             a.cards[rows[s] - 1].reference, kLeft);
        }
        doc.EndPage();
    }
    out.finish();
    if (a.show)
        svc.processes().shellOPEN(a.outputFile);
}

} // namespace

std::vector<std::string> cardLines(const std::string& block) {
    const std::string text = vb::UCase(vb::Replace(vb::Replace(block, ", ", " "), ",", " "));
    std::vector<std::string> lines;
    for (const std::string& part : vb::Split(text, "§"))
        if (!vb::Trim(part).empty())
            lines.push_back(part);
    return lines;
}

void pdfSTAMPA_CARTOLINA(shell::Services& svc, BarcodePictures& pictures, const PostcardArgs& a) {
    printCards(svc, pictures, a, false);
}

void pdfSTAMPA_CARTOLINA_SM(shell::Services& svc, BarcodePictures& pictures,
                            const PostcardArgs& a) {
    printCards(svc, pictures, a, true);
}

} // namespace vorn::print
