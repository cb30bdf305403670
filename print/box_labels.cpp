/*
 * Turns a job's document list into summary label rows and draws those rows as a PDF.
 * etichettaINIZIALIZZA goes through the list twice: the first pass fills the two working tables
 * that give each row its ranges, the second counts pieces per bracket and zone, and summaryRow
 * joins both into a row. The rows in BoxLabels are the only link to pdfSTAMPA_ETICHETTA, so they
 * must be made before it runs. The sign "§" inside a text marks a line break, which the drawing
 * helpers resolve.
 */
#include "print/box_labels.h"

#include "pdf/vbpdf.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/pdf_output.h"
#include "shell/main_window_state.h"
#include "shell/progress_bar.h"
#include "shell/services.h"
#include "shell/waiting_store.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn::print {

namespace {

// Upper limits in grams, indexed by bracket number. The 0 in front only makes bracket 1 land on
// index 1.
constexpr int kLimits[8] = {0, 20, 50, 100, 250, 350, 1000, 2000};
constexpr size_t kColumns = 51; // of the working tables

// Columns of the document row (the working tables').
constexpr size_t kTracking = shell::docrow::kTrack, kArea = shell::docrow::kCapBac,
                 kCap = shell::docrow::kCap;

// The position here is also the zone's column in Counts and in a label's bracket, so the order
// must match the columns drawn by drawLabel.
const char* const kZones[3] = {"AM", "CP", "EU"};

int zoneIndex(const std::string& area) {
    const std::string zone = vb::Left(area, 2);
    for (int z = 0; z < 3; ++z)
        if (zone == kZones[z])
            return z;
    return -1;
}

// A document counts in its zone (the first two characters of its list's key); a PS document
// counts without one.
bool takesPart(const shell::WaitingDocument& d, const shell::ListedDocument& e) {
    return zoneIndex(e.key) >= 0 || d.tariff == "PS";
}

// A 12-character code keeps all its characters: "123456789012" becomes "12345678901-2". A longer
// one loses what lies between the eleventh character and the last.
std::string trackingText(const std::string& code) {
    return vb::Left(code, 11) + "-" + vb::Right(code, 1);
}

// CAP range and first and last tracking code of a working table, in text order.
struct Range {
    // These placeholders stay when the working table is empty, so a row without light pieces still
    // prints a two-line CAP text and masked codes.
    std::string caps = "da CAP #####§a CAP #####";
    std::string first = "###########-#", last = "###########-#";
};

// The range of the documents of a working table, which is left sorted by tracking code as the
// window shows it.
Range rangeOf(platform::ListTable& t, std::vector<const shell::WaitingDocument*> docs) {
    Range r;
    if (docs.empty())
        return r;
    const auto by = [](const std::string shell::WaitingDocument::*field) {
        return [field](const shell::WaitingDocument* a, const shell::WaitingDocument* b) {
            return vb::compareText(a->*field, b->*field) < 0;
        };
    };
    // The documents arrive as a copy of the vector, so sorting here leaves the caller's order
    // alone. The CAP text has to be built before the next sort, because front and back then mean
    // the lowest and highest tracking code instead. The order is that of text, not of numbers.
    std::stable_sort(docs.begin(), docs.end(), by(&shell::WaitingDocument::cap));
    r.caps = "da CAP " + docs.front()->cap + "§a CAP " + docs.back()->cap;
    std::stable_sort(docs.begin(), docs.end(), by(&shell::WaitingDocument::trackCode));
    r.first = trackingText(docs.front()->trackCode);
    r.last = trackingText(docs.back()->trackCode);
    t.sort(kCap);
    t.sort(kTracking);
    return r;
}

// Counts per bracket (1..7) and zone, and per bracket in total.
struct Counts {
    // Eight places let the bracket number 1..7 serve as index; place 0 stays at zero, since pieces
    // without a bracket are skipped before counting.
    std::array<std::array<int, 3>, 8> zone{};
    std::array<int, 8> total{};
};

BoxLabelRow summaryRow(const std::string& number, const LabelProduct& p, const Counts& c,
                       int firstBracket, int lastBracket, const Range& range) {
    BoxLabelRow row;
    row.number = number;
    row.product = p.caption;
    row.cmp = p.cmp;
    row.sender = p.sender;
    row.sap = p.sap;
    int total = 0;
    for (int b = 1; b <= 7; ++b) {
        LabelBracket& bracket = row.brackets[static_cast<size_t>(b - 1)];
        // Brackets outside the row's span keep their caption but show "0" and add nothing to the
        // total, so both rows have the same seven lines.
        const bool counted = b >= firstBracket && b <= lastBracket;
        bracket.caption = bracketCaption(b);
        for (size_t z = 0; z < 3; ++z)
            bracket.zones[z] = counted ? std::to_string(c.zone[b][z]) : "0";
        if (counted)
            total += c.total[b];
    }
    row.total = std::to_string(total);
    row.capRange = range.caps;
    row.basin = "MIX BACINI";
    row.firstCode = range.first;
    row.lastCode = range.last;
    row.boxNumber = "1";
    return row;
}

} // namespace

// Dividing by 2.0 keeps the half sheet, and an odd count adds a further 5 g, so weight does not
// simply rise with pages: 5 pages give 22.5, rounded to 22, while 6 pages give 20 and fall in a
// lower bracket.
int pieceWeight(int pages) {
    const double w = 5.0 * (1.0 + pages / 2.0 + pages % 2);
    return static_cast<int>(vb::Round(w));
}

int weightBracket(int grams) {
    // The limits rise, so the first one that holds the weight decides, and a limit belongs to its
    // own bracket: 20 g gives 1, 21 g gives 2, 2000 g gives 7.
    for (int b = 1; b <= 7; ++b)
        if (grams <= kLimits[b])
            return b;
    return 0;
}

std::string bracketCaption(int bracket) {
    if (bracket == 1)
        return "fino a " + std::to_string(kLimits[1]) + "g";
    return "> " + std::to_string(kLimits[bracket - 1]) + " <= " + std::to_string(kLimits[bracket]) +
           "g";
}

// Codes are compared exactly, and the first matching group wins. An empty CMP is not printed
// empty: drawLabel puts its default there.
LabelProduct labelProduct(const std::string& code, const std::string& customer,
                          const std::string& partnerSAP, const shell::PrintSettings& s) {
    auto is = [&code](std::initializer_list<const char*> codes) {
        for (const char* c : codes)
            if (code == c)
                return true;
        return false;
    };
    const std::string market = "RACCOMANDATA§MARKET", smart = "RACCOMANDATA§SMART";
    if (is({"PT"}))
        return {"POSTA§TIME", "", customer, ""};
    if (is({"RS"}))
        return {market, s.etiCMP, customer, s.etiMKTmittSAP};
    if (is({"AR"}))
        return {s.etiMKTdescrizione, s.etiCMP, customer, s.etiMKTmittSAP};
    if (is({"SM", "KB", "KD"}))
        return {"RACCOMANDATA§SMART A/R", s.etiCMP, "OXEL SRL", s.etiSMTmittSAP};
    if (is({"KA", "KC"}))
        return {smart, s.etiCMP, "OXEL SRL", s.etiSMTmittSAP};
    if (is({"PE"}))
        return {"POSTA§ESTERA", "", customer, ""};
    if (is({"JO", "JK", "JA"}))
        return {market, s.etiCMP, customer, s.etiJOmittSAP};
    if (is({"Z1", "Z2", "Z3", "Z4", "Z5", "Z6", "Z7", "Z8", "Z9", "ZA", "ZB"}))
        return {market, s.etiCMP, customer, partnerSAP};
    if (is({"XM", "SR"}))
        return {smart, "CREMONA", "HALVORNE§BANK S.P.A.", s.etiXMmittSAP};
    if (is({"QA"}))
        return {market, "VERONA", customer, s.etiQAmittSAP};
    if (is({"V1", "V2", "M1", "M2"}))
        return {smart, "VERONA", customer, s.etiVMmittSAP};
    return {"", "", customer, ""};
}

LabelJobTexts etichettaINIZIALIZZA(const LabelTableArgs& a) {
    platform::ListTable& list = a.list;
    shell::DocumentList& listed = a.store.list(list.name());
    LabelJobTexts job;
    job.jobAZIENDA = listed.customer;
    job.omo008 = vb::Left(listed.approvals, 9);
    // The two parts overlap when the codes have 10 to 17 characters: with 12, characters 4 to 9
    // appear in both. At 18 they meet exactly.
    if (listed.approvals.size() > 9)
        job.omo009 = vb::Right(listed.approvals, 9);
    // The rows go before the "NO" test, so that code leaves no labels of an earlier job, while the
    // job texts above are still returned.
    a.labels.rows.clear();
    if (a.productCode == "NO")
        return job;

    const bool wasVisible = list.visible();
    list.setVisible(false);
    const LabelProduct product =
        labelProduct(a.productCode, listed.customer, a.partnerSAP, a.settings);
    a.labels.customerText = listed.customer;
    a.labels.approvalCodes = listed.approvals;
    shell::MainWindowState::initLVWDATA(a.da8);
    shell::MainWindowState::initLVWDATA(a.da9);

    // First pass: the split at 20 g, in the list's own order.
    std::vector<const shell::WaitingDocument*> upTo20, over20;
    // The vectors keep pointers to the store's documents, so these must stay in place until
    // rangeOf has used them, after the list has been sorted.
    for (const shell::ListedDocument& e : listed.entries) {
        const shell::WaitingDocument& d = a.store.document(e);
        if (!takesPart(d, e))
            continue;
        platform::ListRow copy;
        copy.cells = shell::documentRow(d, e, listed.columns).cells;
        // Short rows are filled up to the working tables' 51 columns; longer ones are never cut.
        copy.cells.resize(std::max(copy.cells.size(), kColumns));
        const bool isLight = pieceWeight(d.pages) <= kLimits[1];
        (isLight ? a.da8 : a.da9).add(std::move(copy));
        (isLight ? upTo20 : over20).push_back(&d);
    }

    // Second pass over the list in area order: the counts. A piece over 2000 g counts nowhere.
    shell::sortList(a.store, list, kArea);
    Counts c;
    for (const shell::ListedDocument& e : listed.entries) {
        const shell::WaitingDocument& d = a.store.document(e);
        if (!takesPart(d, e))
            continue;
        const int b = weightBracket(pieceWeight(d.pages));
        if (b == 0)
            continue;
        // A PS document without a zone raises only the bracket total, so a row's total can exceed
        // the sum of its zone columns.
        if (const int z = zoneIndex(e.key); z >= 0)
            ++c.zone[b][z];
        ++c.total[b];
    }

    // Both rows carry the same number, taken from the length of the whole list: 7 entries give
    // "08".
    const std::string number = vb::Format(listed.entries.size() + 1, "00");
    a.labels.rows.push_back(summaryRow(number, product, c, 1, 2, rangeOf(a.da8, upTo20)));
    if (!a.da9.empty()) {
        // The range is taken before the heavy count is known, which leaves da9 sorted even when no
        // second row follows. That happens when it holds only pieces of 21 to 50 g: a 5-page piece
        // of 22 g goes to da9 but is counted in the first row.
        const Range range = rangeOf(a.da9, std::move(over20));
        int heavy = 0;
        for (int b = 3; b <= 7; ++b)
            heavy += c.total[b];
        if (heavy > 0)
            a.labels.rows.push_back(summaryRow(number, product, c, 3, 7, range));
    }
    list.setVisible(wasVisible);
    return job;
}

namespace {

constexpr const char* kSplit = "§";

// A header text split at "§": one, two or three lines around y; four parts or more print whole.
void headerLines(pdf::vbPDF& doc, float x, float c, const std::string& text, int align) {
    // The offsets are symmetric around 21, so a text of two or three lines stays centred on the
    // height of a single line.
    const std::vector<std::string> parts = vb::Split(text, kSplit);
    static const std::vector<float> one{21}, two{19.5f, 22.5f}, three{17.5f, 21, 24.5f};
    const std::vector<float>* ys = nullptr;
    switch (parts.size()) {
    case 2:
        ys = &two;
        break;
    case 3:
        ys = &three;
        break;
    default:
        break;
    }
    if (!ys) {
        doc.DrawText(x, c + 21, text, align);
        return;
    }
    for (size_t i = 0; i < parts.size(); ++i)
        doc.DrawText(x, c + (*ys)[i], parts[i], align);
}

// A valid date in the row wins and prints as it was entered; then comes the job's date, and last
// today's.
std::string shippingDate(const std::string& field, const std::optional<platform::DateTime>& job,
                         const platform::Clock& clock) {
    if (vb::IsDate(field))
        return field;
    if (job && job->isValid())
        return vb::Format(*job, "dd/mm/yyyy");
    return vb::Format(clock.today(), "dd/mm/yyyy");
}

void drawLabel(pdf::vbPDF& doc, int slot, const BoxLabelRow& row, const std::string& sender,
               const std::string& date) {
    constexpr int kLeft = 1, kCentre = 4;
    // Each label takes about a third of the 297 mm page: slots 0, 1 and 2 start at 1, 99.66 and
    // 198.32.
    const float c = 98.66f * static_cast<float>(slot) + 1;
    doc.SetFont("Arial", 10, 1);
    headerLines(doc, 11, c, row.product, kLeft);
    headerLines(doc, 58, c, row.cmp.empty() ? "VERONA" : row.cmp, kCentre);
    headerLines(doc, 89, c, sender, kCentre);
    doc.DrawText(121, c + 21, row.sap, kCentre);
    doc.DrawText(168, c + 21, date, kCentre);
    for (size_t k = 0; k < row.brackets.size(); ++k) {
        const LabelBracket& bracket = row.brackets[k];
        const float y = c + 36.5f + 5.35f * static_cast<float>(k);
        const bool empty = bracket.caption.empty();
        doc.SetFont("Arial", 10, 0);
        doc.DrawText(11, y, empty ? "-" : bracket.caption, kLeft);
        doc.SetFont("Arial", 10, 1);
        const float xs[3] = {58, 89, 121};
        for (size_t z = 0; z < 3; ++z)
            doc.DrawText(xs[z], y, empty ? "-" : bracket.zones[z], kCentre);
    }
    // The total prints bold because the bracket loop leaves the bold font set; the CAP range after
    // it needs the switch to regular.
    doc.DrawText(152, c + 45, row.total, kCentre);
    doc.SetFont("Arial", 10, 0);
    const std::vector<std::string> caps = vb::Split(row.capRange, kSplit);
    if (caps.size() == 2) {
        doc.DrawText(184, c + 43.5f, caps[0], kCentre);
        doc.DrawText(184, c + 46.5f, caps[1], kCentre);
    } else {
        doc.DrawText(184, c + 45, caps.empty() ? "" : caps[0], kCentre);
    }
    doc.SetFont("Arial", 10, 1);
    doc.DrawText(152, c + 66, row.basin, kCentre);
    doc.DrawText(184, c + 66, row.destination, kCentre);
    doc.DrawText(43, c + 88, row.firstCode, kCentre);
    doc.DrawText(106, c + 88, row.lastCode, kCentre);
    doc.DrawText(168, c + 88, row.boxNumber, kCentre);
}

void blankPage(pdf::vbPDF& doc) {
    doc.BeginPage();
    doc.EndPage();
}

} // namespace

void pdfSTAMPA_ETICHETTA(shell::Services& svc, const LabelSheetArgs& a) {
    BusyCursor busy(svc.dialogs());
    // The limit at 0 keeps the length valid for names shorter than four characters, which become
    // just ".pdf".
    const std::string output =
        vb::Left(a.outputFile, std::max<int64_t>(0, vb::Len(a.outputFile) - 4)) + ".pdf";
    PdfOutput out(svc, output,
                  {"TrelSENDER - Etichetta pe l'invio", "", "VornSERVER", "QMZ", "OXEL Srl", ""},
                  a.compress);
    pdf::vbPDF& doc = out.doc();
    const std::optional<std::string> form = out.picture(a.formPicture);

    const size_t n = a.labels.rows.size();
    if (a.progress) {
        a.progress->setBarMin(0);
        a.progress->setBarMax(static_cast<int32_t>(n));
    }
    // Starting at the last slot makes the first row open a page. With 4 rows, labels 1 to 3 go on
    // page 1, page 2 is blank, label 4 is on page 3 and page 4 is blank.
    int slot = 2;
    for (size_t i = 1; i <= n; ++i) {
        if (a.progress)
            a.progress->setBarValue(static_cast<int32_t>(i));
        // Window events are handled between labels, yet n was read before the loop, so the rows
        // must not be removed while this runs.
        svc.dialogs().processEvents();
        if (slot == 2) {
            if (i > 1) {
                doc.EndPage();
                blankPage(doc);
            }
            doc.BeginPage();
            if (form)
                doc.DrawImage(*form, 0, 0, 210, 297);
            slot = 0;
        } else {
            ++slot;
        }
        const BoxLabelRow& row = a.labels.rows[i - 1];
        drawLabel(doc, slot, row, a.labels.customerText,
                  shippingDate(row.shippingDate, a.jobDate, svc.clock()));
    }
    doc.EndPage();
    blankPage(doc);
    // The file has to be finished before it is opened for viewing below.
    out.finish();
    if (a.show)
        svc.processes().shellOPEN(output);
}

} // namespace vorn::print
