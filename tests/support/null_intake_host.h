// An intake host that does nothing (no window, no mails), for tests and benchmarks whose subject
// is the scan's files: derive from it and override the members a test records; and database
// code pools that answer no code.
#pragma once

#include "backoffice/mail_send.h"
#include "jobs/db_code_pools.h"
#include "jobs/intake_host.h"
#include "jobs/intake_text.h"

#include <string>

namespace vorn::test {

class NullIntakeHost : public jobs::IntakeHost, public backoffice::MailNotices {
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
    void mailSEND_ALERT(const std::string&, const std::string&) override {}
    void mailSEND_WARNING(const std::string&, const std::string&) override {}
};

// Database code pools that never answer a code (as with every database host down), for runs
// whose documents are taken over already.
class DownDbCodePools : public jobs::DbCodePools {
public:
    std::string codTrackNEW(int, const std::string&, const std::string&) override {
        return jobs::kCodeFailed;
    }
    std::string codTrackNEW_SM(int, const std::string&, const std::string&) override {
        return jobs::kCodeFailed;
    }
    std::string codTrackNEW_QE(int, const std::string&, const std::string&) override {
        return jobs::kCodeFailed;
    }
    std::string codTrackNEW_VM(int, const std::string&, const std::string&) override {
        return jobs::kCodeFailed;
    }
    void beginScan() override {}
    void release(const std::string&) override {}
    std::vector<jobs::BadPoolRow> takeBadRows() override { return {}; }
};

} // namespace vorn::test
