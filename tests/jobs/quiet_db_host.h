// The production database's host for the intake and job tests, which show no progress bar.
#pragma once

#include "backoffice/production_db.h"

namespace vorn::test {

class QuietDbHost final : public backoffice::ProductionDbHost {
public:
    void progress(int, int, int) override {}
};

} // namespace vorn::test
