// A print-products rig: shell services in a scratch program folder (drive X: bound to its
// "docs" folder), the built-in settings, a host that records its calls, and helpers that make
// source PDFs and read outputs back with the independent tools.
#pragma once

#include "pdf/vbpdf.h"
#include "print/barcode/raster.h"
#include "print/print_context.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"
#include "support/daily_log.h"

#include "support/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vorn::test {

class RecordingPrintHost final : public print::PrintHost {
public:
    bool noBCflag = false, compress = true, testMode = false;
    std::vector<std::string> calls;

    bool noBC() const override { return noBCflag; }
    bool pdfCOMPRIMI() const override { return compress; }
    bool modoTEST() const override { return testMode; }
    void wipWARN(const std::string& text, bool) override { calls.push_back("wip " + text); }
    void hBAR(int min, int max, int value) override {
        calls.push_back("hBAR " + std::to_string(min) + " " + std::to_string(max) + " " +
                        std::to_string(value));
    }
    void lblEND(const std::string& text) override { calls.push_back("lblEND " + text); }
    void mailSEND_WARNING(const std::string& subject, const std::string& body) override {
        calls.push_back("mail " + subject + " | " + body);
    }
    std::vector<std::string> mails() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind("mail ", 0) == 0)
                out.push_back(c.substr(5));
        return out;
    }
};

// One page of a made source: its size in points, /Rotate and a text drawn on it.
struct PageSpec {
    float width = 595.28f, height = 841.89f;
    int rotate = 0;
};

class PrintRig {
public:
    PrintRig() {
        std::filesystem::create_directories(docs);
        std::filesystem::create_directories(fx.dir / "temp");
        fx.services->paths().bindFixedDrive('X', docs);
        ctx.engineHooks.fixedPrefix = "AT+";
    }

    ShellFixture fx;
    std::filesystem::path docs = fx.dir / "docs";
    shell::Settings settings;
    RecordingPrintHost host;
    print::PrintContext ctx{*fx.services, settings, host};

    // The daily-log lines without their time stamp.
    std::vector<std::string> log() const {
        return vorn::test::logRows(fx.services->window().no_lstLOG);
    }

    // The reader's reports of a damaged cross-reference section in the daily log: what follows
    // "Parsing XRef error: " (the offset, root and information numbers).
    std::vector<std::string> xrefReports() const {
        const std::string head = "vbPDF|zzPrsReadXREFParsing XRef error: ";
        std::vector<std::string> reports;
        for (const auto& l : log())
            if (l.rfind(head, 0) == 0)
                reports.push_back(l.substr(head.size()));
        return reports;
    }
    // Damages a PDF the engine wrote so that the reader still reads it: its newest trailer names
    // a /Prev at offset 1, where no cross-reference section stands.
    static void damagePrev(const std::filesystem::path& file) {
        std::string bytes = TestFolder::read(file);
        const auto open = bytes.find("<<", bytes.rfind("trailer"));
        ASSERT_NE(open, std::string::npos);
        bytes.insert(open + 2, "/Prev 1 ");
        TestFolder::write(file, bytes);
    }

    // A PDF of the given pages, each with its number as text at 20 mm, 30 mm.
    static void makePdf(const std::filesystem::path& file, const std::vector<PageSpec>& pages) {
        // A block off the centre of the lower half makes a page's orientation plain in a render.
        const auto block = file.parent_path() / "block.bmp";
        {
            print::barcode::Raster r(8, 8);
            r.FillRect(0, 0, 8, 8, print::barcode::kBlack);
            TestFolder::write(block, print::barcode::WriteBmp(r));
        }
        pdf::vbPDF doc;
        doc.BeginDoc(file.string());
        doc.SetScale(0);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            doc.BeginPage();
            doc.SetPaperSize(255, pages[i].width, pages[i].height);
            doc.SetFont("Arial", 14);
            doc.DrawText(57, 85, "pagina " + std::to_string(i + 1));
            doc.DrawImage(block.string(), pages[i].width / 2, pages[i].height / 2,
                          pages[i].width / 3, pages[i].height / 4);
            doc.EndPage();
        }
        doc.EndDoc();
        bool rotated = false;
        for (const auto& p : pages)
            rotated = rotated || p.rotate != 0;
        if (!rotated)
            return;
        // qpdf sets the /Rotate entries.
        std::string cmd = "qpdf " + vorn::test::quote(file.string()) + " --replace-input";
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].rotate)
                cmd +=
                    " --rotate=+" + std::to_string(pages[i].rotate) + ":" + std::to_string(i + 1);
        int st = 0;
        vorn::test::runShell(cmd + " 2>&1", &st);
        ASSERT_EQ(st, 0) << cmd;
    }
    static void makePdf(const std::filesystem::path& file, int pages) {
        makePdf(file, std::vector<PageSpec>(static_cast<std::size_t>(pages)));
    }

    // A BMP picture of w x h pixels (black), written where a setting will name it.
    void makePicture(const std::string& relative, int w, int h) {
        print::barcode::Raster r(w, h);
        r.FillRect(1, 1, w - 2, h - 2, print::barcode::kBlack);
        const auto file = fx.dir / relative;
        std::filesystem::create_directories(file.parent_path());
        TestFolder::write(file, print::barcode::WriteBmp(r));
    }

    // Tool output.
    static std::string run(const std::string& command, int* status = nullptr) {
        return vorn::test::runShell(command, status);
    }
    static int pageCount(const std::filesystem::path& file) {
        int st = 0;
        const std::string out =
            run("qpdf --show-npages " + vorn::test::quote(file.string()) + " 2>/dev/null", &st);
        return st == 0 || st == 3 ? std::stoi(out) : -1;
    }
    static bool qpdfCheck(const std::filesystem::path& file) {
        int st = 0;
        run("qpdf --check " + vorn::test::quote(file.string()) + " >/dev/null 2>&1", &st);
        return st == 0;
    }
    // Per page, the widths of the images on it ("" for none), from pdfimages -list; the
    // block of the made sources is left out.
    static std::vector<std::string> imageWidths(const std::filesystem::path& file) {
        const std::string out = run("pdfimages -list " + vorn::test::quote(file.string()));
        std::vector<std::string> pages(static_cast<std::size_t>(std::max(pageCount(file), 0)));
        std::istringstream in(out);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            if (++n <= 2)
                continue; // header lines
            std::istringstream f(line);
            int page = 0, num = 0;
            std::string type, width;
            f >> page >> num >> type >> width;
            // The 8-pixel block belongs to the source pages.
            if (width != "8" && page >= 1 && static_cast<std::size_t>(page) <= pages.size()) {
                auto& p = pages[static_cast<std::size_t>(page - 1)];
                p += (p.empty() ? "" : ",") + width;
            }
        }
        return pages;
    }
    // "w x h" in points of each page, from pdfinfo.
    static std::vector<std::string> pageSizes(const std::filesystem::path& file) {
        const int n = pageCount(file);
        const std::string out =
            run("pdfinfo -f 1 -l " + std::to_string(n) + " " + vorn::test::quote(file.string()));
        std::vector<std::string> sizes;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("Page", 0) != 0 || line.find("size:") == std::string::npos)
                continue;
            std::istringstream f(line.substr(line.find("size:") + 5));
            double w = 0, h = 0;
            std::string x;
            f >> w >> x >> h;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.1f x %.1f", w, h);
            sizes.push_back(buf);
        }
        return sizes;
    }
    // The text of one page (pdftotext, layout dropped).
    static std::string pageText(const std::filesystem::path& file, int page) {
        return run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                   vorn::test::quote(file.string()) + " -");
    }
};

} // namespace vorn::test
