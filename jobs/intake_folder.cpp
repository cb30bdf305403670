/*
 * Lists a folder once into one text buffer with index lists per kind, then answers name questions
 * from hash tables over those lists. A read resets everything and must come before stamps or
 * receipts are asked for, since both go through the open folder reader. Tables are built at the
 * first lookup that needs them and hold entry indices, so they are valid only for the listing they
 * were built from. Hashing and comparing share one upper-case byte table, which is what lets a
 * name in another letter case land on the same probe path.
 */
#include "jobs/intake_folder.h"

#include "platform/path_layer.h"
#include "platform/vb_text.h"
#include "records/receipt.h"

#include <array>

namespace vorn::jobs {

namespace {

// The upper-case form of each byte, as vb::UCaseChar gives it.
const std::array<unsigned char, 256>& upperBytes() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (size_t b = 0; b < t.size(); ++b)
            t[b] = static_cast<unsigned char>(vb::UCaseChar(static_cast<char>(b)));
        return t;
    }();
    return table;
}

// 32-bit FNV-1a over the upper-cased bytes. It must fold exactly as equalFolded does: two names
// equal there but hashed differently would never meet in a table.
uint32_t foldedHash(std::string_view s) {
    const auto& up = upperBytes();
    uint32_t h = 2166136261u;
    for (const char c : s)
        h = (h ^ up[static_cast<unsigned char>(c)]) * 16777619u;
    return h;
}

bool equalFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const auto& up = upperBytes();
    for (size_t i = 0; i < a.size(); ++i)
        if (up[static_cast<unsigned char>(a[i])] != up[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

// The kind of a name by its ending ("*.pdf", "*.txt", "*.001", letter case ignored).
std::optional<IntakeFolder::Kind> kindOf(std::string_view name) {
    // Shorter names are turned away first, as the subtraction below would wrap around. A name that
    // passes has at least 4 characters, which the stem table relies on when it cuts the ending.
    if (name.size() < 4)
        return std::nullopt;
    const std::string_view end = name.substr(name.size() - 4);
    if (equalFolded(end, ".pdf"))
        return IntakeFolder::Kind::Pdf;
    if (equalFolded(end, ".txt"))
        return IntakeFolder::Kind::Meta;
    if (end == records::kTakenOverEnding)
        return IntakeFolder::Kind::Receipt;
    return std::nullopt;
}

bool isAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

void IntakeFolder::read(std::filesystem::path folderNative) {
    folderNative_ = std::move(folderNative);
    names_.clear();
    entries_.clear();
    pdfs_.clear();
    metas_.clear();
    receipts_.clear();
    // The tables keep their old slots here; clearing these flags is what forces a rebuild before
    // the next lookup, so no index of the previous listing is used.
    metaBuilt_ = receiptBuilt_ = pdfBuilt_ = false;
    reader_.emplace(folderNative_);
    reader_->forEach([this](std::string_view native, platform::FolderReader::Type type) {
        // A folder counts only at a receipt's name, where it is in the receipt's way.
        const bool folder = type == platform::FolderReader::Type::Folder;
        if (folder && !native.ends_with(records::kTakenOverEnding))
            return;
        const bool ascii = isAscii(native);
        // Declared outside the branch because `name` may view it until the text is appended to
        // names_.
        std::string converted;
        if (!ascii)
            converted = platform::PathLayer::fromNativeName(native);
        const std::string_view name = ascii ? native : std::string_view(converted);
        const auto kind = kindOf(name);
        if (!kind)
            return;
        const size_t mark = names_.size();
        Entry e;
        e.kind = *kind;
        // Entries hold offsets, not pointers, because names_ may move as it grows. Each name ends
        // with a NUL so that its native form can be passed as a C string; an ASCII name serves as
        // both forms, any other is stored twice.
        e.name = static_cast<uint32_t>(names_.size());
        e.nameSize = static_cast<uint32_t>(name.size());
        names_.append(name);
        names_.push_back('\0');
        e.native = e.name;
        if (!ascii) {
            e.native = static_cast<uint32_t>(names_.size());
            names_.append(native);
            names_.push_back('\0');
        }
        // An entry whose type the folder does not tell is asked about now: only files count
        // (at a receipt's name, whatever is there is looked at when the receipt is).
        if (type == platform::FolderReader::Type::Unknown && *kind != Kind::Receipt) {
            e.stamp = reader_->stamp(names_.data() + e.native);
            e.stamped = true;
            if (!e.stamp || e.stamp->folder) {
                // Takes back the text just appended, both forms of it; the entry itself has not
                // been added yet.
                names_.resize(mark);
                return;
            }
        }
        const auto index = static_cast<Index>(entries_.size());
        entries_.push_back(std::move(e));
        (*kind == Kind::Pdf ? pdfs_ : *kind == Kind::Meta ? metas_ : receipts_).push_back(index);
    });
}

void IntakeFolder::release() {
    // Swapped with empty ones: a clear or an assignment would keep the capacity.
    reader_.reset();
    std::string().swap(names_);
    std::vector<Entry>().swap(entries_);
    std::vector<Index>().swap(pdfs_);
    std::vector<Index>().swap(metas_);
    std::vector<Index>().swap(receipts_);
    metaTable_.release();
    receiptTable_.release();
    pdfStemTable_.release();
    metaBuilt_ = receiptBuilt_ = pdfBuilt_ = false;
}

std::string_view IntakeFolder::key(Index i, size_t cut) const {
    const std::string_view n = name(i);
    // The cut is limited to the name's length, so a short name gives an empty key instead of a
    // wrapped size.
    return n.substr(0, n.size() - std::min(cut, n.size()));
}

// The answer is kept even when it is nullopt, so an entry found gone or to be a folder stays so
// until the next read. The reference points into entries_ and ends with the next read or release.
const std::optional<platform::FileStamp>& IntakeFolder::stamp(Index i) {
    Entry& e = entries_[i];
    if (!e.stamped) {
        e.stamp = reader_->stamp(names_.data() + e.native);
        if (e.stamp && e.stamp->folder)
            e.stamp.reset();
        e.stamped = true;
    }
    return e.stamp;
}

bool IntakeFolder::sameName(std::string_view a, std::string_view b) { return equalFolded(a, b); }

uint32_t IntakeFolder::nameHash(std::string_view s) { return foldedHash(s); }

std::filesystem::path IntakeFolder::native(std::string_view name) const {
    return folderNative_ / platform::PathLayer::toNative(name);
}

void IntakeFolder::Table::build(const IntakeFolder& folder, const std::vector<Index>& ids,
                                size_t cut) {
    // A power of two, so that the mask can replace a division, and at least twice the entries: 100
    // ids give 256 slots. The free slots are what ends the probing loops here and in find.
    size_t size = 16;
    while (size < ids.size() * 2)
        size *= 2;
    slots_.assign(size, Slot{});
    const size_t mask = size - 1;
    for (const Index id : ids) {
        const uint32_t h = foldedHash(folder.key(id, cut));
        size_t at = h & mask;
        while (slots_[at].id)
            at = (at + 1) & mask;
        // Stored as id + 1 because 0 marks an empty slot; entry 0 would otherwise look like a free
        // one. Names that are equal but for case each get their own slot.
        slots_[at] = {h, id + 1};
    }
}

template <class Visit> void IntakeFolder::Table::find(std::string_view key, Visit visit) const {
    // Without slots the mask would wrap around and the first probe would read outside the vector.
    if (slots_.empty())
        return;
    const size_t mask = slots_.size() - 1;
    const uint32_t h = foldedHash(key);
    // Only the hashes are compared here, so different names with the same hash reach `visit` too;
    // each visitor has to compare the names itself.
    for (size_t at = h & mask; slots_[at].id; at = (at + 1) & mask)
        if (slots_[at].hash == h && visit(slots_[at].id - 1))
            return;
}

std::optional<IntakeFolder::Index> IntakeFolder::lookUp(Table& table, bool& built,
                                                        const std::vector<Index>& ids,
                                                        std::string_view wanted, bool anyCase) {
    if (!built) {
        table.build(*this, ids, 0);
        built = true;
    }
    std::optional<Index> exact, other;
    table.find(wanted, [&](Index i) {
        const std::string_view n = name(i);
        if (n == wanted) {
            exact = i;
            return true;
        }
        // An exact match ends the search, but one in another case does not: the exact name may
        // still follow, and among several the first in name order wins, whatever order the folder
        // listed them in.
        if (anyCase && equalFolded(n, wanted) && (!other || platform::nameLess(n, name(*other))))
            other = i;
        return false;
    });
    return exact ? exact : other;
}

std::optional<IntakeFolder::Index> IntakeFolder::meta(std::string_view wanted) {
    return lookUp(metaTable_, metaBuilt_, metas_, wanted, true);
}

bool IntakeFolder::hasPdfStem(std::string_view stem) {
    if (!pdfBuilt_) {
        // Only PDFs that still have a stamp go into the table, so the first call may ask the file
        // system about each listed PDF; later calls use the table alone.
        std::vector<Index> listed;
        listed.reserve(pdfs_.size());
        for (const Index i : pdfs_)
            if (stamp(i))
                listed.push_back(i);
        pdfStemTable_.build(*this, listed, 4);
        pdfBuilt_ = true;
    }
    bool found = false;
    // The 4 cut here must match the cut the table was built with. A listed "A12.pdf" has the key
    // "A12" and is found for the stem "a12".
    pdfStemTable_.find(stem, [&](Index i) { return found = equalFolded(key(i, 4), stem); });
    return found;
}

platform::Refusal IntakeFolder::receipt(std::string_view wanted, Match match) {
    const std::optional<Index> found =
        lookUp(receiptTable_, receiptBuilt_, receipts_, wanted, match == Match::AnyCase);
    // The file system is asked at every call, so a receipt removed since the listing answers
    // Missing. A listed one is asked for by its stored native bytes, which may differ from
    // `wanted` in case; an unlisted one by the converted name, which catches a receipt made after
    // the read.
    const std::optional<unsigned> mode =
        found ? reader_->modeNoFollow(names_.data() + entries_[*found].native)
              : reader_->modeNoFollow(platform::PathLayer::toNative(wanted).c_str());
    return mode ? platform::refusalOfMode(*mode) : platform::Refusal::Missing;
}

} // namespace vorn::jobs
