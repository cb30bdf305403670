// Running the independent checking tools (qpdf, pdftotext, pdfinfo, dmtxread, zbarimg, sqlite3,
// python3, unzip...) and capturing what they print and how they end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorn::test {

struct ToolResult {
    int exitCode = -1; // 127 when the program could not be started, -1 when it was killed
    std::string out;   // standard output (with Stderr::Merge, standard error too), byte for byte
};

enum class Stderr {
    Discard, // to /dev/null
    Merge,   // into `out`, in the order written
    Pass,    // to the test's own standard error
};

// Runs argv[0] (looked up in PATH) with the arguments, without a shell and with no input. A
// run that takes longer than `timeoutSeconds` is killed.
ToolResult runTool(const std::vector<std::string>& argv, Stderr err = Stderr::Discard,
                   int timeoutSeconds = 60);

// Runs a shell command line (for pipes and redirections) and returns its standard output;
// `status` gets the exit status (-1 when a signal ended it or the shell did not start).
std::string runShell(const std::string& command, int* status = nullptr);

// A command line with its standard error merged into the output.
inline std::string shell(const std::string& command, int* status = nullptr) {
    return runShell(command + " 2>&1", status);
}

// The text in single quotes for a shell command line.
std::string quote(const std::string& text);

// What the sqlite3 command-line tool prints for one statement on the database file, error
// messages included: it reads the file independently of the program's own classes.
std::string sqlite3(const std::filesystem::path& db, const std::string& sql);

} // namespace vorn::test
