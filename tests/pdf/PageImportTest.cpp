// Page import through vbPDF: imported pages render like their sources (pdftoppm), the output
// passes qpdf --check, and the object structure is as it should be.
#include <gtest/gtest.h>

#include <regex>

#include "pdf/pdf_test_tools.h"
#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

namespace vorn::pdf {
namespace {

namespace fs = std::filesystem;
using test::Quote;
using test::RunTool;
using test_access::Internals;
using test_access::Security;
using test_access::Sources;
using test_access::Writer;

fs::path Fixture(const std::string& name) { return test::FixtureDir() / "reader" / name; }

EngineHooks Hooks() {
    EngineHooks h;
    h.clock = [] { return LocalDateTime{2024, 3, 5, 10, 20, 30}; };
    h.fixedPrefix = "P";
    return h;
}

struct Import {
    std::string file;
    int page;
};

// One output page per source page, sized and turned as the application does it.
void BuildImport(const fs::path& out, const std::vector<Import>& pages) {
    vbPDF pdf(Hooks());
    pdf.BeginDoc(out.string());
    ASSERT_EQ(pdf.ErrNumber(), 0);
    for (const Import& im : pages) {
        float w = 0, h = 0;
        std::int16_t rot = 0;
        ASSERT_TRUE(pdf.GetInfoPage(im.file, im.page, w, h, rot)) << im.file << " " << im.page;
        const bool turned = rot == 90 || rot == 270;
        pdf.SetPaperSize(255, turned ? h : w, turned ? w : h);
        pdf.BeginPage(0);
        if (rot == 90) {
            pdf.BeginSpace(h, 0, 1, 1, -90);
        } else if (rot == 270) {
            pdf.BeginSpace(0, w, 1, 1, -270);
        } else if (rot == 180) {
            pdf.BeginSpace(w, h, 1, 1, -180);
        }
        pdf.ImportPage(im.file, im.page, 0, 0, 0, 0);
        if (rot)
            pdf.EndSpace();
        pdf.EndPage();
    }
    pdf.EndDoc();
}

struct Raster {
    int w = 0, h = 0;
    std::string pixels;
};

Raster ReadPpm(const fs::path& file) {
    Raster r;
    const std::string ppm = test::ReadFile(file);
    std::istringstream in(ppm);
    std::string magic;
    int maxv = 0;
    in >> magic >> r.w >> r.h >> maxv;
    in.get();
    if (!in)
        return Raster{};
    r.pixels = ppm.substr(static_cast<std::size_t>(in.tellg()));
    return r;
}

// Every page of a file, rendered in one run of pdftoppm.
std::vector<Raster> Render(const fs::path& pdf, int pages, const fs::path& dir,
                           const std::string& tag) {
    const fs::path prefix = dir / tag;
    int st = 0;
    RunTool("pdftoppm -r 30 " + Quote(pdf.string()) + " " + Quote(prefix.string()) + " 2>/dev/null",
            &st);
    std::vector<Raster> out;
    for (int p = 1; p <= pages; ++p) {
        // pdftoppm pads the page number to the width of the page count.
        const std::string n = std::to_string(p);
        const std::string padded = std::string(std::to_string(pages).size() - n.size(), '0') + n;
        out.push_back(ReadPpm(prefix.string() + "-" + padded + ".ppm"));
    }
    return out;
}

// Share of pixels whose colour differs by more than a little (anti-aliasing aside). The page
// sizes that GetInfoPage gives are cut to 0.1 point, so a render may be one pixel smaller.
double Difference(const Raster& a, const Raster& b) {
    if (a.pixels.empty() || b.pixels.empty() || std::abs(a.w - b.w) > 1 || std::abs(a.h - b.h) > 1)
        return 1;
    const int w = std::min(a.w, b.w), h = std::min(a.h, b.h);
    std::size_t bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = 0;
            for (int k = 0; k < 3; ++k)
                d = std::max(
                    d, std::abs(static_cast<unsigned char>(
                                    a.pixels[(static_cast<std::size_t>(y) * a.w + x) * 3 + k]) -
                                static_cast<unsigned char>(
                                    b.pixels[(static_cast<std::size_t>(y) * b.w + x) * 3 + k])));
            if (d > 24)
                ++bad;
        }
    return static_cast<double>(bad) / (static_cast<double>(w) * h);
}

void ExpectQpdfCheckPasses(const fs::path& f) {
    int st = 0;
    const std::string out = RunTool("qpdf --check " + Quote(f.string()) + " 2>&1", &st);
    EXPECT_EQ(st, 0) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
}

TEST(PageImport, PagesRenderLikeTheirSources) {
    test::TempDir dir("import");
    struct Source {
        const char* name;
        int pages;
    } sources[] = {{"gs_mixed.pdf", 4},
                   {"cairo_mixed.pdf", 4},
                   {"qpdf_objstm.pdf", 4},
                   {"mutool_pages.pdf", 3},
                   {"hand_hybrid.pdf", 2},
                   {"hand_import.pdf", 4},
                   {"qpdf_rotate.pdf", 4},
                   {"hand_inherited.pdf", 3},
                   // Content arrays of ASCII85, ASCIIHex, LZW, RunLength and predicted Flate
                   // streams; a header of version 1.13.
                   {"hand_filters.pdf", 2},
                   {"hand_version113.pdf", 1}};
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        std::vector<Import> pages;
        for (int p = 1; p <= s.pages; ++p)
            pages.push_back({Fixture(s.name).string(), p});
        const fs::path out = dir / (std::string("out_") + s.name);
        BuildImport(out, pages);
        ExpectQpdfCheckPasses(out);
        const std::vector<Raster> wants = Render(Fixture(s.name), s.pages, dir.path(), "src");
        const std::vector<Raster> gots = Render(out, s.pages, dir.path(), "out");
        for (int p = 1; p <= s.pages; ++p) {
            const Raster& want = wants[p - 1];
            const Raster& got = gots[p - 1];
            ASSERT_GT(want.w, 0) << "pdftoppm is needed";
            EXPECT_LT(Difference(want, got), 0.01) << "page " << p << ": " << want.w << "x"
                                                   << want.h << " vs " << got.w << "x" << got.h;
        }
        int st = 0;
        const std::string a =
            RunTool("pdftotext -layout " + Quote(Fixture(s.name).string()) + " - 2>/dev/null", &st);
        const std::string b =
            RunTool("pdftotext -layout " + Quote(out.string()) + " - 2>/dev/null", &st);
        EXPECT_EQ(a, b);
    }
}

int Count(const std::string& hay, const std::string& needle) {
    int n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
        ++n;
    return n;
}

TEST(PageImport, OneFormPerPageAndSharedObjectsOnce) {
    test::TempDir dir("import-once");
    const std::string src = Fixture("gs_mixed.pdf").string();
    const fs::path out = dir / "twice.pdf";
    {
        vbPDF pdf(Hooks());
        pdf.BeginDoc(out.string());
        pdf.BeginPage(0);
        pdf.ImportPage(src, 2, 0, 0, 0, 0);
        pdf.ImportPage(src, 2, 10, 10, 100, 0);
        pdf.ImportPage(src, 1, 0, 0, 0, 0);
        pdf.EndPage();
        pdf.EndDoc();
    }
    ExpectQpdfCheckPasses(out);
    const std::string data = test::ReadFile(out);
    EXPECT_EQ(Count(data, "/Subtype /Form"), 2);
    EXPECT_EQ(Count(data, "/PPDF_1.2 Do"), 2);
    EXPECT_EQ(Count(data, "/PPDF_1.1 Do"), 1);
    // The font both pages use is copied once.
    const std::string source = test::ReadFile(src);
    const std::regex font("/BaseFont ?/[A-Za-z+]*Helvetica");
    auto fonts = [&](const std::string& s) {
        return std::distance(std::sregex_iterator(s.begin(), s.end(), font),
                             std::sregex_iterator());
    };
    EXPECT_EQ(fonts(data), fonts(source));
    EXPECT_GE(fonts(data), 1);
    // A width of 100 points and a height of 0 keep the page's proportions (792 x 612).
    EXPECT_NE(data.find("0.126 0 0 -0.126 10 87.273 cm"), std::string::npos);
}

TEST(PageImport, ContentStreamsResourcesAndOrigin) {
    test::TempDir dir("import-forms");
    const std::string src = Fixture("hand_import.pdf").string();
    const fs::path out = dir / "forms.pdf";
    BuildImport(out, {{src, 1}, {src, 2}, {src, 3}, {src, 4}});
    const std::string data = test::ReadFile(out);
    // Three Flate streams: decoded, joined with a line break, no /Filter on the form.
    const std::size_t joined = data.find("(Tre flussi) Tj ET\nq 0.9 0.1 0.1 rg");
    EXPECT_NE(joined, std::string::npos);
    EXPECT_NE(data.find("Q\nq 0.1 0.6 0.1 rg"), std::string::npos);
    // No /Contents: an empty stream; no /Resources: an empty dictionary.
    EXPECT_NE(data.find("   /Resources << >>\n   /Length 0\n>>\nstream\r\nendstream"),
              std::string::npos);
    // A MediaBox origin of 100 200 is moved to the form's corner.
    EXPECT_NE(data.find("   /BBox [100 200 400 600 ]\n   /Matrix [1 0 0 1 -100 -200]"),
              std::string::npos);
    // The binary palette string is copied byte for byte.
    const std::string source = test::ReadFile(src);
    const std::size_t pal = source.find("[/Indexed /DeviceRGB 3 (");
    ASSERT_NE(pal, std::string::npos);
    const std::string palette = source.substr(pal, source.find(")]", pal) + 2 - pal);
    EXPECT_NE(data.find(palette), std::string::npos);
    // The form that names itself is copied once; the generation-1 reference is rewritten.
    EXPECT_EQ(Count(data, "/Subtype /Form"), 4 + 1);
    EXPECT_EQ(data.find(" 1 R"), std::string::npos);
    ExpectQpdfCheckPasses(out);
}

// A two-digit source version cannot overflow the output's 9-byte first line.
TEST(PageImport, SourceVersionIsClampedToTheHeader) {
    test::TempDir dir("import-version");
    const fs::path out = dir / "v.pdf";
    BuildImport(out, {{Fixture("hand_version113.pdf").string(), 1}});
    const std::string data = test::ReadFile(out);
    EXPECT_EQ(data.substr(0, 10), "%PDF-1.9\n%");
    ExpectQpdfCheckPasses(out);
}

// Two sources whose names differ only in letter case are two files: each page comes from its
// own source.
TEST(PageImport, SourcesAreKeyedByTheExactPath) {
    test::TempDir dir("import-case");
    const fs::path lower = dir / "cust.pdf";
    const fs::path upper = dir / "CUST.pdf";
    fs::copy_file(Fixture("hand_incremental.pdf"), lower);
    fs::copy_file(Fixture("gs_mixed.pdf"), upper);
    const fs::path out = dir / "both.pdf";
    BuildImport(out, {{lower.string(), 1}, {upper.string(), 1}, {lower.string(), 3}});
    ExpectQpdfCheckPasses(out);
    int st = 0;
    const std::string text = RunTool("pdftotext " + Quote(out.string()) + " - 2>/dev/null", &st);
    const std::size_t p1 = text.find("P1"), g1 = text.find("Pagina 1"), p3 = text.find("P1", g1);
    EXPECT_NE(p1, std::string::npos) << text;
    EXPECT_NE(g1, std::string::npos) << text;
    EXPECT_NE(p3, std::string::npos) << text; // page 3 of cust.pdf is its first added page
    EXPECT_LT(p1, g1);
    vbPDF pdf(Hooks());
    EXPECT_EQ(pdf.GetInfo(lower.string()), 3);
    EXPECT_EQ(pdf.GetInfo(upper.string()), 4);
    EXPECT_EQ(Sources(pdf).documents().size(), 2u);
}

// A source that cannot be read raises its error: a page is never left blank silently.
TEST(PageImport, UnreadableSourcesRaiseTheirError) {
    test::TempDir dir("import-none");
    const fs::path out = dir / "none.pdf";
    vbPDF pdf(Hooks());
    pdf.BeginDoc(out.string());
    pdf.BeginPage(0);
    struct Case {
        std::string file;
        std::int32_t page;
        std::int32_t number;
    } cases[] = {
        {Fixture("enc_rc4.pdf").string(), 1, 321},       {(dir / "missing.pdf").string(), 1, 53},
        {Fixture("bad_startxref.pdf").string(), 1, 321}, {Fixture("gs_mixed.pdf").string(), 9, 9},
        {Fixture("gs_mixed.pdf").string(), 0, 9},
    };
    for (const Case& c : cases) {
        try {
            pdf.ImportPage(c.file, c.page, 0, 0, 0, 0);
            ADD_FAILURE() << c.file << " " << c.page << " was imported";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.file << " " << c.page;
        }
    }
    // The reader's own failure is recorded as GetInfo records it.
    EXPECT_EQ(pdf.ErrSource(), "vbPDF.GetInfo");
    // A source already indexed and found unreadable raises the same error again.
    EXPECT_THROW(pdf.ImportPage(Fixture("bad_startxref.pdf").string(), 1, 0, 0, 0, 0),
                 RuntimeError);
    pdf.EndPage();
    pdf.EndDoc();
    const std::string data = test::ReadFile(out);
    EXPECT_EQ(data.find(" Do"), std::string::npos);
    EXPECT_EQ(data.find("/Form"), std::string::npos);
}

} // namespace
} // namespace vorn::pdf

namespace vorn::pdf {
namespace {

struct Sink : ReaderDiagnostics {
    std::vector<std::string> log, status;
    void LogLine(const std::string& tag, const std::string& text, const std::string& msg) override {
        log.push_back(tag + "|" + text + msg);
    }
    void StatusText(int panel, const std::string& text) override {
        status.push_back(std::to_string(panel) + ":" + text);
    }
};

TEST(DocInfoMembers, ErrorsAreRecordedAndTheNextFileIsRead) {
    vbPDF pdf(Hooks());
    Sink sink;
    pdf.SetReaderDiagnostics(&sink);
    std::string title = "x", subject = "x", author = "x";
    std::int16_t enc = 7, pdfa = 7, version = 7;
    const std::string encrypted = Fixture("enc_rc4.pdf").string();
    EXPECT_EQ(pdf.GetInfo(encrypted, title, subject, author, enc, pdfa, version), 0);
    EXPECT_EQ(pdf.ErrNumber(), 321);
    EXPECT_EQ(pdf.ErrSource(), "vbPDF.GetInfo");
    EXPECT_EQ(pdf.ErrDescription(), "Invalid file format - " + encrypted);
    EXPECT_EQ(enc, 7); // outputs untouched
    const std::string ok = Fixture("hand_crlf_header.pdf").string();
    EXPECT_EQ(pdf.GetInfo(ok, title, subject, author, enc, pdfa, version), 2);
    EXPECT_EQ(title, "Prova (uno)");
    EXPECT_EQ(version, 4);
    EXPECT_EQ(enc, 0);
    pdf.Abort();
    EXPECT_EQ(pdf.ErrNumber(), 0);
    EXPECT_TRUE(Sources(pdf).documents().empty());
    EXPECT_EQ(pdf.GetInfo(Fixture("gs_mixed.pdf").string()), 4);
    // The damaged cross-reference section goes to the installed sink.
    EXPECT_EQ(pdf.GetInfo(Fixture("bad_startxref.pdf").string()), 0);
    ASSERT_EQ(sink.log.size(), 1u);
    EXPECT_EQ(sink.log[0], "vbPDF|zzPrsReadXREF|Parsing XRef error: |10|0|0|");
    EXPECT_EQ(sink.status, std::vector<std::string>{"1:Parsing XRef error"});
    // Page geometry in millimetres, and pages out of range.
    pdf.SetScale(2);
    float w = 0, h = 0;
    std::int16_t r = 0;
    EXPECT_TRUE(pdf.GetInfoPage(Fixture("hand_inherited.pdf").string(), 3, w, h, r));
    EXPECT_EQ(w, 210.0f);
    EXPECT_EQ(h, 297.0f);
    EXPECT_FALSE(pdf.GetInfoPage(Fixture("hand_inherited.pdf").string(), 0, w, h, r));
    EXPECT_FALSE(pdf.GetInfoPage(encrypted, 1, w, h, r));
}

} // namespace
} // namespace vorn::pdf

#include "pdf/security.h"

namespace vorn::pdf {
namespace {

// Under protection the form's content is encrypted with the form object's key, and every
// string of a copied object with that object's key (written as a hexadecimal string).
TEST(PageImport, ProtectedOutputEncryptsFormsAndCopiedStrings) {
    test::TempDir dir("import-protected");
    const fs::path out = dir / "protected.pdf";
    const std::string src = Fixture("hand_import.pdf").string();
    const std::string fileKey("\x11\x22\x33\x44\x55", 5);
    {
        vbPDF pdf(Hooks());
        pdf.BeginDoc(out.string());
        Security(pdf).on = true;
        Security(pdf).fileKey = fileKey;
        Security(pdf).keyLength = 10;
        Writer(pdf).security().InstallCipher();
        pdf.BeginPage(0);
        pdf.ImportPage(src, 1, 0, 0, 0, 0);
        pdf.ImportPage(src, 4, 0, 0, 0, 0);
        pdf.EndPage();
        pdf.EndDoc();
    }
    const std::string data = test::ReadFile(out);
    auto objectAt = [&](const std::string& ref) {
        // "/PPDF_1.1 12 0 R" in the XObject resources gives the form's number.
        const std::size_t p = data.find(ref + " ");
        EXPECT_NE(p, std::string::npos) << ref;
        return std::stoi(data.substr(p + ref.size() + 1));
    };
    auto streamOf = [&](int number) {
        const std::size_t o = data.find("\n" + std::to_string(number) + " 0 obj\n");
        const std::size_t s = data.find("stream\r\n", o) + 8;
        const std::size_t e = data.find("\rendstream", s);
        return data.substr(s, e - s);
    };
    Rc4 rc4;
    const int form1 = objectAt("/PPDF_1.1");
    const std::string plain = rc4.Encrypt(ComputeObjectKey(fileKey, form1, 10), streamOf(form1));
    EXPECT_EQ(plain.substr(0, 21), "BT /F1 24 Tf 40 300 T");
    EXPECT_NE(plain.find("ET\nq 0.9 0.1 0.1 rg"), std::string::npos);
    // The palette of the copied image: a hexadecimal string that decrypts to the source bytes.
    const std::size_t pal = data.find("[/Indexed /DeviceRGB 3 <");
    ASSERT_NE(pal, std::string::npos);
    const std::size_t hexEnd = data.find('>', pal);
    const std::string hex = data.substr(pal + 24, hexEnd - pal - 24);
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    const std::size_t head = data.rfind(" 0 obj\n", pal);
    const std::size_t lineStart = data.rfind('\n', head - 1) + 1;
    const int image = std::stoi(data.substr(lineStart));
    // The source writes CR LF unescaped inside the literal: a reader takes each such end of
    // line as one LF byte, and so does the copy.
    EXPECT_EQ(rc4.Encrypt(ComputeObjectKey(fileKey, image, 10), bytes),
              std::string("\n\0\xff\x80\n\0\xff\x20\x28\x29", 10));
}

} // namespace
} // namespace vorn::pdf
