/*
 * Exercises an in-memory table of text rows and the window state that holds such tables under
 * fixed names. The table tests change keys, cells, selection and order, then read the rows back. A
 * recording observer turns each notification into a short text, so one vector comparison checks
 * both the kind and the order of events. The last test looks tables up by name and compares
 * addresses, so a copy would not pass.
 */
#include "platform/list_table.h"
#include "platform/window_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn::platform;

namespace {
// Events are kept in call order; an empty selection is written as "sel -".
struct Recorder : ListObserver {
    std::vector<std::string> events;
    void rowsInserted(size_t f, size_t n) override {
        events.push_back("ins " + std::to_string(f) + "+" + std::to_string(n));
    }
    void rowsRemoved(size_t f, size_t n) override {
        events.push_back("rem " + std::to_string(f) + "+" + std::to_string(n));
    }
    void rowChanged(size_t r) override { events.push_back("chg " + std::to_string(r)); }
    void selectionChanged(std::optional<size_t> r) override {
        events.push_back("sel " + (r ? std::to_string(*r) : std::string("-")));
    }
    void reset() override { events.push_back("reset"); }
};

// The comma after each cell lets one string comparison check the order and number of rows
// together.
std::string column(const ListTable& t, size_t c) {
    std::string out;
    for (const ListRow& r : t.rows())
        out += r.cell(c) + ",";
    return out;
}
} // namespace

TEST(ListTable, RowsKeysAndProperties) {
    ListTable t("lvwFILE");
    t.setColumns({"#", "[FILE] file name", "fac"});
    t.add({"1", "a.txt", "3"}, "k1");
    t.add({"2", "b.txt"}, "k2");
    EXPECT_EQ(t.cell(1, 2), ""); // beyond the last cell
    EXPECT_EQ(t.cell(0, 9), "");
    EXPECT_THROW(t.add({"3"}, "k1"), DuplicateKey);
    EXPECT_THROW(t.setKey(1, "k1"), DuplicateKey);
    // Row 1 has two cells; writing index 5 grows it to six.
    t.setCell(1, 5, "x");
    EXPECT_EQ(t.row(1).cells.size(), 6u);
    t.setTag(0, "metadata;line");
    t.setToolTip(1, "17");
    EXPECT_EQ(*t.findKey("k2"), 1u);
    EXPECT_EQ(*t.findText("B.TXT", 1), 1u);
    // The third argument is the first row searched and the fourth accepts a prefix: "a" finds
    // "a.txt" from row 0, but nothing from row 1.
    EXPECT_EQ(*t.findText("a", 1, 0, true), 0u);
    EXPECT_FALSE(t.findText("a", 1, 1, true));
    t.setTag("36000");
    t.setBackColor(0x3478FF);
    EXPECT_EQ(t.backColor(), 0x3478FFu);
    t.select(1);
    t.remove(0);
    EXPECT_EQ(*t.selected(), 0u); // the selection follows its row
    t.remove(0);
    EXPECT_FALSE(t.selected());
    // The third removal throws because the add refused for its duplicate key left no row behind.
    EXPECT_THROW(t.remove(0), std::out_of_range);
    EXPECT_EQ(t.tag(), "36000"); // the list's own properties outlive its rows
    EXPECT_EQ(t.columns().size(), 3u);
}

TEST(ListTable, StableTextSortBothWays) {
    ListTable t;
    const char* rows[][2] = {{"1", "b"}, {"2", "A"},  {"3", "c"}, {"4", "a"}, {"5", "\xE8"},
                             {"6", "B"}, {"7", "10"}, {"8", "9"}, {"9", "e"}};
    for (auto& r : rows)
        t.add({r[0], r[1]});
    t.select(2); // row "3", text "c"
    t.sort(1, SortOrder::Ascending);
    EXPECT_EQ(column(t, 1), "10,9,A,a,b,B,c,e,\xE8,");
    EXPECT_EQ(column(t, 0), "7,8,2,4,1,6,3,9,5,"); // equal texts keep their order
    EXPECT_EQ(t.row(*t.selected()).text(), "3");
    t.sort(1, SortOrder::Descending);
    // Descending is not the ascending list reversed: equal texts keep their order, so "b,B" and
    // "A,a" stay as they were.
    EXPECT_EQ(column(t, 1), "\xE8,e,c,b,B,A,a,9,10,");
    EXPECT_EQ(t.sortKey(), 1u);
    EXPECT_EQ(t.sortOrder(), SortOrder::Descending);
}

TEST(ListTable, SortedListBoxInsertsInPlace) {
    ListTable t;
    t.setSortedInsert(true);
    for (const char* s : {"2025-03", "2024-11", "2025-01", "2024-11"})
        t.add(std::string(s));
    EXPECT_EQ(column(t, 0), "2024-11,2024-11,2025-01,2025-03,");
}

TEST(ListTable, ObserverFollowsEveryChange) {
    ListTable t;
    Recorder r;
    t.setObserver(&r);
    t.add("a");
    t.add("b");
    t.setCell(0, 1, "x");
    t.selectLast();
    t.remove(0);
    t.sort(0);
    t.clear();
    // Removing row 0 moves the selection from 1 to 0 without a "sel" event; sort and clear each
    // report only "reset".
    EXPECT_EQ(r.events, (std::vector<std::string>{"ins 0+1", "ins 1+1", "chg 0", "sel 1", "rem 0+1",
                                                  "reset", "reset"}));
}

TEST(WindowState, TablesByTheirNames) {
    WindowState w;
    EXPECT_EQ(&w.table("lvwFILE"), &w.lvwFILE);
    EXPECT_EQ(w.find("LVWinfo"), &w.lvwINFO);
    EXPECT_EQ(w.find("no_lstLOG"), &w.no_lstLOG);
    EXPECT_EQ(w.find("nothing"), nullptr);
    // An unknown name gives null from find() but throws from table().
    EXPECT_THROW(w.table("nothing"), std::out_of_range);
    const auto& jobs = w.jobLists();
    EXPECT_EQ(jobs.front(), &w.lvwPT);
    EXPECT_EQ(jobs.back(), &w.lvwZ6);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    for (ListTable* t : jobs)
        EXPECT_EQ(t->name().rfind("lvw", 0), 0u) << t->name();
    // Every name once.
    for (size_t i = 0; i < w.all().size(); ++i)
        for (size_t j = i + 1; j < w.all().size(); ++j)
            EXPECT_NE(w.all()[i]->name(), w.all()[j]->name());
}
