// bench_inflate: the engine's inflate decoder against zlib's and libdeflate's (linked here
// only, as yardsticks) on real PDF streams: the Flate-encoded page contents and images of
// letters written by the engine and rewritten by Ghostscript and cairo, as the files store
// them (letter_streams.h). Every decoder's output is compared with the stream's decoded bytes.
// zlib keeps one reset state and libdeflate one decompressor, as a careful user keeps them.
// Rounds alternate between the decoders and each keeps its fastest round, timed in the
// thread's CPU time. Prints "name value" lines; the last two are speed_ratio_real_zlib and
// speed_ratio_real_libdeflate (our throughput divided by the peer's).
#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/letter_streams.h"
#include "pdf/inflate.h"

namespace fs = std::filesystem;

int main() {
    char tmpl[] = "/tmp/bench-inflate-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    std::vector<bench::Stream> all = bench::LetterStreams(tmpl, 30);
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    std::vector<const bench::Stream*> streams;
    std::size_t bytes = 0, packed = 0;
    for (const bench::Stream& s : all)
        if (!s.stored.empty()) {
            streams.push_back(&s);
            bytes += s.decoded.size();
            packed += s.stored.size();
        }
    if (streams.empty()) {
        std::fprintf(stderr, "the letters gave no Flate streams\n");
        return 1;
    }

    z_stream zs{};
    inflateInit2(&zs, -15);
    libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
    using Decoder = std::function<bool(const bench::Stream&, std::vector<std::uint8_t>&)>;
    const Decoder ours = [](const bench::Stream& s, std::vector<std::uint8_t>& out) {
        vorn::pdf::Inflate(s.stored.data(), s.stored.size(), out);
        return true;
    };
    const Decoder zlib = [&zs](const bench::Stream& s, std::vector<std::uint8_t>& out) {
        out.resize(s.decoded.size());
        inflateReset(&zs);
        zs.next_in = const_cast<Bytef*>(s.stored.data());
        zs.avail_in = static_cast<uInt>(s.stored.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&zs, Z_FINISH);
        out.resize(zs.total_out);
        return rc == Z_STREAM_END;
    };
    const Decoder libdeflate = [ld](const bench::Stream& s, std::vector<std::uint8_t>& out) {
        out.resize(s.decoded.size());
        std::size_t n = 0;
        // The stored data keeps its Adler-32 tail; the raw decoder stops at the final block.
        const auto rc = libdeflate_deflate_decompress_ex(ld, s.stored.data(), s.stored.size(),
                                                         out.data(), out.size(), nullptr, &n);
        out.resize(n);
        return rc == LIBDEFLATE_SUCCESS;
    };
    struct Named {
        const char* name;
        Decoder decode;
    };
    const Named decoders[] = {{"ours", ours}, {"zlib", zlib}, {"libdeflate", libdeflate}};
    std::vector<std::uint8_t> out;
    for (const Named& d : decoders)
        for (const bench::Stream* s : streams)
            if (!d.decode(*s, out) || out != s->decoded) {
                std::fprintf(stderr, "%s: a %s stream of %s does not decode to its bytes\n", d.name,
                             s->kind.c_str(), s->producer.c_str());
                return 1;
            }

    double best[3] = {1e30, 1e30, 1e30};
    for (int round = 0; round < 25; ++round)
        for (int d = 0; d < 3; ++d) {
            const double t0 = bench::ThreadCpuSeconds();
            for (const bench::Stream* s : streams)
                decoders[d].decode(*s, out);
            best[d] = std::min(best[d], bench::ThreadCpuSeconds() - t0);
        }
    inflateEnd(&zs);
    libdeflate_free_decompressor(ld);
    std::printf("streams %zu\n", streams.size());
    std::printf("packed_bytes %zu\n", packed);
    std::printf("decoded_bytes %zu\n", bytes);
    for (int d = 0; d < 3; ++d)
        std::printf("%s_mb_per_second %.1f\n", decoders[d].name,
                    static_cast<double>(bytes) / best[d] / 1e6);
    std::printf("speed_ratio_real_zlib %.3f\n", best[1] / best[0]);
    std::printf("speed_ratio_real_libdeflate %.3f\n", best[2] / best[0]);
    return 0;
}
