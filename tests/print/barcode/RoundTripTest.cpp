// Every symbol is rendered with a quiet zone, written as a BMP file and read back by two
// independent decoders, which must return the encoded bytes exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/barcode/datamatrix.h"
#include "print/barcode/decoder_tools.h"

namespace vorn::print::barcode {
namespace {

using testing::DmtxRead;
using testing::ParallelFor;
using testing::ScratchDir;
using testing::WriteFile;
using testing::ZXingReadBytes;

// One text with the options to encode it under. The table in Cases fills the fields by position,
// so a new field belongs at the end, and a row that sets a late option must spell out those before
// it.
struct Case {
    std::string name;
    std::string text;
    std::string expected; // the bytes a decoder must return
    bool rect = false;
    // An index into the size table, or -1 to let the encoder choose the size.
    int size = -1;
    // Turns on escapes in the text, such as ~d232 or ~hE9 for a byte.
    bool tilde = false;
    // The text holds one byte per character and the decoder must return UTF-8: E8 goes in and C3
    // A8 comes out.
    bool utf8 = false;
    bool markers = false;
    // dmtxread (libdmtx) reads the 144 x 144 symbol only with its error correction interleaved
    // block after block from block 0; the symbol as the standard's readers (and ZXing) take it
    // continues the rounds of blocks where the data stop, so that size is left to ZXing.
    bool dmtx = true;
};

// Deterministic "random" characters from an alphabet.
std::string Mixed(std::size_t n, const std::string& alphabet, unsigned seed) {
    // The same arguments give the same string, so the table can call this once for the text and
    // once for the expected bytes. The alphabet must not be empty, as its size is a divisor.
    std::string s;
    unsigned x = seed;
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, which keeps the sequence the same on each run.
        // The characters are chosen from the upper half of x because the low bits of such a
        // generator repeat after a short period.
        x = x * 1103515245u + 12345u;
        s += alphabet[(x >> 16) % alphabet.size()];
    }
    return s;
}

std::string Tilde(const std::string& bytes) {
    std::string s;
    // The loop variable is unsigned so that byte E9 becomes 233 and not a negative number. A byte
    // has one to three digits, so the padding length below cannot wrap; byte 1 becomes ~d001.
    for (unsigned char c : bytes) {
        const std::string d = std::to_string(c);
        s += "~d" + std::string(3 - d.size(), '0') + d;
    }
    return s;
}

std::vector<Case> Cases() {
    const std::string digits = "0123456789";
    const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
    const std::string lower = "abcdefghijklmnopqrstuvwxyz ";
    const std::string prose =
        "Abcdefghij klmnop QRSTUV wxyz 0123456789 .,;:!?-/()'\"+*%&@#$<>=[]^_{}|~`";
    // The factor 37 is odd, so 128 steps in a row visit each value from 128 to 255 once. 300 bytes
    // are more than the 249 that a one-byte Base 256 length can state.
    std::string high;
    for (int i = 0; i < 300; ++i)
        high += static_cast<char>(128 + (i * 37) % 128);
    std::string high1000;
    for (int i = 0; i < 1000; ++i)
        high1000 += static_cast<char>(128 + (i * 53 + 7) % 128);
    const std::string controls = "\x01\x02TAB\tEND\r\n";
    // 69 characters that X12 packs three to two codewords. With the latch, the unlatch and the
    // final letter that is 1 + 46 + 1 + 1 = 49, exactly the data capacity of the largest
    // rectangle.
    std::string x12Rect;
    for (int i = 0; i < 23; ++i)
        x12Rect += "*>*";

    // Each row gives name, text, expected bytes, then options in the order of Case. Several
    // lengths sit on a limit: 3116 digits at two per codeword fill the 1558 of the largest square,
    // 98 digits the 49 of the largest rectangle, and 123456 the 3 of the 10 x 10. The rows that
    // end up as 144 x 144 must set the last field to false.
    std::vector<Case> c = {
        {"digits", "987654", "987654"},
        {"one capital", "A", "A"},
        {"C40 run", "ABCDEF", "ABCDEF"},
        {"Text run", "hello world", "hello world"},
        {"twelve capitals", "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
        {"one digit", "0", "0"},
        {"ten digits", "1234567890", "1234567890"},
        {"odd digits", "12345678901", "12345678901"},
        {"hundred digits", Mixed(100, digits, 1), Mixed(100, digits, 1)},
        {"capitals", "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789",
         "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789"},
        {"lower case", "the quick brown fox jumps over the lazy dog",
         "the quick brown fox jumps over the lazy dog"},
        {"title case", "The Quick Brown Fox Jumps Over The Lazy Dog",
         "The Quick Brown Fox Jumps Over The Lazy Dog"},
        {"punctuation", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
        {"caret underscore C40", "AB^CD_EF^GH_IJ", "AB^CD_EF^GH_IJ"},
        {"caret underscore Text", "lower^case_text^here", "lower^case_text^here"},
        {"X12", "*>**>*", "*>**>*"},
        {"X12 exactly filling", "a*>**>**>**>*b", "a*>**>**>**>*b"},
        {"X12 with CR", "ABC\r123*>X\rYZ*>**>", "ABC\r123*>X\rYZ*>**>"},
        {"C40 with one codeword left", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {"mixed", "Invoice No. 12345/B - Total: EUR 1.234,50 (due 31/12/2026)",
         "Invoice No. 12345/B - Total: EUR 1.234,50 (due 31/12/2026)"},
        {"trimmed", "   padded text  ", "padded text"},
        {"tilde decimal", "caff~d232", "caff\xE8", false, -1, true},
        {"tilde bytes", "~d128~d129~d200~d255", "\x80\x81\xC8\xFF", false, -1, true},
        {"tilde hex", "~h41~h7E~hE9~hff", "A~\xE9\xFF", false, -1, true},
        {"tilde words", "Citt~d224 di Forl~d236", "Citt\xE0 di Forl\xEC", false, -1, true},
        {"tilde escapes", "A~~B ~x12", "A~B ~x12", false, -1, true},
        {"tilde controls", Tilde(controls), controls, false, -1, true},
        {"Base 256", Tilde(std::string(10, '\xE9')), std::string(10, '\xE9'), false, -1, true},
        {"Base 256 two-byte length", Tilde(high), high, false, -1, true},
        {"Base 256 undercount", std::string(250, '\xE9') + std::string(647, '1'),
         std::string(250, '\xE9') + std::string(647, '1')},
        {"UTF-8", "caff\xE8 e citt\xE0", "caff\xC3\xA8 e citt\xC3\xA0", false, -1, false, true},
        {"markers drawn dark", "hello markers", "hello markers", false, -1, false, false, true},
        {"digits 104", Mixed(1556, digits, 2), Mixed(1556, digits, 2)},
        {"capitals 132", Mixed(1900, capitals, 3), Mixed(1900, capitals, 3)},
        {"lower case 132", Mixed(1900, lower, 4), Mixed(1900, lower, 4)},
        {"prose", Mixed(1000, prose, 5), Mixed(1000, prose, 5)},
        {"Base 256 120", Tilde(high1000), high1000, false, -1, true},
        {"largest digits", Mixed(3116, digits, 6), Mixed(3116, digits, 6), false, -1, false, false,
         false, false},
        {"largest capitals", Mixed(2300, capitals, 7), Mixed(2300, capitals, 7), false, -1, false,
         false, false, false},
        {"rect one capital", "A", "A", true},
        {"rect capitals", "HELLO", "HELLO", true},
        {"rect lower case", "hello world", "hello world", true},
        {"rect postcard",
         "AR1 30123456 MKT 37100 VR 00000 000001 0003 OXL 123456789012 00000 01 AB",
         "AR1 30123456 MKT 37100 VR 00000 000001 0003 OXL 123456789012 00000 01 AB", true},
        {"rect full digits", Mixed(98, digits, 8), Mixed(98, digits, 8), true},
        {"rect bytes", "~d200~d201 ok", "\xC8\xC9 ok", true, -1, true},
        {"rect X12 then ASCII", x12Rect + "a", x12Rect + "a", true},
        {"fixed 10x10", "123456", "123456", false, 0},
        {"fixed 132x132", "Hello", "Hello", false, 22},
        {"fixed 144x144", "A", "A", false, 23, false, false, false, false},
        {"fixed 8x32", "ABC", "ABC", false, 25},
        {"fixed 16x48", "A", "A", false, 29},
        {"fixed 52x52 two blocks", "two blocks", "two blocks", false, 14},
    };
    return c;
}

// Works in three steps: encode the texts and write the files one after another, run the decoders
// in parallel, then compare in the order of the table. The comparison waits until the parallel
// calls are done, so failures appear in a fixed order with the name of the case.
TEST(RoundTrip, BothDecodersReadEveryText) {
    const std::vector<Case> cases = Cases();
    ScratchDir dir;
    std::vector<std::string> files(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A new object per case, so no option or symbol carries over from the one before.
        vbDataMatrix dm;
        dm.QuietZone(2);
        dm.Rectangle(c.rect);
        dm.MatrixSize(c.size);
        dm.ApplyTilde(c.tilde);
        dm.UTF8(c.utf8);
        dm.ShowMarkers(c.markers);
        // Stops the whole test, since the steps below count on a file for each case.
        ASSERT_EQ(dm.Encode(c.text), dm::kDone) << c.name;
        // Guards against a square symbol being chosen despite the option. The quiet zone adds the
        // same to both sides and cannot hide that. Rectangles picked by a fixed size leave the
        // option off and are not checked here.
        if (c.rect) {
            EXPECT_NE(dm.Rows(), dm.Cols()) << c.name;
        }
        // Named by index because the case names contain spaces and are meant for messages only.
        files[i] = dir.File("case" + std::to_string(i) + ".bmp");
        WriteFile(files[i], dm.GetBMP(3));
    }

    std::vector<std::string> dmtx(cases.size());
    // Starts at 0 and is passed out by DmtxRead. The value 127, which a shell gives for a command
    // it cannot find, is later reported as a missing tool.
    std::vector<int> dmtxExit(cases.size(), 0);
    // The vectors already have their full size and each call writes only element i, so the threads
    // need no lock.
    ParallelFor(static_cast<int>(cases.size()), [&](int i) {
        if (cases[i].dmtx)
            dmtx[i] = DmtxRead(files[i], &dmtxExit[i]);
    });
    // ZXingReader takes many images per call: four calls side by side.
    std::vector<std::string> zxing(cases.size());
    const int chunks = 4;
    ParallelFor(chunks, [&](int k) {
        std::vector<std::string> part;
        std::vector<std::size_t> index;
        // Call k takes the cases k, k + 4, k + 8 and so on, which spreads the large symbols,
        // neighbours in the table, over the calls.
        for (std::size_t i = k; i < cases.size(); i += chunks) {
            part.push_back(files[i]);
            index.push_back(i);
        }
        // The results are matched by position: found[j] belongs to part[j], and index leads back
        // to the case. In call 1, for example, the entry j = 2 is case 9.
        const std::vector<std::string> found = ZXingReadBytes(part, "DataMatrix");
        for (std::size_t j = 0; j < index.size(); ++j)
            zxing[index[j]] = found[j];
    });

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Cases left out above still have an empty string here, so the same condition must skip
        // their comparison.
        if (c.dmtx) {
            EXPECT_NE(dmtxExit[i], 127) << "dmtxread is not installed";
            EXPECT_EQ(dmtx[i], c.expected) << c.name << " (dmtxread)";
        }
        EXPECT_EQ(zxing[i], c.expected) << c.name << " (ZXingReader)";
    }
}

} // namespace
} // namespace vorn::print::barcode
