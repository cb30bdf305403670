/*
 * Builds the waiting print jobs, either as a full run in catalogue order or as one job picked in
 * the job panel. Both runs let the builder finish interrupted jobs first, then update the job
 * lists, take a job's documents from the waiting store under its table's name, make the box labels
 * and hand the job to the builder. The intake is read again at the end of either run. A separate
 * weekday rule answers whether today is a shipping day; neither run asks it.
 */
#include "jobs/job_runs.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/main_window_state.h"
#include "shell/services.h"
#include "shell/settings_readers.h"

namespace vorn::jobs {

namespace {
constexpr const char* kStartStars = "START **************";
} // namespace

bool giornoDiINVIO(std::string_view pattern, int weekday, size_t waiting, int busteMIN) {
    std::string p(pattern);
    // From here on the pattern is exactly seven digits, so weekdays 1 to 7 index it within bounds.
    // Digits other than 1 and 2 pass this check and simply mean no shipping.
    if (p.size() != 7 || p.find_first_not_of("0123456789") != std::string::npos)
        p = kDefaultShippingPattern;
    // Must come before the index is computed: weekday 0 would give -1, which becomes a huge
    // size_t.
    if (weekday < 1 || weekday > 7)
        return false;
    const char c = p[static_cast<size_t>(weekday - 1)];
    if (c == '2')
        return true;
    // With the default "2121200", Tuesday (2) reads index 1, a '1'. If busteMIN is 0 the threshold
    // is 30, so 29 waiting documents answer false and 30 answer true. Testing busteMIN before the
    // cast keeps a negative value from turning into an enormous threshold.
    if (c == '1')
        return waiting >= static_cast<size_t>(busteMIN >= 1 ? busteMIN : 30);
    return false;
}

JobRuns::JobRuns(shell::Services& services, shell::Settings& settings,
                 shell::MainWindowState& window, Intake& intake, JobCatalogue& catalogue,
                 JobBuilder& builder, JobHost& host, shell::SettingsHost& switches,
                 JobProducts& products)
    : svc_(services), settings_(settings), win_(window), intake_(intake), catalogue_(catalogue),
      builder_(builder), host_(host), switches_(switches), products_(products) {}

bool JobRuns::giornoDiINVIO() const {
    // The jobs:: qualifier is needed because this member hides the free function of the same name.
    return jobs::giornoDiINVIO(settings_.orari.dayToSEND, svc_.clock().today().weekdayFromMonday(),
                               svc_.waiting().size(), settings_.orari.busteMIN);
}

print::BoxLabels JobRuns::prepareLabels(const JobRun& run, platform::ListTable& list,
                                        size_t documents) {
    platform::WindowState& w = svc_.window();
    // An empty code means the job has no labels of its own: the call then goes out with "NO" and
    // the lvwFILE table, and the run's list is not used.
    const std::string code = runLabelCode(run, documents);
    if (code.empty())
        return products_.etichettaINIZIALIZZA(w.lvwFILE, "NO", "", "");
    // The partner jobs' box labels carry the customer's account number at the postal operator.
    std::string account;
    if (!code.empty() && code[0] == 'Z')
        account = cardAccountsFromIni(svc_).partnerContract(code);
    return products_.etichettaINIZIALIZZA(list, code, svc_.waiting().list(list.name()).customer,
                                          account);
}

StepResult JobRuns::build(const JobRun& run, platform::ListTable& list, size_t documents) {
    const shell::GeneralSettings& g = settings_.general;
    // Making the labels also refreshes the label rows in the window, so this has a visible effect
    // even before the builder starts.
    print::BoxLabels labels = prepareLabels(run, list, documents);
    return builder_.build(runTariff(run, documents), true,
                          outputRoot(run.root, g.vornDRV, g.vornPAT), run.client, run.reference,
                          std::move(labels));
}

void JobRuns::jobMakeALL(bool ask) {
    platform::WindowState& w = svc_.window();
    platform::Dialogs& d = svc_.dialogs();
    // Gate: the operator's confirmation, or a working day for the scheduler.
    if (ask) {
        if (d.msgBox("Vuoi creare ora le code di lavoro?", platform::Buttons::OKCancel,
                     platform::Icon::Question, "ATTENZIONE!") != platform::Answer::OK)
            return;
    } else if (!svc_.isWORKDAY()) {
        return;
    }
    // Automatic mode and the run timer off; the job date is today.
    const bool wasAutomatic = host_.automatic();
    switches_.setAUTO(false, true, shell::kNotInContext);
    host_.setTimALL(false);
    win_.dtpJOB = svc_.clock().today();
    win_.changed();

    // A job left unfinished is finished before any other is built; then the intake read and
    // the lists brought up to date.
    svc_.logWRITE("jobMakeALL", ": ", kStartStars);
    builder_.beginRun();
    builder_.resumeJobs();
    svc_.logWRITE("    leggiNewMAIL", ": ", kStartStars);
    intake_.leggiNEWMAIL();
    svc_.logWRITE("    updateLIST", ": ", kStartStars);
    // Runs after the intake read so that newly read documents are routed into the job lists before
    // the loop looks at them.
    catalogue_.updateLIST();
    const shell::WaitingStore& store = svc_.waiting();
    svc_.logWRITE("    lvwFILE", ": ", "Count [" + std::to_string(store.size()) + "]");

    // The jobs in their order.
    for (const JobRun& run : jobRuns()) {
        // A job whose table is not in the window, or whose stored list is absent or empty, is
        // passed over without a log line.
        platform::ListTable* list = w.find(run.list);
        const shell::DocumentList* listed = list ? store.find(list->name()) : nullptr;
        if (!listed || listed->entries.empty())
            continue;
        const size_t n = listed->entries.size();
        svc_.logWRITE("    extractCSV", std::string(": ") + run.logStart + " ", kStartStars);
        win_.lblTMON = runPanelText(run, n);
        // This job's documents over the whole store's count: 120 of 900 shows as 120/900.
        d.setStatusText(10, vb::Format(static_cast<int64_t>(n), "#,##0") + "/" +
                                vb::Format(static_cast<int64_t>(store.size()), "#,##0"));
        win_.changed();
        const StepResult built = build(run, *list, n);
        svc_.logWRITE("             ", std::string(": ") + run.logEnd + " ", jobResultText(built));
        // A job stopped where it stands (its production database, journal or backup job folder
        // took no more) stops the run: the rest stays waiting.
        if (built.stopsRun())
            break;
    }

    // The end of the run logged, the intake read again, automatic mode as it was.
    d.setStatusText(1, "jobMakeALL - END");
    svc_.logWRITE("jobMakeALL", ": ", "END   **************");
    win_.lblTMON = " fine elaborazione totale";
    win_.changed();
    // Also reached after a stopped run, since the loop breaks rather than returns; the mode
    // restored below therefore never depends on how the jobs went.
    intake_.leggiNEWMAIL();
    switches_.setAUTO(wasAutomatic, true, shell::kNotInContext);
}

void JobRuns::cmdEXP_MouseDown() {
    platform::Dialogs& d = svc_.dialogs();
    platform::WindowState& w = svc_.window();
    const platform::DateTime today = svc_.clock().today();
    const platform::DateTime jobDate = win_.dtpJOB.date();
    // The date rules come before beginRun, so a refused date or a cancelled question starts
    // nothing.
    if (jobDate < today) {
        d.msgBox("Non posso fare elaborazioni relative\r\nad un giorno passato.",
                 platform::Buttons::OK, platform::Icon::Exclamation, "ATTENZIONE");
        return;
    }
    if (today < jobDate) {
        if (d.msgBox("Stai richiedendo una elaborazione\r\nche preve l'invio il giorno " +
                         vb::Format(jobDate, "dd/mm/yyyy") + ".\r\n\r\nOggi è il " +
                         vb::Format(today, "dd/mm/yyyy") + ".\r\n\r\nSei sicuro di questa data?",
                     platform::Buttons::OKCancel, platform::Icon::Question,
                     "ATTENZIONE") != platform::Answer::OK)
            return;
    }
    builder_.beginRun();
    // The intake is read again here only if an unfinished job was resumed; otherwise the lists are
    // updated from what is already there.
    if (builder_.resumeJobs() > 0)
        intake_.leggiNEWMAIL();
    catalogue_.updateLIST();
    std::string result;
    const int job = static_cast<int>(vb::Val(win_.cmdEXPTag));
    if (const std::optional<JobRun> run = manualRun(job)) {
        platform::ListTable* list = w.find(run->list);
        const shell::DocumentList* listed = list ? svc_.waiting().find(list->name()) : nullptr;
        if (listed && !listed->entries.empty()) {
            const size_t n = listed->entries.size();
            const StepResult built = build(*run, *list, n);
            result = jobResultText(built);
        }
    }
    // The result stays empty when the tag names no job or its list has no documents, and the
    // status text is then blanked.
    d.setStatusText(1, result);
    intake_.leggiNEWMAIL();
}

} // namespace vorn::jobs
