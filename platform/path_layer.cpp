/*
 * Turns Windows-style paths in code page 1252 into native UTF-8 paths, using shares and drive
 * letters read from a table in the program folder. resolve() picks a starting folder from the form
 * of the path (drive, UNC, rooted or relative); resolveBelow() then walks the components, trying
 * other letter cases where a name is missing as written. The shares_ and drives_ lists feed every
 * lookup: a reload rebuilds shares and fixed drives, while mapped network drives stay. Name
 * matching and sorting ignore letter case too.
 */
#include "platform/path_layer.h"

#include "platform/codec.h"
#include "platform/profile.h"
#include "platform/vb_text.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace vorn::platform {
namespace {

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// Compares only the first `count` components, so a share can be tested as the beginning of a
// longer path; a list shorter than that never matches.
bool sameParts(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t count) {
    if (a.size() < count || b.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!vb::equalsNoCase(a[i], b[i]))
            return false;
    return true;
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Looks at the name itself, not at what a link points to: a dangling link counts as existing, and
// a status that cannot be read counts as missing.
bool existsNoFollowErrors(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool wildcard(std::string_view name, std::string_view pat) {
    // Iterative match with back-tracking on the last "*".
    size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' || vb::UCaseChar(pat[p]) == vb::UCaseChar(name[n]))) {
            ++n;
            ++p;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Let the last "*" swallow one more character and retry from there. "abcbd" against
            // "a*bd": "b" fits, "c" is not "d", so the star takes "b", then "c", and "bd" matches
            // the rest.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*')
        ++p;
    return p == pat.size();
}

} // namespace

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Runs of separators count as one and empty components vanish, so "\\srv\data\\x\" gives srv,
// data, x. The leading separators are lost too: callers test for a UNC or rooted path on the
// original text.
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && isSeparator(path[i]))
            ++i;
        size_t j = i;
        while (j < path.size() && !isSeparator(path[j]))
            ++j;
        if (j > i)
            parts.emplace_back(path.substr(i, j - i));
        i = j;
    }
    return parts;
}

char driveLetter(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        const char c = vb::UCaseChar(path[0]);
        if (c >= 'A' && c <= 'Z')
            return c;
    }
    return 0;
}

bool isUncPath(std::string_view path) {
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*" || pattern == "*.*")
        return true;
    // A pattern ending in a dot asks for names without an extension: "*." takes "README" and
    // refuses "a.txt". The dot is then dropped, since no name left here contains one.
    if (!pattern.empty() && pattern.back() == '.') {
        if (name.find('.') != std::string_view::npos)
            return false;
        pattern.remove_suffix(1);
    }
    // "*" followed by a plain tail ("*.pdf"): a suffix compare.
    if (pattern.size() > 1 && pattern[0] == '*' &&
        pattern.find_first_of("*?", 1) == std::string_view::npos) {
        const std::string_view tail = pattern.substr(1);
        if (name.size() < tail.size())
            return false;
        const std::string_view end = name.substr(name.size() - tail.size());
        for (size_t i = 0; i < tail.size(); ++i)
            if (vb::UCaseChar(end[i]) != vb::UCaseChar(tail[i]))
                return false;
        return true;
    }
    return wildcard(name, pattern);
}

namespace {

// The sort weight of each byte: the Unicode value of its upper-case form.
const std::array<char16_t, 256>& nameWeights() {
    // Built once, on the first call, so that sorting long listings does not convert each character
    // again.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<size_t>(b)] = static_cast<char16_t>(
                cp1252ToUnicode(static_cast<unsigned char>(vb::UCaseChar(static_cast<char>(b)))));
        return t;
    }();
    return table;
}

} // namespace

// Names that differ only in letter case get equal keys; nameLess() goes on to separate them by
// their raw bytes. For example "a" and "A" both give the bytes 00 41.
std::string nameSortKey(std::string_view name) {
    // Each weight as two bytes, high byte first: the keys compare as plain byte strings.
    const auto& w = nameWeights();
    std::string key(name.size() * 2, '\0');
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = w[static_cast<unsigned char>(name[i])];
        key[2 * i] = static_cast<char>(c >> 8);
        key[2 * i + 1] = static_cast<char>(c & 0xFF);
    }
    return key;
}

// Orders by weight, then the shorter name first, then by raw bytes. The last step keeps "A" and
// "a" distinct, so two names are equivalent only when they are identical and a sort gives one
// fixed order.
bool nameLess(std::string_view a, std::string_view b) {
    // Equal bytes weigh the same: the comparison starts where the names first differ.
    const size_t same = static_cast<size_t>(
        std::mismatch(a.begin(),
                      a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())),
                      b.begin())
            .first -
        a.begin());
    a.remove_prefix(same);
    b.remove_prefix(same);
    const auto& w = nameWeights();
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t ca = w[static_cast<unsigned char>(a[i])];
        const char16_t cb = w[static_cast<unsigned char>(b[i])];
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

PathLayer::PathLayer(fs::path programFolder) : programFolder_(std::move(programFolder)) {
    reloadShareTable();
}

// Network drives are kept with the folder they were mapped to, even if their share has changed in
// the table. Every fixed binding is dropped first, so a letter removed from the file does not
// linger.
void PathLayer::reloadShareTable() {
    shares_.clear();
    drives_.erase(std::remove_if(drives_.begin(), drives_.end(),
                                 [](const DriveBinding& d) { return !d.network; }),
                  drives_.end());
    const fs::path file = programFolder_ / kShareTableFile;
    for (const auto& [key, value] : profile::readSectionFile(file, "Shares")) {
        const std::string folder = trimmed(value);
        // A usable key names at least a server and a share ("\\srv\data"); other rows are skipped
        // without an error.
        if (!isUncPath(key) || splitPath(key).size() < 2 || folder.empty())
            continue;
        addShare(key, toNative(folder));
    }
    for (const auto& [key, value] : profile::readSectionFile(file, "Drives")) {
        const std::string folder = trimmed(value);
        const std::string k = trimmed(key);
        // Both "P" and "P:" are accepted as keys. The length test below is needed because
        // driveLetter() looks only at the first two characters and would take "P:\x" as well.
        const char letter = driveLetter(k.size() == 1 ? k + ":" : k);
        if (!letter || folder.empty() || k.size() > 2)
            continue;
        fs::path p = toNative(folder);
        if (p.is_relative())
            p = programFolder_ / p;
        // This also replaces a network drive that survived the reload under the same letter: the
        // table wins.
        bindFixedDrive(letter, p);
    }
}

// Entries are appended without a check for duplicates; of two entries for the same share,
// shareOf() keeps the first.
void PathLayer::addShare(std::string_view unc, fs::path folder) {
    if (folder.is_relative())
        folder = programFolder_ / folder;
    shares_.push_back({std::string(unc), folder.lexically_normal()});
}

std::optional<fs::path> PathLayer::shareFolder(std::string_view unc) const {
    return shareFolder(unc, nullptr);
}

std::optional<fs::path> PathLayer::shareFolder(std::string_view unc, Seen* seen) const {
    if (!isUncPath(unc))
        return std::nullopt;
    const std::vector<std::string> parts = splitPath(unc);
    if (parts.size() < 2)
        return std::nullopt;
    size_t bestLen = 0;
    const ShareEntry* best = shareOf(parts, bestLen);
    if (!best)
        return std::nullopt;
    // The components that named the share are skipped: with "\\srv\data" bound to /mnt/d,
    // "\\srv\data\x" has bestLen 2 and only "x" is walked below /mnt/d.
    return resolveBelow(best->folder, parts, bestLen, seen);
}

// The share with the most components wins: "\\srv\data\mail\x" goes to "\\srv\data\mail" (3)
// before "\\srv\data" (2). Whole components are compared, so "\\srv\data2" does not match
// "\\srv\data". The pointer refers into shares_ and lasts only until that list changes.
const ShareEntry* PathLayer::shareOf(const std::vector<std::string>& parts, size_t& length) const {
    const ShareEntry* best = nullptr;
    length = 0;
    for (const ShareEntry& s : shares_) {
        const std::vector<std::string> sp = splitPath(s.unc);
        if (sp.size() > length && sameParts(parts, sp, sp.size())) {
            best = &s;
            length = sp.size();
        }
    }
    return best;
}

// Builds a one-line diagnosis for a UNC path: the table file, the row that applies, the folder it
// leads to and whether that folder is there.
std::string PathLayer::shareTableDetails(std::string_view unc) const {
    const fs::path file = programFolder_ / kShareTableFile;
    const std::string table = fromNative(file);
    std::error_code ec;
    if (!fs::exists(file, ec))
        return table + ": file mancante";
    size_t bestLen = 0;
    const ShareEntry* best = isUncPath(unc) ? shareOf(splitPath(unc), bestLen) : nullptr;
    if (!best)
        return table + ": nessuna riga per " + std::string(unc);
    // The line as written: the first one of [Shares] whose key is the share, as the reader
    // takes the first of two equal keys.
    std::ifstream in(file, std::ios::binary);
    std::string line, section;
    int number = 0;
    std::string listed;
    while (std::getline(in, line)) {
        // Counts blank lines and headings too, so the number is the one an editor shows.
        ++number;
        // The file is read in binary, so a CR LF ending leaves its CR here; trimmed() removes only
        // blanks and tabs, and a heading would then fail the "]" test.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const std::string t = trimmed(line);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            section = t.substr(1, t.size() - 2);
            continue;
        }
        const size_t eq = t.find('=');
        if (eq != std::string::npos && vb::equalsNoCase(section, "Shares") &&
            vb::equalsNoCase(trimmed(t.substr(0, eq)), best->unc)) {
            // Stays empty when the share was added by addShare() and has no row in the file.
            listed = " riga " + std::to_string(number) + ": " + t;
            break;
        }
    }
    const auto folder = shareFolder(unc);
    const fs::path tried = folder ? *folder : best->folder;
    const bool present = fs::is_directory(tried, ec);
    return table + listed + " -> " + fromNative(tried) + (present ? "" : " (cartella mancante)");
}

// The order of the checks decides which error is reported: bad device name, letter in use (by a
// fixed drive as well), unknown share, missing folder. The texts are bytes of code page 1252, as
// \xE8 and \xE0 show. No value means success.
std::optional<MapError> PathLayer::mapNetworkDrive(std::string_view drive, std::string_view share) {
    const char letter = driveLetter(drive);
    if (!letter || drive.size() != 2)
        return MapError{kErrBadDevice, "Il nome di periferica specificato non \xE8 valido."};
    if (this->drive(letter))
        return MapError{kErrDeviceInUse, "Il nome del dispositivo locale \xE8 gi\xE0 in uso."};
    const auto folder = shareFolder(share);
    if (!folder)
        return MapError{kErrBadNetName, "Impossibile trovare il nome di rete."};
    if (!isDirectory(*folder))
        return MapError{kErrBadNetPath, "Impossibile trovare il percorso di rete."};
    std::string text(share);
    while (text.size() > 2 && isSeparator(text.back()))
        text.pop_back();
    // The folder is stored as resolved now; later lookups of the drive do not consult the share
    // table again.
    drives_.push_back({letter, text, *folder, true});
    return std::nullopt;
}

bool PathLayer::removeNetworkDrive(std::string_view drive) {
    const char letter = driveLetter(drive);
    // A fixed drive under that letter is left alone and the result is false.
    for (auto it = drives_.begin(); it != drives_.end(); ++it)
        if (it->letter == letter && it->network) {
            drives_.erase(it);
            return true;
        }
    return false;
}

// Whatever held the letter is removed first, network drives included, which keeps one binding per
// letter.
void PathLayer::bindFixedDrive(char letter, fs::path folder) {
    letter = vb::UCaseChar(letter);
    drives_.erase(std::remove_if(drives_.begin(), drives_.end(),
                                 [&](const DriveBinding& d) { return d.letter == letter; }),
                  drives_.end());
    drives_.push_back({letter, "", std::move(folder), false});
}

// Returns a copy, so the caller's binding stays valid when drives_ changes.
std::optional<DriveBinding> PathLayer::drive(char letter) const {
    letter = vb::UCaseChar(letter);
    for (const DriveBinding& d : drives_)
        if (d.letter == letter)
            return d;
    return std::nullopt;
}

std::vector<DriveBinding> PathLayer::drives() const {
    std::vector<DriveBinding> out = drives_;
    std::sort(out.begin(), out.end(),
              [](const DriveBinding& a, const DriveBinding& b) { return a.letter < b.letter; });
    return out;
}

std::optional<fs::path> PathLayer::resolve(std::string_view path) const {
    Seen seen;
    return resolve(path, seen);
}

// No value means that the path has no starting point: it is empty, its drive is unbound or its
// share unknown. A missing file or folder still gives a path, so that it can be created.
std::optional<fs::path> PathLayer::resolve(std::string_view path, Seen& seen) const {
    // Reset before the early returns, so a reused object does not carry the state of an earlier
    // path.
    seen = Seen{};
    if (path.empty())
        return std::nullopt;
    if (const char letter = driveLetter(path)) {
        const auto d = drive(letter);
        if (!d)
            return std::nullopt;
        // There is no current folder per drive: "P:x" and "P:\x" both start at the drive's folder.
        return resolveBelow(d->folder, splitPath(path.substr(2)), 0, &seen);
    }
    if (isUncPath(path))
        return shareFolder(path, &seen);
    const std::vector<std::string> parts = splitPath(path);
    if (isSeparator(path[0]))
        return resolveBelow("/", parts, 0, &seen);
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec)
        cwd = "/";
    return resolveBelow(cwd, parts, 0, &seen);
}

// Gives the folder that the path hangs from: the drive's, the share's, the program folder for a
// path inside it, otherwise "/". The forms are tested in the same order as in resolve().
std::optional<fs::path> PathLayer::rootOf(std::string_view path) const {
    if (path.empty())
        return std::nullopt;
    if (const char letter = driveLetter(path)) {
        const auto d = drive(letter);
        return d ? std::optional<fs::path>(d->folder) : std::nullopt;
    }
    if (isUncPath(path)) {
        size_t length = 0;
        const ShareEntry* share = shareOf(splitPath(path), length);
        return share ? std::optional<fs::path>(share->folder) : std::nullopt;
    }
    const auto native = resolve(path);
    if (!native)
        return std::nullopt;
    const fs::path program = programFolder_.lexically_normal();
    // Compared by component, so /opt/app2 is not inside /opt/app. A program folder written with a
    // trailing slash ends in an empty component, which is allowed to differ below.
    const auto [end, at] =
        std::mismatch(program.begin(), program.end(), native->begin(), native->end());
    if (end == program.end() || (std::next(end) == program.end() && end->empty()))
        return programFolder_;
    return fs::path("/");
}

// An empty text stands for a path that cannot be resolved.
std::string PathLayer::resolveText(std::string_view path) const {
    const auto p = resolve(path);
    return p ? fromNative(*p) : std::string();
}

fs::path PathLayer::toNative(std::string_view text) { return fs::path(cp1252ToUtf8(text)); }

std::string PathLayer::fromNative(const fs::path& native) {
    return fromNativeName(native.native());
}

std::string PathLayer::fromNativeName(std::string_view native) {
    // ASCII bytes are the same in both encodings, so only a name with a byte of 0x80 or above
    // needs converting.
    for (const char c : native)
        if (static_cast<unsigned char>(c) >= 0x80)
            return utf8ToCp1252(native);
    return std::string(native);
}

// Walks parts[from...] below `base` and always returns a path, existing or not. `seen`, when
// given, is set to Present with the lstat data or to Absent only where this is certain; a name
// found in another letter case, or a path with "." or "..", leaves it as it came.
std::optional<fs::path> PathLayer::resolveBelow(fs::path base,
                                                const std::vector<std::string>& parts, size_t from,
                                                Seen* seen) const {
    // Most paths are written in the letter case they have on disk: one look at the whole path
    // answers them as the walk below would, component by component.
    bool lastMissing = false; // the last name is known not to be there as written
    // With ".." the system would climb from the target of a link and could rise above `base`; such
    // paths are left to the walk, which steps back by its own trail.
    const bool plain = std::none_of(parts.begin() + static_cast<std::ptrdiff_t>(from), parts.end(),
                                    [](const std::string& c) { return c == "." || c == ".."; });
    if (plain) {
        fs::path whole = base;
        for (size_t i = from; i < parts.size(); ++i)
            whole /= toNative(parts[i]);
        struct stat st {};
        if (::lstat(whole.c_str(), &st) == 0) {
            if (seen) {
                seen->state = Seen::State::Present;
                seen->st = st;
            }
            return whole;
        }
        // A name not there yet (a file about to be written, a check for one that has gone)
        // mostly sits in a folder that is: when the folder itself is found as written, only
        // the last name is looked for in another letter case.
        if (parts.size() >= from + 2 && ::lstat(whole.parent_path().c_str(), &st) == 0) {
            // Start the walk at the last component. The failed lstat has already answered for the
            // name as written, so lastMissing spares a second look.
            base = whole.parent_path();
            from = parts.size() - 1;
            lastMissing = true;
        }
    }
    fs::path cur = std::move(base);
    std::vector<fs::path> trail; // the folders above each added component, for ".."
    // Cleared at the first name found in no letter case: nothing can exist below it, so the
    // remaining names are appended as written without searching.
    bool exploring = true;
    for (size_t i = from; i < parts.size(); ++i) {
        const std::string& comp = parts[i];
        if (comp == ".")
            continue;
        if (comp == "..") {
            // At the base the trail is empty and ".." is ignored, as at a drive's root: "P:\..\x"
            // is the same as "P:\x".
            if (!trail.empty()) {
                cur = trail.back();
                trail.pop_back();
            }
            continue;
        }
        trail.push_back(cur);
        const fs::path native = toNative(comp);
        if (exploring &&
            ((lastMissing && i + 1 == parts.size()) || !existsNoFollowErrors(cur / native))) {
            // Look for the name in another letter case, as Windows would find it, among the
            // folder's names held once (folders of thousands of names are looked in at every
            // new file).
            const std::optional<std::string> found = names_->find(cur, comp);
            if (found) {
                // The name found is appended without toNative(): it is already in native form.
                cur /= fs::path(*found);
                continue;
            }
            exploring = false;
        }
        cur /= native;
    }
    // A name that was looked for and is in no letter case, or lies below a folder that is
    // not there, is not there (a ".." could climb back out of the missing folder).
    if (seen && !exploring && plain)
        seen->state = Seen::State::Absent;
    return cur;
}

} // namespace vorn::platform
