// What the intake scan, the take-over and the file code pools ask of the main window and of
// the routines kept elsewhere (the job catalogue, the mails). app/ implements every member with
// the window's and the other subsystems' routines; tests bind recorders.
#pragma once

#include <string>

namespace vorn::jobs {

class IntakeHost {
public:
    virtual ~IntakeHost() = default;

    // --- the automatic-mode timer timAUTO ---
    virtual bool timAUTOrunning() = 0;
    virtual void setTimAUTO(bool running) = 0;

    // --- the main window ---
    // primoACCESSO: the main view reset.
    virtual void primoACCESSO() = 0;
    // The toolbar enabled or disabled as a whole.
    virtual void setToolbarEnabled(bool enabled) = 0;
    // listeVISIBLE: lvwFILE and the per-job lists shown or hidden.
    virtual void listeVISIBLE(bool visible) = 0;
    // listeAUTOSIZE: the list columns fitted to their contents.
    virtual void listeAUTOSIZE() = 0;
    // wipSIGN: the progress panel opened (true) or closed (false).
    virtual void wipSIGN(bool open) = 0;
    // wipWARN: one progress line (the window puts the seconds before it), selected or not.
    virtual void wipWARN(const std::string& text, bool select) = 0;
    // The progress bar hBAR: minimum, maximum, value.
    virtual void hBAR(int min, int max, int value) = 0;
    // allENABLE(a, b, c) of the main window (1, 1, 1 switches automatic mode off).
    virtual void allENABLE(int a, int b, int c) = 0;
    // The manual-job panel picEXP brought to the front when it is visible.
    virtual void jobPanelToFront() = 0;
};

} // namespace vorn::jobs
