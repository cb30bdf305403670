// The workbook reader over arbitrary input: the first byte chooses what the rest is. Even: the
// workbook archive itself. Odd: the XML parts (workbook, its relationships, shared strings, the
// first sheet) separated by NUL bytes, stored into an archive here, so that the mutations reach
// the XML readers instead of failing the archive's checksums. Every sheet of the workbook is
// read; the reader answers or refuses with its error, within its limits, never crashes.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_pdf_common.h"
#include "print/spreadsheet_readers_book.h"

namespace {

bool StoreParts(const std::string& path, std::string_view input) {
    static const char* const kNames[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                         "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"};
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    std::vector<std::string> parts(1);
    for (const char c : input) {
        if (c == '\0' && parts.size() < 4)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        zip_source_t* s = zip_source_buffer(z, parts[k].data(), parts[k].size(), 0);
        if (!s || zip_file_add(z, kNames[k], s, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn;
    if (size < 1)
        return 0;
    static const std::string path = pdf::fuzz::TempPath("book.xlsx");
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        if (!StoreParts(path, rest))
            return 0;
    } else {
        pdf::fuzz::WriteInput(path, data + 1, size - 1);
    }
    // Limits far below the usual ones, so that an input that inflates far is refused quickly.
    print::WorkbookLimits limits;
    limits.maxEntries = 64;
    limits.maxEntryBytes = 8 << 20;
    limits.maxTotalBytes = 16 << 20;
    limits.maxCells = 100000;
    try {
        const print::XlsxWorkbook book(path, limits);
        for (const std::string& name : book.sheetNames()) {
            try {
                const print::XlsxSheet s = book.sheet(name);
                if (s.cells.size() > static_cast<std::size_t>(limits.maxCells))
                    std::abort();
                for (const auto& [at, value] : s.cells)
                    if (at.first < 1 || at.first > 1048576 || at.second < 1 || at.second > 16384 ||
                        value.empty())
                        std::abort();
            } catch (const print::XlsxError& e) {
                if (e.number() != 1004 && e.number() != 9)
                    std::abort();
            }
        }
    } catch (const print::XlsxError& e) {
        if (e.number() != 1004)
            std::abort();
    }
    return 0;
}
