// The encoder's exact symbols over a varied corpus, pinned by digest, so that work on its speed
// cannot change a module: every size of the table (given and automatic, square and rectangular),
// markers on and off, the UTF-8 and tilde options, texts of every encodation mode. The digests are
// those of the encoder whose symbols the decoders and the independent encoder of the other tests
// check. One instance serves the whole corpus, as in a run of labels; a fresh one per text is
// checked too.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "print/barcode/datamatrix.h"
#include "print/barcode/dm_symbol_info.h"

namespace vorn::print::barcode {
namespace {

// Deterministic texts from std::mt19937's raw output (fixed by the standard), each drawn from
// one alphabet so that every encodation mode gets long runs.
std::vector<std::string> Corpus() {
    static const std::string alphabets[] = {
        "0123456789",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789",
        "abcdefghijklmnopqrstuvwxyz 0123456789",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r",
        "AR1 3012 MKT VR 0003 OXL 01 AB.-/+%$",
        std::string("caff\xE8 citt\xE0 \x80\xA7\xAE\xFF\x81 \x01\x1F~!@#[]{}`"),
    };
    std::mt19937 gen(28029);
    std::vector<std::string> texts;
    for (int i = 0; i < 700; ++i) {
        const std::string& alphabet = alphabets[gen() % 6];
        const auto shape = gen() % 10;
        const std::size_t length = shape < 6   ? 1 + gen() % 40
                                   : shape < 9 ? 1 + gen() % 300
                                               : 1 + gen() % 1600;
        std::string t;
        for (std::size_t k = 0; k < length; ++k)
            t += alphabet[gen() % alphabet.size()];
        // Mixed texts: a run of another alphabet inside.
        if (gen() % 3 == 0) {
            const std::string& other = alphabets[gen() % 6];
            for (auto k = gen() % 30; k > 0; --k)
                t.insert(t.begin() + static_cast<std::ptrdiff_t>(gen() % (t.size() + 1)),
                         other[gen() % other.size()]);
        }
        texts.push_back(t);
    }
    return texts;
}

struct Digest {
    std::uint64_t h = 1469598103934665603ULL;
    void Add(std::uint64_t v) {
        for (int k = 0; k < 8; ++k) {
            h ^= (v >> (8 * k)) & 0xFF;
            h *= 1099511628211ULL;
        }
    }
};

void AddSymbol(Digest& d, const vbDataMatrix& dm, std::int16_t result) {
    d.Add(static_cast<std::uint64_t>(result));
    if (result != dm::kDone)
        return;
    d.Add(static_cast<std::uint64_t>(dm.Rows()));
    d.Add(static_cast<std::uint64_t>(dm.Cols()));
    for (int r = 0; r < dm.Rows(); ++r)
        for (int c = 0; c < dm.Cols(); ++c)
            d.Add(dm.Module(c, r));
    for (const std::uint8_t cw : dm.Codewords())
        d.Add(cw);
}

// Every text with automatic square and rectangular sizes, and in every size of the table, with
// and without markers and quiet zone.
std::uint64_t CorpusDigest(bool freshInstance) {
    const std::vector<std::string> texts = Corpus();
    Digest d;
    vbDataMatrix shared;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (int size = -1; size < datamatrix::kSizeCount; ++size) {
            // Fixed sizes for a share of the texts only, to keep the test quick.
            if (size >= 0 && (i + static_cast<std::size_t>(size)) % 9 != 0)
                continue;
            for (int shape = 0; shape < 2; ++shape) {
                if (size >= 0 && shape == 1)
                    continue;
                vbDataMatrix fresh;
                vbDataMatrix& dm = freshInstance ? fresh : shared;
                dm.MatrixSize(size);
                dm.Rectangle(shape == 1);
                dm.ShowMarkers(i % 2 == 1);
                dm.QuietZone(static_cast<int>(i % 3));
                dm.UTF8(i % 5 == 0);
                dm.ApplyTilde(i % 7 == 0);
                AddSymbol(d, dm, dm.Encode(texts[i]));
            }
        }
    }
    return d.h;
}

constexpr std::uint64_t kCorpusDigest = 1894825169624031598ULL;

TEST(SymbolDigest, CorpusSymbolsAreUnchanged) {
    EXPECT_EQ(CorpusDigest(false), kCorpusDigest);
    EXPECT_EQ(CorpusDigest(true), kCorpusDigest);
}

} // namespace
} // namespace vorn::print::barcode
