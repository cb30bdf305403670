// Helpers of the PDF engine tests: running the independent checking tools and handling
// fixture files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/tools.h"

namespace vorn::pdf::test {

// Runs a shell command line, returns its standard output; `status` gets the exit status.
inline std::string RunTool(const std::string& command, int* status = nullptr) {
    return vorn::test::runShell(command, status);
}

// The path in single quotes for a command line.
inline std::string Quote(const std::string& s) { return vorn::test::quote(s); }

inline bool HaveTool(const std::string& name) {
    int st = 0;
    RunTool("command -v " + name + " >/dev/null 2>&1", &st);
    return st == 0;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path SourceDir() {
    const char* e = std::getenv("VORN_SOURCE_DIR");
    return e ? std::filesystem::path(e) : std::filesystem::path(VORN_SOURCE_DIR);
}

inline std::filesystem::path FixtureDir() { return SourceDir() / "tests" / "pdf" / "fixtures"; }

// A fresh temporary folder, removed by the destructor.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / ("vornpdf-" + tag + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data()))
            path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace vorn::pdf::test
