// The backups' side of the running server: the warning mail of the notices, the production-log
// root of the back-office links and the intake's documents-to-archive flag.
#pragma once

#include "shell/backups.h"
#include "shell/server_operations.h"

namespace vorn::app {

class OperationsBackupHost final : public shell::BackupHost {
public:
    OperationsBackupHost(shell::NoticeOperations& notices, shell::LinkOperations& links,
                         shell::IntakeOperations& intake)
        : notices_(notices), links_(links), intake_(intake) {}

    void mailSEND_WARNING(const std::string& subject, const std::string& body, int count) override {
        notices_.mailSEND_WARNING(subject, body, count);
    }
    std::string productionLogRoot() override { return links_.productionLogRoot(); }
    bool getDaZIPPARE() override { return intake_.getDaZIPPARE(); }
    void setDaZIPPARE(bool on) override { intake_.setDaZIPPARE(on); }

private:
    shell::NoticeOperations& notices_;
    shell::LinkOperations& links_;
    shell::IntakeOperations& intake_;
};

} // namespace vorn::app
