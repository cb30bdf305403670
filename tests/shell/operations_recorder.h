// A recorder of the server's operations for the shell's tests: every interface of
// shell/server_operations.h, each operation running the test's function in `calls` when one is set.
// A test binds the interfaces it needs (`ops.intake = &rec;`); bind() binds them all.
#pragma once

#include "shell/server_operations.h"

#include <functional>
#include <string>

namespace vorn::test {

// Stands in for the subsystems that the code under test calls through its operation interfaces.
// Each override looks up the slot of its own name in `calls` at the moment of the call, so a test
// may set, swap or clear a slot before or after binding. With an empty slot a void operation does
// nothing and a value operation answers zero, false or an empty string; `runAction` differs, as it
// still runs the work it was given. The object keeps no log of its own: whatever is to be
// remembered must be stored by the functions put in the slots.
class OperationsRecorder final : public shell::IntakeOperations,
                                 public shell::JobOperations,
                                 public shell::NoticeOperations,
                                 public shell::LinkOperations,
                                 public shell::TrackingOperations,
                                 public shell::SchedulerOperations,
                                 public shell::OfficeOperations,
                                 public shell::WindowOperations {
public:
    // The slots share their names with the overrides, so the `calls.` prefix matters: inside an
    // override the bare name would mean the override itself and recurse. A new operation needs
    // both a slot here and an override that tests it, since invoking an empty std::function throws
    // std::bad_function_call.
    struct Calls {
        std::function<void(const std::string&)> baciniLEGGI;
        std::function<void(const std::string&, const std::string&)> codTrackLOAD_JO;
        std::function<void()> initJOBS;
        std::function<void()> leggiNEWMAIL;
        std::function<int()> guXaVuOBTAIN;
        // This slot and the setter below are not linked. A test that wants a written flag to be
        // read back gives both functions one variable, as SchedulerSite does with its `daZIPPARE`.
        std::function<bool()> getDaZIPPARE;
        std::function<void(bool)> setDaZIPPARE;
        std::function<void()> updateLIST;
        std::function<void(int)> jobMOSTRA;
        std::function<void()> cmbJOBS_Click;
        std::function<void()> cmdMakeDU_Click;
        std::function<void(bool)> jobMakeALL;
        std::function<void()> cmdEXP_MouseDown;
        // Left empty, the answer is false. SchedulerSite fills the slot so that its default answer
        // is true, and counts how often it is asked.
        std::function<bool()> giornoDiINVIO;
        std::function<void()> etichettaINIZIALIZZA_ALL;
        std::function<void()> resumeJobs;
        std::function<void(const std::string&, const std::string&, int)> mailSEND_WARNING;
        std::function<void(const std::string&, const std::string&, int, int)> mailSEND_STOP;
        std::function<void()> mailNOTIFICA;
        std::function<void()> sendREPORT_TEST;
        std::function<void()> mailSEND_2;
        std::function<void()> mailSEND_MULTI;
        std::function<void()> mailSEND_superALERT;
        std::function<void()> initJSON;
        std::function<void()> i40logINIT;
        std::function<std::string()> productionLogRoot;
        std::function<void()> kyolOGGA;
        std::function<void()> kyolOGGAhelp;
        std::function<void()> backupTAC;
        std::function<void()> trackFULLUPDATE;
        // The returned text reports the failed downloads in SchedulerSite, where "" means a
        // complete run; an empty slot therefore reads as a complete run there.
        std::function<std::string()> trackUPDATEALL;
        std::function<void()> dbTrackingUPDATE;
        std::function<void()> track2DCOMMUPDATE;
        std::function<void()> trackRACCMARKET;
        std::function<void()> trackPOSTATIME;
        std::function<void()> trackAGGIORNAESITI;
        std::function<void()> trackBROWSEPARSED;
        std::function<void()> inviaMDB;
        std::function<void()> timAUTO_Timer;
        std::function<void()> timALL_Timer;
        std::function<void()> setStartupLatches;
        // SchedulerSite leaves this slot and the next two empty and notes the backups from their
        // log lines instead.
        std::function<void(bool)> backupALL;
        std::function<void(bool)> backupDAY;
        std::function<void(bool)> zipFOLDER;
        std::function<void()> frmABOUT;
        // Called around the operation, which it must run; unset, the operation runs alone.
        std::function<void(const std::function<void()>&)> runAction;
        std::function<void()> initSTAT;
        std::function<void()> statPARAMS;
        std::function<void()> frmANN;
        std::function<void()> sMERGE;
        std::function<void()> requestClose;
    } calls;

    // Each assignment converts `this` to a different base, and the pointers own nothing. The
    // recorder must outlive each user of `ops` and stay at its address: a copy of it is not bound.
    // Earlier pointers in `ops` are overwritten, so a test that wants its own object for one
    // interface assigns it after this call.
    void bind(shell::ServerOperations& ops) {
        ops.intake = this;
        ops.jobs = this;
        ops.notices = this;
        ops.links = this;
        ops.tracking = this;
        ops.scheduler = this;
        ops.office = this;
        ops.window = this;
    }

    void baciniLEGGI(const std::string& basinDatabase) override {
        if (calls.baciniLEGGI)
            calls.baciniLEGGI(basinDatabase);
    }
    // Both arguments are strings, so a function that takes them in the wrong order still compiles;
    // the available one comes first.
    void codTrackLOAD_JO(const std::string& available, const std::string& used) override {
        if (calls.codTrackLOAD_JO)
            calls.codTrackLOAD_JO(available, used);
    }
    void initJOBS() override {
        if (calls.initJOBS)
            calls.initJOBS();
    }
    // The function runs synchronously inside the caller's step. SchedulerSite relies on this to
    // run its `scan` in the middle of the intake refresh, before the caller goes on.
    void leggiNEWMAIL() override {
        if (calls.leggiNEWMAIL)
            calls.leggiNEWMAIL();
    }
    // The slot's answer is returned unchanged; `int{}` is 0.
    int guXaVuOBTAIN() override { return calls.guXaVuOBTAIN ? calls.guXaVuOBTAIN() : int{}; }
    bool getDaZIPPARE() override { return calls.getDaZIPPARE ? calls.getDaZIPPARE() : bool{}; }
    void setDaZIPPARE(bool on) override {
        if (calls.setDaZIPPARE)
            calls.setDaZIPPARE(on);
    }
    void updateLIST() override {
        if (calls.updateLIST)
            calls.updateLIST();
    }
    void jobMOSTRA(int job) override {
        if (calls.jobMOSTRA)
            calls.jobMOSTRA(job);
    }
    void cmbJOBS_Click() override {
        if (calls.cmbJOBS_Click)
            calls.cmbJOBS_Click();
    }
    void cmdMakeDU_Click() override {
        if (calls.cmdMakeDU_Click)
            calls.cmdMakeDU_Click();
    }
    // The flag is handed on as received, which lets a test tell the two kinds of run apart:
    // SchedulerSite notes "jobMakeALL(false)" or "jobMakeALL(true)".
    void jobMakeALL(bool interactive) override {
        if (calls.jobMakeALL)
            calls.jobMakeALL(interactive);
    }
    void cmdEXP_MouseDown() override {
        if (calls.cmdEXP_MouseDown)
            calls.cmdEXP_MouseDown();
    }
    bool giornoDiINVIO() override { return calls.giornoDiINVIO ? calls.giornoDiINVIO() : bool{}; }
    void etichettaINIZIALIZZA_ALL() override {
        if (calls.etichettaINIZIALIZZA_ALL)
            calls.etichettaINIZIALIZZA_ALL();
    }
    void resumeJobs() override {
        if (calls.resumeJobs)
            calls.resumeJobs();
    }
    void mailSEND_WARNING(const std::string& subject, const std::string& body, int count) override {
        if (calls.mailSEND_WARNING)
            calls.mailSEND_WARNING(subject, body, count);
    }
    // `count` precedes `limitSeconds`, and both are int, so a swap in a test's function goes
    // unnoticed by the compiler.
    void mailSEND_STOP(const std::string& subject, const std::string& body, int count,
                       int limitSeconds) override {
        if (calls.mailSEND_STOP)
            calls.mailSEND_STOP(subject, body, count, limitSeconds);
    }
    void mailNOTIFICA() override {
        if (calls.mailNOTIFICA)
            calls.mailNOTIFICA();
    }
    void sendREPORT_TEST() override {
        if (calls.sendREPORT_TEST)
            calls.sendREPORT_TEST();
    }
    void mailSEND_2() override {
        if (calls.mailSEND_2)
            calls.mailSEND_2();
    }
    void mailSEND_MULTI() override {
        if (calls.mailSEND_MULTI)
            calls.mailSEND_MULTI();
    }
    void mailSEND_superALERT() override {
        if (calls.mailSEND_superALERT)
            calls.mailSEND_superALERT();
    }
    void initJSON() override {
        if (calls.initJSON)
            calls.initJSON();
    }
    void i40logINIT() override {
        if (calls.i40logINIT)
            calls.i40logINIT();
    }
    // The text is returned by value, so the caller never holds a reference into the test's
    // variables.
    std::string productionLogRoot() override {
        return calls.productionLogRoot ? calls.productionLogRoot() : std::string{};
    }
    void kyolOGGA() override {
        if (calls.kyolOGGA)
            calls.kyolOGGA();
    }
    void kyolOGGAhelp() override {
        if (calls.kyolOGGAhelp)
            calls.kyolOGGAhelp();
    }
    void backupTAC() override {
        if (calls.backupTAC)
            calls.backupTAC();
    }
    void trackFULLUPDATE() override {
        if (calls.trackFULLUPDATE)
            calls.trackFULLUPDATE();
    }
    std::string trackUPDATEALL() override {
        return calls.trackUPDATEALL ? calls.trackUPDATEALL() : std::string{};
    }
    void dbTrackingUPDATE() override {
        if (calls.dbTrackingUPDATE)
            calls.dbTrackingUPDATE();
    }
    void track2DCOMMUPDATE() override {
        if (calls.track2DCOMMUPDATE)
            calls.track2DCOMMUPDATE();
    }
    void trackRACCMARKET() override {
        if (calls.trackRACCMARKET)
            calls.trackRACCMARKET();
    }
    void trackPOSTATIME() override {
        if (calls.trackPOSTATIME)
            calls.trackPOSTATIME();
    }
    void trackAGGIORNAESITI() override {
        if (calls.trackAGGIORNAESITI)
            calls.trackAGGIORNAESITI();
    }
    void trackBROWSEPARSED() override {
        if (calls.trackBROWSEPARSED)
            calls.trackBROWSEPARSED();
    }
    void inviaMDB() override {
        if (calls.inviaMDB)
            calls.inviaMDB();
    }
    // Runs only the slot. SchedulerSite's ticks call the method of the same name on the real
    // scheduler, not this one.
    void timAUTO_Timer() override {
        if (calls.timAUTO_Timer)
            calls.timAUTO_Timer();
    }
    void timALL_Timer() override {
        if (calls.timALL_Timer)
            calls.timALL_Timer();
    }
    void setStartupLatches() override {
        if (calls.setStartupLatches)
            calls.setStartupLatches();
    }
    // Nothing is asked here, whatever `confirm` says; the slot just receives the flag.
    void backupALL(bool confirm) override {
        if (calls.backupALL)
            calls.backupALL(confirm);
    }
    void backupDAY(bool confirm) override {
        if (calls.backupDAY)
            calls.backupDAY(confirm);
    }
    void zipFOLDER(bool forced) override {
        if (calls.zipFOLDER)
            calls.zipFOLDER(forced);
    }
    void frmABOUT() override {
        if (calls.frmABOUT)
            calls.frmABOUT();
    }
    // The one operation whose empty slot still has an effect: without the `else`, the caller's
    // work would be silently dropped. A set function replaces the direct call, so it decides what
    // happens before and after `run`; for example it can note "begin", call `run()`, then note
    // "end". `run` is a reference, so a function that keeps it beyond the call must copy it. An
    // exception thrown by the work passes through to the caller.
    void runAction(const std::function<void()>& run) override {
        if (calls.runAction)
            calls.runAction(run);
        else
            run();
    }
    void initSTAT() override {
        if (calls.initSTAT)
            calls.initSTAT();
    }
    void statPARAMS() override {
        if (calls.statPARAMS)
            calls.statPARAMS();
    }
    void frmANN() override {
        if (calls.frmANN)
            calls.frmANN();
    }
    void sMERGE() override {
        if (calls.sMERGE)
            calls.sMERGE();
    }
    // With an empty slot the request leaves no trace and the caller carries on, so a test about
    // closing must set it.
    void requestClose() override {
        if (calls.requestClose)
            calls.requestClose();
    }
};

} // namespace vorn::test
