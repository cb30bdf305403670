// Helpers of the drawing-feature tests: running call scripts through pdfscript, and reading
// the output back with independent tools (qpdf for checks and page contents, pdftoppm for
// pixels, pdftotext for page texts).
#pragma once

#include <gtest/gtest.h>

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
    const std::string out =
        RunTool(Quote(std::string(VORN_BINARY_DIR) + "/tests/tools/pdfscript") + " " +
                    Quote(script.string()) + " 2>&1",
                &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// qpdf --check passes without errors or warnings.
inline void ExpectQpdfClean(const std::filesystem::path& pdf) {
    int status = 0;
    const std::string out = RunTool("qpdf --check " + Quote(pdf.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
}

// The decoded content streams of a page (1-based), as qpdf reads them, CR turned into LF.
inline std::string PageContent(const std::filesystem::path& pdf, int page) {
    const std::string pages = RunTool("qpdf --show-pages " + Quote(pdf.string()) + " 2>&1");
    std::istringstream in(pages);
    std::string line, content;
    int current = 0;
    while (std::getline(in, line)) {
        if (line.rfind("page ", 0) == 0) {
            current = std::atoi(line.c_str() + 5);
            continue;
        }
        const auto first = line.find_first_not_of(' ');
        if (current != page || first == std::string::npos || line.find(" 0 R") == std::string::npos ||
            line.find("content") != std::string::npos)
            continue;
        const std::string object = line.substr(first, line.find(' ', first) - first);
        content += RunTool("qpdf --show-object=" + object + " --filtered-stream-data " +
                           Quote(pdf.string()));
        content += "\n";
    }
    for (char& c : content)
        if (c == '\r') c = '\n';
    return content;
}

// How often a text occurs.
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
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

inline Raster RenderPage(const TempDir& dir, const std::filesystem::path& pdf, int page) {
    const auto stem = dir / "raster";
    int status = 0;
    const std::string out = RunTool("pdftoppm -r 72 -f " + std::to_string(page) + " -l " +
                                        std::to_string(page) + " -singlefile " +
                                        Quote(pdf.string()) + " " + Quote(stem.string()) + " 2>&1",
                                    &status);
    EXPECT_EQ(status, 0) << out;
    // No complaint from the renderer either (unknown resources, bad operators).
    EXPECT_EQ(out, "");
    Raster r;
    const std::string bytes = ReadFile(stem.string() + ".ppm");
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> r.width >> r.height >> maxval;
    in.get();
    const auto offset = static_cast<std::size_t>(in.tellg());
    if (magic != "P6" || maxval != 255 || bytes.size() < offset + std::size_t(r.width) * r.height * 3) {
        ADD_FAILURE() << "pdftoppm gave no P6 picture";
        return Raster{};
    }
    r.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
    return r;
}

// Colour components within a tolerance.
inline ::testing::AssertionResult Near(std::array<int, 3> got, std::array<int, 3> want, int tol = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > tol)
            return ::testing::AssertionFailure() << "pixel " << got[0] << "," << got[1] << ","
                                                 << got[2] << " instead of " << want[0] << ","
                                                 << want[1] << "," << want[2];
    return ::testing::AssertionSuccess();
}

inline void RequireTools() {
    for (const char* tool : {"qpdf", "pdftoppm", "pdftotext"})
        ASSERT_TRUE(HaveTool(tool)) << tool << " is needed by these tests";
}

} // namespace vorn::pdf::test
