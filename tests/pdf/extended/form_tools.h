// Helpers of the form-field and reader-extra tests: running a pdfscript call script, the
// qpdf-based form dump (form_dump.py) and qpdf's check.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_test_tools.h"

namespace vorn::pdf::test {

inline std::string PdfscriptPath() {
    const char* dir = std::getenv("VORN_BINARY_DIR");
    return std::string(dir ? dir : VORN_BINARY_DIR) + "/tests/tools/pdfscript";
}

// Writes the script into the folder and runs it; answers what the driver printed. `env` is
// put in front of the command (variables such as LC_ALL=...).
inline std::string RunScript(const TempDir& dir, const std::string& script,
                             const std::string& env = "") {
    const auto path = dir / "call.vps";
    WriteFile(path, script);
    int status = -1;
    const std::string out =
        RunTool(env + " " + Quote(PdfscriptPath()) + " " + Quote(path.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// The interactive form and scripts as qpdf reads them (see form_dump.py).
inline std::string FormDump(const std::filesystem::path& pdf) {
    int status = -1;
    const std::string out = RunTool(
        "/usr/bin/python3 " + Quote((SourceDir() / "tests/pdf/extended/form_dump.py").string()) +
            " " + Quote(pdf.string()) + " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

inline void ExpectQpdfClean(const std::filesystem::path& pdf) {
    int status = -1;
    const std::string out = RunTool("qpdf --check " + Quote(pdf.string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}

} // namespace vorn::pdf::test
