// Helpers of the text layout tests (text settings, text boxes, rich text, tables): running
// pdfscript on a call script, and reading the output back with independent tools (pdftotext
// -bbox for word positions, qpdf for the page content and the file check, pdffonts).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/engine_test_util.h"

namespace textlayout {

using enginetest::Q;
using enginetest::Shell;

// Runs pdfscript on the script (written to script.txt in the folder); returns its standard
// output, standard error appended after a line "--stderr--" when not empty.
inline std::string RunScript(const enginetest::TempDir& dir, const std::string& script,
                             int* status = nullptr) {
    const std::string file = dir / "script.txt";
    enginetest::WriteFile(file, script);
    const std::string tool = enginetest::BinaryDir() + "/tests/tools/pdfscript";
    int st = 0;
    std::string out = Shell("cd " + Q(dir.path().string()) + " && " + Q(tool) + " " + Q(file) +
                                " 2>" + Q(dir / "stderr.txt"),
                            &st);
    const std::string err = enginetest::ReadFile(dir / "stderr.txt");
    if (!err.empty())
        out += "--stderr--\n" + err;
    if (status)
        *status = st;
    return out;
}

// The script header every test uses: fixed clock and prefix, a document and one page.
inline std::string Begin(const std::string& file) {
    return "@clock 2024-03-01 10:00:00\n@prefix T+\nBeginDoc \"" + file + "\"\nBeginPage\n";
}

inline const char* End() { return "EndPage\nEndDoc\n"; }

// The file passes qpdf --check with neither errors nor warnings.
inline void ExpectValid(const std::string& pdf) {
    int status = 0;
    const std::string out = enginetest::QpdfCheck(pdf, &status);
    EXPECT_EQ(status, 0) << out;
}

struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// The words of `pdftotext -bbox` (points from the page's top-left corner, UTF-8 texts), of
// one page (0 = all pages).
inline std::vector<Word> Words(const std::string& pdf, int page = 0) {
    int status = 0;
    const std::string range =
        page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    const std::string html = Shell("pdftotext -bbox" + range + " " + Q(pdf) + " -", &status);
    EXPECT_EQ(status, 0) << "pdftotext -bbox failed on " << pdf;
    std::vector<Word> words;
    const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4]), (*it)[5]});
    return words;
}

// The first word with this text; fails the test when there is none.
inline Word Find(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words)
        if (w.text == text)
            return w;
    ADD_FAILURE() << "no word " << text;
    return {0, 0, 0, 0, ""};
}

// The words' texts joined by single blanks.
inline std::string Joined(const std::vector<Word>& words) {
    std::string out;
    for (const Word& w : words)
        out += (out.empty() ? "" : " ") + w.text;
    return out;
}

// The content of a page as qpdf normalises it (QDF form: one operator line per LF).
inline std::string PageContent(const enginetest::TempDir& dir, const std::string& pdf,
                               int page = 1) {
    const std::string qdf = dir / "qdf.pdf";
    int status = 0;
    Shell("qpdf --qdf --object-streams=disable " + Q(pdf) + " " + Q(qdf), &status);
    EXPECT_EQ(status, 0) << "qpdf --qdf failed on " << pdf;
    const std::string text = enginetest::ReadFile(qdf);
    std::string out;
    const std::string marker = "%% Contents for page " + std::to_string(page) + "\n";
    std::size_t at = 0;
    // A page may have several content streams, each under its own marker.
    while ((at = text.find(marker, at)) != std::string::npos) {
        const std::size_t begin = text.find("stream\n", at);
        const std::size_t end = text.find("endstream", begin);
        if (begin == std::string::npos || end == std::string::npos)
            break;
        out += text.substr(begin + 7, end - begin - 7);
        at = end;
    }
    return out;
}

// Lines of a text (LF-separated) that start with the prefix.
inline std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
        start = end + 1;
    }
    return out;
}

// The values the driver printed for one member ("Member: value" lines).
inline std::vector<std::string> Answers(const std::string& out, const std::string& member) {
    std::vector<std::string> values = LinesStarting(out, member + ": ");
    for (std::string& v : values)
        v.erase(0, member.size() + 2);
    return values;
}

// The names of the fonts pdffonts lists, of one page (0 = all pages).
inline std::vector<std::string> FontNames(const std::string& pdf, int page = 0) {
    int status = 0;
    const std::string range =
        page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    const std::string out = Shell("pdffonts" + range + " " + Q(pdf), &status);
    EXPECT_EQ(status, 0) << "pdffonts failed on " << pdf;
    std::vector<std::string> names;
    std::istringstream in(out);
    std::string line;
    for (int n = 0; std::getline(in, line); ++n)
        if (n >= 2)
            names.push_back(line.substr(0, line.find(' ')));
    return names;
}

// A page rendered by pdftoppm at 72 dpi; Pixel answers the colour at (x, y), points from the
// top-left corner, as "r g b" ("" outside the page).
class PageImage {
public:
    PageImage(const enginetest::TempDir& dir, const std::string& pdf, int page = 1) {
        const std::string base = dir / "render";
        int status = 0;
        Shell("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                  " -singlefile " + Q(pdf) + " " + Q(base),
              &status);
        EXPECT_EQ(status, 0) << "pdftoppm failed on " << pdf;
        ppm_ = enginetest::ReadFile(base + ".ppm");
        // P6 header: magic, width, height, maximum, then one blank before the samples.
        std::istringstream head(ppm_);
        std::string magic;
        int maximum = 0;
        head >> magic >> width_ >> height_ >> maximum;
        if (magic != "P6" || !head)
            width_ = height_ = 0;
        else
            offset_ = static_cast<std::size_t>(head.tellg()) + 1;
    }

    std::string Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return "";
        const std::size_t at = offset_ + 3 * (static_cast<std::size_t>(y) * width_ + x);
        if (at + 3 > ppm_.size())
            return "";
        const auto byte = [&](std::size_t i) {
            return std::to_string(static_cast<unsigned char>(ppm_[i]));
        };
        return byte(at) + " " + byte(at + 1) + " " + byte(at + 2);
    }

private:
    std::string ppm_;
    int width_ = 0, height_ = 0;
    std::size_t offset_ = 0;
};

} // namespace textlayout
