// The hidden tables of the main window, held by the names the system gives them: the intake
// list lvwFILE and the 39 per-job lists, the box-label tables, the configuration report, the
// log mirror, the progress lists, the code pools and the other list views and list boxes the
// routines use as working tables. One WindowState lives as long as the window; the Qt window
// shows some of its tables, the rest are never shown.
#pragma once

#include "platform/list_table.h"

#include <array>
#include <string_view>
#include <vector>

namespace vorn::platform {

// clang-format off
// Every table, in one place. The 39 per-job lists come in the order of the job catalogue,
// with lvwZ6 (which belongs to no job) last.
#define VORN_JOB_LISTS(X)                                                                      \
    X(lvwPT) X(lvwRS) X(lvwAR) X(lvwSM) X(lvwPE) X(lvwNO) X(lvwAV) X(lvwTB) X(lvwJO) X(lvwJA)  \
    X(lvwZ1) X(lvwZ2) X(lvwZ3) X(lvwZ4) X(lvwZ5) X(lvwZ7) X(lvwZ8) X(lvwZ9) X(lvwZA) X(lvwZB)  \
    X(lvwEQ) X(lvwPL) X(lvwQA) X(lvwKA) X(lvwKB) X(lvwKC) X(lvwKD) X(lvwPC) X(lvwXM) X(lvwSR)  \
    X(lvwQR) X(lvwPS) X(lvwK2) X(lvwK1) X(lvwV1) X(lvwV2) X(lvwM1) X(lvwM2) X(lvwZ6)

#define VORN_OTHER_TABLES(X)                                                                   \
    /* intake list, box-label tables, batches, postcards, listings */                          \
    X(lvwFILE) X(lvwDATA) X(lvwDA8) X(lvwDA9) X(lvw008) X(lvw009) X(lvwCAR8) X(lvwCAR9)        \
    X(lvwREP8) X(lvwREP9)                                                                      \
    /* configuration report, drive panel, tracking, statistics, orders, basins */              \
    X(lvwINFO) X(lvwDRV) X(lvwTRK) X(lvwTKJO) X(lvwPTs) X(lvwRMs) X(lvwSTA) X(lvwDAY)          \
    X(lvwXLS) X(lvwCLI) X(lvwCOM) X(lvwBACINI)                                                 \
    /* log mirror, progress lists (main window and splash), code lists, job combo */           \
    X(no_lstLOG) X(lisWIP) X(intro_lisWIP) X(lisCLI) X(lisTAR) X(cmbJOBS)                      \
    /* working list boxes */                                                                   \
    X(lisJOB) X(lisPDF) X(lis2ADD) X(lis2DEL) X(lstBUSTA) X(lstBUSTE) X(lstBUSTONI)            \
    X(lstSMART) X(lstSMARTONI) X(lstJOLB) X(lstCOLO) X(lstTRAY) X(lstDATA) X(lstFIL)           \
    X(lstTXT) X(lstI40) X(lstSTAT)                                                             \
    /* partner code pools */                                                                   \
    X(lstZ1) X(lstZ2) X(lstZ3) X(lstZ4) X(lstZ5) X(lstZ6) X(lstZ7) X(lstZ8) X(lstZ9) X(lstZA)  \
    X(lstZB)
// clang-format on

class WindowState {
public:
    WindowState();
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

#define VORN_DECLARE_TABLE(n) ListTable n{#n};
    VORN_JOB_LISTS(VORN_DECLARE_TABLE)
    VORN_OTHER_TABLES(VORN_DECLARE_TABLE)
#undef VORN_DECLARE_TABLE

    static constexpr size_t kJobListCount = 39;

    // A table by its name, letter case ignored; nullptr for an unknown name.
    ListTable* find(std::string_view name);
    const ListTable* find(std::string_view name) const;
    // The same, throwing std::out_of_range for an unknown name.
    ListTable& table(std::string_view name);

    // The 39 per-job lists in catalogue order (lvwZ6 last).
    const std::array<ListTable*, kJobListCount>& jobLists() const { return jobLists_; }
    // Every table.
    const std::vector<ListTable*>& all() const { return all_; }

private:
    std::array<ListTable*, kJobListCount> jobLists_{};
    std::vector<ListTable*> all_;
};

} // namespace vorn::platform
