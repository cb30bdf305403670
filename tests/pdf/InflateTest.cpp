#include "pdf/inflate.h"

#include <gtest/gtest.h>

#include <random>

#include "pdf/pdf_test_tools.h"

namespace vorn::pdf {
namespace {

using test::RunTool;
using test::TempDir;

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<std::uint8_t> b;
    for (int x : v)
        b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

// Writes bits least significant first, as Deflate packs them.
struct BitWriter {
    std::vector<std::uint8_t> out;
    int used = 0;
    void Put(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            if (used == 0)
                out.push_back(0);
            if ((v >> i) & 1)
                out.back() |= static_cast<std::uint8_t>(1 << used);
            used = (used + 1) % 8;
        }
    }
    // Huffman codes go most significant bit first.
    void Code(std::uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i)
            Put((code >> i) & 1, 1);
    }
};

TEST(Inflate, StoredBlockAndItsLengthCheck) {
    auto ok = Bytes({0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'});
    std::vector<std::uint8_t> out;
    EXPECT_EQ(Inflate(ok.data(), ok.size(), out), kInflateOk);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abc");

    auto bad = Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'});
    EXPECT_EQ(Inflate(bad.data(), bad.size(), out), kInflateStoredLengthMismatch);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abc");
}

TEST(Inflate, FixedBlockRunOfDistanceOne) {
    // Literal 'x' then length 258 (symbol 285, code 11000101) at distance 1, then end.
    BitWriter w;
    w.Put(1, 1);
    w.Put(1, 2);
    w.Code(0x30 + 'x', 8);
    w.Code(0xC5, 8);
    w.Code(0, 5);
    w.Code(0, 7);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(Inflate(w.out.data(), w.out.size(), out), kInflateOk);
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string(259, 'x'));
}

TEST(Inflate, DynamicBlockWithOneDistanceCode) {
    // HLIT 0 (257 codes), HDIST 0 (one distance code), HCLEN 14 (18 lengths).
    // Lengths: 'a' and 256 get 1 bit... a complete literal code needs two codes of length 1:
    // 'a' = 0, 256 = 1 is not enough for a length symbol, so use three codes: 'a' 1 bit,
    // 256 and 257 (length 3) 2 bits each; the single distance code has length 1.
    std::vector<int> lens(258, 0);
    lens['a'] = 1;
    lens[256] = 2;
    lens[257] = 2; // (257 is index 257 of the 257 literal/length codes? keep HLIT 1)
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    w.Put(1, 5);  // HLIT = 258
    w.Put(0, 5);  // HDIST = 1
    w.Put(14, 4); // HCLEN = 18 code-length code lengths
    // Code-length code: symbols 0, 1, 2 and 18 get length 2 (complete: 4 codes of 2 bits).
    const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int cl[19] = {};
    cl[0] = 2;
    cl[1] = 2;
    cl[2] = 2;
    cl[18] = 2;
    for (int i = 0; i < 18; ++i)
        w.Put(cl[order[i]], 3);
    // Canonical codes: 0 -> 00, 1 -> 01, 2 -> 10, 18 -> 11.
    auto put = [&](int sym) {
        const int code = sym == 0 ? 0 : sym == 1 ? 1 : sym == 2 ? 2 : 3;
        w.Code(code, 2);
    };
    auto zeros = [&](int n) { // n in 11..138 via symbol 18
        put(18);
        w.Put(n - 11, 7);
    };
    // 97 zeros, 'a' = 1, 158 zeros (138 + 20), 256 = 2, 257 = 2, distance 0 = 1.
    zeros(97);
    put(1);
    zeros(138);
    zeros(20);
    put(2);
    put(2);
    put(1);
    // Literal/length codes: 'a' -> 0, 256 -> 10, 257 -> 11; distance 0 -> 0.
    w.Code(0, 1); // 'a'
    w.Code(3, 2); // length 3
    w.Code(0, 1); // distance 1
    w.Code(2, 2); // end of block
    std::vector<std::uint8_t> out;
    EXPECT_EQ(Inflate(w.out.data(), w.out.size(), out), kInflateOk);
    EXPECT_EQ(std::string(out.begin(), out.end()), "aaaa");
}

// zlib's own output at every level and strategy, on a varied corpus, inflates back to the
// input; the caller drops the two header bytes and the Adler-32 tail stays in the input.
TEST(Inflate, ZlibStreamsOfEveryStrategy) {
    TempDir dir("inflate");
    const std::string script = R"PY(
import zlib, os, random, sys
d = sys.argv[1]
random.seed(7)
corpus = {
  'three': b'abc',
  'text': b'Vorn SERVER ZIRA: the quick brown fox jumps over the lazy dog. ' * 300,
  'run': b'A' * 1000,
  'random': random.randbytes(70000),
  'skewed': bytes(random.choices(b'aaaaaaaabbbbccd\x00\xff', k=300000)),
  'empty': b'',
}
strategies = [('def', zlib.Z_DEFAULT_STRATEGY), ('fixed', zlib.Z_FIXED),
              ('huff', zlib.Z_HUFFMAN_ONLY), ('rle', zlib.Z_RLE), ('filt', zlib.Z_FILTERED)]
for name, data in corpus.items():
    open(os.path.join(d, name + '.raw'), 'wb').write(data)
    for level in (0, 1, 6, 9):
        for sname, s in strategies:
            c = zlib.compressobj(level, zlib.DEFLATED, 15, 9, s)
            z = c.compress(data) + c.flush()
            open(os.path.join(d, '%s.%d.%s.z' % (name, level, sname)), 'wb').write(z)
)PY";
    test::WriteFile(dir / "gen.py", script);
    int st = 0;
    RunTool("python3 " + test::Quote((dir / "gen.py").string()) + " " +
                test::Quote(dir.path().string()),
            &st);
    ASSERT_EQ(st, 0) << "python3 with zlib is needed";
    int checked = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        if (e.path().extension() != ".z")
            continue;
        const std::string z = test::ReadFile(e.path());
        const std::string stem = e.path().filename().string();
        const std::string raw = test::ReadFile(dir / (stem.substr(0, stem.find('.')) + ".raw"));
        std::string data = z.substr(2);
        EXPECT_EQ(InflateData(data), kInflateOk) << stem;
        EXPECT_EQ(data, raw) << stem;
        ++checked;
    }
    EXPECT_EQ(checked, 6 * 4 * 5);
}

// Damaged input ends with an error, never with a hang or a read outside the input: every
// truncation and a sample of single-byte corruptions of a real stream.
TEST(Inflate, DamagedInputThrowsOrDecodesWithinBounds) {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + " of the page\n";
    TempDir dir("inflate-bad");
    test::WriteFile(dir / "in.txt", text);
    int st = 0;
    RunTool("zlib-flate -compress=9 < " + test::Quote((dir / "in.txt").string()) + " > " +
                test::Quote((dir / "in.z").string()),
            &st);
    ASSERT_EQ(st, 0) << "zlib-flate (qpdf) is needed";
    const std::string z = test::ReadFile(dir / "in.z");
    const std::string deflate = z.substr(2, z.size() - 6);
    {
        std::string d = deflate;
        InflateData(d);
        ASSERT_EQ(d, text);
    }
    for (std::size_t cut = 0; cut < deflate.size(); ++cut) {
        std::vector<std::uint8_t> in(deflate.begin(), deflate.begin() + cut), out;
        EXPECT_THROW(Inflate(in.data(), in.size(), out), InflateError) << "cut at " << cut;
    }
    std::mt19937 rng(3);
    for (int k = 0; k < 2000; ++k) {
        std::vector<std::uint8_t> in(deflate.begin(), deflate.end()), out;
        in[rng() % in.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        try {
            Inflate(in.data(), in.size(), out, 1 << 20);
            EXPECT_LE(out.size(), std::size_t{1} << 20);
        } catch (const InflateError&) {
        }
    }
}

TEST(Inflate, RefusesInvalidCodesAndDistances) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        InflateError::Kind kind;
    };
    // Fixed block whose first symbol is a match at distance 1 with an empty output.
    BitWriter dist;
    dist.Put(1, 1);
    dist.Put(1, 2);
    dist.Code(0x01, 7); // length 3 (symbol 257)
    dist.Code(0, 5);    // distance 1
    dist.Code(0, 7);
    // Fixed block using distance symbol 30 (reserved).
    BitWriter d30;
    d30.Put(1, 1);
    d30.Put(1, 2);
    d30.Code(0x30 + 'a', 8);
    d30.Code(0x01, 7);
    d30.Code(30, 5);
    d30.Code(0, 7);
    // Fixed block using literal/length symbol 286 (reserved, code 11000110).
    BitWriter l286;
    l286.Put(1, 1);
    l286.Put(1, 2);
    l286.Code(0xC6, 8);
    // Dynamic block whose code-length code over-subscribes (all 19 lengths 1).
    BitWriter over;
    over.Put(1, 1);
    over.Put(2, 2);
    over.Put(0, 5);
    over.Put(0, 5);
    over.Put(15, 4);
    for (int i = 0; i < 19; ++i)
        over.Put(1, 3);
    over.Put(0, 16);
    const Case cases[] = {
        {"distance before start", dist.out, InflateError::Kind::InvalidDistance},
        {"reserved distance code", d30.out, InflateError::Kind::InvalidCode},
        {"reserved length code", l286.out, InflateError::Kind::InvalidCode},
        {"over-subscribed lengths", over.out, InflateError::Kind::InvalidLengths},
        {"empty input", {}, InflateError::Kind::Truncated},
        {"not final, then nothing", Bytes({0x00, 0x00, 0x00, 0xFF, 0xFF}),
         InflateError::Kind::Truncated},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out;
        try {
            Inflate(c.data.data(), c.data.size(), out);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const InflateError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
        }
    }
}

TEST(Inflate, CapsItsOutput) {
    // 1 MB of zeros compresses to about 1 KB; a cap of 64 KB stops it.
    TempDir dir("inflate-cap");
    test::WriteFile(dir / "zeros", std::string(1 << 20, '\0'));
    int st = 0;
    RunTool("zlib-flate -compress=9 < " + test::Quote((dir / "zeros").string()) + " > " +
                test::Quote((dir / "zeros.z").string()),
            &st);
    ASSERT_EQ(st, 0);
    const std::string z = test::ReadFile(dir / "zeros.z");
    std::vector<std::uint8_t> in(z.begin() + 2, z.end()), out;
    try {
        Inflate(in.data(), in.size(), out, 65536);
        ADD_FAILURE() << "no error";
    } catch (const InflateError& e) {
        EXPECT_EQ(e.kind(), InflateError::Kind::OutputLimit);
    }
    EXPECT_EQ(Inflate(in.data(), in.size(), out, 1 << 20), kInflateOk);
    EXPECT_EQ(out.size(), std::size_t{1} << 20);
}

TEST(Inflate, ReservedBlockTypeIsSkipped) {
    // A non-final block of type 3, then a final stored block holding "ok".
    BitWriter w;
    w.Put(0, 1);
    w.Put(3, 2);
    w.Put(1, 1);
    w.Put(0, 2);
    std::vector<std::uint8_t> in = w.out;
    for (int b : {0x02, 0x00, 0xFD, 0xFF, int{'o'}, int{'k'}})
        in.push_back(static_cast<std::uint8_t>(b));
    std::vector<std::uint8_t> out;
    EXPECT_EQ(Inflate(in.data(), in.size(), out), kInflateReservedBlock);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ok");
}

} // namespace
} // namespace vorn::pdf
