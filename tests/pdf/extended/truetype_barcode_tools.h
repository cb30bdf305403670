// Helpers of the TrueType font and barcode tests: running a pdfscript call script and reading
// back what the independent tools say about its output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_test_tools.h"

namespace extendedtest {

using vorn::pdf::test::Quote;
using vorn::pdf::test::RunTool;

inline std::string PdfScriptPath() {
    return std::string(VORN_BINARY_DIR) + "/tests/tools/pdfscript";
}

// Writes the script (bytes as given: UTF-8 text, or code-page bytes that are not UTF-8) and
// runs it; answers the driver's output. The driver must exit 0.
inline std::string RunScript(const std::filesystem::path& dir, const std::string& script) {
    const auto file = dir / "calls.pdfs";
    vorn::pdf::test::WriteFile(file, "@prefix T\n@clock 2024-01-02 03:04:05\n" + script);
    int status = -1;
    const std::string out =
        RunTool(Quote(PdfScriptPath()) + " " + Quote(file.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// A tool's output; the tool must exit 0.
inline std::string Tool(const std::string& command) {
    int status = -1;
    const std::string out = RunTool(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

// qpdf --check passes without warnings.
inline void ExpectSound(const std::filesystem::path& pdf) {
    int status = -1;
    const std::string out = RunTool("qpdf --check " + Quote(pdf.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}

} // namespace extendedtest
