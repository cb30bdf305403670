/*
 * Reads an .xlsx archive into sheet names, shared strings and the values of one sheet. The
 * workbook constructor parses the workbook part and its relationships, joins the two on the
 * relationship id to find each sheet's archive entry, then loads the shared strings. A later
 * sheet() call opens the archive again and parses just the entry asked for; the shared strings
 * must be there by then, because cells refer to them by position. Both go through Archive::parse,
 * which feeds inflated pieces to expat and passes the element events to a PartHandler. What cannot
 * be read, or breaks a limit, ends in an XlsxError.
 */
#include "print/spreadsheet_readers_book.h"

#include "platform/codec.h"
#include "platform/vb_text.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <memory>

namespace vorn::print {

namespace {

constexpr int kOpenError = 1004;
constexpr int kNoSheet = 9;
constexpr int kColumns = 16384, kRows = 1048576;
constexpr std::size_t kPiece = 65536;

// zip_discard closes the archive without writing anything back, which suits one opened read-only.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct ParserFree {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

// The message is CP1252 text. The blank after \xE8 also ends the escape: a hex digit placed there
// would be read as part of it.
[[noreturn]] void notAWorkbook(const std::string& file) {
    throw XlsxError(kOpenError, "Il file '" + file + "' non \xE8 una cartella di lavoro valida.");
}

[[noreturn]] void unreadable(const std::string& file) {
    throw XlsxError(kOpenError, "Impossibile leggere il file '" + file + "'.");
}

// The name without the prefix the writer gave it ("x:c" is "c").
std::string_view localName(const XML_Char* name) {
    std::string_view s = name;
    // The parser is created without namespace handling, so a prefix arrives as part of the name.
    const std::size_t colon = s.find(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Expat passes attributes as name, value, name, value and a closing null, hence the step of two.
// The first match without regard to prefix wins, so "id" also finds "r:id"; an absent attribute
// gives null.
const XML_Char* attribute(const XML_Char** attrs, std::string_view local) {
    for (; attrs && attrs[0]; attrs += 2)
        if (localName(attrs[0]) == local)
            return attrs[1];
    return nullptr;
}

// A whole number attribute as a row number: digits only, held to one past the last row.
int rowAttribute(const XML_Char* v) {
    long long n = 0;
    for (const char* p = v; *p; ++p) {
        // A sign, a blank or a letter makes the whole number 0, which SheetHandler::end drops as a
        // row below 1.
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return 0;
        // Clamping at each digit keeps a long number from overflowing: "99999999" stops at
        // 1048577, one past the last row, and is then dropped as out of range.
        n = std::min<long long>(n * 10 + (*p - '0'), kRows + 1);
    }
    return static_cast<int>(n);
}

// A whole value takes the integer conversion, so "3.0" becomes "3", while "1.5" goes through the
// double conversion and becomes "1,5". The bound of 1e15 keeps the cast well within 64 bits.
std::string numberText(const std::string& v) {
    const double d = vb::Val(v);
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return vb::CStr(static_cast<int64_t>(d));
    return vb::CStr(d);
}

// What one XML part is parsed into: the element path (local names) and the events.
class PartHandler {
public:
    virtual ~PartHandler() = default;
    // During start() and end() the path already, or still, holds the element itself: it is pushed
    // before start() and popped after end(). The depth checks in the handlers count on this, so a
    // top-level child is seen at size 2.
    virtual void start(std::string_view name, const XML_Char** attrs) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view chars) = 0;

    // Whether the open elements, innermost last, end with `tail`.
    bool inside(std::initializer_list<std::string_view> tail) const {
        // With the path worksheet, sheetData, row, c the tail {row, c} matches. The size check
        // comes first because the subtraction below would otherwise step before the start of the
        // path.
        if (tail.size() > path.size())
            return false;
        return std::equal(tail.begin(), tail.end(), path.end() - static_cast<long>(tail.size()));
    }
    std::vector<std::string> path;
    std::int64_t elements = 0; // elements met: 0 for a part that is no XML document
};

// The open archive of one workbook with what has been read of it.
class Archive {
public:
    // The limits are kept by reference, so the caller's object must outlive the archive. The entry
    // count is checked here, before a single entry is opened.
    Archive(const std::string& file, const WorkbookLimits& limits) : file_(file), limits_(limits) {
        int err = 0;
        zip_.reset(zip_open(file.c_str(), ZIP_RDONLY, &err));
        if (!zip_)
            throw XlsxError(kOpenError, "Impossibile aprire il file '" + file + "'.");
        if (zip_get_num_entries(zip_.get(), 0) > limits_.maxEntries)
            unreadable(file_);
    }

    // Parses the entry piece by piece into `handler`; false when the archive has no such
    // entry.
    bool parse(const std::string& name, PartHandler& handler) {
        const zip_int64_t index = zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
        if (index < 0)
            return false;
        std::unique_ptr<zip_file_t, EntryCloser> f(
            zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(index), 0));
        if (!f)
            unreadable(file_);
        // A null encoding lets the document's own declaration decide; expat hands over names and
        // text as UTF-8 in either case, which is why the handlers convert to CP1252.
        std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
        if (!parser)
            unreadable(file_);
        // The parser keeps a bare pointer to this local, so it must stay alive for each XML_Parse
        // call below.
        Events events{handler, parser.get(), false, nullptr};
        XML_SetUserData(parser.get(), &events);
        XML_SetElementHandler(parser.get(), &Archive::onStart, &Archive::onEnd);
        XML_SetCharacterDataHandler(parser.get(), &Archive::onText);
        // No part of a workbook has a document type: one is refused with its entities.
        XML_SetStartDoctypeDeclHandler(parser.get(), &Archive::onDoctype);
        std::vector<char> buf(kPiece);
        std::int64_t entryBytes = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(f.get(), buf.data(), buf.size());
            if (n < 0)
                unreadable(file_);
            entryBytes += n;
            // The total runs on across the parts read through one Archive: workbook, relationships
            // and shared strings share one allowance, while sheet() starts a new one. Both limits
            // are tested before the piece is parsed, so at most one piece of 65536 bytes is
            // inflated beyond them.
            total_ += n;
            if (entryBytes > limits_.maxEntryBytes || total_ > limits_.maxTotalBytes)
                unreadable(file_);
            // An empty part holds nothing (a shared-strings part without strings, say).
            if (n == 0 && entryBytes == 0)
                return true;
            // The read that returns 0 bytes is passed on as the final piece. Expat needs it to
            // report a document that breaks off with elements still open.
            const XML_Status status =
                XML_Parse(parser.get(), buf.data(), static_cast<int>(n), n == 0);
            // A handler's failure stopped the parser: it is raised here, outside the parser's
            // own frames.
            if (events.failure)
                std::rethrow_exception(events.failure);
            if (status != XML_STATUS_OK || events.refused)
                notAWorkbook(file_);
            if (n == 0)
                return true;
        }
    }

    const std::string& file() const { return file_; }

private:
    struct Events {
        PartHandler& handler;
        XML_Parser parser;
        bool refused;
        std::exception_ptr failure; // what a handler raised; no exception crosses the parser
    };
    // Runs a handler's step; what it raises is kept and the parser stopped.
    template <typename Step> static void guarded(Events& e, Step&& step) {
        // Expat may still deliver a callback after a stop, such as the end of an empty element. It
        // must not reach a handler that has already failed, nor replace the first failure.
        if (e.failure)
            return;
        try {
            step();
        } catch (...) {
            e.failure = std::current_exception();
            // XML_FALSE makes the stop final rather than a pause, so XML_Parse returns an error
            // and parse() can raise the kept exception.
            XML_StopParser(e.parser, XML_FALSE);
        }
    }
    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attrs) {
        Events& e = *static_cast<Events*>(data);
        guarded(e, [&] {
            PartHandler& h = e.handler;
            const std::string_view local = localName(name);
            h.path.emplace_back(local);
            ++h.elements;
            h.start(local, attrs);
        });
    }
    static void XMLCALL onEnd(void* data, const XML_Char* name) {
        Events& e = *static_cast<Events*>(data);
        guarded(e, [&] {
            PartHandler& h = e.handler;
            h.end(localName(name));
            if (!h.path.empty())
                h.path.pop_back();
        });
    }
    // Expat may split one text over several calls, for instance at the edge of a piece, so
    // handlers must append and not assign.
    static void XMLCALL onText(void* data, const XML_Char* s, int len) {
        Events& e = *static_cast<Events*>(data);
        guarded(e, [&] {
            e.handler.text(std::string_view(s, static_cast<std::size_t>(std::max(len, 0))));
        });
    }
    static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        Events& e = *static_cast<Events*>(data);
        e.refused = true;
        XML_StopParser(e.parser, XML_FALSE);
    }

    std::string file_;
    const WorkbookLimits& limits_;
    std::unique_ptr<zip_t, ZipCloser> zip_;
    std::int64_t total_ = 0;
};

// The text of a string item (<si>, or a cell's <is>): its <t>, or the <t> of each run.
class ItemText {
public:
    // The element name is kept as a view and must outlive the object; both uses pass a literal.
    explicit ItemText(std::string_view item) : item_(item) {}
    // Runs are joined in order: <r><t>ab</t></r><r><t>cd</t></r> gives "abcd". Text under other
    // children, such as the phonetic <rPh>, matches neither path and is left out.
    void text(const PartHandler& h, std::string_view chars) {
        if (h.inside({item_, "t"}) || h.inside({item_, "r", "t"}))
            text_.append(chars);
    }
    // Hands over the text and leaves the buffer empty, so the next item does not start with the
    // last one's text.
    std::string take() { return std::exchange(text_, {}); }

private:
    std::string_view item_;
    std::string text_;
};

// Maps each relationship id to the name of an archive entry. If an id occurs twice, the later
// target replaces the earlier.
class RelsHandler final : public PartHandler {
public:
    void start(std::string_view name, const XML_Char** attrs) override {
        if (name != "Relationship" || !inside({"Relationships", "Relationship"}) ||
            path.size() != 2)
            return;
        const XML_Char* id = attribute(attrs, "Id");
        const XML_Char* target = attribute(attrs, "Target");
        std::string t = target ? target : "";
        // A target is relative to the folder xl: "worksheets/sheet1.xml" becomes
        // "xl/worksheets/sheet1.xml". One with a leading slash counts from the archive root and
        // only loses the slash, since entry names have none.
        t = t.rfind('/', 0) == 0 ? t.substr(1) : "xl/" + t;
        targets[id ? id : ""] = t;
    }
    void end(std::string_view) override {}
    void text(std::string_view) override {}
    std::map<std::string, std::string> targets;
};

// Collects the sheets in document order, which becomes the order of sheetNames().
class BookHandler final : public PartHandler {
public:
    void start(std::string_view name, const XML_Char** attrs) override {
        if (name != "sheet" || path.size() != 3 || !inside({"workbook", "sheets", "sheet"}))
            return;
        std::string id;
        for (const XML_Char** a = attrs; a && a[0]; a += 2) {
            const std::string_view n = a[0];
            // The relationship id is normally written "r:id", but the prefix is the writer's
            // choice, so whatever stands before ":id" is accepted. "sheetId" does not match, as it
            // has no colon.
            if (n == "id" || (n.size() > 3 && n.substr(n.size() - 3) == ":id"))
                id = a[1];
        }
        const XML_Char* sheetName = attribute(attrs, "name");
        sheets.emplace_back(platform::utf8ToCp1252(sheetName ? sheetName : ""), id);
    }
    void end(std::string_view) override {}
    void text(std::string_view) override {}
    std::vector<std::pair<std::string, std::string>> sheets; // name, relationship
};

// Fills the table that cells of type "s" index from 0.
class SharedHandler final : public PartHandler {
public:
    SharedHandler(std::vector<std::string>& shared, const WorkbookLimits& limits,
                  const std::string& file)
        : shared_(shared), limits_(limits), file_(file) {}
    void start(std::string_view, const XML_Char**) override {}
    void end(std::string_view name) override {
        if (name != "si" || path.size() != 2 || !inside({"sst", "si"}))
            return;
        // Tested before the push, so the table never grows past the limit.
        if (static_cast<std::int64_t>(shared_.size()) >= limits_.maxCells)
            unreadable(file_);
        // An item without text is stored too: leaving it out would shift the index of each string
        // after it.
        shared_.push_back(platform::utf8ToCp1252(item_.take()));
    }
    void text(std::string_view chars) override {
        if (path.size() >= 3 && path[0] == "sst")
            item_.text(*this, chars);
    }

private:
    std::vector<std::string>& shared_;
    const WorkbookLimits& limits_;
    const std::string& file_;
    ItemText item_{"si"};
};

// Carries the state of one cell between events: the row's start sets the row number, the cell's
// start clears the cell's fields, text collects in value_ or inlineText_, and the cell's end
// converts and stores it.
class SheetHandler final : public PartHandler {
public:
    SheetHandler(XlsxSheet& sheet, const std::vector<std::string>& shared,
                 const WorkbookLimits& limits, const std::string& file)
        : s_(sheet), shared_(shared), limits_(limits), file_(file) {}

    void start(std::string_view name, const XML_Char** attrs) override {
        if (name == "row" && path.size() == 3 && inside({"worksheet", "sheetData", "row"})) {
            const XML_Char* r = attribute(attrs, "r");
            // A row without a number follows the one before: after row 5 comes 6. The clamp keeps
            // the counter from running on past one beyond the grid.
            rowNumber_ = r ? rowAttribute(r) : std::min(rowNumber_ + 1, kRows + 1);
            column_ = 0;
        } else if (name == "c" && path.size() == 4 && inside({"sheetData", "row", "c"})) {
            const XML_Char* r = attribute(attrs, "r");
            const XML_Char* t = attribute(attrs, "t");
            cellRow_ = rowNumber_;
            cellColumn_ = std::min(column_ + 1, kColumns + 1);
            // A cell without a reference takes the column after the previous cell. One with a
            // reference takes both row and column from it, even where the row element says
            // otherwise. A malformed reference may leave the two half written, so cellValid_ makes
            // end() skip the cell.
            cellValid_ = !r || xlsxCellRef(r, cellRow_, cellColumn_);
            type_ = t ? t : "";
            value_.clear();
            valueSeen_ = false;
            inlineText_.take();
        } else if (name == "v" && path.size() == 5 && inside({"row", "c", "v"})) {
            // Only the first <v> of a cell counts; a second one is not appended to it.
            inValue_ = !valueSeen_;
            valueSeen_ = true;
        }
    }

    void end(std::string_view name) override {
        if (name == "v")
            inValue_ = false;
        if (name != "c" || path.size() != 4 || !inside({"sheetData", "row", "c"}))
            return;
        if (!cellValid_)
            return;
        // Moved on even when the cell turns out empty, so that a following cell without a
        // reference still lands in the right column.
        column_ = cellColumn_;
        if (cellRow_ < 1 || cellRow_ > kRows || cellColumn_ > kColumns)
            return;
        std::string text;
        if (type_ == "s") {
            const std::size_t n = static_cast<std::size_t>(std::max(0.0, vb::Val(value_)));
            // An index past the table gives an empty text, and the cell is then not stored.
            text = n < shared_.size() ? shared_[n] : "";
        } else if (type_ == "inlineStr") {
            text = platform::utf8ToCp1252(inlineText_.take());
        } else if (type_ == "str" || type_ == "e") {
            text = platform::utf8ToCp1252(value_);
        } else if (type_ == "b") {
            text = value_ == "1" ? "True" : "False";
        } else if (!value_.empty()) {
            text = numberText(value_);
        }
        // Cells that carry only a format stop here, so they do not widen the used range.
        if (text.empty())
            return;
        const int r = cellRow_, k = cellColumn_;
        // A cell met twice keeps its later value and counts once towards the limit.
        s_.cells[{r, k}] = std::move(text);
        if (static_cast<std::int64_t>(s_.cells.size()) > limits_.maxCells)
            unreadable(file_);
        // 0 means not set yet; without that test the minimum would stay at 0. Values in B3 and
        // then D2 give rows 2 to 3 and columns 2 to 4.
        s_.firstRow = s_.firstRow ? std::min(s_.firstRow, r) : r;
        s_.lastRow = std::max(s_.lastRow, r);
        s_.firstColumn = s_.firstColumn ? std::min(s_.firstColumn, k) : k;
        s_.lastColumn = std::max(s_.lastColumn, k);
    }

    void text(std::string_view chars) override {
        if (path.size() < 5 || !(path[0] == "worksheet" && path[1] == "sheetData"))
            return;
        if (inValue_ && inside({"c", "v"}))
            value_.append(chars);
        else
            inlineText_.text(*this, chars);
    }

private:
    XlsxSheet& s_;
    const std::vector<std::string>& shared_;
    const WorkbookLimits& limits_;
    const std::string& file_;
    int rowNumber_ = 0, column_ = 0;
    int cellRow_ = 0, cellColumn_ = 0;
    bool cellValid_ = false, inValue_ = false, valueSeen_ = false;
    std::string type_, value_;
    ItemText inlineText_{"is"};
};

} // namespace

bool xlsxCellRef(std::string_view ref, int& row, int& column) {
    std::size_t i = 0;
    column = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
        // A fourth letter is refused at once, which also keeps the column number small.
        if (i == 3)
            return false;
        // Letters count in base 26 with A as 1: "AB" is 1*26 + 2 = 28, and "XFD" is 24*676 + 6*26
        // + 4 = 16384. Both outputs may be changed even when the answer is false.
        column = column * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size() || column > kColumns)
        return false;
    row = 0;
    for (; i < ref.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(ref[i])))
            return false;
        row = row * 10 + (ref[i] - '0');
        // Tested after each digit, so a long run of digits cannot overflow the int.
        if (row > kRows)
            return false;
    }
    return row > 0;
}

std::string XlsxSheet::value(int row, int column) const {
    const auto it = cells.find({row, column});
    return it == cells.end() ? std::string() : it->second;
}

XlsxWorkbook::XlsxWorkbook(const std::string& nativeFile, WorkbookLimits limits)
    : file_(nativeFile), limits_(limits) {
    Archive archive(file_, limits_);
    BookHandler book;
    RelsHandler rels;
    // parse() also answers true for an entry of no bytes, so the element count is what shows that
    // a document was there.
    if (!archive.parse("xl/workbook.xml", book) || book.elements == 0 ||
        !archive.parse("xl/_rels/workbook.xml.rels", rels) || rels.elements == 0)
        notAWorkbook(file_);
    for (auto& [name, id] : book.sheets) {
        names_.push_back(std::move(name));
        const auto it = rels.targets.find(id);
        // A sheet whose relationship is unknown keeps an empty entry name, so names_ and parts_
        // stay in step; sheet() then reports it as not found.
        parts_.push_back(it == rels.targets.end() ? "" : it->second);
    }
    SharedHandler shared(shared_, limits_, file_);
    // The answer is ignored on purpose: a workbook need not have a shared-strings part.
    archive.parse("xl/sharedStrings.xml", shared);
}

// The first name that matches wins. Each call reads the file from disk again and keeps nothing, so
// the file must still be there and repeated calls repeat the whole parse.
XlsxSheet XlsxWorkbook::sheet(std::string_view name) const {
    std::size_t i = 0;
    while (i < names_.size() && !vb::equalsNoCase(names_[i], name))
        ++i;
    if (i == names_.size() || parts_[i].empty())
        throw XlsxError(kNoSheet, "Indice non compreso nell'intervallo.");
    Archive archive(file_, limits_);
    XlsxSheet s;
    SheetHandler handler(s, shared_, limits_, file_);
    if (!archive.parse(parts_[i], handler) || handler.elements == 0)
        notAWorkbook(file_);
    return s;
}

} // namespace vorn::print
