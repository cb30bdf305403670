#include "print/spreadsheet_readers.h"

#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/listings.h"
#include "print/pdf_output.h"
#include "shell/progress_bar.h"
#include "shell/services.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vorn::print {

namespace {

constexpr int kOpenError = 1004;
constexpr int kNoSheet = 9;

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

std::string entry(zip_t* z, const std::string& name, bool required, const std::string& file) {
    const zip_int64_t index = zip_name_locate(z, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
        if (required)
            throw XlsxError(kOpenError,
                            "Il file '" + file + "' non è una cartella di lavoro valida.");
        return "";
    }
    zip_stat_t st;
    zip_stat_init(&st);
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
    if (!f || zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        throw XlsxError(kOpenError, "Impossibile leggere il file '" + file + "'.");
    std::string data;
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0)
        data.append(buf, static_cast<size_t>(n));
    zip_fclose(f);
    if (n < 0)
        throw XlsxError(kOpenError, "Impossibile leggere il file '" + file + "'.");
    return data;
}

pugi::xml_document parse(const std::string& xml, const std::string& file) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size()))
        throw XlsxError(kOpenError, "Il file '" + file + "' non è una cartella di lavoro valida.");
    return doc;
}

// Child elements by local name, whatever prefix the writer gave them.
std::string_view localName(const pugi::xml_node& n) {
    std::string_view s = n.name();
    const size_t colon = s.find(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

template <typename F> void eachChild(const pugi::xml_node& parent, std::string_view name, F f) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (localName(c) == name)
            f(c);
}

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (localName(c) == name)
            return c;
    return {};
}

// The text of a string item: its <t>, or the <t> of each run.
std::string itemText(const pugi::xml_node& si) {
    std::string out;
    for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
        if (localName(c) == "t")
            out += c.text().get();
        else if (localName(c) == "r")
            out += child(c, "t").text().get();
    }
    return out;
}

// "AB12" into column 28, row 12; false for anything else.
bool cellRef(std::string_view ref, int& row, int& column) {
    size_t i = 0;
    column = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size() || column > 16384)
        return false;
    row = 0;
    for (; i < ref.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(ref[i])) || row > 1048576)
            return false;
        row = row * 10 + (ref[i] - '0');
    }
    return row > 0;
}

std::string numberText(const std::string& v) {
    const double d = vb::Val(v);
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return vb::CStr(static_cast<int64_t>(d));
    return vb::CStr(d);
}

std::string nativeOf(shell::Services& svc, std::string_view file) {
    const auto native = svc.files().native(file);
    if (!native || !svc.files().isFile(file))
        throw XlsxError(kOpenError, "Impossibile trovare il file '" + std::string(file) + "'.");
    return native->string();
}

// The box of the readers: the error number and its description.
void errorBox(shell::Services& svc, const XlsxError& e) {
    svc.dialogs().setBusyCursor(false);
    svc.dialogs().msgBox("Si è verificato l'errore: [" + std::to_string(e.number()) + "]\r\n" +
                             e.what(),
                         platform::Buttons::OK, platform::Icon::Critical, "ORRORE");
}

std::string valueOf(const XlsxSheet& s, int row, int column, bool collapse) {
    const std::string v = s.value(row, column);
    return collapse ? xls_trimSPACES(v) : v;
}

// One row read into the list; the progress bar moves every 64th row.
void addRow(shell::Services& svc, platform::ListTable& list, shell::ProgressBar* progress, int nth,
            int row, std::vector<std::string> cells) {
    list.add(std::move(cells));
    if (progress && nth % 64 == 0)
        progress->setBarValue(row);
    svc.dialogs().processEvents();
}

} // namespace

std::string XlsxSheet::value(int row, int column) const {
    const auto it = cells.find({row, column});
    return it == cells.end() ? std::string() : it->second;
}

XlsxWorkbook::XlsxWorkbook(const std::string& nativeFile) : file_(nativeFile) {
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(nativeFile.c_str(), ZIP_RDONLY, &err));
    if (!z)
        throw XlsxError(kOpenError, "Impossibile aprire il file '" + nativeFile + "'.");
    const pugi::xml_document wb = parse(entry(z.get(), "xl/workbook.xml", true, file_), file_);
    const pugi::xml_document rels =
        parse(entry(z.get(), "xl/_rels/workbook.xml.rels", true, file_), file_);
    std::map<std::string, std::string> targets;
    eachChild(child(rels, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
        std::string t = r.attribute("Target").value();
        t = t.rfind('/', 0) == 0 ? t.substr(1) : "xl/" + t;
        targets[r.attribute("Id").value()] = t;
    });
    eachChild(child(child(wb, "workbook"), "sheets"), "sheet", [&](const pugi::xml_node& s) {
        std::string id;
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view n = a.name();
            if (n == "id" || (n.size() > 3 && n.substr(n.size() - 3) == ":id"))
                id = a.value();
        }
        names_.push_back(platform::utf8ToCp1252(s.attribute("name").value()));
        parts_.push_back(targets.count(id) ? targets[id] : "");
    });
    const std::string sst = entry(z.get(), "xl/sharedStrings.xml", false, file_);
    if (!sst.empty()) {
        const pugi::xml_document d = parse(sst, file_);
        eachChild(child(d, "sst"), "si", [&](const pugi::xml_node& si) {
            shared_.push_back(platform::utf8ToCp1252(itemText(si)));
        });
    }
}

XlsxSheet XlsxWorkbook::sheet(std::string_view name) const {
    size_t i = 0;
    while (i < names_.size() && !vb::equalsNoCase(names_[i], name))
        ++i;
    if (i == names_.size() || parts_[i].empty())
        throw XlsxError(kNoSheet, "Indice non compreso nell'intervallo.");
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(file_.c_str(), ZIP_RDONLY, &err));
    if (!z)
        throw XlsxError(kOpenError, "Impossibile aprire il file '" + file_ + "'.");
    const pugi::xml_document d = parse(entry(z.get(), parts_[i], true, file_), file_);
    XlsxSheet s;
    int rowNumber = 0;
    eachChild(child(child(d, "worksheet"), "sheetData"), "row", [&](const pugi::xml_node& row) {
        rowNumber = row.attribute("r") ? row.attribute("r").as_int() : rowNumber + 1;
        int column = 0;
        eachChild(row, "c", [&](const pugi::xml_node& c) {
            int r = rowNumber, k = column + 1;
            if (c.attribute("r") && !cellRef(c.attribute("r").value(), r, k))
                return;
            column = k;
            const std::string type = c.attribute("t").value();
            const std::string v = child(c, "v").text().get();
            std::string text;
            if (type == "s") {
                const size_t n = static_cast<size_t>(std::max(0.0, vb::Val(v)));
                text = n < shared_.size() ? shared_[n] : "";
            } else if (type == "inlineStr") {
                text = platform::utf8ToCp1252(itemText(child(c, "is")));
            } else if (type == "str" || type == "e") {
                text = platform::utf8ToCp1252(v);
            } else if (type == "b") {
                text = v == "1" ? "True" : "False";
            } else if (!v.empty()) {
                text = numberText(v);
            }
            if (text.empty())
                return;
            s.cells[{r, k}] = text;
            s.firstRow = s.firstRow ? std::min(s.firstRow, r) : r;
            s.lastRow = std::max(s.lastRow, r);
            s.firstColumn = s.firstColumn ? std::min(s.firstColumn, k) : k;
            s.lastColumn = std::max(s.lastColumn, k);
        });
    });
    return s;
}

std::string xls_trimSPACES(std::string_view text) {
    std::string s(text);
    for (int n = 50; n >= 2; --n)
        s = vb::Replace(s, vb::Space(n), " ");
    return vb::Trim(s);
}

std::string xls_usedRANGE(shell::Services& svc, std::string_view file, std::string_view sheet,
                          bool) {
    const double start = svc.clock().timer();
    const XlsxSheet s = XlsxWorkbook(nativeOf(svc, file)).sheet(sheet);
    return elapsedText(svc, start) + "§" + vb::Format(s.usedRows(), "#,##0") + "§" +
           vb::Format(s.usedColumns(), "#,##0");
}

std::string xls_sheetNAMES(shell::Services& svc, platform::ListTable& combo, std::string_view file,
                           bool) {
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    combo.clear();
    try {
        const XlsxWorkbook book(nativeOf(svc, file));
        for (const std::string& name : book.sheetNames())
            combo.add(name);
        if (!combo.empty())
            combo.select(0);
    } catch (const XlsxError& e) {
        errorBox(svc, e);
    }
    return elapsedText(svc, start);
}

std::string xls_readHEADERS(shell::Services& svc, platform::ListTable& listBox,
                            std::string_view file, std::string_view sheet, int firstColumn,
                            int lastColumn, bool, bool collapse) {
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    listBox.clear();
    XlsxSheet s;
    try {
        s = XlsxWorkbook(nativeOf(svc, file)).sheet(sheet);
        for (int k = std::max(firstColumn, 1); k <= lastColumn; ++k) {
            const std::string v = valueOf(s, 1, k, collapse);
            if (v.empty())
                break;
            listBox.add(vb::Format(k, "00") + " - " + v);
        }
    } catch (const XlsxError& e) {
        errorBox(svc, e);
    }
    return elapsedText(svc, start) + "§" + std::to_string(s.usedRows()) + "§" +
           std::to_string(s.usedColumns());
}

std::string xls_readSHEET(shell::Services& svc, platform::ListTable& list, std::string_view file,
                          std::string_view sheet, std::string_view firstRow,
                          std::string_view lastRow, shell::ProgressBar* progress, bool) {
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    const bool wasVisible = list.visible();
    list.clear();
    list.clearColumns();
    try {
        const XlsxSheet s = XlsxWorkbook(nativeOf(svc, file)).sheet(sheet);
        int first = static_cast<int>(vb::Val(firstRow));
        if (first <= 0)
            first = 1;
        int last = static_cast<int>(vb::Val(lastRow));
        if (last <= first)
            last = s.usedRows();
        const int n = s.usedColumns();
        for (int k = 0; k <= n; ++k)
            list.addColumn(vb::Format(k, "000"));
        list.setVisible(false);
        if (progress) {
            progress->setBarMin(first);
            progress->setBarMax(std::max(first, last));
            progress->setBarValue(first);
        }
        for (int j = first; j <= last; ++j) {
            std::vector<std::string> cells{vb::Format(j, "000000")};
            for (int k = 1; k <= n; ++k)
                cells.push_back(s.value(j, k));
            addRow(svc, list, progress, j - first + 1, j, std::move(cells));
        }
    } catch (const XlsxError& e) {
        errorBox(svc, e);
    }
    list.setVisible(wasVisible);
    return elapsedText(svc, start);
}

std::string xls_readRANGE(shell::Services& svc, platform::ListTable& list, std::string_view file,
                          std::string_view sheet, int firstRow, int lastRow, int firstColumn,
                          int lastColumn, shell::ProgressBar* progress, bool headers, bool,
                          bool collapse) {
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    const bool wasVisible = list.visible();
    list.clear();
    try {
        const XlsxSheet s = XlsxWorkbook(nativeOf(svc, file)).sheet(sheet);
        firstColumn = std::max(firstColumn, 1);
        if (headers) {
            list.clearColumns();
            list.addColumn("num", 0);
            for (int m = 1; m <= lastColumn - firstColumn + 1; ++m)
                list.addColumn("col " + std::to_string(m));
            list.addColumn(" ");
        }
        list.setVisible(false);
        if (progress) {
            progress->setBarMin(firstRow);
            progress->setBarMax(std::max(firstRow, lastRow));
            progress->setBarValue(firstRow);
        }
        for (int j = std::max(firstRow, 1); j <= lastRow; ++j) {
            // The fields carry the sheet's column numbers.
            std::vector<std::string> cells(static_cast<size_t>(std::max(lastColumn, 0)) + 1);
            cells[0] = vb::Format(j, "#,##0");
            for (int k = firstColumn; k <= lastColumn; ++k)
                cells[static_cast<size_t>(k)] = valueOf(s, j, k, collapse);
            addRow(svc, list, progress, j - firstRow + 1, j, std::move(cells));
        }
    } catch (const XlsxError& e) {
        errorBox(svc, e);
    }
    list.setVisible(wasVisible);
    return elapsedText(svc, start);
}

std::string xls_lvwEXPORT(shell::Services& svc, platform::ListTable& list,
                          shell::ProgressBar* rowProgress, shell::ProgressBar*, std::string_view,
                          bool follow) {
    if (list.empty())
        return "";
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    showWorkbook(svc, list, {.follow = follow, .progress = rowProgress});
    return elapsedText(svc, start);
}

std::string xls_lvwEXPORT_COLOR(shell::Services& svc, platform::ListTable& list,
                                shell::ProgressBar* rowProgress, shell::ProgressBar*,
                                std::string_view sheetName, bool visible, bool follow, bool colour,
                                int c1, int c2, int c3, bool) {
    if (list.empty())
        return "";
    const double start = svc.clock().timer();
    BusyCursor busy(svc.dialogs());
    WorkbookOptions o{
        .sheetName = std::string(sheetName), .follow = follow, .progress = rowProgress};
    if (colour)
        o.statusColours = std::array<int, 3>{c1, c2, c3};
    try {
        if (visible) {
            showWorkbook(svc, list, o);
        } else {
            const std::string temp = svc.tempPERC();
            svc.files().createFolder(temp);
            const auto native = svc.files().native(temp + "VornSERVER_export.xlsx");
            if (!native)
                throw ListingError("percorso non raggiungibile: " + temp);
            writeWorkbook(svc, list, native->string(), o);
        }
    } catch (const std::exception& e) {
        svc.dialogs().setBusyCursor(false);
        svc.dialogs().msgBox(e.what(), platform::Buttons::OK, platform::Icon::Exclamation,
                             "Errore Excel: '1004'");
        return elapsedText(svc, start);
    }
    return elapsedText(svc, start);
}

} // namespace vorn::print
