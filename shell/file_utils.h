// The file and folder helpers every subsystem calls. The tests answer with the texts "True"
// and "False", as the callers compare them; they never fail. Paths are path texts resolved
// through the path layer.
#pragma once

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/file_layer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::shell {

class FileUtils {
public:
    FileUtils(platform::FileLayer& files, platform::Dialogs& dialogs)
        : files_(files), dialogs_(dialogs) {}

    // "True" when the path names an existing file, else "False". Names are literal.
    std::string fileEXISTS(std::string_view path) const;
    // "True" when the path names an existing folder ("X:" tests the drive), with or without
    // its closing separator; "False" for "".
    std::string folderEXISTS(std::string_view path) const;

    // Copies (with `move`: moves) files or folders, without questions, creating the target's
    // folders and overwriting what is there. `source` may list several names separated by
    // NUL characters (with `doubleNull` false the caller ends such a list itself; the names
    // are the same either way); only the first target counts. A single file to a target that is not
    // a folder is copied to that name; a folder to a missing target becomes the target; anything to
    // an existing folder goes inside it; several names to a missing target create it as a folder.
    // On failure, with `showError`, the "Copia File (shFileCOPY)" warning box; answers whether all
    // worked.
    bool shFileCOPY(std::string_view source, std::string_view target, bool move, bool doubleNull,
                    bool showError);

    // True when the file is absent or can be opened for writing. The file is left as it is
    // (it is not emptied).
    bool fileFREE(std::string_view path) const;

    // Nothing when a name is empty; else deletes the target, copies the source over it and,
    // with `move`, deletes the source.
    void copyREPLACE(std::string_view source, std::string_view target, bool move);
    // The number of CR LF pairs in the file; 0 for a missing file (which is not created).
    int64_t fileLINES(std::string_view path) const;
    int64_t fileLINES2(std::string_view path) const;

    platform::FileLayer& files() { return files_; }

private:
    bool copyOne(const std::string& source, const std::string& target, bool move,
                 bool severalSources);

    platform::FileLayer& files_;
    platform::Dialogs& dialogs_;
};

// The last component of a path ("\" and "/" separate); the path itself without separators.
std::string fileNAME(std::string_view path);
// The path without its last component and separator; the path itself without separators.
std::string filePATH(std::string_view path);
// " Jan " ... " Dec " become "-01-" ... "-12-"; the text is changed and returned.
std::string& monthNUM(std::string& text);
// "" for a database null, else the text (upper case with `upper`).
std::string nullSTR(const std::optional<std::string>& value, bool upper);
// Seconds since 1970-01-01 00:00 as a date value: seconds / 86,400 + 25,569.
platform::DateTime unixToDATE(int32_t seconds);
// The reverse, rounded to a whole number (VbError 6 beyond 32 bits).
int32_t dateToUNIX(const platform::DateTime& date);
// When the text holds "guid" in any case: every "{guid " removed and "}}" made "}".
std::string guidCLEAN(std::string_view text);
std::string dotSTRIP(std::string_view text);
// The text without dots as a number (Italian decimal comma); 0 for "" or a non-number.
double dotVALUE(std::string_view text);
// Key filters of numeric text boxes: digits, backspace and comma pass, "." becomes ",";
// keySIGNED lets "-" pass too; any other key becomes 0.
int keyDECIMAL(int keyCode);
int keySIGNED(int keyCode);
// Groups the digits of an integer text in threes from the right with ".".
std::string thousandsDOT(std::string_view text);

// The callers' way of reading the "True"/"False" answers.
inline bool isTrue(std::string_view answer) { return answer == "True"; }

} // namespace vorn::shell
