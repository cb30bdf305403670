// A source read once for several output documents: an engine offered the reading copies the
// very pages an engine reading the path copies, byte for byte, from the file that was read
// (not the path, which may have been replaced since); a file just written is held through the
// descriptor that wrote it, header rewrite included; offers end with their document; and
// nothing is left open once the reading and the engines have gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/engine_test_util.h"
#include "pdf/held_source.h"
#include "pdf/vbpdf.h"

namespace vorn::pdf {
namespace {

namespace fs = std::filesystem;
using enginetest::FixedHooks;
using enginetest::OpenDescriptors;
using enginetest::Q;
using enginetest::ReadFile;
using enginetest::Shell;
using enginetest::TempDir;
using enginetest::WriteFile;

// A source of `pages` pages, each saying "<tag> page <n>"; `version` replaces the header's
// digit (same length, so every offset stays).
void WriteSource(const std::string& file, const std::string& tag, int pages, char version = '3') {
    enginetest::WritePagesSaying(file, tag, pages, FixedHooks());
    std::string bytes = ReadFile(file);
    bytes[7] = version;
    WriteFile(file, bytes);
}

// Every page of `source` copied onto a page of its own into `out`, with the engine offered
// `held` first when it is given. Answers the engine's own page count of what it wrote.
int Copy(const std::string& source, const std::string& out,
         const std::shared_ptr<const HeldSource>& held) {
    vbPDF pdf(FixedHooks());
    pdf.BeginDoc(out);
    if (held)
        pdf.OfferSource(held);
    const int n = pdf.GetInfo(source);
    for (int p = 1; p <= n; ++p) {
        float w = 0, h = 0;
        std::int16_t rotation = 0;
        EXPECT_TRUE(pdf.GetInfoPage(source, p, w, h, rotation)) << source << " " << p;
        pdf.BeginPage();
        pdf.ImportPage(source, p, 0, 0, 0, 0);
        pdf.EndPage();
    }
    const int written = pdf.GetPages();
    pdf.EndDoc();
    return written;
}

std::string Text(const std::string& pdf) {
    int st = 0;
    const std::string out = Shell("pdftotext -layout " + Q(pdf) + " - 2>&1", &st);
    EXPECT_EQ(st, 0) << out;
    return out;
}

// Replaces the file at `path` by a new one (another file under the same name).
void Replace(const std::string& path, const std::string& tag, int pages) {
    const std::string scratch = path + ".new";
    WriteSource(scratch, tag, pages);
    fs::rename(scratch, path);
}

TEST(HeldSource, AnOfferedReadingCopiesThePagesAReadingOfThePathCopies) {
    TempDir dir;
    const std::string source = dir / "letter.pdf";
    WriteSource(source, "FIRST", 3, '5');
    ASSERT_EQ(Copy(source, dir / "by_path.pdf", nullptr), 3);

    const auto held = HeldSource::Read(source, nullptr);
    ASSERT_EQ(held->Pages(), 3);
    EXPECT_EQ(held->Info().version, 5);
    EXPECT_TRUE(held->Unchanged());
    ASSERT_EQ(Copy(source, dir / "offered.pdf", held), 3);
    EXPECT_TRUE(ReadFile(dir / "offered.pdf") == ReadFile(dir / "by_path.pdf"));
    // The header follows the source's version, as a copy by path raises it.
    EXPECT_EQ(ReadFile(dir / "offered.pdf").substr(0, 9), "%PDF-1.5\n");

    // The path now names another file: the reading is of the file it read, for every engine
    // it is offered to; an engine that is not offered it reads the new file.
    Replace(source, "SECOND", 2);
    EXPECT_FALSE(held->Unchanged());
    ASSERT_EQ(Copy(source, dir / "offered_again.pdf", held), 3);
    EXPECT_TRUE(ReadFile(dir / "offered_again.pdf") == ReadFile(dir / "by_path.pdf"));
    ASSERT_EQ(Copy(source, dir / "new_by_path.pdf", nullptr), 2);
    const std::string text = Text(dir / "new_by_path.pdf");
    EXPECT_NE(text.find("SECOND page 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("FIRST"), std::string::npos) << text;
}

// A file written and held through its own descriptor, then renamed into place as a product's
// scratch file is: the reading is that of the file it became, header rewrite included.
TEST(HeldSource, AFileJustWrittenIsHeldAsTheFileItBecomes) {
    TempDir dir;
    const std::string source = dir / "source.pdf";
    WriteSource(source, "PAD", 3, '6');
    const std::string scratch = dir / "~padded.pdf.part";
    const std::string target = dir / "padded.pdf";
    std::shared_ptr<const HeldSource> held;
    {
        vbPDF pdf(FixedHooks());
        pdf.BeginDoc(scratch);
        pdf.SetFlushAtEnd(true);
        for (int p = 1; p <= 3; ++p) {
            pdf.BeginPage();
            pdf.ImportPage(source, p, 0, 0, 0, 0);
            pdf.EndPage();
        }
        pdf.BeginPage();
        pdf.EndPage();
        held = pdf.EndDocHeld(target);
    }
    fs::rename(scratch, target);
    ASSERT_EQ(held->Pages(), 4);
    EXPECT_EQ(held->Path(), target);
    EXPECT_TRUE(held->Unchanged());
    EXPECT_EQ(ReadFile(target).substr(0, 9), "%PDF-1.6\n");
    EXPECT_EQ(held->Info().version, 6);

    ASSERT_EQ(Copy(target, dir / "by_path.pdf", nullptr), 4);
    ASSERT_EQ(Copy(target, dir / "offered.pdf", held), 4);
    EXPECT_TRUE(ReadFile(dir / "offered.pdf") == ReadFile(dir / "by_path.pdf"));
    const std::string text = Text(dir / "offered.pdf");
    EXPECT_NE(text.find("PAD page 3"), std::string::npos) << text;
}

// Whether the path still names the file held: the same file unchanged, and nothing else.
TEST(HeldSource, UnchangedOnlyWhileThePathNamesTheFileAsItWasRead) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        bool unchanged;
    };
    const std::vector<Case> cases = {
        {"left alone", [](const std::string&) {}, true},
        {"touched",
         [](const std::string& p) {
             fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
         },
         false},
        {"appended to",
         [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "\n"; },
         false},
        {"replaced", [](const std::string& p) { Replace(p, "OTHER", 1); }, false},
        {"removed", [](const std::string& p) { fs::remove(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string source = dir / "letter.pdf";
        WriteSource(source, "ONE", 1);
        const auto held = HeldSource::Read(source, nullptr);
        ASSERT_EQ(held->Pages(), 1);
        c.change(source);
        EXPECT_EQ(held->Unchanged(), c.unchanged);
    }
}

// A file that cannot be read gives a reading without pages (and without an index when it
// could not be opened), and offering it changes nothing: the engine answers the path as it
// would without it.
TEST(HeldSource, AnUnreadableFileHoldsNoPages) {
    TempDir dir;
    WriteFile(dir / "junk.pdf", "%PDF-1.4\nnot a pdf at all\n");
    fs::create_directory(dir / "folder.pdf");
    struct Case {
        const char* name;
        bool opened;
    };
    for (const Case& c :
         {Case{"missing.pdf", false}, Case{"folder.pdf", false}, Case{"junk.pdf", true}}) {
        SCOPED_TRACE(c.name);
        const auto held = HeldSource::Read(dir / c.name, nullptr);
        EXPECT_EQ(held->Pages(), 0);
        EXPECT_EQ(held->Document() != nullptr, c.opened);
        EXPECT_EQ(held->Unchanged(), c.opened);
        const auto errorOf = [&](const std::shared_ptr<const HeldSource>& offered) {
            vbPDF pdf(FixedHooks());
            pdf.BeginDoc(dir / "out.pdf");
            if (offered)
                pdf.OfferSource(offered);
            EXPECT_EQ(pdf.GetInfo(dir / c.name), 0);
            const std::int32_t number = pdf.ErrNumber();
            pdf.Abort();
            return number;
        };
        const std::int32_t own = errorOf(nullptr);
        EXPECT_NE(own, 0);
        EXPECT_EQ(errorOf(held), own);
    }
    // A descriptor that is no file's.
    const auto none = HeldSource::Adopt(-1, dir / "none.pdf", nullptr);
    EXPECT_EQ(none->Pages(), 0);
    EXPECT_EQ(none->Document(), nullptr);
}

// An offer lasts for its document: one not taken before EndDoc does not serve the next document
// of the same instance, which reads the path as it now stands. The reading's file is closed
// once the reading and the engines it was offered to have let it go.
TEST(HeldSource, OffersEndWithTheirDocumentAndLeaveNothingOpen) {
    TempDir dir;
    const std::string source = dir / "letter.pdf";
    const std::string other = dir / "other.pdf";
    WriteSource(source, "OLD", 2);
    WriteSource(other, "OTHER", 1);
    const std::size_t baseline = OpenDescriptors();
    {
        vbPDF pdf(FixedHooks());
        pdf.BeginDoc(dir / "one.pdf");
        pdf.OfferSource(HeldSource::Read(source, nullptr)); // held by the engine alone
        pdf.OfferSource(HeldSource::Read(other, nullptr));  // never asked about
        Replace(source, "NEW", 3);
        Replace(other, "LATER", 2);
        EXPECT_EQ(pdf.GetInfo(source), 2);
        pdf.BeginPage();
        pdf.ImportPage(source, 2, 0, 0, 0, 0);
        pdf.EndPage();
        pdf.EndDoc();
        EXPECT_EQ(OpenDescriptors(), baseline);

        pdf.BeginDoc(dir / "two.pdf");
        EXPECT_EQ(pdf.GetInfo(other), 2);
        pdf.BeginPage();
        pdf.ImportPage(other, 2, 0, 0, 0, 0);
        pdf.EndPage();
        pdf.EndDoc();
    }
    EXPECT_EQ(OpenDescriptors(), baseline);
    EXPECT_NE(Text(dir / "one.pdf").find("OLD page 2"), std::string::npos);
    EXPECT_NE(Text(dir / "two.pdf").find("LATER page 2"), std::string::npos);
}

} // namespace
} // namespace vorn::pdf
