/*
 * Holds the waiting documents in one vector and lets named lists point into it by index, then
 * turns list entries into table rows. A table finds its list through its own name, and row n of
 * the table stands for entry n of the list. The functions that add, clear or sort therefore change
 * both together. Rows are text copies, so a later change to a document shows after showList builds
 * them again.
 */
#include "shell/waiting_store.h"

namespace vorn::shell {

std::vector<WaitingDocument> WaitingStore::takeDocuments() {
    // Entries hold indices into docs_, so they must go before the documents do; a stale index
    // would throw in at() or name another document after the next fill.
    clearLists();
    std::vector<WaitingDocument> out;
    out.swap(docs_);
    return out;
}

void WaitingStore::reserve(size_t n, std::string_view list) {
    docs_.reserve(n);
    this->list(list).entries.reserve(n);
}

size_t WaitingStore::add(WaitingDocument d) {
    docs_.push_back(std::move(d));
    return docs_.size() - 1;
}

DocumentList& WaitingStore::list(std::string_view name) {
    auto it = lists_.find(name);
    // The map's std::less<> searches by string_view directly; a std::string is built when the name
    // is new. Map nodes don't move, so references to other lists stay valid.
    if (it == lists_.end())
        it = lists_.emplace(std::string(name), DocumentList{}).first;
    return it->second;
}

const DocumentList* WaitingStore::find(std::string_view name) const {
    const auto it = lists_.find(name);
    return it == lists_.end() ? nullptr : &it->second;
}

void WaitingStore::clearLists() {
    // The map nodes stay, and with them the column counts, the texts and references held by
    // callers.
    for (auto& [name, list] : lists_)
        list.entries.clear();
}

std::string documentCell(const WaitingDocument& d, const ListedDocument& e, size_t column) {
    using namespace docrow;
    switch (column) {
    case kNumber:
        return e.number;
    case kFile:
        return d.metaName;
    case kPages:
        return std::to_string(d.pages);
    case kDate:
        return d.fileTime;
    case kTariff:
        return d.tariff;
    case kClient:
        return d.client;
    case kClsid:
        return d.recordClsid;
    case kTrack:
        return d.trackCode;
    case kCapBac:
        return e.key;
    case kCap:
        return d.cap;
    case kDateKey:
        return d.dateKey;
    case kPagKey:
        return d.pageKey;
    default:
        return {};
    }
}

platform::ListRow documentRow(const WaitingDocument& d, const ListedDocument& e, size_t columns) {
    platform::ListRow row;
    row.cells.reserve(columns);
    for (size_t c = 0; c < columns; ++c)
        row.cells.push_back(documentCell(d, e, c));
    row.toolTip = std::to_string(d.place);
    return row;
}

void clearList(WaitingStore& store, platform::ListTable& table) {
    table.clear();
    store.list(table.name()).entries.clear();
}

void addToList(WaitingStore& store, platform::ListTable& table, ListedDocument entry) {
    DocumentList& list = store.list(table.name());
    // The row is made before the move below, which would leave its number and key unspecified. A
    // bad index throws here, before table or list has changed.
    table.add(documentRow(store.document(entry), entry, list.columns));
    list.entries.push_back(std::move(entry));
}

void showTexts(const DocumentList& list, platform::ListTable& table) {
    table.setTag(list.customer);
    table.setToolTip(list.approvals);
}

void showList(const WaitingStore& store, platform::ListTable& table) {
    table.clear();
    const DocumentList* list = store.find(table.name());
    if (!list)
        return;
    for (const ListedDocument& e : list->entries)
        table.add(documentRow(store.document(e), e, list->columns));
}

void sortList(WaitingStore& store, platform::ListTable& table, size_t column,
              platform::SortOrder order) {
    // The table sorts its own texts, which are the list's cells; the list follows its order.
    const std::vector<size_t> places = table.sort(column, order);
    std::vector<ListedDocument>& entries = store.list(table.name()).entries;
    if (entries.size() != places.size())
        return;
    std::vector<ListedDocument> sorted;
    sorted.reserve(entries.size());
    // places[k] is the old position of the row now at k: with {2, 0, 1}, entries A, B, C become C,
    // A, B.
    for (const size_t from : places)
        sorted.push_back(std::move(entries[from]));
    entries.swap(sorted);
}

} // namespace vorn::shell
