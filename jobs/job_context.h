// What every part of the job builder works with, made once by the builder (job_builder.h): the
// services, the settings, the main window, the print products and back-office links,
// the production database (null when this server has none), the operator port and the document
// moves. A part takes the context and the job it works on.
#pragma once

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
};

} // namespace vorn::jobs
