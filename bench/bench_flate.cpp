// bench_flate: the engine's Flate encoder against zlib and libdeflate (linked here only, as
// yardsticks) on the streams of real letters: the page contents and images of letters written
// by the engine and rewritten by Ghostscript and cairo (letter_streams.h). Every output of
// every encoder is inflated back by zlib and compared with its input. Rounds alternate between
// the encoders and each keeps its fastest round, timed in the thread's CPU time, so a busy
// machine slows all alike.
// Prints "name value" lines: speed ratios (our throughput divided by the peer's) and size
// ratios (our bytes divided by the peer's) for the content streams, the images and both, our
// level 0 against the peers' level 1 and our level 5 against their level 9.
#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/letter_streams.h"
#include "pdf/flate_encoder.h"

namespace fs = std::filesystem;

namespace {

using Input = std::vector<const std::vector<std::uint8_t>*>;
// Encodes one input into the buffer; returns the compressed size.
using Encoder =
    std::function<std::size_t(const std::vector<std::uint8_t>&, std::vector<std::uint8_t>&)>;

struct Result {
    double seconds = 1e30;
    std::size_t bytes = 0;
};

bool RoundTrips(const Input& input, const Encoder& encode) {
    std::vector<std::uint8_t> z, back;
    for (const auto* s : input) {
        const std::size_t n = encode(*s, z);
        uLongf size = static_cast<uLongf>(s->size());
        back.assign(s->size() + 1, 0);
        if (uncompress(back.data(), &size, z.data(), static_cast<uLong>(n)) != Z_OK ||
            size != s->size() || !std::equal(s->begin(), s->end(), back.begin()))
            return false;
    }
    return true;
}

Result Once(const Input& input, const Encoder& encode, std::vector<std::uint8_t>& buf) {
    Result r;
    const double t0 = bench::ThreadCpuSeconds();
    for (const auto* s : input)
        r.bytes += encode(*s, buf);
    r.seconds = bench::ThreadCpuSeconds() - t0;
    return r;
}

} // namespace

int main() {
    char tmpl[] = "/tmp/bench-flate-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const std::vector<bench::Stream> streams = bench::LetterStreams(tmpl, 30);
    std::error_code ec;
    fs::remove_all(tmpl, ec);

    Input content, images, all;
    std::size_t contentBytes = 0, imageBytes = 0;
    for (const bench::Stream& s : streams) {
        all.push_back(&s.decoded);
        if (s.kind == "content") {
            content.push_back(&s.decoded);
            contentBytes += s.decoded.size();
        } else {
            images.push_back(&s.decoded);
            imageBytes += s.decoded.size();
        }
    }
    if (content.empty() || images.empty()) {
        std::fprintf(stderr, "the letters gave no content streams or no images\n");
        return 1;
    }

    vorn::pdf::FlateEncoder ours;
    auto oursAt = [&](int level) -> Encoder {
        return [&ours, level](const std::vector<std::uint8_t>& s, std::vector<std::uint8_t>& out) {
            ours.Encode(s.data(), s.size(), level, out);
            return out.size();
        };
    };
    // zlib with one stream state per level, reset for each input (as libdeflate's compressor
    // is reused): a fresh state per call would measure the allocator, not the encoder.
    z_stream zs[10] = {};
    for (int level : {1, 9})
        deflateInit(&zs[level], level);
    auto zlibAt = [&zs](int level) -> Encoder {
        return [&zs, level](const std::vector<std::uint8_t>& s, std::vector<std::uint8_t>& out) {
            z_stream& z = zs[level];
            deflateReset(&z);
            out.resize(deflateBound(&z, static_cast<uLong>(s.size())));
            z.next_in = const_cast<Bytef*>(s.data());
            z.avail_in = static_cast<uInt>(s.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            if (deflate(&z, Z_FINISH) != Z_STREAM_END)
                return std::size_t{0};
            return static_cast<std::size_t>(z.total_out);
        };
    };
    libdeflate_compressor* ld1 = libdeflate_alloc_compressor(1);
    libdeflate_compressor* ld9 = libdeflate_alloc_compressor(9);
    auto libdeflateWith = [](libdeflate_compressor* c) -> Encoder {
        return [c](const std::vector<std::uint8_t>& s, std::vector<std::uint8_t>& out) {
            out.resize(libdeflate_zlib_compress_bound(c, s.size()));
            return libdeflate_zlib_compress(c, s.data(), s.size(), out.data(), out.size());
        };
    };
    struct Named {
        const char* name;
        Encoder encode;
    };
    const std::vector<Named> encoders = {
        {"ours0", oursAt(0)}, {"zlib1", zlibAt(1)}, {"libdeflate1", libdeflateWith(ld1)},
        {"ours5", oursAt(5)}, {"zlib9", zlibAt(9)}, {"libdeflate9", libdeflateWith(ld9)}};
    for (const Named& e : encoders)
        if (!RoundTrips(all, e.encode)) {
            std::fprintf(stderr, "%s: an output does not inflate back to its input\n", e.name);
            return 1;
        }

    struct Part {
        const char* name;
        const Input* input;
        std::size_t bytes;
    };
    const Part parts[] = {{"content", &content, contentBytes},
                          {"image", &images, imageBytes},
                          {"all", &all, contentBytes + imageBytes}};
    std::printf("streams %zu\n", all.size());
    std::printf("content_streams %zu\n", content.size());
    std::printf("content_bytes %zu\n", contentBytes);
    std::printf("image_streams %zu\n", images.size());
    std::printf("image_bytes %zu\n", imageBytes);
    std::vector<std::uint8_t> buf;
    for (const Part& part : parts) {
        std::vector<Result> best(encoders.size());
        for (int round = 0; round < 15; ++round)
            for (std::size_t e = 0; e < encoders.size(); ++e) {
                const Result r = Once(*part.input, encoders[e].encode, buf);
                if (r.seconds < best[e].seconds)
                    best[e] = r;
            }
        auto speed = [&](std::size_t ourIdx, std::size_t peerIdx) {
            return best[peerIdx].seconds / best[ourIdx].seconds;
        };
        auto size = [&](std::size_t ourIdx, std::size_t peerIdx) {
            return static_cast<double>(best[ourIdx].bytes) /
                   static_cast<double>(best[peerIdx].bytes);
        };
        for (std::size_t e = 0; e < encoders.size(); ++e)
            std::printf("%s_%s_mb_per_second %.1f\n", part.name, encoders[e].name,
                        static_cast<double>(part.bytes) / best[e].seconds / 1e6);
        std::printf("speed_ratio_%s_zlib9_l5 %.3f\n", part.name, speed(3, 4));
        std::printf("size_ratio_%s_zlib9_l5 %.4f\n", part.name, size(3, 4));
        std::printf("speed_ratio_%s_libdeflate9_l5 %.3f\n", part.name, speed(3, 5));
        std::printf("size_ratio_%s_libdeflate9_l5 %.4f\n", part.name, size(3, 5));
        std::printf("size_ratio_%s_zlib1 %.4f\n", part.name, size(0, 1));
        std::printf("speed_ratio_%s_zlib1 %.3f\n", part.name, speed(0, 1));
        std::printf("speed_ratio_%s_libdeflate1 %.3f\n", part.name, speed(0, 2));
        std::printf("size_ratio_%s_libdeflate1 %.4f\n", part.name, size(0, 2));
    }
    for (int level : {1, 9})
        deflateEnd(&zs[level]);
    libdeflate_free_compressor(ld1);
    libdeflate_free_compressor(ld9);
    return 0;
}
