// What the intake scan, the take-over and the file code pools ask of the main window and of
// the routines kept elsewhere (the job catalogue, the mails). Every member does nothing by
// default; app/ binds the window's and the other subsystems' routines at start-up, tests bind
// recorders.
#pragma once

#include <string>

namespace vorn::jobs {

class IntakeHost {
public:
    virtual ~IntakeHost() = default;

    // --- the automatic-mode timer timAUTO ---
    virtual bool timAUTOrunning() { return false; }
    virtual void setTimAUTO(bool running) { (void)running; }

    // --- the main window ---
    // primoACCESSO: the main view reset.
    virtual void primoACCESSO() {}
    // The toolbar enabled or disabled as a whole.
    virtual void setToolbarEnabled(bool enabled) { (void)enabled; }
    // listeVISIBLE: lvwFILE and the per-job lists shown or hidden.
    virtual void listeVISIBLE(bool visible) { (void)visible; }
    // listeAUTOSIZE: the list columns fitted to their contents.
    virtual void listeAUTOSIZE() {}
    // wipSIGN: the progress panel opened (true) or closed (false).
    virtual void wipSIGN(bool open) { (void)open; }
    // wipWARN: one progress line (the window puts the seconds before it), selected or not.
    virtual void wipWARN(const std::string& text, bool select) { (void)text, (void)select; }
    // The progress bar hBAR: minimum, maximum, value.
    virtual void hBAR(int min, int max, int value) { (void)min, (void)max, (void)value; }
    // allENABLE(a, b, c) of the main window (1, 1, 1 switches automatic mode off).
    virtual void allENABLE(int a, int b, int c) { (void)a, (void)b, (void)c; }
    // The manual-job panel picEXP brought to the front when it is visible.
    virtual void jobPanelToFront() {}
    // delTEMPFILES: the scratch files deleted.
    virtual void delTEMPFILES() {}

    // --- other subsystems ---
    // initJOBS: the job selector rebuilt with the new per-job counts.
    virtual void initJOBS() {}
    // mailSEND_ALERT: one alert mail.
    virtual void mailSEND_ALERT(const std::string& subject, const std::string& body) {
        (void)subject, (void)body;
    }
};

} // namespace vorn::jobs
