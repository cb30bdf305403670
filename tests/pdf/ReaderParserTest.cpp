// The reader's scanners, case by case, with the quirks the engine keeps.
#include "pdf/reader_parser.h"

#include <gtest/gtest.h>

#include <map>

#include "pdf/errors.h"
#include "pdf/pdf_test_tools.h"
#include "pdf/reader.h"

namespace vorn::pdf {
namespace {

struct MapSource : ObjectTextSource {
    std::map<std::int32_t, std::string> objects;
    std::string GetObjectText(std::int32_t n) override {
        auto it = objects.find(n);
        return it == objects.end() ? "" : it->second;
    }
};

std::string ValueOf(const std::string& dict, const std::string& key, bool resolve = false,
                    ObjectTextSource* src = nullptr) {
    ParserBuffer b(dict, src);
    if (!b.FindKey(key, 0))
        return "<absent>";
    return b.ReadValue(resolve);
}

TEST(ReaderParser, FindKeyAndReadValue) {
    MapSource src;
    src.objects[5] = "  42  ";
    src.objects[8] = "[0 0\n612 792]";
    struct Case {
        const char* dict;
        const char* key;
        bool resolve;
        const char* want;
    } cases[] = {
        // /Subtype does not hide the /Type after it.
        {"<< /Subtype /Form /Type /XObject >>", "Type", false, "/XObject"},
        // A nested dictionary's own /Type comes after its "<<": the outer /Type is found.
        {"<< /Resources << /Type /Inner >> /Type /Outer >>", "Type", false, "/Outer"},
        // Keys are matched whole: a longer name that begins with the key is another key.
        {"<< /Length1 7 /Length 9 >>", "Length", false, "9"},
        {"<< /Countx 9 /KidsOld [5 0 R] /Count 3 /Kids [1 0 R] >>", "Count", false, "3"},
        {"<< /Countx 9 /KidsOld [5 0 R] /Count 3 /Kids [1 0 R] >>", "Kids", false, "[1 0 R]"},
        {"<< /Count/Kids [1 0 R]>>", "Count", false, "/Kids"},
        {"<< /Count(3)>>", "Count", false, "3"},
        {"<< /Countx 9 >>", "Count", false, "<absent>"},
        {"<< /Count", "Count", false, ""},
        // A name ends at "/" or ">", not at "]".
        {"<< /A /Name/B >>", "A", false, "/Name"},
        {"<< /A /Name>> >>", "A", false, "/Name"},
        {"<< /A [/Name] >>", "A", false, "[/Name]"},
        {"<< /Filter [/FlateDecode] >>", "Filter", false, "[/FlateDecode]"},
        // Numbers and references.
        {"<< /Rotate -90 >>", "Rotate", false, "-90"},
        {"<< /Count 3 /Kids [1 0 R] >>", "Count", false, "3"},
        {"<< /Length 5 0 R >>", "Length", false, "5 0 R"},
        {"<< /Length 5 0 R >>", "Length", true, " 42 "},
        {"<< /MediaBox 8 0 R >>", "MediaBox", true, "[0 0 612 792]"},
        {"<< /W 2.5 >>", "W", false, "2"}, // rounded, halves to even
        {"<< /W 3.5 >>", "W", false, "4"},
        {"<< /A 1 2 >>", "A", false, ""}, // two numbers without R
        // Arrays and dictionaries are captured with their brackets, line ends made spaces.
        {"<< /Box [ 0  0\r\n595   842 ] >>", "Box", false, "[ 0 0 595 842 ]"},
        {"<< /D << /X << /Y 1 >> >> /Z 2 >>", "D", false, "<< /X << /Y 1 >> >>"},
        // Strings.
        {"<< /T (a\\)b\\\\c\\101) >>", "T", false, "a)b\\cA"},
        {"<< /T (x\\ny) >>", "T", false, "xy"},
        {"<< /T (a(b)c) >>", "T", false, "a(b"}, // parentheses are not balanced
        {"<< /T <FEFF004100420043> >>", "T", false, "ABC"},
        {"<< /T <41 42\n43> >>", "T", false, "ABC"},
        {"<< /T (\\376\\377\\000A) >>", "T", false, "A"},
        {"<< /T <414> >>", "T", false, "A"}, // a last odd digit is ignored
        // Anything else has no value.
        {"<< /B true >>", "B", false, ""},
        {"<< /A 1 >>", "Missing", false, "<absent>"},
        {"no dictionary /A 1", "A", false, "<absent>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueOf(c.dict, c.key, c.resolve, &src), c.want) << c.dict << " / " << c.key;
}

TEST(ReaderParser, KeyAfterTheFirstDictionaryIsFound) {
    // One level of nesting only, and the outer ">>" does not end the search.
    EXPECT_EQ(ValueOf("<< /A 1 >> /B 2", "B"), "2");
    // A key inside a later dictionary counts as nested in the first one.
    EXPECT_EQ(ValueOf("<< /A 1 >> trailer << /B 2 >>", "B"), "<absent>");
}

TEST(ReaderParser, NumbersAndReferences) {
    ParserBuffer b("  12 0 R 7 -3.25 .5 R");
    EXPECT_EQ(b.ReadRef(), 12);
    EXPECT_EQ(b.ReadNumber(), 7.0f);
    EXPECT_EQ(b.ReadNumber(), -3.25f);
    EXPECT_EQ(b.ReadNumber(), 0.5f);
    EXPECT_EQ(b.ReadNumber(), 0.0f); // "R": an empty run
    ParserBuffer bad("1-2");
    try {
        bad.ReadNumber();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 13);
    }
    ParserBuffer huge(std::string(41, '9'));
    EXPECT_THROW(huge.ReadNumber(), RuntimeError);
    ParserBuffer bigint("99999999999 0 R");
    EXPECT_THROW(bigint.ReadRef(), RuntimeError);
}

// Texts that from_chars would take as numbers but no file writes as one: Type mismatch.
TEST(ReaderParser, InfinityAndNanAreNoNumbers) {
    for (const char* text : {"inf", "-inf", "INF", "infinity", "nan", "NaN", "-nan"}) {
        try {
            ConvertNumber(text);
            ADD_FAILURE() << text << ": no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 13) << text;
        }
    }
    EXPECT_EQ(ConvertNumber("12.5"), 12.5);
}

TEST(ReaderParser, ReferenceLists) {
    std::vector<std::int32_t> l;
    ParseRefArray("[3 0 R 4 0 R\n12 0 R]", l, nullptr);
    EXPECT_EQ(l, (std::vector<std::int32_t>{3, 4, 12}));
    l.clear();
    ParseRefArray("7 0 R", l, nullptr);
    EXPECT_EQ(l, (std::vector<std::int32_t>{7}));
    l.clear();
    ParseRefArray("[/Junk]", l, nullptr);
    EXPECT_TRUE(l.empty());
    l.clear();
    ParseRefArray("[1 0 R 2]", l, nullptr); // a short tail before "]" is not read
    EXPECT_EQ(l, (std::vector<std::int32_t>{1}));
}

TEST(ReaderParser, Normalisation) {
    EXPECT_EQ(NormaliseObjectText(std::string("a\0b\r\nc    d   e", 15)), "ab c  d  e");
    // The reader's form: a space just before CR or LF goes first (a NUL between keeps it).
    EXPECT_EQ(NormaliseObjectText("a  \rb", true), "a b");
    EXPECT_EQ(NormaliseObjectText("a  \rb"), "a  b");
    EXPECT_EQ(NormaliseObjectText(std::string("a  \0\rb", 6), true), "a  b");
    EXPECT_EQ(NormaliseValue("a\r\n\r\nb     c"), "a b c");
    EXPECT_EQ(UnescapeString("a\\"), "a\\");
    EXPECT_EQ(UnescapeString("\\0\\00\\000\\001\\1\\777x"), std::string("\x01\x01x"));
}

TEST(ReaderParser, InheritedAttributesStopAtCycles) {
    MapSource src;
    src.objects[2] = "<< /Type /Pages /Parent 3 0 R /Kids [4 0 R] >>";
    src.objects[3] = "<< /Type /Pages /Parent 2 0 R /Rotate 180 >>";
    src.objects[5] = "<< /Type /Pages /Parent 6 0 R >>";
    src.objects[6] = "<< /Type /Pages /Parent 5 0 R >>";
    EXPECT_EQ(GetInherited("<< /Type /Page /Parent 2 0 R >>", "Rotate", &src), "180");
    EXPECT_EQ(GetInherited("<< /Type /Page /Rotate 90 /Parent 2 0 R >>", "Rotate", &src), "90");
    EXPECT_EQ(GetInherited("<< /Type /Page /Parent 5 0 R >>", "MediaBox", &src), "");
}

// Streams: a /Length of 0, an indirect /Length, a dictionary longer than one read piece.
TEST(ReaderParser, ObjectsWithStreams) {
    test::TempDir dir("objects");
    std::string big = "<< /Long (" + std::string(6000, 'x') + ") /Length 4 >>";
    const std::string file =
        "%PDF-1.4\n"
        "1 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n" // 9
        "2 0 obj\n<< /Length 3 0 R /Filter /FlateDecode >>\nstream\r\nabcdef\nendstream\nendobj\n"
        "3 0 obj\n5\nendobj\n"
        "4 0 obj\n" +
        big +
        "\nstream\nWXYZ\nendstream\nendobj\n"
        "5 0 obj\n<< /Length 999999 >>\nstream\nshort\nendstream\nendobj\n";
    test::WriteFile(dir / "s.pdf", file);
    SourceDocument doc;
    SourceFile f;
    ASSERT_TRUE(f.Open((dir / "s.pdf").string()));
    SourceReader r(doc, f, nullptr);
    doc.entries.resize(6);
    for (int n = 1; n <= 5; ++n) {
        doc.entries[n].type = 1;
        doc.entries[n].offset = static_cast<std::int64_t>(file.find(std::to_string(n) + " 0 obj"));
    }
    SourceObject o = r.ReadObject(1, true);
    EXPECT_TRUE(o.hasStream);
    EXPECT_EQ(o.stream, "");
    o = r.ReadObject(2, true);
    EXPECT_TRUE(o.hasStream);
    EXPECT_EQ(o.stream, "abcde"); // CR LF after the keyword, length from object 3
    EXPECT_EQ(o.filter, "/FlateDecode");
    o = r.ReadObject(2, false);
    EXPECT_FALSE(o.hasStream);
    o = r.ReadObject(4, true);
    EXPECT_EQ(o.text, big + " "); // the LF before "stream" stays, as a space
    EXPECT_EQ(o.stream, "WXYZ");
    o = r.ReadObject(5, true); // the length is cut at the end of the file
    EXPECT_EQ(o.stream.substr(0, 5), "short");
    EXPECT_LE(o.stream.size(), file.size());
    EXPECT_EQ(r.GetObjectText(3), "5 ");
    EXPECT_EQ(r.GetObjectText(99), "");
}

} // namespace
} // namespace vorn::pdf

namespace vorn::pdf {
namespace {

// Offsets, sizes and object numbers are read digit by digit: exact in 64 bits, however far
// beyond single (or double) precision, and checked against the reader's range.
TEST(ReaderParser, WholeNumbersAreExact) {
    struct Case {
        const char* text;
        std::int64_t value;
        int error; // 0: read
    } cases[] = {
        {"33554433", 33554433, 0},   // 2^25 + 1: single precision holds 2^25 only
        {" 67108870 ", 67108870, 0}, // blanks around it
        {"9007199254740993", 0, 6},  // 2^53 + 1: beyond the reader's range
        {"9000000000000000", 9000000000000000, 0},
        {"-9000000000000000", -9000000000000000, 0},
        {"9000000000000001", 0, 6},
        {"99999999999999999999999", 0, 6}, // beyond 64 bits
        {"+12", 12, 0},
        {"12.9", 12, 0}, // the fraction cut off
        {"-.5", 0, 0},
        {"0007", 7, 0},
        {"1-2", 0, 13},
        {"1.2.3", 0, 13},
        {"-", 0, 13},
        {".", 0, 13},
        {"", 0, 13},
        {"1e5", 0, 13},
    };
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(ConvertWhole(c.text), c.value) << c.text;
            EXPECT_EQ(c.error, 0) << c.text << ": no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error) << c.text;
        }
    }
    ParserBuffer b("<< /Prev 33554433 /Size 16777217 /Ref 16777217 0 R /N >>");
    ASSERT_TRUE(b.FindKey("Prev", 0));
    EXPECT_EQ(b.ReadWhole(), 33554433);
    ASSERT_TRUE(b.FindKey("Size", 0));
    EXPECT_EQ(b.ReadResolved(), "16777217");
    ASSERT_TRUE(b.FindKey("Ref", 0));
    EXPECT_EQ(b.ReadRef(), 16777217);
    ASSERT_TRUE(b.FindKey("N", 0));
    EXPECT_EQ(b.ReadWhole(), 0); // no number at all
    // A number beyond 32 bits that no "R" follows is no reference (and no error); one that an
    // "R" follows is no object number: Overflow.
    ParserBuffer loose("99999999999 0 obj");
    EXPECT_EQ(loose.ReadRef(), 0);
    ParserBuffer big("4294967296 0 R");
    try {
        big.ReadRef();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

} // namespace
} // namespace vorn::pdf
