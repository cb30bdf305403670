// Helpers of the drawing-feature tests: running call scripts through pdfscript, and reading
// the output back with independent tools (qpdf for checks and page contents, pdftoppm for
// pixels, pdftotext for page texts).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_test_tools.h"

namespace vorn::pdf::test {

// The script's output (stdout and stderr); the driver must end cleanly.
inline std::string RunPdfScript(const TempDir& dir, const std::string& body) {
    static int serial = 0;
    const auto script = dir / ("script" + std::to_string(++serial) + ".txt");
    WriteFile(script, "@clock 2024-03-05 14:07:09\n@prefix P+\n" + body);
    int status = 0;
    const std::string out = RunTool(Quote(std::string(VORN_BINARY_DIR) + "/tests/tools/pdfscript") +
                                        " " + Quote(script.string()) + " 2>&1",
                                    &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// The `call` texts of a table of cases.
template <typename Case, std::size_t N> std::vector<std::string> Calls(const Case (&cases)[N]) {
    std::vector<std::string> calls;
    for (const Case& c : cases)
        calls.push_back(c.call);
    return calls;
}

// qpdf --check passes without errors or warnings.
inline void ExpectQpdfClean(const std::filesystem::path& pdf) {
    int status = 0;
    const std::string out = RunTool("qpdf --check " + Quote(pdf.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

// The decoded content streams of every page ([0] = page 1), as qpdf reads them, CR turned
// into LF.
inline std::vector<std::string> PageContents(const std::filesystem::path& pdf) {
    const std::string all =
        RunTool("/usr/bin/python3 " +
                Quote(std::string(VORN_SOURCE_DIR) + "/tests/pdf/extended/pdf_objects.py") + " " +
                Quote(pdf.string()) + " contents 2>&1");
    std::vector<std::string> pages;
    std::size_t at = all.find("=== page ");
    EXPECT_EQ(at, 0u) << all;
    while (at != std::string::npos) {
        const std::size_t body = all.find('\n', at) + 1;
        const std::size_t next = all.find("=== page ", body);
        pages.push_back(all.substr(body, (next == std::string::npos ? all.size() : next) - body));
        at = next;
    }
    return pages;
}

inline std::string PageContent(const std::filesystem::path& pdf, int page) {
    const std::vector<std::string> pages = PageContents(pdf);
    return page >= 1 && static_cast<std::size_t>(page) <= pages.size() ? pages[page - 1]
                                                                       : std::string();
}

// One document with a page per case, each drawn by its script lines (after `before`, in points):
// for each page the content after its first line (the flip onto PDF's page space) and the
// lines the driver printed while it was drawn. The file passes qpdf --check.
struct PageRun {
    std::string content;
    std::string output;
};

inline std::vector<PageRun> DrawPages(const TempDir& dir, const std::filesystem::path& pdf,
                                      const std::vector<std::string>& cases,
                                      const std::string& before = "") {
    std::string script = "BeginDoc \"" + pdf.string() + "\"\n";
    for (const std::string& c : cases)
        script += "BeginPage\nSetScale 0\n" + before + c + "\n";
    const std::string output = RunPdfScript(dir, script + "EndDoc\n");
    ExpectQpdfClean(pdf);
    const std::vector<std::string> contents = PageContents(pdf);
    std::vector<PageRun> runs(cases.size());
    EXPECT_EQ(contents.size(), cases.size());
    for (std::size_t i = 0; i < runs.size() && i < contents.size(); ++i) {
        const auto flip = contents[i].find(" cm \n");
        runs[i].content = flip == std::string::npos ? contents[i] : contents[i].substr(flip + 5);
    }
    std::size_t page = 0, at = output.find("BeginPage: ");
    while (at != std::string::npos && page < runs.size()) {
        const std::size_t body = output.find('\n', at) + 1;
        const std::size_t next = output.find("BeginPage: ", body);
        runs[page++].output =
            output.substr(body, (next == std::string::npos ? output.size() : next) - body);
        at = next;
    }
    return runs;
}

// How often a text occurs.
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A page rendered at 72 dpi: one pixel per point, top row first.
struct Raster {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<int, 3> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline Raster ReadRaster(const std::filesystem::path& ppm) {
    Raster r;
    const std::string bytes = ReadFile(ppm);
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> r.width >> r.height >> maxval;
    in.get();
    const auto offset = static_cast<std::size_t>(in.tellg());
    if (magic != "P6" || maxval != 255 ||
        bytes.size() < offset + std::size_t(r.width) * r.height * 3) {
        ADD_FAILURE() << "pdftoppm gave no P6 picture in " << ppm;
        return Raster{};
    }
    r.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
    return r;
}

// Every page rendered ([0] = page 1); the renderer must not complain either (unknown
// resources, bad operators).
inline std::vector<Raster> RenderPages(const TempDir& dir, const std::filesystem::path& pdf) {
    const auto folder = dir / "raster";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    int status = 0;
    const std::string out = RunTool("pdftoppm -r 72 " + Quote(pdf.string()) + " " +
                                        Quote((folder / "p").string()) + " 2>&1",
                                    &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files.push_back(e.path());
    std::sort(files.begin(), files.end()); // "p-01.ppm", "p-02.ppm" ...: same width of numbers
    std::vector<Raster> pages;
    for (const auto& f : files)
        pages.push_back(ReadRaster(f));
    return pages;
}

inline Raster RenderPage(const TempDir& dir, const std::filesystem::path& pdf, int page) {
    const auto stem = dir / "raster";
    int status = 0;
    const std::string out =
        RunTool("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                    " -singlefile " + Quote(pdf.string()) + " " + Quote(stem.string()) + " 2>&1",
                &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
    return ReadRaster(stem.string() + ".ppm");
}

// Colour components within a tolerance.
inline ::testing::AssertionResult Near(std::array<int, 3> got, std::array<int, 3> want,
                                       int tol = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > tol)
            return ::testing::AssertionFailure()
                   << "pixel " << got[0] << "," << got[1] << "," << got[2] << " instead of "
                   << want[0] << "," << want[1] << "," << want[2];
    return ::testing::AssertionSuccess();
}

inline void RequireTools() {
    for (const char* tool : {"qpdf", "pdftoppm", "pdftotext"})
        ASSERT_TRUE(HaveTool(tool)) << tool << " is needed by these tests";
}

} // namespace vorn::pdf::test
