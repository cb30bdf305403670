// The intake folder as one scan reads it, and what the scan keeps of each waiting document
// between scans. The folder is read once (its PDFs, metadata files and receipts by their
// names' endings, letter case ignored); the file system is asked about an entry only when the
// scan needs its size and time, and the names are looked up in tables built once per scan
// without an allocation per name.
#pragma once

#include "platform/file_layer.h"
#include "platform/folder_reader.h"
#include "records/waiting_document.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn::jobs {

class IntakeFolder {
public:
    enum class Kind : uint8_t { Pdf, Meta, Receipt };
    using Index = uint32_t;

    // Reads the folder anew; an unreadable folder lists nothing.
    void read(std::filesystem::path folderNative);
    // Gives the reading's memory back (and closes the folder): the listing serves one scan,
    // and a run that builds the documents after the scan should not carry it.
    void release();

    // The PDFs and metadata files (anything but a folder), in the order of the folder.
    const std::vector<Index>& pdfs() const { return pdfs_; }
    const std::vector<Index>& metas() const { return metas_; }
    // The name of an entry in the code page.
    std::string_view name(Index i) const {
        return std::string_view(names_).substr(entries_[i].name, entries_[i].nameSize);
    }
    // The entry's size and time (asked once); nullopt when it is gone or not a file.
    const std::optional<platform::FileStamp>& stamp(Index i);

    // The metadata file of that name, exactly or in another letter case (the first of those
    // in name order).
    std::optional<Index> meta(std::string_view name);
    // Whether a PDF of that name but its 4-character ending is listed, letter case ignored.
    bool hasPdfStem(std::string_view stem);
    // What stands at the receipt's name, listed exactly or in another letter case (the exact
    // one first, else the first in name order), or made after the listing: Refusal::None for a
    // regular file, Missing for nothing, else what is there instead (a folder, a link, a FIFO,
    // a socket, a device), looked at without following it.
    // With Match::Exact only the name exactly as written counts.
    enum class Match { AnyCase, Exact };
    platform::Refusal receipt(std::string_view name, Match match = Match::AnyCase);

    std::filesystem::path native(std::string_view name) const;

    // Names compared and hashed as the folder's tables do, letter case ignored.
    static bool sameName(std::string_view a, std::string_view b);
    static uint32_t nameHash(std::string_view s);

private:
    struct Entry {
        uint32_t name = 0, nameSize = 0; // the code-page name in names_
        uint32_t native = 0;             // the native name in names_, NUL-terminated
        Kind kind = Kind::Pdf;
        bool stamped = false;
        std::optional<platform::FileStamp> stamp;
    };
    // An open-addressing table of entries by their names (or stems) with letter case folded.
    class Table {
    public:
        void build(const IntakeFolder& folder, const std::vector<Index>& ids, size_t cut);
        // The entries whose key equals `key` with letter case folded, in insertion order;
        // `visit(index)` answers true to stop.
        template <class Visit> void find(std::string_view key, Visit visit) const;
        void release() { std::vector<Slot>().swap(slots_); }

    private:
        struct Slot {
            uint32_t hash = 0;
            uint32_t id = 0; // entry + 1; 0 for an empty slot
        };
        std::vector<Slot> slots_;
    };

    const Entry& entry(Index i) const { return entries_[i]; }
    // The entry of `ids` named `wanted` exactly, else (with `anyCase`) the first in name order
    // of those equal to it but for letter case; the table is built at the first look.
    std::optional<Index> lookUp(Table& table, bool& built, const std::vector<Index>& ids,
                                std::string_view wanted, bool anyCase);
    // The entry's name less its last `cut` characters.
    std::string_view key(Index i, size_t cut) const;

    std::filesystem::path folderNative_;
    std::optional<platform::FolderReader> reader_;
    std::string names_;
    std::vector<Entry> entries_;
    std::vector<Index> pdfs_, metas_, receipts_;
    Table metaTable_, receiptTable_, pdfStemTable_;
    bool metaBuilt_ = false, receiptBuilt_ = false, pdfBuilt_ = false;
};

// What the scan keeps of a waiting PDF, each part with the size and modification time
// (nanoseconds) of the file it was read from: the file is read again exactly when one changed.
struct WaitingDoc {
    // A field of the record: its place in the record's text.
    struct Field {
        uint32_t at = 0, size = 0;
    };

    uint64_t scan = 0;             // the last scan that listed the PDF
    IntakeFolder::Index entry = 0; // its entry in that scan's listing
    // The page count.
    bool counted = false;
    uint64_t pdfSize = 0;
    int64_t pdfNs = 0;
    int pages = 0;
    // The metadata record: its text, its field count and the fields the list shows. A listed
    // document's record lives in the store of waiting documents (`held` false) and comes back
    // at the next scan; `recordHash` recognises it.
    bool read = false;
    bool held = false;
    uint64_t metaSize = 0;
    int64_t metaNs = 0;
    std::string record;
    uint64_t recordHash = 0;
    uint32_t fieldCount = 0;
    Field field9, field28, field29;
    // The metadata file's time as the list sorts it ("yyyymmddhhmmss", "" when unknown); the
    // time it shows is made of the same digits.
    bool timed = false;
    std::string sortTime;
    // The page key, for the basin key and page count it was made of.
    std::string basin, pageKey;
    int pageKeyPages = -1;
    // The value the last scan listed, handed back by the store: the next listing of the PDF
    // writes its fields into it again rather than into a new one.
    records::WaitingDocument listed;

    std::string_view field(Field f) const { return std::string_view(record).substr(f.at, f.size); }
};

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// The waiting PDFs by name.
using WaitingDocs = std::unordered_map<std::string, WaitingDoc, NameHash, std::equal_to<>>;

} // namespace vorn::jobs
