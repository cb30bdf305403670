// The waiting documents of the intake and the lists made of them. The intake scan fills the
// store anew at every scan; the catalogue makes each per-job list as entries pointing into it,
// the job builder its batch lists. The window's document tables (lvwFILE, the per-job lists,
// lvw008 and lvw009) show these lists under the same names: showList makes a table's rows from
// its list, sortList sorts a list and its table alike. Whoever needs a document's record, page
// count or names takes them from here, never from a table's text.
#pragma once

#include "platform/list_table.h"
#include "records/waiting_document.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {

using records::WaitingDocument;

// Columns of the document row (lvwFILE and the per-job lists).
namespace docrow {
inline constexpr size_t kNumber = 0;   // running number "0000" (empty in per-job copies)
inline constexpr size_t kFile = 1;     // metadata file name
inline constexpr size_t kPages = 2;    // page count
inline constexpr size_t kDate = 3;     // "dd-mm-yyyy hh:mm:ss"
inline constexpr size_t kTariff = 4;   // tariff code
inline constexpr size_t kClient = 5;   // client code
inline constexpr size_t kClsid = 6;    // record field 28
inline constexpr size_t kTrack = 7;    // record field 29
inline constexpr size_t kCapBac = 8;   // "CAP|BAC" basin key; "area|0000" in per-job copies
inline constexpr size_t kCap = 9;      // record field 9
inline constexpr size_t kDateKey = 10; // "yyyymmddhhmmss"
inline constexpr size_t kPagKey = 11;  // "PAG|PAG"
inline constexpr size_t kColumns = 12;
} // namespace docrow

// A document in a list: its place in the store and what its row has of its own, the running
// number (lvwFILE's) and the key its list sorts by (the basin key, or the "area|0000" a shown
// job gives its copies).
struct ListedDocument {
    size_t doc = 0;
    std::string number;
    std::string key;
};

// A list's entries and, for a per-job list, its job's texts: the customer text ("§" breaks the
// line) and the approval codes ("008" code, then "§" and the "009" code when the job has one),
// which its table shows as tag and tool tip. The texts outlive the entries: a scan empties the
// lists, the catalogue sets the texts once and a batch that renames its customer changes it.
struct DocumentList {
    std::vector<ListedDocument> entries;
    size_t columns = docrow::kColumns; // the batch lists show the first eleven
    std::string customer;
    std::string approvals;
};

class WaitingStore {
public:
    const std::vector<WaitingDocument>& documents() const { return docs_; }
    size_t size() const { return docs_.size(); }
    const WaitingDocument& document(size_t i) const { return docs_.at(i); }
    WaitingDocument& document(size_t i) { return docs_.at(i); }
    const WaitingDocument& document(const ListedDocument& e) const { return docs_.at(e.doc); }

    // The documents of the last scan, handed back to the next one; the store and every list
    // are left empty.
    std::vector<WaitingDocument> takeDocuments();
    // Room for `n` documents and for as many entries in `list`'s list, made before a scan.
    void reserve(size_t n, std::string_view list);
    // Appends a document; answers its place.
    size_t add(WaitingDocument d);
    // The list of a table, by the table's name (made empty when new).
    DocumentList& list(std::string_view name);
    const DocumentList* find(std::string_view name) const;
    // Every list emptied; the documents stay.
    void clearLists();

private:
    std::vector<WaitingDocument> docs_;
    std::map<std::string, DocumentList, std::less<>> lists_;
};

// The cell of a listed document's row in `column` ("" beyond its list's columns).
std::string documentCell(const WaitingDocument& d, const ListedDocument& e, size_t column);
// The row of a listed document: its cells and, as tool tip, the document's place in the scan.
platform::ListRow documentRow(const WaitingDocument& d, const ListedDocument& e,
                              size_t columns = docrow::kColumns);
// A list and the table that shows it emptied together (the list's texts stay).
void clearList(WaitingStore& store, platform::ListTable& table);
// A document entered in a list and shown, with the list's columns, as the last row of its table.
void addToList(WaitingStore& store, platform::ListTable& table, ListedDocument entry);
// The table shows its list's texts as its tag and tool tip.
void showTexts(const DocumentList& list, platform::ListTable& table);
// The table shows its list of the store anew (no rows when the store has none by its name).
void showList(const WaitingStore& store, platform::ListTable& table);
// A list and the table that shows it sorted alike by the text of a column, equal rows kept in
// their order (a table that shows no list of the store sorts alone).
void sortList(WaitingStore& store, platform::ListTable& table, size_t column,
              platform::SortOrder order = platform::SortOrder::Ascending);

} // namespace vorn::shell
