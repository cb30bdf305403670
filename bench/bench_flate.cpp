// Flate benchmark: the engine's own encoder against zlib on one corpus (page-content streams,
// text, a BMP picture, incompressible bytes), side by side in one run. Prints "name value"
// lines: speed and size ratios (ours divided by zlib's, speed in bytes per second) at our level
// 0 against zlib level 1 and at our level 5 against zlib level 9, the speed ratios per part of
// the corpus, then the raw figures.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pdf/flate_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> MakeCorpus() {
    std::mt19937 gen(1234);
    std::vector<std::string> corpus;
    // Page-content streams as the print products write them: text objects and images.
    for (int page = 0; page < 40; ++page) {
        std::string c = "1 0 0 -1 0 842 cm \r0 0 596 842 re W n\r";
        for (int line = 0; line < 60; ++line) {
            c += "\r0 0 0 rg\rBT\r/A3F09B2+Arial 10 Tf \r1 0 0 -1 " +
                 std::to_string(56 + (gen() % 400)) + "." + std::to_string(gen() % 1000) + " " +
                 std::to_string(100 + line * 11) + ".339 Tm\r(Via Roma " + std::to_string(gen() % 300) +
                 " - 20100 Milano MI) Tj\rET\r1 1 1 rg";
            if (line % 20 == 0)
                c += "\rq 141.732 0 0 -85.039 28.346 141.732 cm /A3F09B2+IMG_1 Do Q";
        }
        corpus.push_back(c);
    }
    // Text: words of a small vocabulary with numbers, 200 KB.
    const char* words[] = {"raccomandata", "posta", "documento", "spedizione", "Milano", "Roma",
                           "via", "piazza", "cliente", "pagina", "del", "della", "e", "per",
                           "CAP", "\xE8", "numero", "lotto", "giorno", "mese"};
    std::string text;
    while (text.size() < 200000) {
        text += words[gen() % 20];
        text += (gen() % 9 == 0) ? std::to_string(gen() % 100000) + ".\r\n" : " ";
    }
    corpus.push_back(text);
    // A BMP picture: 8-bit barcode bars and a grey gradient, 600 x 300, bottom-up rows.
    {
        const int w = 600, h = 300, row = (w + 3) & ~3;
        std::string bmp(54 + 1024 + static_cast<std::size_t>(row) * h, '\0');
        bmp[0] = 'B';
        bmp[1] = 'M';
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int k = 0; k < 4; ++k) bmp[at + k] = static_cast<char>(v >> (8 * k));
        };
        put32(2, static_cast<std::uint32_t>(bmp.size()));
        put32(10, 54 + 1024);
        put32(14, 40);
        put32(18, w);
        put32(22, h);
        bmp[26] = 1;
        bmp[28] = 8;
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k) bmp[54 + 4 * i + k] = static_cast<char>(i);
        std::vector<int> bars;
        for (int x = 0; x < w;) {
            int width = 2 + static_cast<int>(gen() % 6);
            bars.push_back(width);
            x += width;
        }
        for (int y = 0; y < h; ++y) {
            int x = 0, k = 0;
            bool black = true;
            while (x < w) {
                for (int i = 0; i < bars[static_cast<std::size_t>(k)] && x < w; ++i, ++x)
                    bmp[54 + 1024 + static_cast<std::size_t>(y) * row + x] =
                        static_cast<char>(y < h / 2 ? (black ? 0 : 255) : (x * 255 / w));
                black = !black;
                ++k;
            }
        }
        corpus.push_back(bmp);
    }
    // Incompressible bytes.
    std::string random(256 * 1024, '\0');
    for (char& c : random) c = static_cast<char>(gen());
    corpus.push_back(random);
    return corpus;
}

struct Result {
    double seconds = 0;
    std::size_t bytes = 0;
};

template <class F>
Result Measure(const std::vector<std::string>& corpus, int rounds, F encode) {
    Result best;
    best.seconds = 1e30;
    for (int r = 0; r < rounds; ++r) {
        std::size_t bytes = 0;
        auto t0 = Clock::now();
        for (const std::string& s : corpus) bytes += encode(s);
        double sec = std::chrono::duration<double>(Clock::now() - t0).count();
        if (sec < best.seconds) best.seconds = sec;
        best.bytes = bytes;
    }
    return best;
}

} // namespace

int main() {
    const std::vector<std::string> corpus = MakeCorpus();
    std::size_t input = 0;
    for (const std::string& s : corpus) input += s.size();
    vorn::pdf::FlateEncoder ours;
    std::vector<std::uint8_t> out;
    std::vector<Bytef> zbuf;
    auto zlibAt = [&](int level) {
        return [&, level](const std::string& s) {
            uLongf n = compressBound(static_cast<uLong>(s.size()));
            zbuf.resize(n);
            compress2(zbuf.data(), &n, reinterpret_cast<const Bytef*>(s.data()),
                      static_cast<uLong>(s.size()), level);
            return static_cast<std::size_t>(n);
        };
    };
    auto oursAt = [&](int level) {
        return [&, level](const std::string& s) {
            ours.Encode(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), level, out);
            return out.size();
        };
    };
    // Rounds alternate between the four encoders and each keeps its fastest round, so a busy
    // machine slows both sides alike.
    const int rounds = 9;
    Result o0, z1, o5, z9;
    o0.seconds = z1.seconds = o5.seconds = z9.seconds = 1e30;
    auto keep = [](Result& best, const Result& r) {
        if (r.seconds < best.seconds) best = r;
    };
    for (int r = 0; r < rounds; ++r) {
        keep(o0, Measure(corpus, 1, oursAt(0)));
        keep(z1, Measure(corpus, 1, zlibAt(1)));
        keep(o5, Measure(corpus, 1, oursAt(5)));
        keep(z9, Measure(corpus, 1, zlibAt(9)));
    }
    auto speed = [&](const Result& r) { return static_cast<double>(input) / r.seconds; };
    std::printf("speed_ratio_l0 %.3f\n", speed(o0) / speed(z1));
    std::printf("size_ratio_l0 %.4f\n", static_cast<double>(o0.bytes) / static_cast<double>(z1.bytes));
    std::printf("speed_ratio_l5 %.3f\n", speed(o5) / speed(z9));
    std::printf("size_ratio_l5 %.4f\n", static_cast<double>(o5.bytes) / static_cast<double>(z9.bytes));
    std::printf("corpus_bytes %zu\n", input);
    std::printf("ours_l0_bytes_per_second %.0f\n", speed(o0));
    std::printf("zlib_l1_bytes_per_second %.0f\n", speed(z1));
    std::printf("ours_l5_bytes_per_second %.0f\n", speed(o5));
    std::printf("zlib_l9_bytes_per_second %.0f\n", speed(z9));
    // The same per part of the corpus, so that a slow part shows.
    struct Part {
        const char* name;
        std::size_t from, to;
    };
    const std::size_t pages = corpus.size() - 3;
    const Part parts[] = {{"pages", 0, pages}, {"text", pages, pages + 1}, {"bmp", pages + 1, pages + 2},
                          {"random", pages + 2, pages + 3}};
    for (const Part& part : parts) {
        const std::vector<std::string> sub(corpus.begin() + static_cast<std::ptrdiff_t>(part.from),
                                           corpus.begin() + static_cast<std::ptrdiff_t>(part.to));
        Result p0, q1, p5, q9;
        p0.seconds = q1.seconds = p5.seconds = q9.seconds = 1e30;
        for (int r = 0; r < rounds; ++r) {
            keep(p0, Measure(sub, 1, oursAt(0)));
            keep(q1, Measure(sub, 1, zlibAt(1)));
            keep(p5, Measure(sub, 1, oursAt(5)));
            keep(q9, Measure(sub, 1, zlibAt(9)));
        }
        std::printf("speed_ratio_l0_%s %.3f\n", part.name, q1.seconds / p0.seconds);
        std::printf("speed_ratio_l5_%s %.3f\n", part.name, q9.seconds / p5.seconds);
    }
    std::printf("ours_l0_bytes %zu\n", o0.bytes);
    std::printf("zlib_l1_bytes %zu\n", z1.bytes);
    std::printf("ours_l5_bytes %zu\n", o5.bytes);
    std::printf("zlib_l9_bytes %zu\n", z9.bytes);
    return 0;
}
