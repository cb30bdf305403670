// The Flate encoder's exact output over a varied corpus at every level, pinned by digest, so
// that work on its speed cannot change a byte of what it emits. The digests are those of the
// encoder as first written and checked against zlib; one encoder serves every stream, as in a
// document, and a fresh one is checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pdf/flate_encoder.h"

using vorn::pdf::FlateEncoder;

namespace {

// Deterministic inputs built from std::mt19937's raw output only (its sequence is fixed by the
// standard, unlike the distributions').
struct DigestInput {
    const char* name;
    std::string data;
};

std::vector<DigestInput> DigestCorpus() {
    std::mt19937 gen(424242);
    std::vector<DigestInput> c;
    // Page content: text operators with numbers, as the print products write them.
    std::string page;
    for (int i = 0; page.size() < 60000; ++i)
        page += "BT\r/F" + std::to_string(gen() % 4) + " 10 Tf \r1 0 0 -1 " +
                std::to_string(20 + gen() % 500) + "." + std::to_string(gen() % 1000) + " " +
                std::to_string(100 + (i * 11) % 700) + ".339 Tm\r(Via Roma " +
                std::to_string(gen() % 400) + " - 20100 Milano MI) Tj\rET\r";
    c.push_back({"page content", page});
    // Skewed bytes: geometric over a small alphabet (trailing zeros of a random word).
    std::string skewed(100000, '\0');
    for (char& ch : skewed)
        ch = static_cast<char>('a' + std::min(std::countr_zero(gen() | 0x80000000u), 20));
    c.push_back({"skewed", skewed});
    // Two- and four-letter alphabets: very long chains of equal prefixes.
    std::string two(20000, '\0'), four(50000, '\0');
    for (char& ch : two)
        ch = static_cast<char>('x' + (gen() & 1));
    for (char& ch : four)
        ch = static_cast<char>('0' + (gen() & 3));
    c.push_back({"two letters", two});
    c.push_back({"four letters", four});
    // Random bytes with copies of earlier pieces at distances around 4096 and 32768.
    std::string copies(20000, '\0');
    for (char& ch : copies)
        ch = static_cast<char>(gen());
    while (copies.size() < 200000) {
        const std::size_t back = (gen() & 1) ? 4090 + gen() % 12 : 32760 + gen() % 12;
        const std::size_t len = 3 + gen() % 300;
        if (back <= copies.size())
            copies += copies.substr(copies.size() - back, len);
        for (int k = static_cast<int>(gen() % 50); k > 0; --k)
            copies.push_back(static_cast<char>(gen()));
    }
    c.push_back({"far copies", copies});
    // Words with many repeats of every length.
    const char* words[] = {"raccomandata ", "posta ", "ZIRA ", "documento ", "pagina ",
                           "\xE8 ",         "a",      "b",     "ab"};
    std::string text;
    while (text.size() < 120000)
        text += words[gen() % 9];
    c.push_back({"words", text});
    // Picture rows: runs, bars and a gradient repeated row after row.
    std::string rows;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 601; ++x)
            rows.push_back(static_cast<char>(y < 100 ? ((x / 7) % 2 ? 0 : 255) : x * 255 / 601));
    c.push_back({"picture rows", rows});
    // Random bytes: stored in blocks.
    std::string random(70000, '\0');
    for (char& ch : random)
        ch = static_cast<char>(gen());
    c.push_back({"random", random});
    // Short inputs around the four-byte minimum.
    for (int n = 0; n <= 8; ++n)
        c.push_back({"short", std::string("abababab").substr(0, n)});
    return c;
}

std::uint64_t Fnv1a(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// FNV-1a 64 of the zlib stream at levels 0..5, per input in corpus order.
const std::uint64_t kDigests[][6] = {
    {0xf138b88da909ed52ull, 0xd79adff55bc40d74ull, 0x3075b7b8e8b8d8d4ull, 0x57481eb8f5f08d43ull,
     0xfe26cbc0982e6036ull, 0xfe26cbc0982e6036ull}, // page content, 60030 bytes
    {0x01d1c11bec98d3caull, 0x75b862af0e26e6c1ull, 0x9c12a318b3cbb701ull, 0x1c85dc13d2eb108aull,
     0x41277fa7042fa47full, 0xbd68b31a8b473548ull}, // skewed, 100000 bytes
    {0xaa458680ffb77520ull, 0x48a71ef4eff8850cull, 0xc145d2b94209850bull, 0xde02bb9d70089cbeull,
     0x15f89d1ee9f4893aull, 0x6cecb1a4080b47e6ull}, // two letters, 20000 bytes
    {0x290dd34caaca9551ull, 0x13f99721e8b79d4dull, 0xda485519e557d652ull, 0xd59a18804a4a1df9ull,
     0xc9dd78d506d68c22ull, 0xc9dd78d506d68c22ull}, // four letters, 50000 bytes
    {0xe79783b0a94a8addull, 0x5e6376122059e0a2ull, 0xadd22837a678f790ull, 0x97221904e3407ea9ull,
     0x8534c681c7e8adddull, 0x2513e3d171876c5dull}, // far copies, 200007 bytes
    {0x60524bfe710fb993ull, 0x3ac9aa2a0ee68ef2ull, 0xca58c51282886d46ull, 0x2466c2870f93d13aull,
     0xf97550a14e2f03bdull, 0xf97550a14e2f03bdull}, // words, 120000 bytes
    {0xcb6e16c0e1fccabcull, 0x71befe902eebceeeull, 0xd3aa59a8f2de305aull, 0xd3aa59a8f2de305aull,
     0x20d1d4e8409fa5e8ull, 0x20d1d4e8409fa5e8ull}, // picture rows, 120200 bytes
    {0x03653e79abdfec35ull, 0x03653e79abdfec35ull, 0x03653e79abdfec35ull, 0x03653e79abdfec35ull,
     0x03653e79abdfec35ull, 0x03653e79abdfec35ull}, // random, 70000 bytes
    {0x1e6b1bb8c97245b1ull, 0x1e6b1bb8c97245b1ull, 0x1e6b1bb8c97245b1ull, 0x1e6b1bb8c97245b1ull,
     0x1e6b1bb8c97245b1ull, 0x1e6b1bb8c97245b1ull}, // short, 0 bytes
    {0x194583e3948cf8f6ull, 0x194583e3948cf8f6ull, 0x194583e3948cf8f6ull, 0x194583e3948cf8f6ull,
     0x194583e3948cf8f6ull, 0x194583e3948cf8f6ull}, // short, 1 bytes
    {0x4ba11145764b4633ull, 0x4ba11145764b4633ull, 0x4ba11145764b4633ull, 0x4ba11145764b4633ull,
     0x4ba11145764b4633ull, 0x4ba11145764b4633ull}, // short, 2 bytes
    {0xc4886ae1b7a5ca21ull, 0xc4886ae1b7a5ca21ull, 0xc4886ae1b7a5ca21ull, 0xc4886ae1b7a5ca21ull,
     0xc4886ae1b7a5ca21ull, 0xc4886ae1b7a5ca21ull}, // short, 3 bytes
    {0xfef0fbfdc982727full, 0xfef0fbfdc982727full, 0xfef0fbfdc982727full, 0xfef0fbfdc982727full,
     0xfef0fbfdc982727full, 0xfef0fbfdc982727full}, // short, 4 bytes
    {0xa6a305d668a4aa48ull, 0xa6a305d668a4aa48ull, 0xa6a305d668a4aa48ull, 0xa6a305d668a4aa48ull,
     0xa6a305d668a4aa48ull, 0xa6a305d668a4aa48ull}, // short, 5 bytes
    {0x82a66291f4a739f2ull, 0x82a66291f4a739f2ull, 0x82a66291f4a739f2ull, 0x82a66291f4a739f2ull,
     0x82a66291f4a739f2ull, 0x82a66291f4a739f2ull}, // short, 6 bytes
    {0x952619f8d03c374full, 0x952619f8d03c374full, 0x952619f8d03c374full, 0x952619f8d03c374full,
     0x952619f8d03c374full, 0x952619f8d03c374full}, // short, 7 bytes
    {0xcd494a88300b21f8ull, 0xcd494a88300b21f8ull, 0xcd494a88300b21f8ull, 0xcd494a88300b21f8ull,
     0xcd494a88300b21f8ull, 0xcd494a88300b21f8ull}, // short, 8 bytes
};

} // namespace

TEST(FlateEncoder, OutputBytesStayTheSameAtEveryLevel) {
    const std::vector<DigestInput> corpus = DigestCorpus();
    ASSERT_EQ(corpus.size(), std::size(kDigests));
    FlateEncoder shared;
    std::vector<std::uint8_t> out;
    for (int level = 0; level <= 5; ++level) {
        for (std::size_t i = 0; i < corpus.size(); ++i) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(corpus[i].data.data());
            shared.Encode(data, corpus[i].data.size(), level, out);
            EXPECT_EQ(Fnv1a(out.data(), out.size()), kDigests[i][level])
                << corpus[i].name << " (" << corpus[i].data.size() << " bytes) at level " << level;
        }
    }
    // A fresh encoder, the inputs in reverse order and each at another level, gives the same
    // bytes.
    FlateEncoder fresh;
    for (std::size_t i = corpus.size(); i-- > 0;) {
        const std::vector<std::uint8_t> z =
            fresh.Encode(std::span<const std::uint8_t>(
                             reinterpret_cast<const std::uint8_t*>(corpus[i].data.data()),
                             corpus[i].data.size()),
                         5 - static_cast<int>(i % 6));
        EXPECT_EQ(Fnv1a(z.data(), z.size()), kDigests[i][5 - i % 6]) << corpus[i].name;
    }
}
