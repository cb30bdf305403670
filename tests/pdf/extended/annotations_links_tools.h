// Helpers of the tests of images from memory, gradients, annotations, attachments and links:
// running a pdfscript call script, and the facts qpdf reads from the output
// (annotation_facts.py: annotations, destinations, images, patterns, attachments).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_test_tools.h"

namespace vorn::pdf::test {

inline std::string PdfscriptPath() {
    const char* e = std::getenv("VORN_BINARY_DIR");
    return (e ? std::string(e) : std::string(VORN_BINARY_DIR)) + "/tests/tools/pdfscript";
}

// Writes the script (lines joined by LF; a fixed clock and prefix "PX+" go first) into the
// folder and runs it; answers the driver's output. A driver failure fails the test.
inline std::string RunScript(const TempDir& dir, const std::string& name,
                             const std::vector<std::string>& lines) {
    std::string script = "@clock 2024-03-05 14:07:09\n@prefix PX+\n";
    for (const std::string& l : lines)
        script += l + "\n";
    const auto path = dir / (name + ".txt");
    WriteFile(path, script);
    int status = -1;
    const std::string out =
        RunTool(Quote(PdfscriptPath()) + " " + Quote(path.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// qpdf --check must find nothing to report.
inline void ExpectQpdfClean(const std::filesystem::path& file) {
    int status = -1;
    const std::string out = RunTool("qpdf --check " + Quote(file.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}

inline std::string Facts(const std::filesystem::path& file) {
    int status = -1;
    const std::string script = (SourceDir() / "tests/pdf/extended/annotation_facts.py").string();
    const std::string out = RunTool(
        "/usr/bin/python3 " + Quote(script) + " " + Quote(file.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// The fact lines that start with the text.
inline std::vector<std::string> FactLines(const std::string& facts, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(facts);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(start, 0) == 0)
            lines.push_back(line);
    return lines;
}

// Number of non-overlapping occurrences of a text.
inline std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace vorn::pdf::test
