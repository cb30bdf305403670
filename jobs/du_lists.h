// The DU acceptance lists: for the insurer group's contract (jobs 6 and 7) and the energy
// group's contract (jobs 42 and 43) the postal operator accepts registered mail over a list in
// its DU format. The operator makes one on demand from the job panel (cmdMakeDU) for the
// documents of the job shown (JobCatalogue::shownList), while they still wait: the DU number
// is the contract's lowest parent id, taken from the parent-id table and deleted there, and
// the list is written to peRC + "_du\NPSO_G_DU_ID<contract>_<DU>_01.DU" (Windows-1252, CR LF,
// fields joined by "|") and packed alone into the ".ZIP" of the same name.
//
// Nothing is written and no DU number is used up when the list cannot be made whole: the
// folder _du must exist, every document's metadata line must hold its 30 fields, and the
// parent-id table must answer a number (not one of its error texts "**ERR**", "ERR [n] ...")
// and give it up. Each such stop shows its reason in a "Creazione DU" box. A "|" inside a
// metadata field is written as a blank, so the operator's fields never shift.
//
// Contract settings (customer data of the installation), [DU_QE] and [DU_VM]: duCONTRATTO
// (8 digits), duCONTRATTOsub (8 digits, "-", 3 digits), duUTENTE (portal user), duPRODOTTO
// (233 and 225), duOMOLOGA (approval code, 9 characters); [DU] duSITO, the bureau's 5-digit
// site code shared by both.
#pragma once

#include "platform/datetime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {
struct Settings;
}
namespace vorn::shell {
class Services;
}

namespace vorn::jobs {

class CodePoolsDb;
class JobCatalogue;

inline constexpr const char* kDuTitle = "Creazione DU";
inline constexpr const char* kDuQuestion = "Vuoi creare la DU per la spedizione selezionata?";
inline constexpr const char* kDuZipFailed = "Impossibile creare il file ZIP";

struct DuContractSettings {
    std::string number;        // 8 digits
    std::string numberWithSub; // 8 digits, "-", 3 digits
    std::string portalUser;
    std::string productCode;  // 233 insurer group, 225 energy group
    std::string approvalCode; // 9 characters
};

struct DuListSettings {
    DuContractSettings qe;
    DuContractSettings vm;
    std::string siteCode; // 5 digits
};

// The contract keys of [DU_QE] and [DU_VM] and the site code of [DU]; a missing or empty key
// keeps its placeholder (00000000, 00000000-000, VORN_DU, 233 or 225, 000000000, 00000).
DuListSettings duListSettingsFromIni(const shell::Services& services);

enum class DuContractKind { QE, VM };

struct DuResult {
    bool written = false; // the DU file was written
    bool zipped = false;  // and packed
    std::string duNumber; // the parent id used ("" when none was taken)
    std::string duFile;   // path texts
    std::string zipFile;
    std::string message; // the text of the box shown at the end
};

// The header line: contract as 10 digits | portal user | DU number | today | today | job date
// (ISO dates) | site | "R" | product | "IDS" | documents | "SMA" | "2" | contract with its
// sub-number | (empty).
std::string duHeaderLine(const DuContractSettings& contract, std::string_view siteCode,
                         std::string_view duNumber, const platform::DateTime& today,
                         const platform::DateTime& jobDate, size_t documents);
// A document's line of 40 fields: code | name | address | | sender CAP | town | province |
// 8 empty | "NO" | 6 empty | approval code | 17 empty.
std::string duDocumentLine(const std::vector<std::string>& record, std::string_view approvalCode);
// "NPSO_G_DU_ID" + contract + "_" + DU number + "_01" (without extension).
std::string duBaseName(std::string_view contract, std::string_view duNumber);
// True for a parent id the table answered as a number (digits only).
bool isDuNumber(std::string_view answer);

class DuLists {
public:
    DuLists(shell::Services& services, const shell::Settings& settings, JobCatalogue& catalogue,
            CodePoolsDb& pools, DuListSettings contracts);

    // The DU button: the question, then the list of the button's job (6 and 7: insurer group,
    // 42 and 43: energy group); any other job makes nothing. Answers what was made, or
    // nothing when the operator said No or the job has no DU list.
    std::optional<DuResult> cmdMakeDU_Click();

    DuResult duCREA_QE() { return duCREA(DuContractKind::QE); }
    DuResult duCREA_VM() { return duCREA(DuContractKind::VM); }
    DuResult duCREA(DuContractKind kind);

    // The folder of the lists: peRC + "_du\".
    std::string duFolder() const;
    const DuListSettings& contracts() const { return contracts_; }

private:
    DuResult stop(DuResult r, const std::string& text, const std::string& logText);

    shell::Services& svc_;
    const shell::Settings& settings_;
    JobCatalogue& catalogue_;
    CodePoolsDb& pools_;
    DuListSettings contracts_;
};

} // namespace vorn::jobs
