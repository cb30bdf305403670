// Encoder throughput, ours beside libdmtx's, on the texts the system encodes: a short numeric
// code, the 72-character postcard texts (rectangular, quiet zone 2) and a 500-character mixed
// text. Prints "name value" lines and ends with speed_ratio: the smallest of the three ratios
// of our symbols per second to libdmtx's in its best-encodation mode, the one that plans the
// modes as ours does. An optional argument sets the seconds spent per figure (default 0.5).
#include <dmtx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "print/barcode/datamatrix.h"

namespace {

using Clock = std::chrono::steady_clock;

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
    const std::string words[] = {"Fattura", "n.", "12345/B", "del", "31/12/2026", "Totale:",
                                 "EUR", "1.234,50", "via", "Roma", "10,", "37100", "VERONA",
                                 "(VR)", "tel.", "045-1234567", "e-mail:", "info@vorn.example",
                                 "ordine", "#A-2026-0042;"};
    std::string s;
    for (int i = 0; s.size() < 500; ++i) {
        if (!s.empty())
            s += ' ';
        s += words[(i * 7) % 20];
    }
    s.resize(500);
    return s;
}

// Runs `encode` over the texts for at least `seconds`; answers symbols per second.
template <typename F>
double Rate(const std::vector<std::string>& texts, double seconds, F encode) {
    long long symbols = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point now = start;
    do {
        for (const std::string& t : texts) {
            encode(t);
            ++symbols;
        }
        now = Clock::now();
    } while (std::chrono::duration<double>(now - start).count() < seconds);
    return symbols / std::chrono::duration<double>(now - start).count();
}

std::atomic<long long> g_sink{0}; // keeps the results alive

int OursSide(const std::string& text, bool rect) {
    vorn::barcode::vbDataMatrix dm;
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
        const double ours =
            Rate(set.texts, seconds, [&](const std::string& t) { g_sink.fetch_add(OursSide(t, set.rect), std::memory_order_relaxed); });
        const double best = Rate(set.texts, seconds, [&](const std::string& t) {
            g_sink.fetch_add(LibdmtxSide(t, set.rect, DmtxSchemeAutoBest),
                             std::memory_order_relaxed);
        });
        // libdmtx's default, ASCII only, for comparison where it can encode the texts at all.
        const double ascii = asciiRows < 0 ? 0 : Rate(set.texts, seconds, [&](const std::string& t) {
            g_sink.fetch_add(LibdmtxSide(t, set.rect, DmtxSchemeAscii), std::memory_order_relaxed);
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
    return 0;
}
