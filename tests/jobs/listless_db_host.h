// The production database's host for the intake and job tests, which load no code lists: every
// customer and product name not found, the intake folder tested for existence only, no
// progress bar.
#pragma once

#include "backoffice/production_db.h"
#include "shell/services.h"

#include <string>

namespace vorn::test {

class ListlessDbHost final : public backoffice::ProductionDbHost {
public:
    explicit ListlessDbHost(shell::Services& services) : services_(services) {}
    std::string customerName(const std::string& code) override { return notFound(code); }
    std::string productName(const std::string& code) override { return notFound(code); }
    bool testPATHFTP(const std::string& folder) override {
        return services_.files().isFolder(folder);
    }
    void progress(int, int, int) override {}

private:
    static std::string notFound(const std::string& code) { return "NON TROVATO (" + code + ")"; }
    shell::Services& services_;
};

} // namespace vorn::test
