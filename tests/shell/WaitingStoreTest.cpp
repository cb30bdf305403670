// The store of waiting documents and the tables that show its lists: a list and its table
// sorted alike, whatever the column and the order, so the documents a job takes are the ones
// in the order the window shows.
#include "shell/waiting_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn;
using namespace vorn::shell;

namespace {

WaitingDocument document(const std::string& name, int pages, const std::string& dateKey,
                         const std::string& basin) {
    WaitingDocument d;
    d.metaName = name + ".txt";
    d.pages = pages;
    d.dateKey = dateKey;
    d.fileTime = dateKey.substr(6, 2) + "-" + dateKey.substr(4, 2) + "-" + dateKey.substr(0, 4);
    d.basinKey = basin;
    d.recordLine = "record;of;" + name;
    return d;
}

// The metadata names the table shows, and those of the list, in order.
std::vector<std::string> shown(const platform::ListTable& t) {
    std::vector<std::string> out;
    for (const platform::ListRow& r : t.rows())
        out.push_back(r.cell(docrow::kFile));
    return out;
}
std::vector<std::string> listed(const WaitingStore& s, const platform::ListTable& t) {
    std::vector<std::string> out;
    for (const ListedDocument& e : s.find(t.name())->entries)
        out.push_back(s.document(e).metaName);
    return out;
}

TEST(WaitingStore, AListAndItsTableSortAlikeWithEqualRowsKeptInTheirOrder) {
    WaitingStore store;
    platform::ListTable table("lvwRS");
    // Equal basins, equal pages and equal dates, each in another pair of documents.
    const WaitingDocument docs[] = {document("e", 2, "20250102090000", "EU|0002"),
                                    document("a", 10, "20250101090000", "AM|0001"),
                                    document("d", 2, "20250103090000", "EU|0002"),
                                    document("b", 9, "20250101090000", "CP|0003"),
                                    document("c", 10, "20250104090000", "AM|0001")};
    for (const WaitingDocument& d : docs) {
        const ListedDocument e{store.add(d), "", d.basinKey};
        table.add(documentRow(store.document(e), e));
        store.list(table.name()).entries.push_back(e);
    }
    struct Sort {
        size_t column;
        platform::SortOrder order;
        std::vector<std::string> names;
    };
    using O = platform::SortOrder;
    const Sort sorts[] = {
        {docrow::kCapBac, O::Ascending, {"a.txt", "c.txt", "b.txt", "e.txt", "d.txt"}},
        {docrow::kDateKey, O::Descending, {"c.txt", "d.txt", "e.txt", "a.txt", "b.txt"}},
        // Text order: "10" before "2" before "9".
        {docrow::kPages, O::Ascending, {"c.txt", "a.txt", "d.txt", "e.txt", "b.txt"}},
        {docrow::kFile, O::Descending, {"e.txt", "d.txt", "c.txt", "b.txt", "a.txt"}},
        {docrow::kCapBac, O::Descending, {"e.txt", "d.txt", "b.txt", "c.txt", "a.txt"}},
    };
    for (const Sort& s : sorts) {
        sortList(store, table, s.column, s.order);
        EXPECT_EQ(shown(table), s.names) << s.column;
        EXPECT_EQ(listed(store, table), s.names) << s.column;
        EXPECT_EQ(table.sortKey(), s.column);
        EXPECT_EQ(table.sortOrder(), s.order);
    }
    // The table shown anew from its list has the rows it had.
    platform::ListTable again("lvwRS");
    showList(store, again);
    ASSERT_EQ(again.count(), table.count());
    for (size_t i = 0; i < table.count(); ++i)
        EXPECT_EQ(again.row(i).cells, table.row(i).cells);
}

TEST(WaitingStore, ADocumentsRowShowsItsValuesAndItsListsOwnNumberAndKey) {
    WaitingDocument d = document("x;;y;", 17, "20250315083000", "EU|0164");
    d.tariff = "PE";
    d.client = "OX";
    d.recordClsid = "CLSID;";
    d.trackCode = "612345678901";
    d.cap = "20121";
    d.pageKey = "64|0017";
    d.place = 41;
    const ListedDocument e{0, "0007", "EU|0003"};
    const platform::ListRow full = documentRow(d, e);
    EXPECT_EQ(full.cells, (std::vector<std::string>{"0007", "x;;y;.txt", "17", "15-03-2025", "PE",
                                                    "OX", "CLSID;", "612345678901", "EU|0003",
                                                    "20121", "20250315083000", "64|0017"}));
    EXPECT_EQ(full.toolTip, "41");
    EXPECT_TRUE(full.tag.empty());
    // The batch lists show the first eleven columns.
    EXPECT_EQ(documentRow(d, e, docrow::kColumns - 1).cells,
              std::vector<std::string>(full.cells.begin(), full.cells.end() - 1));
}

} // namespace
