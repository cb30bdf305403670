// The files of the sources an output document reads: each is opened once for the document,
// read from that one handle (a source replaced or removed meanwhile is read as it was
// indexed), at most kMaxOpenSourceFiles are open at once, and none is left open after EndDoc,
// Abort or the instance's end. A source replaced after EndDoc is read afresh by the next
// document.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "pdf/pdf_test_tools.h"
#include "pdf/source_files.h"
#include "pdf/vbpdf.h"

namespace vorn::pdf {
namespace {

namespace fs = std::filesystem;
using test::Quote;
using test::RunTool;

std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

// A source of `pages` pages, each page saying "<tag> page <n>".
void WriteSource(const fs::path& file, const std::string& tag, int pages) {
    vbPDF pdf;
    pdf.BeginDoc(file.string());
    for (int p = 1; p <= pages; ++p) {
        pdf.BeginPage();
        pdf.SetFont("Arial", 12);
        pdf.DrawText(20, 30, tag + " page " + std::to_string(p));
        pdf.EndPage();
    }
    pdf.EndDoc();
}

// Copies page `page` of `source` onto a new page of the output.
void CopyPage(vbPDF& pdf, const fs::path& source, int page) {
    float w = 0, h = 0;
    std::int16_t rotation = 0;
    ASSERT_TRUE(pdf.GetInfoPage(source.string(), page, w, h, rotation)) << source << " " << page;
    pdf.BeginPage();
    pdf.ImportPage(source.string(), page, 0, 0, 0, 0);
    pdf.EndPage();
}

std::string Text(const fs::path& pdf) {
    int st = 0;
    std::string out = RunTool("pdftotext -layout " + Quote(pdf.string()) + " - 2>&1", &st);
    EXPECT_EQ(st, 0) << out;
    return out;
}

void ExpectQpdfCheckPasses(const fs::path& f) {
    int st = 0;
    const std::string out = RunTool("qpdf --check " + Quote(f.string()) + " 2>&1", &st);
    EXPECT_EQ(st, 0) << out;
}

// A document that reads many sources one after the other holds few of them open, and every
// way an output document ends closes them all; across documents the count stays flat.
TEST(SourceFiles, FewAreOpenAndNoneOutlivesTheDocument) {
    test::TempDir dir("source-files");
    constexpr int kSources = 40;
    std::vector<fs::path> sources;
    for (int i = 0; i < kSources; ++i) {
        sources.push_back(dir / ("src" + std::to_string(i) + ".pdf"));
        WriteSource(sources.back(), "S" + std::to_string(i), 2);
    }
    const std::size_t baseline = OpenDescriptors();
    enum class End { EndDoc, Abort, Destroyed };
    for (int round = 0; round < 6; ++round) {
        const End end = static_cast<End>(round % 3);
        const fs::path out = dir / ("out" + std::to_string(round) + ".pdf");
        {
            vbPDF pdf;
            pdf.BeginDoc(out.string());
            std::size_t most = 0;
            for (const fs::path& s : sources) {
                ASSERT_EQ(pdf.GetInfo(s.string()), 2);
                CopyPage(pdf, s, 1);
                CopyPage(pdf, s, 2);
                most = std::max(most, OpenDescriptors());
            }
            // The output file and the sources kept open.
            EXPECT_LE(most, baseline + 1 + kMaxOpenSourceFiles);
            EXPECT_GE(most, baseline + 1 + kMaxOpenSourceFiles);
            if (end == End::EndDoc)
                pdf.EndDoc();
            else if (end == End::Abort)
                pdf.Abort();
            if (end != End::Destroyed) {
                EXPECT_EQ(OpenDescriptors(), baseline);
            }
        }
        EXPECT_EQ(OpenDescriptors(), baseline) << "round " << round;
        if (end == End::EndDoc) {
            ExpectQpdfCheckPasses(out);
            const std::string text = Text(out);
            EXPECT_NE(text.find("S0 page 1"), std::string::npos);
            EXPECT_NE(text.find("S39 page 2"), std::string::npos);
        }
    }
}

// A source replaced (renamed over) or removed while the document is being written is read as
// it was indexed: every page comes from the file the index describes.
TEST(SourceFiles, ASourceChangedDuringTheDocumentIsReadAsIndexed) {
    test::TempDir dir("source-files-replaced");
    const fs::path source = dir / "letter.pdf";
    const fs::path other = dir / "other.pdf";
    const fs::path removed = dir / "removed.pdf";
    WriteSource(source, "Original", 3);
    WriteSource(other, "Replacement", 1);
    WriteSource(removed, "Removed", 2);
    const fs::path out = dir / "out.pdf";
    {
        vbPDF pdf;
        pdf.BeginDoc(out.string());
        ASSERT_EQ(pdf.GetInfo(source.string()), 3);
        ASSERT_EQ(pdf.GetInfo(removed.string()), 2);
        CopyPage(pdf, source, 1);
        fs::rename(other, source);
        fs::remove(removed);
        CopyPage(pdf, source, 2);
        CopyPage(pdf, source, 3);
        CopyPage(pdf, removed, 2);
        EXPECT_EQ(pdf.GetInfo(source.string()), 3);
        EXPECT_EQ(pdf.ErrNumber(), 0);
        pdf.EndDoc();
    }
    ExpectQpdfCheckPasses(out);
    const std::string text = Text(out);
    for (const char* line : {"Original page 1", "Original page 2", "Original page 3",
                             "Removed page 2"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("Replacement"), std::string::npos) << text;
}

// The way pdf_addBLANK works: one document reads the source and writes a scratch file, which
// then replaces the source; the next document reads the new file, never the old handle's.
TEST(SourceFiles, ASourceReplacedAfterEndDocIsReadAfresh) {
    test::TempDir dir("source-files-after");
    const fs::path source = dir / "letter.pdf";
    WriteSource(source, "First", 2);
    const fs::path scratch = dir / "scratch.pdf";
    {
        vbPDF pdf;
        pdf.BeginDoc(scratch.string());
        CopyPage(pdf, source, 1);
        CopyPage(pdf, source, 2);
        pdf.BeginPage();
        pdf.SetFont("Arial", 12);
        pdf.DrawText(20, 30, "Added page");
        pdf.EndPage();
        pdf.EndDoc();
    }
    fs::rename(scratch, source);
    const fs::path out = dir / "out.pdf";
    {
        vbPDF pdf;
        pdf.BeginDoc(out.string());
        ASSERT_EQ(pdf.GetInfo(source.string()), 3);
        for (int p = 1; p <= 3; ++p)
            CopyPage(pdf, source, p);
        pdf.EndDoc();
    }
    ExpectQpdfCheckPasses(out);
    const std::string text = Text(out);
    for (const char* line : {"First page 1", "First page 2", "Added page"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// A source that is gone before the document first asks about it is still refused.
TEST(SourceFiles, AMissingSourceIsStillRefused) {
    test::TempDir dir("source-files-missing");
    const fs::path out = dir / "out.pdf";
    vbPDF pdf;
    pdf.BeginDoc(out.string());
    EXPECT_EQ(pdf.GetInfo((dir / "none.pdf").string()), 0);
    EXPECT_EQ(pdf.ErrNumber(), 53);
    fs::create_directory(dir / "folder.pdf");
    EXPECT_EQ(pdf.GetInfo((dir / "folder.pdf").string()), 0);
    EXPECT_EQ(pdf.ErrNumber(), 53);
    pdf.EndDoc();
}

} // namespace
} // namespace vorn::pdf
