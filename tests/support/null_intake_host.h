// An intake host that does nothing (no window, no mails), for tests and benchmarks whose subject
// is the scan's files: derive from it and override the members a test records.
#pragma once

#include "jobs/intake_host.h"

#include <string>

namespace vorn::test {

class NullIntakeHost : public jobs::IntakeHost {
public:
    bool timAUTOrunning() override { return false; }
    void setTimAUTO(bool) override {}
    void primoACCESSO() override {}
    void setToolbarEnabled(bool) override {}
    void listeVISIBLE(bool) override {}
    void listeAUTOSIZE() override {}
    void wipSIGN(bool) override {}
    void wipWARN(const std::string&, bool) override {}
    void hBAR(int, int, int) override {}
    void allENABLE(int, int, int) override {}
    void jobPanelToFront() override {}
    void delTEMPFILES() override {}
    void initJOBS() override {}
    void mailSEND_ALERT(const std::string&, const std::string&) override {}
};

} // namespace vorn::test
