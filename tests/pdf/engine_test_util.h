// Helpers of the engine-core tests: the independent tools (qpdf, pdfinfo, zlib-flate) as
// oracles, temporary folders and file access.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "pdf/vbpdf.h"

namespace enginetest {

inline std::string Shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

inline std::string Q(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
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

class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "vorn-engine-XXXXXX").string();
        if (mkdtemp(t.data()))
            path_ = t;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// zlib's own inflater (the qpdf package's zlib-flate) on a zlib stream; status 0 on success.
inline std::string ZlibInflate(const TempDir& dir, const std::string& zstream, int* status) {
    const std::string in = dir / "z.bin";
    WriteFile(in, zstream);
    return Shell("zlib-flate -uncompress < " + Q(in) + " 2>/dev/null", status);
}

// qpdf --check; returns its output, status 0 (clean) or 2/3 (errors/warnings).
inline std::string QpdfCheck(const std::string& file, int* status) {
    return Shell("qpdf --check " + Q(file) + " 2>&1", status);
}

// A fixed clock and prefix, so files are byte-reproducible.
inline vorn::pdf::EngineHooks FixedHooks(int y = 2024, int mo = 3, int d = 5, int h = 14,
                                         int mi = 7, int s = 9) {
    vorn::pdf::EngineHooks hooks;
    vorn::pdf::LocalDateTime t{y, mo, d, h, mi, s};
    hooks.clock = [t] { return t; };
    hooks.random = [] { return 0.25; };
    return hooks;
}

// A PDF of `pages` pages, each saying "<tag> page <n>", written with `hooks`.
inline void WritePagesSaying(const std::filesystem::path& file, const std::string& tag, int pages,
                             vorn::pdf::EngineHooks hooks = {}) {
    vorn::pdf::vbPDF pdf(std::move(hooks));
    pdf.BeginDoc(file.string());
    for (int p = 1; p <= pages; ++p) {
        pdf.BeginPage();
        pdf.SetFont("Arial", 12);
        pdf.DrawText(20, 30, tag + " page " + std::to_string(p));
        pdf.EndPage();
    }
    pdf.EndDoc();
}

// The descriptors this process holds open now.
inline std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

inline std::string BinaryDir() {
    const char* e = std::getenv("VORN_BINARY_DIR");
    return e ? std::string(e) : std::string(VORN_BINARY_DIR);
}

} // namespace enginetest
