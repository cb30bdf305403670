// The Flate and inflate benchmarks' corpus: the streams of real letters. Letters of one to
// five pages are written by the engine (address block, body text, a logo and a bar-code
// picture), then rewritten by Ghostscript and by cairo; libqpdf (linked into the benchmarks
// only) takes every page-content stream and every image out of the three kinds of file, both
// as stored (Flate data, for the inflate benchmark) and decoded (for the encoders).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf/vbpdf.h"

extern char** environ;

namespace bench {

// The CPU time this thread has used: what a timing on a shared machine can trust (the wall
// clock also counts the other work the machine does).
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Stream {
    std::string producer; // "vorn", "gs", "cairo"
    std::string kind;     // "content" or "image"
    std::vector<std::uint8_t> decoded;
    std::vector<std::uint8_t> stored; // the raw Deflate data (zlib header and tail dropped),
                                      // empty when the file does not keep it Flate-encoded
};

namespace detail {

namespace fs = std::filesystem;

inline int RunQuiet(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    int st = -1;
    if (rc == 0)
        waitpid(pid, &st, 0);
    return (rc == 0 && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
}

// An 8-bit BMP: bar-code bars over half the height, a grey gradient below.
inline void WriteBmp(const fs::path& file, int w, int h, std::mt19937& gen) {
    const int row = (w + 3) & ~3;
    std::string bmp(54 + 1024 + static_cast<std::size_t>(row) * h, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bmp[at + k] = static_cast<char>(v >> (8 * k));
    };
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    bmp[26] = 1;
    bmp[28] = 8;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            bmp[54 + 4 * i + k] = static_cast<char>(i);
    std::vector<int> bars;
    for (int x = 0; x < w;) {
        const int width = 2 + static_cast<int>(gen() % 6);
        bars.push_back(width);
        x += width;
    }
    for (int y = 0; y < h; ++y) {
        int x = 0;
        std::size_t k = 0;
        bool black = true;
        while (x < w) {
            for (int i = 0; i < bars[k] && x < w; ++i, ++x)
                bmp[54 + 1024 + static_cast<std::size_t>(y) * row + x] =
                    static_cast<char>(y < h / 2 ? (black ? 0 : 255) : (x * 255 / w));
            black = !black;
            ++k;
        }
    }
    std::ofstream(file, std::ios::binary) << bmp;
}

inline void WriteLetter(const fs::path& file, int pages, int n, const fs::path& logo,
                        const fs::path& bars, std::mt19937& gen) {
    const char* words[] = {"raccomandata", "posta", "documento", "spedizione", "Milano",
                           "Roma",         "via",   "piazza",    "cliente",    "pagina",
                           "del",          "della", "e",         "per",        "CAP",
                           "numero",       "lotto", "giorno",    "mese",       "fattura"};
    vorn::pdf::vbPDF doc;
    doc.BeginDoc(file.string());
    for (int p = 1; p <= pages; ++p) {
        doc.BeginPage();
        if (p == 1) {
            doc.DrawImage(logo.string(), 15, 10, 40, 15);
            doc.SetFont("Arial", 10);
            doc.DrawText(110, 50, "Spett.le Cliente " + std::to_string(n));
            doc.DrawText(110, 55, "Via Roma " + std::to_string(1 + gen() % 200));
            doc.DrawText(110, 60, std::to_string(10000 + gen() % 89999) + " Bologna BO");
        }
        doc.SetFont(p % 2 ? "Arial" : "Times New Roman", 9 + static_cast<float>(gen() % 3));
        for (int l = 0; l < 45; ++l) {
            std::string line;
            while (line.size() < 80) {
                line += words[gen() % 20];
                line += gen() % 7 == 0 ? " " + std::to_string(gen() % 100000) + ", " : " ";
            }
            doc.DrawText(20, 80 + static_cast<float>(l) * 4.5f, line);
        }
        doc.DrawImage(bars.string(), 20, 290, 60, 5);
        doc.EndPage();
    }
    doc.EndDoc();
}

inline std::vector<std::uint8_t> Bytes(const std::shared_ptr<Buffer>& b) {
    return {b->getBuffer(), b->getBuffer() + b->getSize()};
}

inline bool FlateOnly(QPDFObjectHandle stream) {
    QPDFObjectHandle f = stream.getDict().getKey("/Filter");
    if (f.isName())
        return f.getName() == "/FlateDecode";
    if (f.isArray() && f.getArrayNItems() == 1 && f.getArrayItem(0).isName())
        return f.getArrayItem(0).getName() == "/FlateDecode";
    return false;
}

inline void Take(const std::string& producer, const std::string& kind, QPDFObjectHandle s,
                 std::set<QPDFObjGen>& seen, std::vector<Stream>& out) {
    if (!s.isStream() || !seen.insert(s.getObjGen()).second)
        return;
    Stream st;
    st.producer = producer;
    st.kind = kind;
    try {
        st.decoded = Bytes(s.getStreamData(qpdf_dl_generalized));
    } catch (const std::exception&) {
        return; // not decodable to samples (a JPEG picture): not Flate material
    }
    if (st.decoded.empty())
        return;
    if (FlateOnly(s)) {
        std::vector<std::uint8_t> raw = Bytes(s.getRawStreamData());
        if (raw.size() > 6)
            st.stored.assign(raw.begin() + 2, raw.end());
    }
    out.push_back(std::move(st));
}

inline void Collect(const fs::path& file, const std::string& producer, std::vector<Stream>& out) {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processFile(file.c_str());
    std::set<QPDFObjGen> seen;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
        QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
        if (contents.isArray()) {
            for (int i = 0; i < contents.getArrayNItems(); ++i)
                Take(producer, "content", contents.getArrayItem(i), seen, out);
        } else {
            Take(producer, "content", contents, seen, out);
        }
        for (auto& [name, image] : page.getImages())
            Take(producer, "image", image, seen, out);
        for (auto& [name, form] : page.getFormXObjects())
            Take(producer, "content", form, seen, out);
    }
}

} // namespace detail

// The streams of `letters` letters of each producer; the files are made in `dir`.
inline std::vector<Stream> LetterStreams(const std::filesystem::path& dir, int letters) {
    namespace fs = std::filesystem;
    std::mt19937 gen(1234);
    const fs::path logo = dir / "logo.bmp", bars = dir / "bars.bmp";
    detail::WriteBmp(logo, 240, 90, gen);
    detail::WriteBmp(bars, 600, 50, gen);
    std::vector<Stream> streams;
    for (int n = 0; n < letters; ++n) {
        const fs::path ours = dir / ("letter_" + std::to_string(n) + ".pdf");
        detail::WriteLetter(ours, 1 + n % 5, n, logo, bars, gen);
        detail::Collect(ours, "vorn", streams);
        const fs::path gs = dir / ("letter_" + std::to_string(n) + "_gs.pdf");
        if (detail::RunQuiet({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                              "-sOutputFile=" + gs.string(), ours.string()}) == 0)
            detail::Collect(gs, "gs", streams);
        const fs::path cairo = dir / ("letter_" + std::to_string(n) + "_cairo.pdf");
        if (detail::RunQuiet({"pdftocairo", "-pdf", ours.string(), cairo.string()}) == 0)
            detail::Collect(cairo, "cairo", streams);
    }
    return streams;
}

} // namespace bench
