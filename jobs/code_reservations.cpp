/*
 * Keeps a map of open reservations in step with an append-only journal. The lines are replayed
 * into the map once, and every lookup and change asks for that first, so the map is filled before
 * it is used. A change is appended to the file first and reaches the map only when the append
 * succeeded, so memory never claims more than the file holds. Map keys are upper-cased paths,
 * while the entries and the journal lines keep the path as it was given.
 */
#include "jobs/code_reservations.h"

#include "jobs/intake_text.h"
#include "platform/file_layer.h"
#include "platform/vb_text.h"
#include "records/text_lines.h"

namespace vorn::jobs {

namespace {

// A field of a journal line holds no separator and no line break.
bool plainField(const std::string& s) { return s.find_first_of(";\r\n") == std::string::npos; }

// The first `count` fields of a line split at ";" and the rest of it as the last one.
std::vector<std::string> fieldsOf(const std::string& line, size_t count) {
    std::vector<std::string> out;
    size_t at = 0;
    // One slot stays free for the rest of the line: with count 3, "C;db.t;a;b.pdf" gives "C",
    // "db.t" and "a;b.pdf". Too few separators give fewer fields, which the callers detect by the
    // size.
    while (out.size() + 1 < count) {
        const size_t semi = line.find(';', at);
        if (semi == std::string::npos)
            break;
        out.push_back(line.substr(at, semi - at));
        at = semi + 1;
    }
    out.push_back(line.substr(at));
    return out;
}

// Used for new reservations and for the rewrite alike, so the field order must stay the one load()
// picks apart by index.
std::string reservedLine(const CodeReservations::Entry& e, const std::string& time) {
    return "R;" + e.pool + ";" + e.code + ";" + e.value + ";" + time + ";" + e.pdf;
}

} // namespace

CodeReservations::CodeReservations(platform::FileLayer& files, std::string file)
    : files_(files), file_(std::move(file)) {}

void CodeReservations::load() {
    if (loaded_)
        return;
    // Set before the read: a journal that gives no content counts as empty and is not asked for
    // again by this object.
    loaded_ = true;
    const std::optional<std::string> content = files_.readAll(file_);
    if (!content)
        return;
    size_t lines = 0;
    // Entry has no time field, so the time text is held here under the same two keys.
    std::map<std::string, std::map<std::string, std::string>> times; // for the rewrite
    for (const std::string& line : records::splitLines(*content)) {
        if (line.empty())
            continue;
        // Malformed lines count too, so they also bring about the rewrite that drops them.
        ++lines;
        if (line.starts_with("R;")) {
            const std::vector<std::string> f = fieldsOf(line, 6);
            if (f.size() != 6)
                continue;
            Entry e{f[1], f[2], f[3], f[5], false};
            // Taken before the entry is moved into the map below. A later "R" line for the same
            // path and pool replaces the earlier one and starts uncommitted.
            const std::string key = vb::UCase(e.pdf);
            times[key][e.pool] = f[4];
            open_[key][e.pool] = std::move(e);
        } else if (line.starts_with("C;")) {
            const std::vector<std::string> f = fieldsOf(line, 3);
            if (f.size() != 3)
                continue;
            const auto it = open_.find(vb::UCase(f[2]));
            if (it != open_.end())
                if (const auto e = it->second.find(f[1]); e != it->second.end())
                    e->second.committed = true;
        } else if (line.starts_with("F;")) {
            // Drops the path's entries in all pools; an "R" line further down opens it afresh, so
            // the replay depends on line order.
            open_.erase(vb::UCase(line.substr(2)));
        }
    }
    // The journal keeps the open reservations alone: rewritten (whole or not at all) when it
    // holds lines of closed ones.
    std::string kept;
    size_t keptLines = 0;
    for (const auto& [key, pools] : open_)
        for (const auto& [pool, e] : pools) {
            kept += reservedLine(e, times[key][pool]) + "\r\n";
            ++keptLines;
            if (e.committed) {
                kept += "C;" + e.pool + ";" + e.pdf + "\r\n";
                ++keptLines;
            }
        }
    // R, C and F of one document plus R of another are 4 lines with 1 kept, so the file is
    // rewritten; equal counts mean there is nothing to drop.
    if (keptLines < lines)
        files_.replace(file_, kept);
}

bool CodeReservations::write(const std::string& line) {
    // A file name without a separator has no folder to create.
    const size_t cut = file_.find_last_of("\\/");
    if (cut != std::string::npos && !files_.isFolder(file_.substr(0, cut)))
        files_.createFolder(file_.substr(0, cut));
    return files_.append(file_, line + "\r\n", true);
}

std::optional<CodeReservations::Entry> CodeReservations::find(const std::string& pool,
                                                              const std::string& pdf) {
    load();
    const auto it = open_.find(vb::UCase(pdf));
    if (it == open_.end())
        return std::nullopt;
    const auto e = it->second.find(pool);
    if (e == it->second.end())
        return std::nullopt;
    return e->second;
}

std::vector<std::string> CodeReservations::uncommittedValues(const std::string& pool,
                                                             const std::string& pdf) {
    load();
    std::vector<std::string> out;
    const std::string self = vb::UCase(pdf);
    for (const auto& [key, pools] : open_) {
        // The PDF's own reservation is no obstacle to it: find() hands it back.
        if (key == self)
            continue;
        const auto e = pools.find(pool);
        if (e != pools.end() && !e->second.committed)
            out.push_back(e->second.value);
    }
    return out;
}

bool CodeReservations::reserve(const std::string& pool, const std::string& code,
                               const std::string& value, const std::string& time,
                               const std::string& pdf) {
    load();
    // A ";" before the path would shift the fields at the next load: pool "a;b" would come back as
    // pool "a" with code "b".
    if (!plainField(pool) || !plainField(code) || !plainField(value) || !plainField(time) ||
        pdf.find_first_of("\r\n") != std::string::npos)
        return false;
    Entry e{pool, code, value, pdf, false};
    if (!write(reservedLine(e, time)))
        return false;
    open_[vb::UCase(pdf)][pool] = std::move(e);
    return true;
}

bool CodeReservations::commit(const std::string& pool, const std::string& pdf) {
    load();
    const auto it = open_.find(vb::UCase(pdf));
    if (it == open_.end())
        return false;
    const auto e = it->second.find(pool);
    if (e == it->second.end())
        return false;
    // A repeated commit succeeds without adding a second line.
    if (e->second.committed)
        return true;
    if (!write("C;" + pool + ";" + pdf))
        return false;
    e->second.committed = true;
    return true;
}

void CodeReservations::release(const std::string& pdf) {
    load();
    // With nothing open no line is written, so calling this for a document without reservations
    // costs no journal entry.
    const auto it = open_.find(vb::UCase(pdf));
    if (it == open_.end())
        return;
    // A close that cannot be written leaves the reservation open: its document holds its
    // receipt, so nothing asks for it again, and the next start-up keeps it as it was.
    if (write("F;" + pdf))
        open_.erase(it);
}

} // namespace vorn::jobs
