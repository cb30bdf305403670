// The mails' side of the running server: its local test mode, the job run's send-day rule and
// the bulk-request counts of a MultiSend.
#pragma once

#include "backoffice/mail_send.h"
#include "shell/server.h"

#include <stdexcept>

namespace vorn::app {

class ServerMailHost final : public backoffice::MailHost {
public:
    ServerMailHost(shell::Server& server, backoffice::MultiSendService& multiSend)
        : server_(server), multiSend_(multiSend) {}

    bool modoTEST() override { return server_.modoTEST; }
    // The job runs' rule, bound by the JobWiring (made after the mails).
    bool giornoDiINVIO() override {
        shell::JobOperations* jobs = server_.operations().jobs;
        if (!jobs)
            throw std::logic_error("ServerMailHost: the job runs are not bound");
        return jobs->giornoDiINVIO();
    }
    backoffice::MultiSendService& multiSend() override { return multiSend_; }

private:
    shell::Server& server_;
    backoffice::MultiSendService& multiSend_;
};

} // namespace vorn::app
