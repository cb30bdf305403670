/*
 * Tests, copies and moves files and folders, and converts the small texts, dates and key codes
 * that callers handle. shFileCOPY splits its name lists and passes each source to copyOne, which
 * settles the final target, refuses dangerous ones and uses copyTree for folders. A failure ends
 * the list, but what was already copied or moved stays. The free functions at the end keep no
 * state between calls.
 */
#include "shell/file_utils.h"

#include "platform/path_layer.h"
#include "platform/vb_text.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace vorn::shell {
namespace {

// Copies a folder tree into `to` (merged with what is there, files overwritten).
bool copyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    // The folder may have existed before, so its presence decides, not the result of the creation.
    if (!fs::is_directory(to, ec))
        return false;
    // One failed entry does not stop the others. The copy stands before `&& ok` so that it still
    // runs once `ok` is false.
    bool ok = true;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / it->path().filename();
        if (it->is_directory(ec))
            ok = copyTree(it->path(), target) && ok;
        else
            ok = platform::FileLayer::copyNative(it->path(), target, true) && ok;
    }
    // `ec` still holds an error when the source could not be opened or walked to its end, so an
    // incomplete listing counts as a failure.
    return ok && !ec;
}

// True when `inner` is `outer` or lies below it.
bool within(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    // weakly_canonical resolves links and dots even when the last components do not exist, as is
    // usual for a target still to be created.
    const fs::path a = fs::weakly_canonical(inner, ec);
    const fs::path b = fs::weakly_canonical(outer, ec);
    auto ia = a.begin();
    // Compares whole components, so "/a/bc" is not within "/a/b", which a plain text prefix test
    // would claim. Equal paths count as within.
    for (auto ib = b.begin(); ib != b.end(); ++ib, ++ia) {
        if (ia == a.end() || *ia != *ib)
            return false;
    }
    return true;
}

std::vector<std::string> nulList(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = text.find('\0', i);
        if (j == std::string_view::npos)
            j = text.size();
        // Empty pieces are skipped, so closing NULs add no names: "a", NUL, "b", NUL, NUL gives
        // "a" and "b".
        if (j > i)
            out.emplace_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

} // namespace

std::string FileUtils::fileEXISTS(std::string_view path) const {
    return !path.empty() && files_.isFile(path) ? "True" : "False";
}

std::string FileUtils::folderEXISTS(std::string_view path) const {
    return !path.empty() && files_.isFolder(path) ? "True" : "False";
}

bool FileUtils::copyOne(const std::string& source, const std::string& target, bool move,
                        bool severalSources) {
    const auto src = files_.native(source);
    auto dst = files_.native(target);
    std::error_code ec;
    if (!src || !dst || !fs::exists(*src, ec))
        return false;
    const bool srcIsDir = fs::is_directory(*src, ec);
    // With several sources the name is always appended, so they cannot all land on one target
    // name.
    if (fs::is_directory(*dst, ec) || severalSources)
        *dst /= src->filename();
    // `equivalent` also catches another spelling of, or a link to, the same file. A folder moved
    // onto itself would otherwise be copied and then removed.
    if (fs::exists(*dst, ec) && fs::equivalent(*src, *dst, ec))
        return false; // onto itself
    // copyTree could otherwise keep meeting the folders it has just created.
    if (srcIsDir && within(*dst, *src))
        return false; // into its own tree
    fs::create_directories(dst->parent_path(), ec);
    if (move) {
        // A rename replaces an existing file, but a folder meeting an existing one has to be
        // merged, so that case goes straight to the copy. So does a rename that fails, as it does
        // between file systems.
        if (!fs::exists(*dst, ec) || !srcIsDir) {
            if (::rename(src->c_str(), dst->c_str()) == 0)
                return true;
        }
        const bool copied =
            srcIsDir ? copyTree(*src, *dst) : platform::FileLayer::copyNative(*src, *dst, true);
        // The source is removed only after a complete copy; a partial one leaves it whole.
        if (!copied)
            return false;
        fs::remove_all(*src, ec);
        return !ec;
    }
    return srcIsDir ? copyTree(*src, *dst) : platform::FileLayer::copyNative(*src, *dst, true);
}

bool FileUtils::shFileCOPY(std::string_view source, std::string_view target, bool move,
                           bool doubleNull, bool showError) {
    (void)doubleNull;
    bool ok = false;
    try {
        // The shell takes NUL-separated lists ending in two NULs: with `doubleNull` the
        // terminator is added to a single name, without it the caller has ended its own list.
        // Either way the list is the names between the NULs.
        const std::vector<std::string> sources = nulList(source);
        const std::vector<std::string> targets = nulList(target);
        ok = !sources.empty() && !targets.empty();
        const bool several = sources.size() > 1;
        // The folder is made before the loop, so that copyOne finds it for each source.
        if (ok && several && !files_.isFolder(targets[0]))
            ok = files_.createFolder(targets[0]);
        for (size_t i = 0; ok && i < sources.size(); ++i)
            ok = copyOne(sources[i], targets[0], move, several);
    } catch (...) {
        // An exception becomes an ordinary failure and gets the same box.
        ok = false;
    }
    if (!ok && showError)
        dialogs_.msgBox("Impossibile completare la copia.\r\n\r\nOrigine: '" + std::string(source) +
                            "'\r\n\r\nDestinazione: '" + std::string(target) +
                            "'\r\n\r\nOperazione annullata dal file system.\r\n"
                            "Riprovare in un altro momento.",
                        platform::Buttons::OK, platform::Icon::Exclamation,
                        "Copia File (shFileCOPY)");
    return ok;
}

bool FileUtils::fileFREE(std::string_view path) const {
    if (!isTrue(fileEXISTS(path)))
        return true;
    return files_.canOpenForWriting(path);
}

void FileUtils::copyREPLACE(std::string_view source, std::string_view target, bool move) {
    if (source.empty() || target.empty())
        return;
    if (isTrue(fileEXISTS(target)))
        files_.removeFile(target);
    // The source is deleted only when copyFile reports success.
    if (files_.copyFile(source, target, true) && move)
        files_.removeFile(source);
}

int64_t FileUtils::fileLINES(std::string_view path) const {
    const auto text = files_.readAll(path);
    if (!text)
        return 0;
    int64_t n = 0;
    // Only complete pairs count, so a last line without CR LF is left out: "a", CR LF, "b" gives
    // 1.
    for (size_t p = text->find("\r\n"); p != std::string::npos; p = text->find("\r\n", p + 2))
        ++n;
    return n;
}

int64_t FileUtils::fileLINES2(std::string_view path) const {
    if (!isTrue(fileEXISTS(path)))
        return 0;
    return fileLINES(path);
}

std::string fileNAME(std::string_view path) {
    // A closing separator leaves an empty name: "C:\a\" gives "".
    const size_t p = path.find_last_of("\\/");
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string filePATH(std::string_view path) {
    const size_t p = path.find_last_of("\\/");
    return std::string(p == std::string_view::npos ? path : path.substr(0, p));
}

std::string& monthNUM(std::string& text) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        // The blanks belong to the pattern, so month letters inside a word stay, and "12 Mar 2024"
        // becomes "12-03-2024".
        const std::string from = std::string(" ") + kMonths[m] + " ";
        // `m` counts from 0: 8 gives "-09-" and 9 gives "-10-".
        const std::string to = (m < 9 ? "-0" : "-") + std::to_string(m + 1) + "-";
        text = vb::Replace(text, from, to);
    }
    return text;
}

std::string nullSTR(const std::optional<std::string>& value, bool upper) {
    if (!value)
        return "";
    return upper ? vb::UCase(*value) : *value;
}

platform::DateTime unixToDATE(int32_t seconds) {
    // 25,569 is the serial of 1970-01-01, counted in days from 1899-12-30; 86,400 seconds give
    // 25,570.
    return platform::DateTime::fromSerial(static_cast<double>(seconds) / 86400.0 + 25569.0);
}

int32_t dateToUNIX(const platform::DateTime& date) {
    // A second is not an exact fraction of a day in a double, so the product must be rounded, not
    // cut. Serial 25,570.5 gives 129,600.
    return vb::CLng((date.serial() - 25569.0) * 86400.0);
}

std::string guidCLEAN(std::string_view text) {
    if (vb::InStr(text, "guid", vb::Compare::Text) == 0)
        return std::string(text);
    // The opening goes first, then the doubled brace: "{guid {12AB}}" becomes "{12AB}}" and then
    // "{12AB}".
    return vb::Replace(vb::Replace(text, "{guid ", ""), "}}", "}");
}

std::string dotSTRIP(std::string_view text) { return vb::Replace(text, ".", ""); }

double dotVALUE(std::string_view text) {
    // Dots are taken as grouping marks only: "1.234,5" is read as "1234,5".
    const std::string t = dotSTRIP(text);
    if (t.empty())
        return 0.0;
    return vb::tryCDbl(t).value_or(0.0);
}

int keyDECIMAL(int key) {
    // Character codes: 48 to 57 are the digits, 8 is backspace, 44 the comma; 46 below is the dot.
    if ((key >= 48 && key <= 57) || key == 8 || key == 44)
        return key;
    if (key == 46)
        return 44;
    return 0;
}

int keySIGNED(int key) { return key == 45 ? 45 : keyDECIMAL(key); }

std::string thousandsDOT(std::string_view text) {
    std::string sign;
    // The sign is set aside, or "-123456" would become "-.123.456".
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        sign = std::string(1, text[0]);
        text.remove_prefix(1);
    }
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A dot goes in where a multiple of three digits remains: "1234567" gets one before the 2
        // and one before the 5. `i > 0` keeps "123" from starting with a dot.
        if (i > 0 && (text.size() - i) % 3 == 0)
            out.push_back('.');
        out.push_back(text[i]);
    }
    return sign + out;
}

} // namespace vorn::shell
