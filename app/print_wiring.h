// The print products on the running server: the host binds the switches (noBC, compression,
// test mode), the progress lines and the progress bar of the main window and the warning mail;
// the context and one set of barcode canvases serve every product a job builds.
#pragma once

#include "backoffice/mail_send.h"
#include "print/barcode_pictures.h"
#include "print/print_context.h"
#include "shell/server.h"

#include <memory>

namespace vorn::app {

class ServerPrintHost final : public print::PrintHost {
public:
    ServerPrintHost(shell::Server& server, backoffice::MailNotifier& mail)
        : server_(server), mail_(mail) {}

    bool noBC() const override { return server_.noBC; }
    bool pdfCOMPRIMI() const override { return server_.pdfCOMPRIMI; }
    bool modoTEST() const override { return server_.modoTEST; }
    void wipWARN(const std::string& text, bool select) override;
    void hBAR(int min, int max, int value) override;
    void lblEND(const std::string& text) override;
    void mailSEND_WARNING(const std::string& subject, const std::string& body) override;

private:
    shell::Server& server_;
    backoffice::MailNotifier& mail_;
};

class PrintWiring {
public:
    PrintWiring(shell::Server& server, backoffice::MailNotifier& mail);

    print::PrintContext& context() { return context_; }
    print::BarcodePictures& pictures() { return pictures_; }

private:
    shell::Server& server_;
    ServerPrintHost host_;
    print::PrintContext context_;
    print::BarcodePictures pictures_;
};

} // namespace vorn::app
