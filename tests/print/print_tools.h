// What the print-product tests read back from the PDF files they make, through independent
// tools: page counts and sizes (pdfinfo), words with their boxes (pdftotext -bbox), page
// pictures (pdftoppm) and the images placed on a page (pdfimages -list).
#pragma once

#include "print/barcode/decoder_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vorn::print::testing {

using print::barcode::testing::RunTool;

constexpr double kPtPerMm = 72.0 / 25.4;

struct Word {
    std::string text;              // UTF-8, as pdftotext writes it
    double xMin, yMin, xMax, yMax; // points from the top-left corner
    double xMidMm() const { return (xMin + xMax) / 2 / kPtPerMm; }
    double xMinMm() const { return xMin / kPtPerMm; }
    double xMaxMm() const { return xMax / kPtPerMm; }
    // The baseline of a 10-point Arial word (pdftotext's box ends at the descent).
    double baselineMm(double size = 10) const { return (yMax - 0.212 * size) / kPtPerMm; }
};

// The words of one page (1-based).
inline std::vector<Word> pageWords(const std::string& pdf, int page) {
    const auto r = RunTool(
        {"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
    EXPECT_EQ(r.exitCode, 0) << "pdftotext " << pdf;
    static const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                 "yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::vector<Word> out;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), word);
         it != std::sregex_iterator(); ++it) {
        std::string text = (*it)[5];
        for (auto [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"},
                                {"&lt;", "<"},
                                {"&gt;", ">"},
                                {"&quot;", "\""},
                                {"&apos;", "'"}})
            for (size_t p; (p = text.find(from)) != std::string::npos;)
                text.replace(p, from.size(), to);
        out.push_back({text, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                       std::stod((*it)[4])});
    }
    return out;
}

// The words of a page that read `text`, in page order.
inline std::vector<Word> find(const std::vector<Word>& words, const std::string& text) {
    std::vector<Word> out;
    for (const Word& w : words)
        if (w.text == text)
            out.push_back(w);
    return out;
}

inline std::string pdfinfo(const std::string& pdf, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{"pdfinfo"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(pdf);
    const auto r = RunTool(argv);
    EXPECT_EQ(r.exitCode, 0) << "pdfinfo " << pdf;
    return r.out;
}

inline int pageCount(const std::string& pdf) {
    std::smatch m;
    const std::string info = pdfinfo(pdf);
    static const std::regex pages("Pages:\\s+([0-9]+)");
    return std::regex_search(info, m, pages) ? std::stoi(m[1]) : -1;
}

// Page sizes in points, one "W x H" per page.
inline std::vector<std::pair<double, double>> pageSizes(const std::string& pdf) {
    const std::string info = pdfinfo(pdf, {"-f", "1", "-l", "9999"});
    static const std::regex size("Page +[0-9]+ size: +([0-9.]+) x ([0-9.]+)");
    std::vector<std::pair<double, double>> out;
    for (auto it = std::sregex_iterator(info.begin(), info.end(), size);
         it != std::sregex_iterator(); ++it)
        out.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return out;
}

inline std::string pdfInfoField(const std::string& pdf, const std::string& field) {
    const std::string info = pdfinfo(pdf);
    std::istringstream in(info);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) {
            std::string v = line.substr(field.size() + 1);
            v.erase(0, v.find_first_not_of(' '));
            return v;
        }
    return "";
}

// Rows of `pdfimages -list`: page and the image's pixel width and height.
struct PlacedImage {
    int page, width, height;
};
inline std::vector<PlacedImage> placedImages(const std::string& pdf) {
    const auto r = RunTool({"pdfimages", "-list", pdf});
    EXPECT_EQ(r.exitCode, 0);
    std::vector<PlacedImage> out;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream f(line);
        PlacedImage p{};
        int num = 0;
        std::string type;
        f >> p.page >> num >> type >> p.width >> p.height;
        out.push_back(p);
    }
    return out;
}

// A 24-bit BMP of one colour (0xRRGGBB), `width` x `height` pixels, for pictures the products
// place (their pixel sizes tell them apart in pdfimages -list).
inline void writeBmp(const std::string& path, int width, int height, unsigned colour = 0x808080) {
    const int row = (width * 3 + 3) / 4 * 4;
    const unsigned size = 54 + static_cast<unsigned>(row * height);
    std::string b(size, '\0');
    auto put = [&b](size_t at, unsigned v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<unsigned>(width), 4);
    put(22, static_cast<unsigned>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(54 + static_cast<size_t>(y * row + x * 3), colour, 3);
    print::barcode::testing::WriteFile(path, b);
}

} // namespace vorn::print::testing
