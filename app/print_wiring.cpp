/*
 * Forwards a print job's messages, progress and warnings to the main window and the mail notifier,
 * and assembles the context the print products share.
 */
#include "app/print_wiring.h"

namespace vorn::app {

void ServerPrintHost::wipWARN(const std::string& text, bool select) {
    server_.window().wipWARN(text, select);
}

void ServerPrintHost::hBAR(int min, int max, int value) {
    server_.window().hBAR.setBar(min, max, value);
}

void ServerPrintHost::lblEND(const std::string& text) {
    shell::MainWindowState& w = server_.window();
    // An unchanged text returns early, so changed() is signalled only for a new one.
    if (w.lblEND == text)
        return;
    w.lblEND = text;
    w.changed();
}

void ServerPrintHost::mailSEND_WARNING(const std::string& subject, const std::string& body) {
    mail_.mailSEND_WARNING(subject, body, server_.settings().notifiche.mailWNG);
}

// context_ is built with host_, so host_ must stay declared before it in the class.
PrintWiring::PrintWiring(shell::Server& server, backoffice::MailNotifier& mail)
    : server_(server), host_(server, mail), context_{server.services(), server.settings(), host_},
      pictures_(server.services()) {}

} // namespace vorn::app
