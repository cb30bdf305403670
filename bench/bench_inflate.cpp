// bench_inflate: the engine's inflate decoder against zlib's inflate (linked here only, as the
// yardstick) on the same streams. Prints "name value" lines; the last one is speed_ratio, our
// throughput divided by zlib's over all streams.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pdf/inflate.h"

using Clock = std::chrono::steady_clock;

namespace {

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& in, int level, int strategy) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -15, 9, strategy);
    std::vector<std::uint8_t> out(deflateBound(&zs, in.size()) + 16);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

bool ZlibInflate(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    z_stream zs{};
    inflateInit2(&zs, -15);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

// Page-content-like text: operators and numbers, as PDF content streams are.
std::vector<std::uint8_t> ContentLike(std::size_t n, std::mt19937& rng) {
    std::string s;
    while (s.size() < n) {
        s += "BT /F1 " + std::to_string(8 + rng() % 6) + " Tf 1 0 0 -1 " + std::to_string(rng() % 600) +
             "." + std::to_string(rng() % 1000) + " " + std::to_string(rng() % 800) +
             " Tm (Via Roma " + std::to_string(rng() % 200) + ") Tj ET\r";
        if (rng() % 4 == 0) s += "q 0.5 g 10 10 " + std::to_string(rng() % 300) + " 20 re f Q\r";
    }
    s.resize(n);
    return {s.begin(), s.end()};
}

} // namespace

int main() {
    std::mt19937 rng(42);
    struct Stream {
        std::string name;
        std::vector<std::uint8_t> raw, packed;
    };
    std::vector<Stream> streams;
    auto add = [&](const std::string& name, std::vector<std::uint8_t> raw, int level, int strategy) {
        Stream s{name, raw, Deflate(raw, level, strategy)};
        streams.push_back(std::move(s));
    };
    const auto content = ContentLike(8 << 20, rng);
    add("content_l6", content, 6, Z_DEFAULT_STRATEGY);
    add("content_l9", content, 9, Z_DEFAULT_STRATEGY);
    add("content_l1", content, 1, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> skewed(8 << 20);
    for (auto& b : skewed) b = static_cast<std::uint8_t>(rng() % 100 < 70 ? 'a' + rng() % 4 : rng() & 255);
    add("skewed_l6", skewed, 6, Z_DEFAULT_STRATEGY);
    add("skewed_huffman", skewed, 6, Z_HUFFMAN_ONLY);
    std::vector<std::uint8_t> image(8 << 20);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>((i / 3 % 640) * 255 / 640 + (rng() % 3));
    add("image_rle", image, 6, Z_RLE);
    std::vector<std::uint8_t> random(4 << 20);
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());
    add("random_stored", random, 6, Z_DEFAULT_STRATEGY);

    double oursTotal = 0, zlibTotal = 0;
    std::size_t bytesTotal = 0;
    int failures = 0;
    for (const Stream& s : streams) {
        std::vector<std::uint8_t> out;
        std::vector<std::uint8_t> zout(s.raw.size());
        // One untimed run of each first, so that neither pays for first-touch page faults.
        vorn::pdf::Inflate(s.packed.data(), s.packed.size(), out);
        ZlibInflate(s.packed, zout);
        const int reps = 5;
        const auto a = Clock::now();
        for (int r = 0; r < reps; ++r) vorn::pdf::Inflate(s.packed.data(), s.packed.size(), out);
        const double ours = std::chrono::duration<double>(Clock::now() - a).count() / reps;
        if (out != s.raw) ++failures;
        const auto b = Clock::now();
        for (int r = 0; r < reps; ++r)
            if (!ZlibInflate(s.packed, zout)) ++failures;
        const double zl = std::chrono::duration<double>(Clock::now() - b).count() / reps;
        const double mb = static_cast<double>(s.raw.size()) / 1e6;
        std::printf("ours_mb_s_%s %.1f\n", s.name.c_str(), mb / ours);
        std::printf("zlib_mb_s_%s %.1f\n", s.name.c_str(), mb / zl);
        oursTotal += ours;
        zlibTotal += zl;
        bytesTotal += s.raw.size();
    }
    std::printf("ours_mb_s %.1f\n", static_cast<double>(bytesTotal) / 1e6 / oursTotal);
    std::printf("zlib_mb_s %.1f\n", static_cast<double>(bytesTotal) / 1e6 / zlibTotal);
    std::printf("failures %d\n", failures);
    std::printf("speed_ratio %.2f\n", zlibTotal / oursTotal);
    return failures == 0 ? 0 : 1;
}
