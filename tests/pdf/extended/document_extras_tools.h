// Helpers of the extended-feature tests: running a pdfscript call script, checking a file with
// qpdf and pdftoppm (with a password where it is protected), and reading values back through
// qpdf's JSON (python3 picks the value out).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pdf/engine_test_util.h"
#include "pdf/pdf_test_tools.h"

namespace extrastest {

using enginetest::Q;
using enginetest::Shell;

inline std::string PdfScript() { return enginetest::BinaryDir() + "/tests/tools/pdfscript"; }

// Writes the script into the folder and runs it; returns what the driver printed.
inline std::string RunScript(const enginetest::TempDir& dir, const std::string& script,
                             const std::string& name = "s.pdfs") {
    const std::string path = dir / name;
    enginetest::WriteFile(path, script);
    int status = -1;
    std::string out = Shell(PdfScript() + " " + Q(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

inline std::string PasswordArg(const std::string& password, const char* option) {
    return password.empty() ? std::string() : std::string(option) + Q(password) + " ";
}

// qpdf --check finds nothing and pdftoppm renders every page.
inline void ExpectValidPdf(const enginetest::TempDir& dir, const std::string& file,
                           const std::string& password = "") {
    int status = -1;
    std::string out = Shell(
        "qpdf " + PasswordArg(password, "--password=") + "--check " + Q(file) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << file << "\n" << out;
    out = Shell("pdftoppm -r 12 -png " + PasswordArg(password, "-upw ") + Q(file) + " " +
                    Q(dir / "render") + " 2>&1",
                &status);
    EXPECT_EQ(status, 0) << file << "\n" << out;
}

// The text of one page (1-based) as pdftotext reads it, white space trimmed; the password is
// given as the user's or, with `owner`, as the owner's.
inline std::string PageText(const std::string& file, int page, const std::string& password = "",
                            int* status = nullptr, bool owner = false) {
    std::string out =
        Shell("pdftotext -q " + PasswordArg(password, owner ? "-opw " : "-upw ") + "-f " +
                  std::to_string(page) + " -l " + std::to_string(page) + " " + Q(file) + " -",
              status);
    const auto b = out.find_first_not_of(" \n\f\r\t");
    const auto e = out.find_last_not_of(" \n\f\r\t");
    return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

// Runs a python3 expression over qpdf's JSON of the file (bound to `d`), printing its result.
inline std::string QpdfJson(const std::string& file, const std::string& expression,
                            const std::string& password = "") {
    int status = -1;
    std::string out =
        Shell("qpdf " + PasswordArg(password, "--password=") + "--json " + Q(file) +
                  " | /usr/bin/python3 -c " +
                  Q("import json,sys\nd=json.load(sys.stdin)\nprint(" + expression + ")"),
              &status);
    EXPECT_EQ(status, 0) << out;
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A part of an object of qpdf's JSON ("obj:N 0 R": {"value": ...} or {"stream": ...}), as
// python prints it.
inline std::string QpdfObject(const std::string& file, const std::string& reference,
                              const std::string& path, const std::string& password = "") {
    return QpdfJson(file, "d['qpdf'][1]['obj:" + reference + "']" + path, password);
}

} // namespace extrastest
