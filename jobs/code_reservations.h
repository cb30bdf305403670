// The reservations of the database pool codes: a journal file in the program folder that holds,
// for each PDF whose take-over drew a code from a database pool and has not finished, the code
// and whether the pool's transaction is known to have committed.
//
// A take writes its reservation (durably) after the pool row is locked and before the pool
// commits, and marks it committed after the commit. A kill at any moment then leaves either no
// reservation and an untouched pool (the server rolls the open transaction back), or a
// reservation that gives the same code to the same PDF at its next take-over, also after a
// restart: CodePoolsDb finishes a take whose commit is not known (the code is taken from the
// pool only when it is still there), so a code is never used up on no document and a PDF never
// gets two codes. A reservation is closed once its document holds its receipt; the journal is
// rewritten with the open reservations alone when it is first read.
//
// Lines, CR LF (the PDF's path text last, as it may hold ";"):
//   "R;<pool>;<code>;<value>;<time>;<pdf>"  reserved, commit not known
//   "C;<pool>;<pdf>"                        the pool committed
//   "F;<pdf>"                               closed: the document holds its receipt
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorn::platform {
class FileLayer;
}

namespace vorn::jobs {

// The journal, below the program folder.
inline constexpr const char* kDbReservationsFile =
    "____trk_DB\\VornServer_ZIRA_Track_DB_RISERVATI.dat";

class CodeReservations {
public:
    struct Entry {
        std::string pool;  // "<database>.<table>"
        std::string code;  // the code as the take answers it
        std::string value; // the pool's value as stored (what the delete matches)
        std::string pdf;   // the PDF's path text as the take-over gave it
        bool committed = false;
    };

    // `file` is a path text; it is read at the first use.
    CodeReservations(platform::FileLayer& files, std::string file);

    // The open reservation of the PDF (letter case ignored) in the pool, if any.
    std::optional<Entry> find(const std::string& pool, const std::string& pdf);
    // The stored values of the pool reserved for other PDFs whose commit is not known: a new
    // take must not hand them out.
    std::vector<std::string> uncommittedValues(const std::string& pool, const std::string& pdf);
    // Writes the reservation durably; false (nothing kept) when the line cannot be written.
    bool reserve(const std::string& pool, const std::string& code, const std::string& value,
                 const std::string& time, const std::string& pdf);
    // Marks the PDF's reservation in the pool committed; false when the line cannot be written
    // (the reservation then stays as it was, which the next take settles again).
    bool commit(const std::string& pool, const std::string& pdf);
    // Closes every open reservation of the PDF.
    void release(const std::string& pdf);

    const std::string& file() const { return file_; }

private:
    void load();
    bool write(const std::string& line);
    // The open entries by PDF (upper case), then by pool.
    using ByPool = std::map<std::string, Entry>;

    platform::FileLayer& files_;
    std::string file_;
    bool loaded_ = false;
    std::map<std::string, ByPool> open_;
};

} // namespace vorn::jobs
