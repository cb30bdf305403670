// The reader against real files: page counts against qpdf, MediaBox sizes and rotations
// against pdfinfo, and the damaged and hand-made structures with their own answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "pdf/docinfo.h"
#include "pdf/pdf_test_tools.h"
#include "pdf/reader.h"

namespace vorn::pdf {
namespace {

namespace fs = std::filesystem;
using test::Quote;
using test::RunTool;

struct RecordingSink : ReaderDiagnostics {
    std::vector<std::string> lines, status;
    void LogLine(const std::string& tag, const std::string& text, const std::string& msg) override {
        lines.push_back(tag + " " + text + msg);
    }
    void StatusText(int panel, const std::string& text) override {
        status.push_back(std::to_string(panel) + ":" + text);
    }
};

// One GetInfo over a fresh source list.
struct Indexed {
    std::vector<SourceDocument> sources;
    std::int32_t current = 0;
    DocumentInfo info;
    std::vector<int> errors;
    RecordingSink sink;
    std::int32_t pages = 0;

    std::int32_t Run(const fs::path& p) {
        pages = ReadDocumentInfo(sources, current, p.string(), info, &sink,
                                 [&](const RuntimeError& e) { errors.push_back(e.number()); });
        return pages;
    }
};

fs::path Fixture(const std::string& name) { return test::FixtureDir() / "reader" / name; }

std::vector<fs::path> ComparableFixtures() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(test::FixtureDir() / "reader")) {
        const std::string n = e.path().filename().string();
        if (e.path().extension() != ".pdf")
            continue;
        if (n.rfind("bad_", 0) == 0 || n.rfind("quirk_", 0) == 0 || n.rfind("enc_", 0) == 0)
            continue;
        files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

float Cut(double v) { return std::floor(static_cast<float>(v) * 10.0f) / 10.0f; }

TEST(Reader, PageCountsAndSizesMatchQpdfAndPdfinfo) {
    const auto files = ComparableFixtures();
    ASSERT_GE(files.size(), 12u);
    std::set<std::string> producers;
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        producers.insert(f.filename().string().substr(0, f.filename().string().find('_')));
        int st = 0;
        std::string n = RunTool("qpdf --show-npages " + Quote(f.string()) + " 2>/dev/null", &st);
        while (!n.empty() && (n.back() == '\n' || n.back() == '\r'))
            n.pop_back();
        ASSERT_EQ(st, 0) << "qpdf is needed";
        Indexed ix;
        EXPECT_EQ(ix.Run(f), std::stoi(n));
        EXPECT_TRUE(ix.errors.empty());
        EXPECT_TRUE(ix.sink.lines.empty());

        const std::string info =
            RunTool("pdfinfo -box -f 1 -l " + n + " " + Quote(f.string()) + " 2>/dev/null", &st);
        ASSERT_EQ(st, 0) << "pdfinfo is needed";
        const std::regex box(
            R"(Page +(\d+) MediaBox: +(-?[\d.]+) +(-?[\d.]+) +(-?[\d.]+) +(-?[\d.]+))");
        const std::regex rot(R"(Page +(\d+) rot: +(\d+))");
        int seen = 0;
        for (auto it = std::sregex_iterator(info.begin(), info.end(), box);
             it != std::sregex_iterator(); ++it) {
            const int page = std::stoi((*it)[1]);
            float w = -1, h = -1;
            std::int16_t r = -1;
            ASSERT_TRUE(
                ReadPageGeometry(ix.sources, ix.current, f.string(), page, 1.0f, w, h, r, nullptr));
            EXPECT_EQ(w, Cut(std::stod((*it)[4]) - std::stod((*it)[2]))) << "page " << page;
            EXPECT_EQ(h, Cut(std::stod((*it)[5]) - std::stod((*it)[3]))) << "page " << page;
            for (auto jt = std::sregex_iterator(info.begin(), info.end(), rot);
                 jt != std::sregex_iterator(); ++jt)
                if (std::stoi((*jt)[1]) == page) {
                    EXPECT_EQ(r, std::stoi((*jt)[2])) << "page " << page;
                }
            ++seen;
        }
        EXPECT_EQ(seen, std::stoi(n));
    }
    // Several producers, and the hand-made structures.
    for (const char* p : {"gs", "qpdf", "cairo", "mutool", "hand"})
        EXPECT_TRUE(producers.count(p)) << p;
}

TEST(Reader, EncryptedFilesAnswerZeroAndTheNextFileIsRead) {
    Indexed ix;
    for (const char* name : {"enc_rc4.pdf", "enc_aes256.pdf"}) {
        ix.errors.clear();
        EXPECT_EQ(ix.Run(Fixture(name)), 0) << name;
        ASSERT_FALSE(ix.errors.empty());
        EXPECT_EQ(ix.errors.back(), 321) << name;
        EXPECT_EQ(ix.current, 0);
        EXPECT_TRUE(ix.sources.empty()) << "an encrypted source is not kept";
    }
    ix.errors.clear();
    EXPECT_EQ(ix.Run(Fixture("gs_mixed.pdf")), 4);
    EXPECT_TRUE(ix.errors.empty());
    EXPECT_EQ(ix.current, 1);
}

TEST(Reader, BadStartxrefReportsThroughTheSink) {
    Indexed ix;
    EXPECT_EQ(ix.Run(Fixture("bad_startxref.pdf")), 0);
    ASSERT_EQ(ix.sink.lines.size(), 1u);
    EXPECT_EQ(ix.sink.lines[0], "vbPDF|zzPrsReadXREF Parsing XRef error: |10|0|0|");
    ASSERT_EQ(ix.sink.status.size(), 1u);
    EXPECT_EQ(ix.sink.status[0], "1:Parsing XRef error");
}

// Damaged files answer what can be read, with their error, in bounded time.
TEST(Reader, DamagedAndCyclicFilesEndQuickly) {
    struct Case {
        const char* name;
        int pages;
        bool error;
    } cases[] = {
        {"bad_prev_cycle.pdf", 2, false},   {"bad_kids_cycle.pdf", 0, true},
        {"bad_parent_cycle.pdf", 1, false}, {"bad_truncated.pdf", 0, true},
        {"bad_lengths.pdf", 0, true},
    };
    for (const Case& c : cases) {
        const auto t0 = std::chrono::steady_clock::now();
        Indexed ix;
        EXPECT_EQ(ix.Run(Fixture(c.name)), c.pages) << c.name;
        EXPECT_EQ(!ix.errors.empty(), c.error) << c.name;
        for (int p = 1; p <= ix.pages; ++p) {
            float w = -1, h = -1;
            std::int16_t r = -1;
            try {
                ReadPageGeometry(ix.sources, ix.current, Fixture(c.name).string(), p, 1, w, h, r,
                                 nullptr);
            } catch (const RuntimeError&) {
            }
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - t0);
        // A guard against a loop that never ends, not a speed target (bench/ measures speed).
        EXPECT_LT(ms.count(), 30000) << c.name;
    }
    // The /Parent cycle leaves the page without a MediaBox: 0 by 0.
    Indexed ix;
    ix.Run(Fixture("bad_parent_cycle.pdf"));
    float w = -1, h = -1;
    std::int16_t r = -1;
    EXPECT_TRUE(ReadPageGeometry(ix.sources, ix.current, Fixture("bad_parent_cycle.pdf").string(),
                                 1, 1, w, h, r, nullptr));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(Reader, TruncatedCopiesOfRealFilesNeverHang) {
    for (const char* name : {"qpdf_objstm.pdf", "cairo_mixed.pdf", "hand_hybrid.pdf"}) {
        const std::string data = test::ReadFile(Fixture(name));
        test::TempDir dir("trunc");
        for (std::size_t cut = 0; cut < data.size();
             cut += std::max<std::size_t>(1, data.size() / 60)) {
            const fs::path p = dir / "cut.pdf";
            // Keep the tail so that startxref still points somewhere: cut out the middle.
            test::WriteFile(p, data.substr(0, cut) + data.substr(std::min(data.size(), cut + 97)));
            const auto t0 = std::chrono::steady_clock::now();
            Indexed ix;
            ix.Run(p);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - t0);
            EXPECT_LT(ms.count(), 30000) << name << " cut " << cut; // a hang guard only
        }
    }
}

TEST(Reader, InformationStringsVersionAndHeaderLead) {
    Indexed ix;
    EXPECT_EQ(ix.Run(Fixture("hand_crlf_header.pdf")), 2);
    EXPECT_EQ(ix.info.version, 4);
    EXPECT_EQ(ix.info.title, "Prova (uno)");
    EXPECT_EQ(ix.info.author, "ABC ");   // UTF-16 hex string: its ASCII letters
    EXPECT_EQ(ix.info.subject, "s\xE9"); // octal escape, one byte
    EXPECT_EQ(ix.info.encrypted, 0);
    // The same path again is answered from the list.
    EXPECT_EQ(ix.Run(Fixture("hand_crlf_header.pdf")), 2);
    EXPECT_EQ(ix.sources.size(), 1u);
    EXPECT_EQ(ix.current, 1);
    EXPECT_EQ(ix.Run(Fixture("gs_mixed.pdf")), 4);
    EXPECT_EQ(ix.current, 2);
    EXPECT_EQ(ix.Run(Fixture("hand_crlf_header.pdf")), 2);
    EXPECT_EQ(ix.current, 1);
    // A missing file: error 53 and no current source.
    EXPECT_EQ(ix.Run(Fixture("no_such_file.pdf")), 0);
    EXPECT_EQ(ix.errors.back(), 53);
    EXPECT_EQ(ix.current, 0);
}

TEST(Reader, PdfaMarks) {
    const std::pair<const char*, int> cases[] = {
        {"quirk_pdfa_metadata.pdf", -1}, {"quirk_pdfa_intent.pdf", -1}, {"quirk_pdfa_none.pdf", 0}};
    for (const auto& [name, flag] : cases) {
        Indexed ix;
        EXPECT_EQ(ix.Run(Fixture(name)), 1);
        EXPECT_EQ(ix.info.pdfa, flag) << name;
    }
}

TEST(Reader, PageTreeAndObjectStreamQuirks) {
    Indexed one;
    EXPECT_EQ(one.Run(Fixture("quirk_one_member.pdf")), 1); // member found whatever its index
    // Free table entries do not hide the objects that /XRefStm defines.
    Indexed hybrid;
    EXPECT_EQ(hybrid.Run(Fixture("quirk_hybrid_free.pdf")), 2);
}

TEST(Reader, GeometryInUserUnitsAndOutOfRangePages) {
    Indexed ix;
    const fs::path f = Fixture("hand_inherited.pdf");
    ASSERT_EQ(ix.Run(f), 3);
    float w = -1, h = -1;
    std::int16_t r = -1;
    // 595.28 x 841.89 points in millimetres.
    ASSERT_TRUE(
        ReadPageGeometry(ix.sources, ix.current, f.string(), 3, 2.8346455f, w, h, r, nullptr));
    EXPECT_EQ(w, 210.0f);
    EXPECT_EQ(h, 297.0f);
    EXPECT_EQ(r, 90); // inherited from the root node
    ASSERT_TRUE(ReadPageGeometry(ix.sources, ix.current, f.string(), 3, 1, w, h, r, nullptr));
    EXPECT_FLOAT_EQ(w, 595.2f);
    EXPECT_FLOAT_EQ(h, 841.8f);
    // MediaBox inherited as an indirect array from the middle node.
    ASSERT_TRUE(ReadPageGeometry(ix.sources, ix.current, f.string(), 1, 1, w, h, r, nullptr));
    EXPECT_FLOAT_EQ(w, 419.5f);
    for (int page : {0, 4, -1}) {
        w = h = -7;
        r = -7;
        EXPECT_FALSE(
            ReadPageGeometry(ix.sources, ix.current, f.string(), page, 1, w, h, r, nullptr));
        EXPECT_EQ(w, -7);
        EXPECT_EQ(r, -7);
    }
    // Another file's name does not answer from the current source.
    EXPECT_FALSE(ReadPageGeometry(ix.sources, ix.current, Fixture("gs_mixed.pdf").string(), 1, 1, w,
                                  h, r, nullptr));
}

TEST(Reader, StartxrefMayPointInsideTheKeyword) {
    const std::string data = test::ReadFile(Fixture("gs_mixed.pdf"));
    const std::size_t sx = data.rfind("startxref");
    ASSERT_NE(sx, std::string::npos);
    const long off = std::stol(data.substr(sx + 9));
    test::TempDir dir("sx");
    for (int shift : {1, 2}) {
        const std::string moved =
            data.substr(0, sx) + "startxref\n" + std::to_string(off + shift) + "\n%%EOF\n";
        test::WriteFile(dir / "m.pdf", moved);
        Indexed ix;
        EXPECT_EQ(ix.Run(dir / "m.pdf"), 4) << shift;
    }
}

// Direct reads through the cross-reference entries of hand-made files.
TEST(Reader, ObjectsThroughEntries) {
    SourceDocument doc;
    SourceFile file;
    ASSERT_TRUE(file.Open(Fixture("hand_xref_predictor.pdf").string()));
    SourceReader reader(doc, file, nullptr);
    std::int32_t root = 0, info = 0;
    const std::string data = test::ReadFile(Fixture("hand_xref_predictor.pdf"));
    reader.ReadXref(std::stol(data.substr(data.rfind("startxref") + 9)), root, info);
    EXPECT_EQ(root, 1);
    ASSERT_EQ(doc.entries.size(), 11u);
    EXPECT_EQ(doc.entries[0].type, 0);
    EXPECT_EQ(doc.entries[7].type, SourceXrefEntry::kFree); // a free row deletes the object
    EXPECT_EQ(reader.GetObjectText(7), "");                 // deleted: empty text
    EXPECT_EQ(reader.GetObjectText(1), "<< /Type /Catalog /Pages 2 0 R >> ");
    const SourceObject content = reader.ReadObject(4, true);
    EXPECT_TRUE(content.hasStream);
    EXPECT_EQ(content.stream.substr(0, 8), "0.8 g 20");
    EXPECT_EQ(content.type, "");
    const SourceObject page = reader.ReadObject(3, false);
    EXPECT_EQ(page.type, "Page");
    EXPECT_EQ(page.headerNumber, 3);
    EXPECT_FALSE(page.hasStream);
}

} // namespace
} // namespace vorn::pdf

namespace vorn::pdf {
namespace {

// The page-tree walk, kind by kind: a count only when the tree is proven whole (every kid a
// page or a node, none met twice, the root's /Count where it has one the number of pages,
// at least one page), otherwise no pages and the error of its kind, recorded again by a later
// question about the same file. The pages the walk found are kept for the caller's warning.
TEST(Reader, PageTreesAreCountedOnlyWhenWhole) {
    struct Case {
        const char* name;
        std::int32_t pages;
        std::optional<ReadFailure> failure;
        std::int32_t walked, declared;
    } cases[] = {
        // Counted: a page without /Type that is one by its keys (a leaf whose /Parent is the
        // node), with and without a root /Count; keys that begin with /Count and /Kids.
        {"quirk_tree_no_count_no_type.pdf", 3, {}, 3, -1},
        {"bad_tree_no_type.pdf", 2, {}, 2, 2},
        {"hand_tree_longer_keys.pdf", 3, {}, 3, 3},
        // Refused.
        {"bad_tree_no_catalog.pdf", 0, ReadFailure::NoCatalog, 0, -1},
        {"bad_tree_root_page.pdf", 0, ReadFailure::RootNotPages, 0, -1},
        {"bad_tree_swapped_table.pdf", 0, ReadFailure::RootNotPages, 0, -1},
        {"bad_tree_swapped_stream.pdf", 0, ReadFailure::RootNotPages, 0, -1},
        {"bad_tree_objstm_shifted.pdf", 0, ReadFailure::RootNotPages, 0, -1},
        {"bad_tree_broken_kid.pdf", 0, ReadFailure::KidUnresolved, 2, -1},
        {"bad_tree_kid_missing.pdf", 0, ReadFailure::KidUnresolved, 3, -1},
        {"bad_tree_kid_no_type.pdf", 0, ReadFailure::KidWrongType, 2, -1},
        {"bad_tree_kid_template.pdf", 0, ReadFailure::KidWrongType, 2, -1},
        {"bad_tree_nested.pdf", 0, ReadFailure::KidWrongType, 1, -1},
        {"quirk_tree.pdf", 0, ReadFailure::KidWrongType, 3, -1},
        {"bad_tree_kids_null.pdf", 0, ReadFailure::KidsUnreadable, 0, -1},
        {"bad_tree_kid_twice.pdf", 0, ReadFailure::NodeMetTwice, 3, -1},
        {"bad_kids_cycle.pdf", 0, ReadFailure::NodeMetTwice, 1, -1},
        {"bad_tree_count_string.pdf", 0, ReadFailure::CountUnreadable, 3, -1},
        {"bad_tree_count_missing_ref.pdf", 0, ReadFailure::CountUnreadable, 3, -1},
        {"bad_tree_count_high.pdf", 0, ReadFailure::CountDisagrees, 3, 8},
        {"bad_tree_count_low.pdf", 0, ReadFailure::CountDisagrees, 3, 2},
        {"bad_tree_empty.pdf", 0, ReadFailure::NoPages, 0, 0},
    };
    std::set<ReadFailure> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Indexed ix;
        ASSERT_EQ(ix.Run(Fixture(c.name)), c.pages);
        ASSERT_EQ(ix.sources.size(), 1u);
        const SourceDocument& doc = ix.sources[0];
        EXPECT_EQ(doc.treeFailure, c.failure);
        EXPECT_EQ(ix.info.walkedPages, c.walked);
        EXPECT_EQ(ix.info.declaredPages, c.declared);
        // Pages found in a tree that is not whole: the caller compares them with the tool's.
        EXPECT_EQ(ix.info.damagedTree, c.failure.has_value() && c.walked > 0);
        float w = 0, h = 0;
        std::int16_t r = 0;
        EXPECT_EQ(ReadPageGeometry(ix.sources, ix.current, Fixture(c.name).string(), 1, 1, w, h, r,
                                   nullptr),
                  c.pages > 0);
        if (!c.failure) {
            EXPECT_TRUE(ix.errors.empty()) << ::testing::PrintToString(ix.errors);
            continue;
        }
        covered.insert(*c.failure);
        const ReadFailureKind& kind = FailureKind(*c.failure);
        ASSERT_EQ(ix.errors, std::vector<int>{kind.number});
        EXPECT_EQ(doc.errorText, kind.description);
        // Asked again, the source kept in the list answers 0 with its error once more.
        ix.errors.clear();
        EXPECT_EQ(ix.Run(Fixture(c.name)), 0);
        EXPECT_EQ(ix.errors, std::vector<int>{kind.number});
    }
    // Every kind of the page tree is made by one of the files.
    for (ReadFailure f = ReadFailure::NoCatalog; f <= ReadFailure::NoPages;
         f = static_cast<ReadFailure>(static_cast<int>(f) + 1))
        EXPECT_TRUE(covered.count(f)) << FailureKind(f).description;
}

// The failure table: every kind once with an error number and a description of its own
// among the page tree's (the texts of the run-time errors are their usual ones).
TEST(Reader, FailureKindsHaveTheirNumberAndText) {
    std::set<std::string> texts;
    for (const ReadFailureKind& k : kReadFailures) {
        EXPECT_GT(k.number, 0);
        EXPECT_EQ(ReadError(k.failure).number(), k.number);
        EXPECT_STREQ(ReadError(k.failure).what(), k.description);
        if (k.failure >= ReadFailure::NoCatalog) {
            EXPECT_TRUE(texts.insert(k.description).second) << k.description;
        } else if (k.failure != ReadFailure::Encrypted) {
            EXPECT_STREQ(k.description, ErrorText(k.number));
        }
    }
    EXPECT_STREQ(FailureKind(ReadFailure::Encrypted).description, "Invalid file format");
}

// A free entry of a newer update deletes its object: the older section's copy stays gone.
TEST(Reader, FreeEntriesDeleteTheirObject) {
    Indexed ix;
    EXPECT_EQ(ix.Run(Fixture("hand_free_update.pdf")), 1);
    EXPECT_EQ(ix.info.title, "");
    const SourceDocument& doc = ix.sources.at(0);
    ASSERT_GT(doc.entries.size(), 10u);
    EXPECT_EQ(doc.entries[10].type, SourceXrefEntry::kFree);
    int st = 0;
    EXPECT_EQ(RunTool("pdfinfo " + Quote(Fixture("hand_free_update.pdf").string()) +
                          " | grep -c '^Title:'",
                      &st),
              "0\n");
}

// Letter case makes two files: each is indexed and counted on its own.
TEST(Reader, SourcesAreKeyedByTheExactPath) {
    test::TempDir dir("reader-case");
    fs::copy_file(Fixture("hand_incremental.pdf"), dir / "cust.pdf");
    fs::copy_file(Fixture("gs_mixed.pdf"), dir / "CUST.pdf");
    Indexed ix;
    EXPECT_EQ(ix.Run(dir / "cust.pdf"), 3);
    EXPECT_EQ(ix.Run(dir / "CUST.pdf"), 4);
    EXPECT_EQ(ix.current, 2);
    EXPECT_EQ(ix.Run(dir / "cust.pdf"), 3);
    EXPECT_EQ(ix.current, 1);
    EXPECT_EQ(ix.sources.size(), 2u);
}

// An object header whose first word is a long run of digits is no object number (it used to
// overflow the conversion).
TEST(Reader, LongHeaderWordsAreNoObjectNumber) {
    test::TempDir dir("reader-header");
    const fs::path f = dir / "long.pdf";
    test::WriteFile(f, "123456789012345678901234 0 obj\n<< /Type /Page >>\nendobj\n"
                       "7 0 obj\n<< /Type /Pages >>\nendobj\n");
    SourceDocument doc;
    SourceFile file;
    ASSERT_TRUE(file.Open(f.string()));
    SourceReader reader(doc, file, nullptr);
    const SourceObject a = reader.ReadObject(0, false, 0);
    EXPECT_EQ(a.headerNumber, 0);
    EXPECT_EQ(a.declaredNumber, 0);
    EXPECT_EQ(a.type, "Page");
    const SourceObject b = reader.ReadObject(0, false, 56);
    EXPECT_EQ(b.headerNumber, 7);
    EXPECT_EQ(b.declaredNumber, 7);
    EXPECT_EQ(b.type, "Pages");
}

// A read asks for any count: it answers the bytes from its offset up to the end of the file,
// also for a count so large that offset plus count would pass the largest offset.
TEST(Reader, ReadsOfAnyCountEndAtTheEndOfTheFile) {
    test::TempDir dir("reader-count");
    const fs::path f = dir / "bytes.bin";
    std::string bytes(100000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    test::WriteFile(f, bytes);
    SourceFile file;
    ASSERT_TRUE(file.Open(f.string()));
    const struct {
        std::int64_t offset;
        std::size_t count;
    } cases[] = {{0, 10},           {99990, 100},       {0, SIZE_MAX},     {70000, SIZE_MAX},
                 {99999, SIZE_MAX}, {100000, SIZE_MAX}, {5, SIZE_MAX - 4}, {-1, 10}};
    for (const auto& c : cases) {
        const std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(c.offset, 0));
        const std::string want =
            c.offset < 0 || from >= bytes.size() ? "" : bytes.substr(from, c.count);
        EXPECT_EQ(file.Read(c.offset, c.count), want) << c.offset << " " << c.count;
    }
}

// The data of a stream starts after the line end that follows "stream", wherever the bytes
// read for the dictionary end: CR LF is two bytes even when the LF lies past them.
TEST(Reader, StreamDataStartsAfterItsLineEndWhereverTheDictionaryEnds) {
    test::TempDir dir("reader-stream-start");
    const fs::path f = dir / "stream.pdf";
    const std::string data = "BT /F1 12 Tf (x) Tj ET";
    const std::string head = "5 0 obj\n<< /Length " + std::to_string(data.size()) + " /Pad (";
    const std::string tail = ") >>\nstream\r";
    for (const std::size_t end : {200, 511, 512, 513, 1535, 4095, 4096, 4097}) {
        // "stream" CR ends at byte `end` of the object; the LF comes next.
        const std::string obj = head + std::string(end - head.size() - tail.size(), 'p') + tail +
                                "\n" + data + "\nendstream\nendobj\n";
        test::WriteFile(f, obj);
        SourceDocument doc;
        SourceFile file;
        ASSERT_TRUE(file.Open(f.string()));
        SourceReader reader(doc, file, nullptr);
        const SourceObject o = reader.ReadObject(0, true, 0);
        EXPECT_TRUE(o.hasStream) << end;
        EXPECT_EQ(o.stream, data) << end;
        EXPECT_EQ(o.headerNumber, 5) << end;
    }
}

// A number the reader would turn into an offset, a size, a count or an object number but
// cannot (beyond 64 or 32 bits) makes the file damaged: its error is
// recorded and it answers no pages, so that the caller asks the page-count tool. The same
// structures with sound numbers answer their page.
TEST(Reader, NumbersOutOfRangeAnswerNoPages) {
    constexpr int kOverflow = 6;
    struct Case {
        const char* name;
        int error; // 0: a sound file
    } cases[] = {
        {"hand_range_table.pdf", 0},
        {"bad_range_trailer_size.pdf", kOverflow},
        {"bad_range_trailer_prev.pdf", kOverflow},
        {"bad_range_trailer_xrefstm.pdf", kOverflow},
        {"hand_range_stream.pdf", 0},
        {"bad_range_stream_size.pdf", kOverflow},
        {"bad_range_stream_prev.pdf", kOverflow},
        {"bad_range_stream_index.pdf", kOverflow},
        {"bad_range_stream_columns.pdf", kOverflow},
        {"hand_range_objstm.pdf", 0},
        {"bad_range_objstm_n.pdf", kOverflow},
        {"bad_range_objstm_first.pdf", kOverflow},
        {"bad_range_objstm_offset.pdf", kOverflow},
        {"bad_range_objstm_number.pdf", kOverflow},
    };
    for (const Case& c : cases) {
        Indexed ix;
        const std::int32_t pages = ix.Run(Fixture(c.name));
        if (c.error == 0) {
            EXPECT_EQ(pages, 1) << c.name;
            EXPECT_TRUE(ix.errors.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(pages, 0) << c.name;
        EXPECT_NE(std::find(ix.errors.begin(), ix.errors.end(), c.error), ix.errors.end())
            << c.name << ": " << ::testing::PrintToString(ix.errors);
        float w = 0, h = 0;
        std::int16_t r = 0;
        EXPECT_FALSE(ReadPageGeometry(ix.sources, ix.current, Fixture(c.name).string(), 1, 1, w, h,
                                      r, nullptr))
            << c.name;
    }

    // A MediaBox beyond single precision: the page is counted, its size is the error.
    Indexed ix;
    EXPECT_EQ(ix.Run(Fixture("bad_range_mediabox.pdf")), 1);
    float w = 0, h = 0;
    std::int16_t r = 0;
    try {
        ReadPageGeometry(ix.sources, ix.current, Fixture("bad_range_mediabox.pdf").string(), 1, 1,
                         w, h, r, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), kOverflow);
    }
}

} // namespace
} // namespace vorn::pdf

namespace vorn::pdf {
namespace {

// qpdf's page count of a file; -1 when qpdf cannot count it.
int QpdfPages(const fs::path& f) {
    int st = 0;
    const std::string n = RunTool("qpdf --show-npages " + Quote(f.string()) + " 2>/dev/null", &st);
    // Exit status 3: counted, with warnings about the damage it repaired.
    if ((st != 0 && st != 3) || n.empty())
        return -1;
    return std::atoi(n.c_str());
}

// The pages qpdf walks (the "page N:" lines of its listing); -1 when qpdf cannot list them.
int QpdfWalkedPages(const fs::path& f) {
    int st = 0;
    const std::string out =
        RunTool("qpdf --no-warn --show-pages " + Quote(f.string()) + " 2>/dev/null", &st);
    if (st != 0 && st != 3)
        return -1;
    static const std::regex pageLine("^page [0-9]+: ");
    int pages = 0;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t lf = std::min(out.find('\n', at), out.size());
        if (std::regex_search(out.substr(at, lf - at), pageLine))
            ++pages;
        at = lf + 1;
    }
    return pages;
}

// A walk stopped by an error answers no pages, with that error, so that the caller asks the
// page-count tool: never the pages found before the error. qpdf counts every page of these.
TEST(Reader, WalksStoppedByAnErrorAnswerNoPages) {
    struct Case {
        const char* name;
        int error;
        std::int32_t walked; // the pages found before the walk stopped
    } cases[] = {
        {"bad_count_objstm_pages.pdf", 9, 1}, // pages 2 and 3 in a damaged object stream
        {"bad_count_objstm_node.pdf", 9, 1},  // the node of pages 2 and 3 there
        {"bad_count_hex_type.pdf", 13, 1},    // page 2's /Type <5Z>
        {"bad_count_name_type.pdf", 321, 2},  // page 2's /Type /P#61ge: not the root's /Count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QpdfPages(Fixture(c.name)), 3);
        Indexed ix;
        EXPECT_EQ(ix.Run(Fixture(c.name)), 0);
        EXPECT_NE(std::find(ix.errors.begin(), ix.errors.end(), c.error), ix.errors.end())
            << ::testing::PrintToString(ix.errors);
        EXPECT_TRUE(ix.info.damagedTree);
        EXPECT_EQ(ix.info.walkedPages, c.walked);
        // No page of the source can be measured (or imported) either.
        float w = 0, h = 0;
        std::int16_t r = 0;
        EXPECT_FALSE(ReadPageGeometry(ix.sources, ix.current, Fixture(c.name).string(), 1, 1, w, h,
                                      r, nullptr));
    }
}

// Files above 32 MiB whose incremental update names the older section at an offset single
// precision cannot hold: every section is read and every page counted, as qpdf counts them.
// The padding is a stream of the first part, so the file is sound.
TEST(Reader, LargeUpdatedFilesAreReadWhole) {
    test::TempDir dir("large");
    // 2^25 + 2^20 + 3: between 2^25 and 2^26 single precision holds multiples of four only.
    constexpr std::int64_t kOlderSection = (std::int64_t{1} << 25) + (1 << 20) + 3;
    ASSERT_NE(static_cast<std::int64_t>(static_cast<float>(kOlderSection)), kOlderSection);
    const auto object = [](std::string& f, std::map<int, std::int64_t>& at, int n,
                           const std::string& body) {
        at[n] = static_cast<std::int64_t>(f.size());
        f += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    };
    const auto row = [](std::int64_t offset) {
        char r[21];
        std::snprintf(r, sizeof r, "%010lld 00000 n\r\n", static_cast<long long>(offset));
        return std::string(r, 20);
    };
    // The update's cross-reference: a table, a stream, or a table whose /XRefStm names a stream
    // (a hybrid file) placed where single precision cannot hold its offset either.
    enum class Update { Table, Stream, Hybrid };
    const auto streamRows = [](std::initializer_list<std::int64_t> offsets) {
        std::string rows; // /W [1 4 1], uncompressed
        for (const std::int64_t off : offsets) {
            rows += '\x01';
            for (int k = 3; k >= 0; --k)
                rows += static_cast<char>((off >> (8 * k)) & 0xFF);
            rows += '\x00';
        }
        return rows;
    };
    for (const Update update : {Update::Table, Update::Stream, Update::Hybrid}) {
        SCOPED_TRACE(static_cast<int>(update));
        std::string f = "%PDF-1.5\n";
        std::map<int, std::int64_t> at;
        object(f, at, 1, "<< /Type /Catalog /Pages 2 0 R >>");
        object(f, at, 2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
        object(f, at, 3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
        // Object 4, the padding: its length puts the first table at kOlderSection.
        const std::string head = "4 0 obj\n<< /Length 0000000000 >>\nstream\n";
        const std::string tail = "\nendstream\nendobj\n";
        const std::int64_t pad = kOlderSection - static_cast<std::int64_t>(f.size()) -
                                 static_cast<std::int64_t>(head.size() + tail.size());
        at[4] = static_cast<std::int64_t>(f.size());
        char len[11];
        std::snprintf(len, sizeof len, "%010lld", static_cast<long long>(pad));
        f += "4 0 obj\n<< /Length " + std::string(len) + " >>\nstream\n";
        f.append(static_cast<std::size_t>(pad), ' ');
        f += tail;
        ASSERT_EQ(static_cast<std::int64_t>(f.size()), kOlderSection);
        f += "xref\n0 5\n0000000000 65535 f\r\n";
        for (int n = 1; n <= 4; ++n)
            f += row(at[n]);
        f += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(kOlderSection) +
             "\n%%EOF\n";
        // The update: a second page.
        object(f, at, 2, "<< /Type /Pages /Count 2 /Kids [3 0 R 5 0 R] >>");
        object(f, at, 5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] >>");
        if (update == Update::Hybrid) {
            // Page 2 listed by the stream only; the stream at an offset of the form 4k + 2.
            while ((f.size() & 3) != 2)
                f += '%';
            f += '\n';
            while ((f.size() & 3) != 2)
                f += ' ';
            const std::int64_t stream = static_cast<std::int64_t>(f.size());
            ASSERT_NE(static_cast<std::int64_t>(static_cast<float>(stream)), stream);
            const std::string rows = streamRows({at[5]});
            f += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 1] /Index [5 1] /Length " +
                 std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
            at[6] = stream;
        }
        const std::int64_t newest = static_cast<std::int64_t>(f.size());
        if (update == Update::Stream) {
            const std::string rows = streamRows({at[2], at[5], newest});
            f += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 1] /Index [2 1 5 2] /Root 1 0 R /Prev " +
                 std::to_string(kOlderSection) + " /Length " + std::to_string(rows.size()) +
                 " >>\nstream\n" + rows + "\nendstream\nendobj\n";
        } else {
            f += "xref\n0 1\n0000000000 65535 f\r\n2 1\n" + row(at[2]);
            if (update == Update::Table)
                f += "5 1\n" + row(at[5]);
            f += "trailer\n<< /Size 7 /Root 1 0 R /Prev " + std::to_string(kOlderSection);
            if (update == Update::Hybrid)
                f += " /XRefStm " + std::to_string(at[6]);
            f += " >>\n";
        }
        f += "startxref\n" + std::to_string(newest) + "\n%%EOF\n";
        const fs::path file = dir / "large.pdf";
        test::WriteFile(file, f);
        ASSERT_GT(fs::file_size(file), std::uintmax_t{32} << 20);
        EXPECT_EQ(QpdfPages(file), 2);
        Indexed ix;
        EXPECT_EQ(ix.Run(file), 2);
        EXPECT_TRUE(ix.errors.empty()) << ::testing::PrintToString(ix.errors);
        EXPECT_TRUE(ix.sink.lines.empty()) << ::testing::PrintToString(ix.sink.lines);
        float w = 0, h = 0;
        std::int16_t r = 0;
        ASSERT_TRUE(
            ReadPageGeometry(ix.sources, ix.current, file.string(), 1, 1, w, h, r, nullptr));
        EXPECT_EQ(w, 595);
        ASSERT_TRUE(
            ReadPageGeometry(ix.sources, ix.current, file.string(), 2, 1, w, h, r, nullptr));
        EXPECT_EQ(w, 842);
    }
}

} // namespace
} // namespace vorn::pdf

namespace vorn::pdf {
namespace {

// The differential check of page counts: the reader against qpdf over every reader fixture
// and over cut and byte-flipped copies of a few. A count the reader answers is the number of
// pages qpdf walks and, where qpdf reads a root /Count, that number too; otherwise the reader
// refuses (no pages, with its error recorded, so that the caller asks the page-count tool).
// Never another count, and never a 0 without its error. (Some flipped copies qpdf cannot read
// at all while the reader reads them: their count must be the one the root's /Count declares.)
TEST(Reader, PageCountsAgreeWithQpdfOrAreRefused) {
    test::TempDir dir("differential");
    struct Tally {
        int equal = 0, refused = 0, beyondQpdf = 0;
    } tally;
    const auto check = [&](const fs::path& f, const std::string& what) {
        const int declared = QpdfPages(f);
        const int walked = QpdfWalkedPages(f);
        Indexed ix;
        const std::int32_t pages = ix.Run(f);
        if (pages > 0 && (walked > 0 || declared > 0)) {
            if (walked > 0) {
                EXPECT_EQ(pages, walked) << what << ": qpdf's walk";
            }
            if (declared > 0) {
                EXPECT_EQ(pages, declared) << what << ": qpdf's /Count";
            }
            ++tally.equal;
        } else if (pages > 0) {
            // A copy qpdf cannot count: the count stands only when the root's /Count proves
            // it and nothing was recorded.
            EXPECT_EQ(ix.info.declaredPages, pages) << what << ": qpdf " << declared;
            EXPECT_TRUE(ix.errors.empty() && ix.sink.lines.empty()) << what;
            ++tally.beyondQpdf;
        } else {
            // No pages: refused, with its error.
            EXPECT_FALSE(ix.errors.empty())
                << what << ": 0 pages, nothing recorded, qpdf " << declared << "/" << walked;
            ++tally.refused;
        }
    };
    std::vector<fs::path> fixtures;
    for (const auto& e : fs::directory_iterator(test::FixtureDir() / "reader"))
        if (e.path().extension() == ".pdf")
            fixtures.push_back(e.path());
    std::sort(fixtures.begin(), fixtures.end());
    ASSERT_GE(fixtures.size(), 50u);
    for (const fs::path& f : fixtures)
        check(f, f.filename().string());

    // Damaged copies: cut at eighths and just before the end, and bytes flipped at places a
    // fixed generator picks (the same on every run).
    std::uint32_t seed = 20261217;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const char* name :
         {"gs_mixed.pdf", "qpdf_objstm.pdf", "hand_hybrid.pdf", "bad_count_hex_type.pdf"}) {
        const std::string bytes = test::ReadFile(test::FixtureDir() / "reader" / name);
        ASSERT_FALSE(bytes.empty()) << name;
        for (const std::size_t cut :
             {bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4, bytes.size() - 1}) {
            const fs::path copy = dir / "cut.pdf";
            test::WriteFile(copy, bytes.substr(0, cut));
            check(copy, std::string(name) + " cut at " + std::to_string(cut));
        }
        for (int k = 0; k < 6; ++k) {
            std::string flipped = bytes;
            const std::size_t at = next() % flipped.size();
            flipped[at] = static_cast<char>(flipped[at] ^ static_cast<char>(1 + next() % 255));
            const fs::path copy = dir / "flipped.pdf";
            test::WriteFile(copy, flipped);
            check(copy, std::string(name) + " flipped at " + std::to_string(at));
        }
    }
    // Both outcomes occur: the check is not passed by refusing everything.
    EXPECT_GT(tally.equal, 30);
    EXPECT_GT(tally.refused, 20);
}

} // namespace
} // namespace vorn::pdf
