// The inserter's job file: the job name made from the moment and the order number
// (I40nomeJAF), and the fixed-width file (".jaf", CP1252, CR LF) written in the scratch folder,
// dropped into the inserter's share and copied among the production logs (i40ExpQUAD).
#pragma once

#include "platform/datetime.h"
#include "shell/services.h"
#include "shell/settings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn::backoffice {

// The 35 characters that name year, month, day and hour: the letters without "V", then the
// ten digits. The hour 0 has no place among them and takes the "V" they leave unused.
inline constexpr const char* kJafAlphabet = "ABCDEFGHIJKLMNOPQRSTUWXYZ0123456789";
inline constexpr char kJafHourZero = 'V';

inline constexpr std::size_t kJafHeaderLength = 100;
inline constexpr std::size_t kJafPieceLength = 3326;

// "S" + the letters of year - 2020, month, day and hour of `now` + the order number as
// "00000" ("00000" when it is not a number). A year outside 2021-2055 gives no letter.
std::string I40nomeJAF(const platform::DateTime& now, const std::string& orderNumber);

// The whole file: the header record, then one piece record per item (its sheet figure), each
// line ending in CR LF. `written` is the time of writing in the header.
std::string jafText(const std::string& jobName, const std::vector<int64_t>& items,
                    const platform::DateTime& written);

// A sheet figure kept as text (a job journal's): the value of its leading number (0 for none).
int64_t sheetFigure(const std::string& text);

// The inserter job: its name and its items, the inserter figure of each document in the order
// the job built them.
struct InserterJob {
    std::string name;
    std::vector<int64_t> sheets;
};

// Which copies of the job file a drop makes, and what each tells once it is whole under its
// scratch name, before it takes its name: the inserter's share (`share`, told `shareWhole`) and
// the copy under the production-log root (`log`, told `logWhole`, made when that root exists).
// False from a teller leaves nothing of that copy.
struct JafDrop {
    bool share = true, log = true;
    std::function<bool(const std::string&path)> shareWhole{}, logWhole{};
};

class InserterJobFile {
public:
    InserterJobFile(shell::Services& services, const shell::Settings& settings)
        : svc_(services), settings_(settings) {}

    // The job name of the current moment.
    std::string I40nomeJAF(const std::string& orderNumber) const;
    // Writes the job file of `job` and drops it into the inserter's share, with a copy under the
    // production-log root when that exists. A missing share or a failed write is logged and the job
    // goes on. `whole`, when given, is told the file's path text in the share once the file is
    // whole there under its scratch name, before it takes its name (the inserter takes it from then
    // on); false from it stops the drop there, and the share keeps nothing of it.
    void i40ExpQUAD(const InserterJob& job,
                    const std::function<bool(const std::string& drop)>& whole = {});
    // The same for the copies `drop` names, each told as it says.
    void i40ExpQUAD(const InserterJob& job, const JafDrop& drop);
    // A file that a stop after `whole` left under its scratch name in the share (or among the
    // production logs) takes its name; one no longer there had taken it already, and the
    // inserter may have taken it.
    void i40FinishQUAD(const std::string& drop);

private:
    // Copies through a temporary name beside the target, so the inserter never sees half a
    // file; an existing file of the name is replaced.
    bool dropCopy(const std::string& from, const std::string& to,
                  const std::function<bool()>& whole = {});

    shell::Services& svc_;
    const shell::Settings& settings_;
};

} // namespace vorn::backoffice
