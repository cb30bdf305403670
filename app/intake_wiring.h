// Binds the intake (scan, take-over, code pools, basins) and the job catalogue into the running
// server. The objects are made when start-up first needs them, after the settings readers have
// run, since the database pools and the production database take their configuration then.
#pragma once

#include "app/production_db_host.h"
#include "backoffice/basins.h"
#include "backoffice/mail_send.h"
#include "backoffice/production_db.h"
#include "jobs/catalogue.h"
#include "jobs/code_pools_db.h"
#include "jobs/code_pools_file.h"
#include "jobs/du_lists.h"
#include "jobs/intake_host.h"
#include "jobs/intake_scan.h"
#include "shell/server.h"

#include <memory>

namespace vorn::app {

// The main window's side of the intake: its routines on the window state of the server.
class WindowIntakeHost final : public jobs::IntakeHost {
public:
    explicit WindowIntakeHost(shell::Server& server) : server_(server) {}

    bool timAUTOrunning() override;
    void setTimAUTO(bool running) override;
    void primoACCESSO() override;
    void setToolbarEnabled(bool enabled) override;
    void listeVISIBLE(bool visible) override;
    void listeAUTOSIZE() override;
    void wipSIGN(bool open) override;
    void wipWARN(const std::string& text, bool select) override;
    void hBAR(int min, int max, int value) override;
    void allENABLE(int a, int b, int c) override;
    void jobPanelToFront() override;

private:
    shell::Server& server_;
};

class IntakeWiring final : public shell::IntakeOperations {
public:
    // Binds itself into the server's operations (the intake).
    IntakeWiring(shell::Server& server, backoffice::MailNotifier& mail);
    ~IntakeWiring() override;
    IntakeWiring(const IntakeWiring&) = delete;
    IntakeWiring& operator=(const IntakeWiring&) = delete;

    void baciniLEGGI(const std::string& basinDatabase) override;
    void codTrackLOAD_JO(const std::string& available, const std::string& used) override;
    void initJOBS() override;
    void leggiNEWMAIL() override;
    int guXaVuOBTAIN() override;
    bool getDaZIPPARE() override;
    void setDaZIPPARE(bool on) override;
    void updateLIST() override;
    void jobMOSTRA(int job) override;
    void cmbJOBS_Click() override;
    void cmdMakeDU_Click() override;
    size_t heldBackCount() override;

    // The objects the job runs and the job builder share with the intake (made on first use).
    jobs::Intake& intake();
    jobs::JobCatalogue& catalogue();
    jobs::CodePoolsDb& codePools();
    // Null when the server has no production database.
    backoffice::ProductionDb* productionDb();

private:
    void ensure();

    shell::Server& server_;
    backoffice::MailNotifier& mail_;
    std::unique_ptr<WindowIntakeHost> host_;
    std::unique_ptr<jobs::JobCatalogue> catalogue_;
    std::unique_ptr<backoffice::BasinTable> basins_;
    std::unique_ptr<jobs::FilePools> filePools_;
    std::unique_ptr<jobs::CodeReservations> reservations_; // before the pools that use it
    std::unique_ptr<jobs::CodePoolsDb> codePools_;
    ServerProductionDbHost dbHost_{server_};
    std::unique_ptr<backoffice::ProductionDb> productionDb_;
    std::unique_ptr<jobs::Intake> intake_;
    std::unique_ptr<jobs::DuLists> duLists_;
};

} // namespace vorn::app
