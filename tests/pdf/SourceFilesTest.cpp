// The files of the sources an output document reads: each is opened once for the document,
// read from that one handle (a source replaced or removed meanwhile is read as it was
// indexed), at most kMaxOpenSourceFiles are open at once, and none is left open after EndDoc,
// Abort or the instance's end. A source replaced after EndDoc is read afresh by the next
// document.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "pdf/docinfo.h"
#include "pdf/engine_test_util.h"
#include "pdf/index_memo.h"
#include "pdf/pdf_test_tools.h"
#include "pdf/source_files.h"
#include "pdf/vbpdf.h"

namespace vorn::pdf {
namespace {

namespace fs = std::filesystem;
using enginetest::OpenDescriptors;
using test::Quote;
using test::RunTool;

// A source of `pages` pages, each page saying "<tag> page <n>".
void WriteSource(const fs::path& file, const std::string& tag, int pages) {
    enginetest::WritePagesSaying(file, tag, pages);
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

// A hand-made file of `pages` pages, padded with a comment to `size` bytes when it is shorter.
std::string MinimalPdf(int pages, std::size_t size = 0) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        kids += std::to_string(3 + p) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    const auto build = [&](std::size_t pad) {
        std::string f = "%PDF-1.4\n%" + std::string(pad, 'x') + "\n";
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            offsets.push_back(f.size());
            f += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const std::size_t xref = f.size();
        f += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f\r\n";
        for (const std::size_t o : offsets) {
            const std::string n = std::to_string(o);
            f += std::string(10 - n.size(), '0') + n + " 00000 n\r\n";
        }
        f += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
             " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return f;
    };
    const std::string plain = build(0);
    return plain.size() < size ? build(size - plain.size()) : plain;
}

struct Sink : ReaderDiagnostics {
    std::vector<std::string> lines;
    void LogLine(const std::string& tag, const std::string& text, const std::string& m) override {
        lines.push_back(tag + " " + text + m);
    }
    void StatusText(int, const std::string&) override {}
};

// The count on a fresh list, as the page-count path asks it.
std::int32_t Count(const fs::path& file, Sink* sink = nullptr, std::vector<int>* errors = nullptr) {
    std::vector<SourceDocument> sources;
    std::int32_t current = 0;
    DocumentInfo info;
    return ReadDocumentInfo(sources, current, file.string(), info, sink,
                            [&](const RuntimeError& e) {
                                if (errors)
                                    errors->push_back(e.number());
                            });
}

// An index read before is used again only for the very same bytes at the same path: a file
// rewritten in place with the same size, and even its old modification time, is read afresh.
TEST(SourceFiles, AnIndexReadBeforeServesOnlyTheSameBytes) {
    test::TempDir dir("source-files-memo");
    const fs::path file = dir / "letter.pdf";
    const std::string one = MinimalPdf(1, 700);
    const std::string two = MinimalPdf(2, 700);
    ASSERT_EQ(one.size(), two.size());
    test::WriteFile(file, one);
    EXPECT_EQ(Count(file), 1);
    EXPECT_EQ(Count(file), 1);
    const auto when = fs::last_write_time(file);
    {
        std::FILE* f = std::fopen(file.c_str(), "r+b"); // the same file, rewritten in place
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(two.data(), 1, two.size(), f), two.size());
        std::fclose(f);
    }
    fs::last_write_time(file, when);
    EXPECT_EQ(Count(file), 2);
    // Another path with the same bytes is indexed on its own.
    test::WriteFile(dir / "copy.pdf", one);
    EXPECT_EQ(Count(dir / "copy.pdf"), 1);
    EXPECT_EQ(Count(file), 2);
    // Files too large to be remembered are read every time.
    const fs::path big = dir / "big.pdf";
    test::WriteFile(big, MinimalPdf(3, static_cast<std::size_t>(kRememberedFileLimit)));
    EXPECT_EQ(Count(big), 3);
    test::WriteFile(big, MinimalPdf(2, static_cast<std::size_t>(kRememberedFileLimit)));
    EXPECT_EQ(Count(big), 2);
}

// A file whose reading reported something reports it again at every reading.
TEST(SourceFiles, FaultsAreReportedAtEveryReading) {
    test::TempDir dir("source-files-faults");
    const fs::path file = dir / "bad.pdf";
    std::string bad = MinimalPdf(1);
    const std::size_t at = bad.rfind("startxref\n") + 10;
    bad.replace(at, bad.find('\n', at) - at, "12");
    test::WriteFile(file, bad);
    for (int round = 0; round < 2; ++round) {
        Sink sink;
        EXPECT_EQ(Count(file, &sink), 0) << round;
        ASSERT_EQ(sink.lines.size(), 1u) << round;
        EXPECT_EQ(sink.lines[0], "vbPDF|zzPrsReadXREF Parsing XRef error: |12|0|0|");
    }
    // And one whose page tree disagrees with its /Count gives its error every time.
    std::string damaged = MinimalPdf(2);
    damaged.replace(damaged.find("/Count 2"), 8, "/Count 3");
    test::WriteFile(file, damaged);
    for (int round = 0; round < 2; ++round) {
        std::vector<int> errors;
        EXPECT_EQ(Count(file, nullptr, &errors), 0) << round;
        EXPECT_EQ(errors, std::vector<int>{321}) << round;
    }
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
    for (const char* line :
         {"Original page 1", "Original page 2", "Original page 3", "Removed page 2"})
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

// A source whose file was closed (more sources than are kept open) is opened again by its path
// only when the path still names the file that was indexed: a name swapped meanwhile for a link
// to another file, or for another file, is refused, and nothing of that file is read.
TEST(SourceFiles, ASourceOpenedAgainMustBeTheFileThatWasIndexed) {
    test::TempDir dir("source-files-reopened");
    std::vector<fs::path> sources;
    for (std::size_t i = 0; i <= kMaxOpenSourceFiles + 1; ++i) {
        sources.push_back(dir / ("src" + std::to_string(i) + ".pdf"));
        WriteSource(sources.back(), "S" + std::to_string(i), 2);
    }
    const fs::path outside = dir / "outside.pdf";
    WriteSource(outside, "Outside", 2);
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "renamed over");
        const fs::path out = dir / (link ? "out-link.pdf" : "out-renamed.pdf");
        vbPDF pdf;
        pdf.BeginDoc(out.string());
        for (const fs::path& s : sources)
            ASSERT_EQ(pdf.GetInfo(s.string()), 2);
        // The first source's file is closed by now; its name is swapped.
        const fs::path first = sources.front();
        fs::rename(first, dir / "kept.pdf");
        if (link)
            fs::create_symlink(outside, first);
        else
            fs::copy_file(outside, first);
        pdf.BeginPage();
        EXPECT_THROW(pdf.ImportPage(first.string(), 1, 0, 0, 0, 0), RuntimeError);
        pdf.EndPage();
        CopyPage(pdf, sources.back(), 2);
        pdf.EndDoc();
        const std::string text = Text(out);
        EXPECT_EQ(text.find("Outside"), std::string::npos) << text;
        EXPECT_NE(text.find("S" + std::to_string(kMaxOpenSourceFiles + 1) + " page 2"),
                  std::string::npos)
            << text;
        fs::remove(first);
        fs::rename(dir / "kept.pdf", first);
    }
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
