// The job catalogue: every job of the server by its number (4 to 45), its per-job document list,
// the routing test that fills the list, its entry in the job panel's combo, its manual caption,
// its customer text and approval codes, and the arguments its runs hand to the job builder;
// with the builder's parameter and folder tables and the extended product and company names.
// Each table is data in one place below, with the irregular rows kept as the system has them
// (job 39 shares job 9's list, lvwZ6 belongs to no job, the QEMAR clients QE and QC are
// counted but never routed ...).
//
// JobCatalogue is the routing and the job panel on the main window's state: updateLIST fills
// the 39 per-job lists of the store of waiting documents (and the tables that show them) from
// lvwFILE's, jobMOSTRA shows one job and arms cmdEXP and cmdMakeDU,
// initJOBS refills the combo cmbJOBS with the per-job counts. The panel's fields live in
// shell::MainWindowState (cmdEXPCaption, cmdEXPTag, cmdEXPEnabled, cmdMakeDUTag,
// cmdMakeDUEnabled) and the combo in WindowState::cmbJOBS (text = count + label, item data =
// job number); jobPanel() gives all of it as one plain snapshot for the window and for tests.
//
// Approval codes are customer data of the installation: [Omologazioni] "<list>_008" and
// "<list>_009" (for example lvwRS_008), read by approvalCodesFromIni.
#pragma once

#include "platform/list_table.h"
#include "shell/waiting_store.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {
class MainWindowState;
class Services;
} // namespace vorn::shell

namespace vorn::jobs {

// Columns of the document row (lvwFILE and the per-job lists).
namespace docrow = shell::docrow;

// The caption jobMOSTRA gives cmdEXP (and the text of the disabled button).
inline constexpr const char* kNotForThisTariff = "** NON ATTIVO PER QUESTA TARIFFA **";
// The first combo entry, item data 4.
inline constexpr const char* kAllDocuments = "Vedi tutti gli invii";
// Routing log texts (tag "    ", empty separator).
inline constexpr const char* kLogNoBasin = "[PE|PC|PS] CAP di destinazione non gestibile (";
inline constexpr const char* kLogNoReorder = " Riordino per bacini non necessario (";
inline constexpr const char* kLogWrongCodes = "codice tariffa postale o cliente errati (";

// ---------------------------------------------------------------------------------------------
// The job catalogue.

enum class ButtonCaption {
    Combo,    // the text of the chosen combo entry, count prefix included
    Fixed,    // `caption`
    SmartPro, // `caption` (SMART) with more than 99 documents, else `captionPro`
    Disabled, // kNotForThisTariff, the button disabled
    None,     // the job cannot be shown (35, 36)
};

struct JobEntry {
    int job;
    const char* list;         // per-job list (lvwFILE for job 4)
    int routedBy;             // routing test that fills the list; -1: none fills it
    const char* comboLabel;   // nullptr: no combo entry
    const char* countTariff;  // tariff code of the combo's count ("" without entry)
    const char* countClients; // client set of the count, codes joined by "|"
    const char* showCode;     // the code jobMOSTRA matches rows on (tariff or client)
    const char* showClient;   // jobs 42 to 45: the client a row must have as well
    ButtonCaption button;
    const char* caption;    // Fixed and SmartPro: the caption (SMART text)
    const char* captionPro; // SmartPro: the caption with at most 99 documents
    const char* customer;   // the list's tag ("§" breaks the line); "" none
    int batchCodes;         // approval codes of the list: 0, 1 (008) or 2 (008 and 009)
};

// Every job, by job number (33 and 34 are not used).
const std::vector<JobEntry>& jobCatalogue();
// The entry of a job; nullptr for a number the catalogue does not hold.
const JobEntry* jobEntry(int job);

// lvwZ6: a per-job list of no job (emptied, shown and hidden with the others, never filled).
struct ListSetting {
    const char* list;
    const char* customer;
    int batchCodes;
};

// ---------------------------------------------------------------------------------------------
// The routing tests of updateLIST, tests 1 to 36 in their order (test 0, the "9999" basin of
// a tariff other than PE, PC and PS, comes first and sends the row nowhere; test 37, anything
// else, last). A test holds when each of its non-empty codes equals the row's upper-cased code.

struct RoutingTest {
    int test;
    const char* tariff; // "" any
    const char* client; // "" any
    const char* list;
    bool logReorder; // logs "<T> Riordino per bacini non necessario (<CAP|BAC>)"
};
const std::vector<RoutingTest>& routingTests();

// Which test routes a row of tariff T and client C (upper-cased by the caller) whose "CAP|BAC"
// is capBac: 0 (nowhere, basin not handled), 1..36, or 37 (nowhere, wrong codes).
int routingTestFor(std::string_view tariff, std::string_view client, std::string_view capBac);

// ---------------------------------------------------------------------------------------------
// The runs of the jobs: the daily run visits these in their order (36 jobs); the manual run
// uses the same row of its job with the exceptions of manualRun().

enum class OutputRoot { Insurer, Main, Partner };

struct JobRun {
    int order;
    int job;
    const char* list;
    const char* labelCode; // "" no labels (the preparation gets lvwFILE and "NO")
    const char* tariff;    // builder's tariff
    OutputRoot root;
    const char* client;    // "" none
    const char* reference; // "" none
    const char* logStart;  // code of the START line
    const char* logEnd;    // code of the end line
    const char* panelText; // lblTMON; for the KEZO product jobs the text before the product
    bool kezoProduct;      // jobs 28 to 31: label and tariff are the product t of the count
};
const std::vector<JobRun>& jobRuns();
const JobRun* jobRun(int job);

// Jobs 28 to 31: their own product code with more than 99 documents, else "PC" (KEZO PRO).
std::string kezoProduct(const JobRun& run, size_t documents);
// The label code, tariff and panel text of a run for a list of `documents` documents.
std::string runLabelCode(const JobRun& run, size_t documents);
std::string runTariff(const JobRun& run, size_t documents);
std::string runPanelText(const JobRun& run, size_t documents);

// The manual run of a job: the daily run's row with job 32 on the insurer root, job 38 on the
// partner root and the label code QS (as the manual run passes it for PS); job 39 and the
// jobs without a run build nothing (nullopt).
std::optional<JobRun> manualRun(int job);

// The output roots: insurer vornDRV + "\Norvesta\VornSeRVer", main vornDRV + vornPAT +
// "\VornSeRVer", partner vornDRV + vornPAT + "\Zirvan".
std::string outputRoot(OutputRoot root, std::string_view vornDRV, std::string_view vornPAT);

// ---------------------------------------------------------------------------------------------
// The job builder's parameter table: by the tariff T, the client C and the reference tariff F
// of a call, the first row that holds gives the job's parameters.

struct ParameterRow {
    int row;
    const char* clients;   // C must be one of these codes ("|"-joined); "" any
    const char* tariffs;   // T must be one of these; "" any
    const char* pcClients; // row 17: the row also holds when T = PC and C is one of these
    const char* jobCode;   // nullptr: the tariff T
    const char* newTariff; // "" keeps T
    const char* company;   // codAZIENDA
    const char* firm;
    const char* suffix;
    const char* letter; // product letter of the GU rows
};
const std::vector<ParameterRow>& parameterRows();

// The order and panel texts of a parameter row, by the tariff after the row ("" any).
struct ParameterTexts {
    int row;
    const char* tariffs;
    const char* orderCustomer;
    const char* workText;
    const char* printNote;
    const char* panelTitle; // followed by the count of titleList and ")"
    const char* panelDescription;
    const char* titleList; // "": the list of the reference tariff F ("lvw" + F)
};

// The partner customers of rows 5 to 9 and 11 to 15, whose texts follow one pattern.
struct PartnerCustomer {
    const char* client;
    const char* text;
    const char* orderName;
};

struct JobParameters {
    int row = 0;
    std::string jobCode;
    std::string tariff; // T after the row
    std::string company;
    std::string firm;
    std::string suffix;
    std::string letter;
    // Order and panel texts; empty when the table has none for this tariff.
    std::string orderCustomer, workText, printNote, panelTitle, panelDescription, titleList;
};
// nullopt when no row holds.
std::optional<JobParameters> jobParameters(std::string_view tariff, std::string_view client,
                                           std::string_view reference);

// The folder table: the tariff folder and the per-job list by the job code J, the tariff T
// (after the parameter table), the client C and the reference F.
enum class ListFrom { Named, ByReference, ByJobCode };

struct FolderTest {
    int test;
    const char* jobCodes;  // J must be one of these; "" any
    const char* tariffs;   // T must be one of these; "" any
    const char* clients;   // C must be one of these; "" any
    const char* reference; // nullptr any; "*" not empty; else F must equal it
    const char* folder;    // nullptr: the job code J
    ListFrom listFrom;
    const char* list; // Named
    bool smart;       // batch 008 takes the SMART counter
};
const std::vector<FolderTest>& folderTests();

struct JobFolder {
    int test = 0;
    std::string tariffFolder;
    std::string list;
    bool smart = false;
};
std::optional<JobFolder> jobFolder(std::string_view jobCode, std::string_view tariff,
                                   std::string_view client, std::string_view reference);

// ---------------------------------------------------------------------------------------------
// Extended names for the hand-off to print production, and the code-list lookup.

struct TariffName {
    const char* tariffs;    // "|"-joined
    const char* references; // nullptr any, else the reference must be one of these
    const char* name;
};
const std::vector<TariffName>& tariffNames();
struct CompanyName {
    const char* codes;
    const char* name;
};
const std::vector<CompanyName>& companyNames();

std::string jpTariffaESTESA(std::string_view tariff, std::string_view reference);
std::string jpAziendaESTESA(std::string_view company);

// The count of a combo entry: the documents whose tariff contains `tariff` and whose client
// code occurs in the "|"-joined `clients` (letter case ignored).
int64_t comboCount(const std::vector<shell::WaitingDocument>& documents, std::string_view clients,
                   std::string_view tariff);
// Its text: a decimal padded with blanks to 6 characters; six blanks for none.
std::string comboCountText(int64_t n);

// The second "\"-separated component of a path ("" when there is none).
std::string nomeAZI(std::string_view path);
// Adds the text to the list box unless an entry equal to it without regard to case is there;
// true when added.
bool devoAGGIUNGERE(platform::ListTable& listBox, const std::string& text);

// ---------------------------------------------------------------------------------------------
// Approval codes of the per-job lists (the lists' tool tips).

struct ApprovalCodes {
    // By list name: the batch 008 code and the batch 009 code ("" when the list has none).
    std::map<std::string, std::pair<std::string, std::string>, std::less<>> byList;
    // The tool tip of a list: code 008, and "§" + code 009 when it has one.
    std::string toolTip(std::string_view list) const;
};
inline constexpr const char* kApprovalSection = "Omologazioni";
inline constexpr const char* kApprovalPlaceholder = "000000000";
// [Omologazioni] "<list>_008" and "<list>_009" for every code the catalogue gives the list; a
// missing or empty key keeps the placeholder "000000000".
ApprovalCodes approvalCodesFromIni(const shell::Services& services);

// ---------------------------------------------------------------------------------------------

struct ComboEntry {
    std::string text; // count text + label (or the label alone for the first entry)
    int job = 0;
    int count = 0; // the count of the text (0 for blanks and for the first entry)
};

// What the job panel shows.
struct JobPanelView {
    std::vector<ComboEntry> combo;
    std::optional<size_t> selected;
    std::string cmdEXPCaption;
    std::string cmdEXPTag;
    bool cmdEXPEnabled = false;
    std::string cmdMakeDUTag;
    bool cmdMakeDUEnabled = false;
    std::string shownList; // name of the list jobMOSTRA showed last ("" before the first)
    bool visible = false;
};

class JobCatalogue {
public:
    // Gives the 39 per-job lists their customer texts and approval codes.
    JobCatalogue(shell::Services& services, shell::MainWindowState& window,
                 ApprovalCodes approvals = {});
    JobCatalogue(const JobCatalogue&) = delete;
    JobCatalogue& operator=(const JobCatalogue&) = delete;

    // The per-job lists' customer texts and approval codes in the store, shown by their tables
    // as tag and tool tip.
    void applyListSettings();
    const ApprovalCodes& approvals() const { return approvals_; }

    // Rebuilds every per-job list from lvwFILE (first test that holds decides).
    void updateLIST();
    // Shows one job's documents and arms cmdEXP and cmdMakeDU. A number the catalogue cannot
    // show (33, 34, 35, 36, or outside 4..45) changes nothing.
    void jobMOSTRA(int job);
    // Refills the combo with the current counts and selects its first entry (showing job 4).
    void initJOBS();
    // The operator's choice in the combo: the selected entry's job in cmdMakeDU's tag, then
    // jobMOSTRA of it, when the entry's text is not empty.
    void cmbJOBS_Click();
    // Selects a combo entry (from 0) and acts as the click does.
    void chooseComboEntry(size_t index);
    // A routing limited to PT, RS and AR into their lists; any other tariff is logged.
    void dividiTARIFFE();
    // Shows or hides the job panel.
    void setJOBS(bool show);

    // The list jobMOSTRA showed last (nullptr before the first).
    platform::ListTable* shownList() const { return shown_; }
    JobPanelView jobPanel() const;

    shell::Services& services() { return svc_; }
    shell::MainWindowState& window() { return win_; }

private:
    platform::ListTable& list(std::string_view name);
    // A listed document added to a per-job list of the store and to the table that shows it.
    void addCopy(platform::ListTable& target, shell::ListedDocument entry);
    void progress(std::string_view text);

    shell::Services& svc_;
    shell::MainWindowState& win_;
    ApprovalCodes approvals_;
    platform::ListTable* shown_ = nullptr;
    std::vector<int> comboCounts_;
};

} // namespace vorn::jobs
