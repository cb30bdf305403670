// Encoder throughput, ours beside libdmtx's, on the texts the system encodes: a short numeric
// code, the 72-character postcard texts (rectangular, quiet zone 2) and a 500-character mixed
// text. Prints "name value" lines and ends with speed_ratio: the smallest of the three ratios
// of our symbols per second to libdmtx's in its best-encodation mode, the one that plans the
// modes as ours does. Then against libzint in-process on 10,000 twelve-digit codes and 10,000
// tracking texts (square symbols): symbol sizes compared one by one, a sample of our symbols
// decoded back by libdmtx's reader, and speed_ratio_zint last: the smaller of the two ratios
// of our symbols per second to zint's. An optional argument sets the seconds spent per figure
// (default 0.5). Rates count the thread's CPU time, not the wall clock, so that other work on a
// shared machine does not tilt a ratio.
#include <dmtx.h>
#include <zint.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "print/barcode/datamatrix.h"

namespace {

// Seconds of CPU time the calling thread has used.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct TextSet {
    const char* name;
    std::vector<std::string> texts;
    bool rect;
};

std::vector<std::string> PostcardTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < 16; ++i) {
        char buf[128];
        std::snprintf(buf, sizeof buf,
                      "AR1 3012%04d MKT %05d VR 00000 %06d 0003 OXL %012lld 00000 01 AB",
                      1234 + i * 7, 37100 + i * 13, i + 1, 123456789012LL + i * 977);
        texts.emplace_back(buf);
    }
    return texts;
}

std::string MixedText() {
    const std::string words[] = {
        "Fattura", "n.",           "12345/B", "del",         "31/12/2026", "Totale:",
        "EUR",     "1.234,50",     "via",     "Roma",        "10,",        "37100",
        "VERONA",  "(VR)",         "tel.",    "045-1234567", "e-mail:",    "info@vorn.example",
        "ordine",  "#A-2026-0042;"};
    std::string s;
    for (int i = 0; s.size() < 500; ++i) {
        if (!s.empty())
            s += ' ';
        s += words[(i * 7) % 20];
    }
    s.resize(500);
    return s;
}

// Runs `encode` over the texts for at least `seconds` of CPU time; answers symbols per second
// of CPU time.
template <typename F> double Rate(const std::vector<std::string>& texts, double seconds, F encode) {
    long long symbols = 0;
    const double start = ThreadSeconds();
    double now = start;
    do {
        for (const std::string& t : texts) {
            encode(t);
            ++symbols;
        }
        now = ThreadSeconds();
    } while (now - start < seconds);
    return static_cast<double>(symbols) / (now - start);
}

std::atomic<long long> g_sink{0}; // keeps the results alive

int OursSide(const std::string& text, bool rect) {
    vorn::print::barcode::vbDataMatrix dm;
    dm.Rectangle(rect);
    dm.QuietZone(rect ? 2 : 0);
    if (dm.Encode(text) != 0)
        return -1;
    return dm.Rows() - (rect ? 4 : 0);
}

int LibdmtxSide(const std::string& text, bool rect, int scheme) {
    DmtxEncode* enc = dmtxEncodeCreate();
    dmtxEncodeSetProp(enc, DmtxPropScheme, scheme);
    dmtxEncodeSetProp(enc, DmtxPropSizeRequest, rect ? DmtxSymbolRectAuto : DmtxSymbolSquareAuto);
    dmtxEncodeSetProp(enc, DmtxPropModuleSize, 1);
    dmtxEncodeSetProp(enc, DmtxPropMarginSize, 0);
    int rows = -1;
    std::string copy = text;
    if (dmtxEncodeDataMatrix(enc, static_cast<int>(copy.size()),
                             reinterpret_cast<unsigned char*>(copy.data())) == DmtxPass)
        rows = enc->region.symbolRows;
    dmtxEncodeDestroy(&enc);
    return rows;
}

// Ours and zint on one text: the symbol's side in modules (quiet zone excluded), -1 on failure.
int OursSquare(vorn::print::barcode::vbDataMatrix& dm, const std::string& text) {
    if (dm.Encode(text) != 0)
        return -1;
    return dm.Rows();
}

int ZintSquare(zint_symbol* z, const std::string& text) {
    ZBarcode_Clear(z);
    z->symbology = BARCODE_DATAMATRIX;
    z->option_3 = DM_SQUARE;
    if (ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size())) >= ZINT_ERROR)
        return -1;
    return z->rows;
}

// Whether libdmtx's reader reads the text back from our symbol drawn at 4 pixels a module.
bool DecodesTo(const vorn::print::barcode::vbDataMatrix& dm, const std::string& text) {
    const int quiet = 3, scale = 4;
    const int side = (dm.Cols() + 2 * quiet) * scale;
    std::vector<unsigned char> px(static_cast<std::size_t>(side) * side, 255);
    for (int r = 0; r < dm.Rows(); ++r)
        for (int c = 0; c < dm.Cols(); ++c)
            if (dm.Module(c, r) != 0)
                for (int y = 0; y < scale; ++y)
                    for (int x = 0; x < scale; ++x)
                        px[static_cast<std::size_t>((r + quiet) * scale + y) * side +
                           (c + quiet) * scale + x] = 0;
    DmtxImage* img = dmtxImageCreate(px.data(), side, side, DmtxPack8bppK);
    DmtxDecode* dec = dmtxDecodeCreate(img, 1);
    bool ok = false;
    if (DmtxRegion* reg = dmtxRegionFindNext(dec, nullptr)) {
        if (DmtxMessage* msg = dmtxDecodeMatrixRegion(dec, reg, DmtxUndefined)) {
            ok = std::string(reinterpret_cast<char*>(msg->output), msg->outputIdx) == text;
            dmtxMessageDestroy(&msg);
        }
        dmtxRegionDestroy(&reg);
    }
    dmtxDecodeDestroy(&dec);
    dmtxImageDestroy(&img);
    return ok;
}

std::vector<std::string> TwelveDigitCodes() {
    std::vector<std::string> v;
    for (int i = 0; i < 10000; ++i)
        v.push_back(std::to_string(123456789012LL + 7919LL * i));
    return v;
}

std::vector<std::string> TrackingTexts() {
    std::vector<std::string> v;
    for (int i = 0; i < 10000; ++i) {
        char buf[128];
        std::snprintf(buf, sizeof buf,
                      "AR1 3012%04d MKT %05d VR 00000 %06d 0003 OXL %012lld 00000 01 AB", i % 10000,
                      10000 + (i * 37) % 89999, i + 1, 123456789012LL + i * 977LL);
        v.emplace_back(buf);
    }
    return v;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
    const std::vector<TextSet> sets = {
        {"short_numeric", {"00012345", "98765432", "JOB10107", "12345678901"}, false},
        {"postcard_72", PostcardTexts(), true},
        {"mixed_500", {MixedText()}, false},
    };
    double worst = 1e300;
    for (const TextSet& set : sets) {
        const int oursRows = OursSide(set.texts[0], set.rect);
        const int bestRows = LibdmtxSide(set.texts[0], set.rect, DmtxSchemeAutoBest);
        const int asciiRows = LibdmtxSide(set.texts[0], set.rect, DmtxSchemeAscii);
        const double ours = Rate(set.texts, seconds, [&](const std::string& t) {
            g_sink.fetch_add(OursSide(t, set.rect), std::memory_order_relaxed);
        });
        const double best = Rate(set.texts, seconds, [&](const std::string& t) {
            g_sink.fetch_add(LibdmtxSide(t, set.rect, DmtxSchemeAutoBest),
                             std::memory_order_relaxed);
        });
        // libdmtx's default, ASCII only, for comparison where it can encode the texts at all.
        const double ascii =
            asciiRows < 0 ? 0 : Rate(set.texts, seconds, [&](const std::string& t) {
                g_sink.fetch_add(LibdmtxSide(t, set.rect, DmtxSchemeAscii),
                                 std::memory_order_relaxed);
            });
        std::printf("%s_symbol_rows_ours %d\n", set.name, oursRows);
        std::printf("%s_symbol_rows_libdmtx_best %d\n", set.name, bestRows);
        if (asciiRows > 0)
            std::printf("%s_symbol_rows_libdmtx_ascii %d\n", set.name, asciiRows);
        std::printf("%s_ours_symbols_per_s %.0f\n", set.name, ours);
        std::printf("%s_libdmtx_best_symbols_per_s %.0f\n", set.name, best);
        if (asciiRows > 0)
            std::printf("%s_libdmtx_ascii_symbols_per_s %.0f\n", set.name, ascii);
        std::printf("%s_ratio_best %.2f\n", set.name, ours / best);
        if (asciiRows > 0)
            std::printf("%s_ratio_ascii %.2f\n", set.name, ours / ascii);
        worst = std::min(worst, ours / best);
    }
    std::printf("speed_ratio %.2f\n", worst);

    // libzint, in-process, square symbols.
    zint_symbol* z = ZBarcode_Create();
    vorn::print::barcode::vbDataMatrix dm;
    double worstZint = 1e300;
    int sizeMismatches = 0, unreadable = 0;
    const struct {
        const char* name;
        std::vector<std::string> texts;
    } zintSets[] = {{"codes_12", TwelveDigitCodes()}, {"tracking_texts", TrackingTexts()}};
    for (const auto& set : zintSets) {
        for (std::size_t i = 0; i < set.texts.size(); ++i) {
            const int a = OursSquare(dm, set.texts[i]);
            const int b = ZintSquare(z, set.texts[i]);
            if (a < 0 || a != b)
                ++sizeMismatches;
            if (i % 200 == 0 && !DecodesTo(dm, set.texts[i]))
                ++unreadable;
        }
        double oursBest = 0, zintBest = 0;
        for (int round = 0; round < 3; ++round) {
            oursBest = std::max(oursBest, Rate(set.texts, seconds, [&](const std::string& t) {
                                    g_sink.fetch_add(OursSquare(dm, t), std::memory_order_relaxed);
                                }));
            zintBest = std::max(zintBest, Rate(set.texts, seconds, [&](const std::string& t) {
                                    g_sink.fetch_add(ZintSquare(z, t), std::memory_order_relaxed);
                                }));
        }
        std::printf("%s_ours_symbols_per_s %.0f\n", set.name, oursBest);
        std::printf("%s_zint_symbols_per_s %.0f\n", set.name, zintBest);
        std::printf("%s_ratio_zint %.2f\n", set.name, oursBest / zintBest);
        worstZint = std::min(worstZint, oursBest / zintBest);
    }
    ZBarcode_Delete(z);
    std::printf("symbol_size_mismatches_zint %d\n", sizeMismatches);
    std::printf("sampled_symbols_unreadable %d\n", unreadable);
    std::printf("speed_ratio_zint %.2f\n", worstZint);
    return sizeMismatches == 0 && unreadable == 0 ? 0 : 1;
}
