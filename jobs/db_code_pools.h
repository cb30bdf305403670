// The database code pools the take-over draws from, as an interface: CodePoolsDb implements it
// over the MySQL servers; tests implement it over lists.
#pragma once

#include <string>
#include <vector>

namespace vorn::jobs {

// What a pool table holds that is no code: a row (its `id` and value as read, "NULL" for none)
// or, with an empty `id`, a code column of a type that holds no code (its type in `value`).
// The take leaves it as it stands and goes on to the next row; an operator removes it.
struct BadPoolRow {
    std::string pool; // "database.table.column"
    std::string id;
    std::string value;
};

class DbCodePools {
public:
    virtual ~DbCodePools() = default;
    // The take operations: each gets the page count, the take-over time text and the PDF path,
    // and answers the next code of its pool, "" when the pool is empty, or kCodeFailed.
    virtual std::string codTrackNEW(int pages, const std::string& takeTime,
                                    const std::string& pdf) = 0; // insurer group ([DU_QE] pool)
    virtual std::string codTrackNEW_SM(int pages, const std::string& takeTime,
                                       const std::string& pdf) = 0; // SMART pool
    virtual std::string codTrackNEW_QE(int pages, const std::string& takeTime,
                                       const std::string& pdf) = 0; // the utility's pool
    virtual std::string codTrackNEW_VM(int pages, const std::string& takeTime,
                                       const std::string& pdf) = 0; // energy group ([DU_VM] pool)
    // Called at the start of every scan. A database host found down is not asked again for a
    // back-off time, whatever the scans in between.
    virtual void beginScan() = 0;
    // Called once the document of that PDF holds its receipt: what the pools keep reserved for
    // it is closed, so a later document of the same name draws a new code.
    virtual void release(const std::string& pdf) = 0;
    // The bad rows the takes found since the last call, each named once for as long as the
    // object lives, however many takes pass over it.
    virtual std::vector<BadPoolRow> takeBadRows() = 0;
};

} // namespace vorn::jobs
