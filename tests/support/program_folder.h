// The real program in a scratch program folder: a copy of the built binary (the program folder
// is the executable's folder) beside a share table whose shares are local folders and an INI
// that maps them, no display (offscreen) and scripted dialogs with a transcript. Runs under
// libfaketime read their clock from an offset file at every call.
#pragma once

#include "support/daily_log.h"
#include "support/ini_text.h"
#include "support/program.h"
#include "support/test_folder.h"
#include "support/tools.h"

#include "platform/process.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn::test::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorn::test::dailyLogLines;
using vorn::test::kShares;
using vorn::test::shell;
using vorn::test::splitLines;

// libfaketime's preload library, as the build found it in the system's library folders.
extern const char* const kFaketime;

// Mails to a closed port (their failures are logged) and the DU lists' scratch folder: the
// sections of most runs under the fake clock.
inline constexpr const char* kClosedMail = "[Notifiche]\r\n"
                                           "senderSMTP=127.0.0.1\r\n"
                                           "senderPORT=9\r\n";
inline constexpr const char* kDuTemp = "[DU]\r\n"
                                       "duTempFOLDER=dutmp\r\n";

// The INI of a scratch program folder: the shares every run maps, each section's own lines
// after them, and whole sections at the end.
struct ProgramIni {
    std::string impostazioni = ""; // after mapDIR, vornDIR and jobDIR
    std::string backup = "";       // after bakDaySRV
    std::string mainServer = "";   // after srvPATH
    std::string industria40 = "";  // after i40PATH
    std::string sections = "";
    std::string text() const;
};

// The built program ($VORN_BINARY_DIR/app/vornserver).
fs::path binary();

// Installs the built program in `dir`: a copy of the executable, the folders of the five shares
// and `folders`, the share table (the five shares and `moreShares`), the INI (none when empty)
// and an empty answers.txt. Throws when the program is not built; answers the executable.
fs::path installProgram(const TestFolder& dir, const std::string& ini,
                        const std::vector<std::string>& folders = {},
                        const std::string& moreShares = "");

// The empty destination-basin table start-up reads (____db/OXEL_PT_BaciniDestinazione.mdb).
void makeBasinTable(const TestFolder& dir);

int64_t utc(int y, int mo, int d, int h, int mi, int s);

// The fake clock: an offset from the real one, read by libfaketime at every call.
void setClock(const fs::path& file, int64_t target);

// Stops the fake clock at a moment ("yyyy-mm-dd hh:mm:ss"): job names and dates then do not
// depend on how fast a loaded machine runs; the program's timers run on the real monotonic
// clock all the same.
void freezeClock(const fs::path& file, const std::string& at);

// The environment of a run without a display, with scripted dialogs (answers.txt,
// transcript.txt in the folder) and the fake clock of `clock`.
std::vector<std::string> faketimeEnv(const fs::path& dir, const fs::path& clock);

size_t countOf(const std::string& text, const std::string& what);

// The action lines ("action | ...") of a transcript.
std::vector<std::string> actionLines(const std::string& transcript);

// A waiting pair in the intake folder: NAME.pdf, an empty page, and NAME.txt, a 28-field
// record (column names and one line).
void writeWaitingPair(const fs::path& intake, const std::string& name);

// The block of one table in a state dump: its header line ("[name] rows=N") and its rows.
std::vector<std::string> dumpBlock(const std::string& dump, const std::string& table);

// A program folder with the binary, its shares, the basin table and (optionally) its INI,
// started through the platform's process runner.
class ProgramFolder {
public:
    // `impostazioni` adds keys to [Impostazioni], `extraIni` whole sections at the end.
    explicit ProgramFolder(bool withIni = true, const std::string& extraIni = "",
                           const std::string& impostazioni = "");
    // With the whole INI, the folders and the shares beside the five (see installProgram).
    ProgramFolder(const ProgramIni& ini, const std::vector<std::string>& folders,
                  const std::string& moreShares);

    // Starts the server with its own transcript file.
    std::unique_ptr<platform::RunningProcess>
    start(const std::string& transcript, const std::string& screenshot = "",
          const std::map<std::string, std::string>& extra = {});

    std::string read(const std::string& name) const { return TestFolder::read(dir / name); }

    // The newest daily log's lines without their time stamps (the tests run within one day).
    std::vector<std::string> log() const;

    TestFolder dir;
    platform::ProcessRunner runner;
};

} // namespace vorn::test::e2e
