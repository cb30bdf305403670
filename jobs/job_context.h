// What every part of the job builder works with, made once by the builder (job_builder.h): the
// services, the settings, the main window, the print products and back-office links,
// the production database (null when this server has none), the operator port, the document
// moves and the inserter job the last order or resumed job named. A part takes the context and
// the job it works on.
#pragma once

#include <string>

namespace vorn::shell {
class MainWindowState;
class Services;
class Settings;
} // namespace vorn::shell
namespace vorn::backoffice {
class ProductionDb;
}

namespace vorn::jobs {

class DocumentMoves;
class JobOperator;
class JobProducts;

struct JobContext {
    shell::Services& services;
    const shell::Settings& settings;
    shell::MainWindowState& window;
    JobProducts& products;
    backoffice::ProductionDb* productionDb;
    JobOperator& op;
    DocumentMoves& moves;
    // Test mode makes no order: its cover pages name the inserter job the window's list shows,
    // which the last order outside test mode, or the resume of a job built outside it, named.
    std::string& inserterJob;
};

} // namespace vorn::jobs
