/*
 * Composes the server's notification mails and sends them over SMTP, with a new client for each
 * mail. The free functions turn plain values into subjects, bodies, recipient lists and the
 * account; the notifier gathers settings, clock, counts and waiting files, and passes the finished
 * texts to transmit. transmit answers with nothing on success or with a reason on failure, and
 * closing writes that outcome to the log, since the sending routines return nothing. The one state
 * carried from mail to mail is the shared plainLogin_ flag, which keeps the unencrypted-login line
 * from being repeated.
 */
#include "backoffice/mail_send.h"

#include "platform/codec.h"
#include "platform/outside_text.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/calendar.h"

#include <algorithm>
#include <ctime>

namespace vorn::backoffice {
namespace {

constexpr const char* CRLF = "\r\n";
constexpr const char* kFromName = "Vorn Server";
constexpr const char* kFromNameNotice = "Vorn SERVER";
constexpr const char* kLogIndent = "    ";

// The words match exactly, in lower case; any other text, an empty one included, selects None.
platform::net::SmtpTls tlsMode(const std::string& mode) {
    if (mode == "try")
        return platform::net::SmtpTls::StartTlsTry;
    if (mode == "required")
        return platform::net::SmtpTls::StartTls;
    if (mode == "implicit")
        return platform::net::SmtpTls::Implicit;
    return platform::net::SmtpTls::None;
}

} // namespace

std::string warningSubject(const std::string& subject, const platform::DateTime& now) {
    return "Vorn® SERVER " + subject + " " + mailNow(now);
}

std::string alertSubject(const std::string& subject, const platform::DateTime& now) {
    return "Vorn SeRVer ALERT (" + mailNow(now) + ") " + subject;
}

std::string multiSubject(int total, const platform::DateTime& now) {
    return "Vorn(r) SeRVer: ci sono " + vb::Format(total, "#,##0") + " invii multipli in attesa " +
           mailNow(now);
}

// Adds a blank line, a rule of 23 hyphens, the notice, the web address, two blank lines, the time
// and the end mark. Callers pass the same `now` as for the subject, so both show one time.
std::string footedBody(const std::string& body, const MailBranding& brand,
                       const platform::DateTime& now) {
    return body + CRLF + CRLF + std::string(23, '-') + CRLF + brand.notice(now) + CRLF +
           brand.webAddress + CRLF + CRLF + CRLF + mailNow(now) + CRLF + "...::: EOF :::...";
}

std::string reportSubject(const std::string& subj0000, const platform::DateTime& now) {
    // In this format `mm` is the month after `dd` but the minutes after `hh`.
    std::string s = vb::Replace(subj0000, "$data$", vb::Format(now, "dd-mm-yyyy hh:mm"));
    // The total is a fixed sample figure, not a count of anything.
    return vb::Replace(s, "$tot$", vb::Format(12345, "#,##0"));
}

std::string reportBody(const std::string& subject, const MailBranding& brand) {
    // The "-- " line keeps its trailing space: mail programs recognise a signature by exactly that
    // line.
    return std::string("Vorn SERVER ZIRA - Report") + CRLF + CRLF + subject + CRLF + CRLF + "-- " +
           CRLF + "Vorn Sender" + CRLF + brand.webAddress + CRLF;
}

// The list counts from 1 and entry 0 is not read. Entry 1 is taken as it stands and is the only
// one in test mode; later ones need an "@". With `last` 3 and five filled entries, entries 1, 2
// and 3 are returned.
std::vector<std::string> listRecipients(const std::vector<std::string>& list, int last,
                                        bool testMode) {
    std::vector<std::string> out;
    if (list.size() > 1)
        out.push_back(list[1]);
    if (testMode)
        return out;
    // Both bounds matter: `last` may exceed the number of entries the settings hold.
    for (int i = 2; i <= last && i < static_cast<int>(list.size()); ++i)
        if (!list[i].empty() && list[i].find('@') != std::string::npos)
            out.push_back(list[i]);
    return out;
}

// Blank parts are dropped, so a doubled or trailing ";" adds no recipient: "a; b;;" gives "a" and
// "b".
std::vector<std::string> reportRecipients(const std::string& dest0000) {
    std::vector<std::string> out;
    for (const auto& part : vb::Split(dest0000, ";")) {
        std::string p = vb::Trim(part);
        if (!p.empty())
            out.push_back(p);
    }
    return out;
}

// Settings hold CP1252 text and the SMTP client takes UTF-8, hence the conversion of each text
// field.
platform::net::SmtpAccount smtpAccount(const shell::Settings& settings) {
    const shell::MailSettings& n = settings.notifiche;
    platform::net::SmtpAccount a;
    a.host = platform::cp1252ToUtf8(n.senderSMTP);
    // A port of zero or less counts as not set and becomes 25, the standard SMTP port.
    a.port = n.senderPORT > 0 ? n.senderPORT : 25;
    a.tls = tlsMode(n.senderTLS);
    // Without a user name of its own, the login uses the sender's mail address.
    a.user = platform::cp1252ToUtf8(n.senderUSER.empty() ? n.senderMAIL : n.senderUSER);
    a.password = platform::cp1252ToUtf8(n.senderPSWD.reveal());
    a.caFile = platform::cp1252ToUtf8(settings.general.tlsCAFILE);
    return a;
}

MailNotifier::MailNotifier(shell::Services& services, const shell::Settings& settings,
                           MailHost& host, std::shared_ptr<bool> plainLogin, MailBranding brand)
    : services_(services), settings_(settings), host_(host), plainLogin_(std::move(plainLogin)),
      brand_(std::move(brand)) {
    // transmit dereferences the flag without a check, so it must not stay null. Notifiers built
    // with the same pointer share the flag, and the unencrypted-login line then appears once for
    // all of them.
    if (!plainLogin_)
        plainLogin_ = std::make_shared<bool>(false);
}

void MailNotifier::log(const std::string& tag, const std::string& sep,
                       const std::string& text) const {
    services_.logWRITE(tag, sep, text);
}

bool MailNotifier::testMode() const { return host_.modoTEST(); }

std::vector<std::string> MailNotifier::waitingFiles() const {
    std::vector<std::string> out;
    // In the order the window's list shows them.
    const shell::WaitingStore& store = services_.waiting();
    // When the store has no list under the window's name the result is empty, and the mail subject
    // is built with a count of 0.
    if (const shell::DocumentList* listed = store.find(services_.window().lvwFILE.name()))
        for (const shell::ListedDocument& e : listed->entries)
            out.push_back(store.document(e).metaName);
    return out;
}

// Any answer other than No counts as consent.
bool MailNotifier::ask(const std::string& title, const std::string& text, bool information) const {
    using platform::Answer;
    using platform::Buttons;
    using platform::Icon;
    return services_.dialogs().msgBox(text, Buttons::YesNo,
                                      information ? Icon::Information : Icon::Question,
                                      title) != Answer::No;
}

// Returns nullopt once the mail is sent, otherwise the reason as CP1252 text for the closing log
// line. It logs the fixed error line itself but leaves the outcome line to closing.
std::optional<std::string> MailNotifier::transmit(platform::net::SmtpClient& client,
                                                  const std::string& fromName,
                                                  const std::string& subject,
                                                  const std::string& body,
                                                  const std::vector<std::string>& recipients,
                                                  const platform::DateTime& now) const {
    platform::net::MailMessage m;
    m.from = {fromName, platform::cp1252ToUtf8(settings_.notifiche.senderFROM)};
    for (const auto& r : recipients)
        m.to.push_back({"", platform::cp1252ToUtf8(r)});
    // Names and answers from outside in the texts keep to the lines the server laid out.
    m.subject = platform::cp1252ToUtf8(platform::escapeControlBytes(subject));
    // The body keeps its line breaks because its layout depends on them; the subject is a single
    // header line, so its control bytes are all escaped.
    m.body = platform::cp1252ToUtf8(platform::escapeControlBytesKeepingLines(body));
    m.date = platform::localTimeT(now);
    // The error line's text is fixed; the reason (which never holds the password) goes into
    // the closing line.
    const platform::net::SmtpResult r = client.send(m);
    if (!r.ok) {
        log(kLogIndent, "", kSendError);
        return platform::utf8ToCp1252(r.error.empty() ? "invio non riuscito" : r.error);
    }
    // The server offered no TLS: the mail went, and the log says once that the login did too,
    // unencrypted.
    if (!r.encrypted && !client.account().password.empty() && !*plainLogin_) {
        *plainLogin_ = true;
        log("ATTENZIONE", shell::kStars,
            "SMTP: il server " + settings_.notifiche.senderSMTP + " non offre TLS, l'accesso " +
                (settings_.notifiche.senderUSER.empty() ? settings_.notifiche.senderMAIL
                                                        : settings_.notifiche.senderUSER) +
                " viaggia in chiaro");
    }
    // The mail has already been accepted here, so a failed close is only logged and the result is
    // still success.
    if (!client.close())
        log(kLogIndent, "", kCloseError);
    return std::nullopt;
}

// With a failure the line reads `notSent`, a colon and the reason; without one it is `sent` alone.
void MailNotifier::closing(const std::string& tag, const std::optional<std::string>& failure,
                           const char* sent, const char* notSent) const {
    log(tag, ": ", failure ? std::string(notSent) + ": " + *failure : std::string(sent));
}

platform::net::SmtpAccount
MailNotifier::account(std::optional<std::chrono::milliseconds> limit) const {
    platform::net::SmtpAccount a = smtpAccount(settings_);
    // Hands the client the server's stop request to watch, so `services_` must outlive the client.
    a.stop = &services_.stopRequest();
    if (limit) {
        // A limit of zero or less becomes 1 ms. Through std::min a limit can only shorten: 5000
        // cuts a timeout of 10000 to 5000 and leaves one of 3000 alone. Each timeout is bounded
        // separately, not their sum.
        const long ms = std::max<long>(1, static_cast<long>(limit->count()));
        a.connectTimeoutMs = std::min(a.connectTimeoutMs, ms);
        a.timeoutMs = std::min(a.timeoutMs, ms);
        a.idleTimeoutMs = std::min(a.idleTimeoutMs, ms);
    }
    return a;
}

// `count` sets how many entries of the warning list are addressed, and `limit` can shorten the
// connection timeouts.
void MailNotifier::mailSEND_WARNING(const std::string& subject, const std::string& body, int count,
                                    std::optional<std::chrono::milliseconds> limit) {
    log(kTagWarning, ": ", "AVVIO");
    platform::net::SmtpClient client(account(limit));
    platform::DateTime now = services_.clock().now();
    // The warning list holds five entries; a count outside 1..5 is cut to it.
    int last = count < 1 ? 1 : (count > 5 ? 5 : count);
    closing(kTagWarning,
            transmit(client, kFromName, warningSubject(subject, now), footedBody(body, brand_, now),
                     listRecipients(settings_.notifiche.mailWNGto, last, testMode()), now));
}

void MailNotifier::mailSEND_ALERT(const std::string& subject, const std::string& body) {
    log(kTagAlert, ": ", "AVVIO");
    platform::net::SmtpClient client(account());
    platform::DateTime now = services_.clock().now();
    closing(kTagAlert,
            transmit(client, kFromName, alertSubject(subject, now), footedBody(body, brand_, now),
                     listRecipients(settings_.notifiche.mailNOT, 5, testMode()), now));
}

// Goes out as an alert in every respect: same subject form, same recipients and the alert tag in
// the log.
void MailNotifier::mailSEND_IP(const std::string& subject, const std::string& body) {
    mailSEND_ALERT(subject, body);
}

// Common course of the daily notification and the change notice. They share counts, waiting files
// and body, and differ in sender name, subject prefix, recipients and closing texts.
void MailNotifier::jobNotification(const std::string& tag, bool changeNotice) {
    log(tag, ": ", "AVVIO");
    platform::net::SmtpClient client(account());
    // The result is not needed here, but the call comes before the counts are read, as in
    // mailSEND_MULTI. Keep that order.
    host_.multiSend().massivaAlertTEST();
    MultiSendCounts counts = host_.multiSend().cntMASSIVA();
    std::vector<std::string> waiting = waitingFiles();
    // Read once, so subject, body and message date carry the same moment.
    platform::DateTime now = services_.clock().now();
    std::string subject = mailCreaSUBJ(static_cast<int>(waiting.size()), counts, now);
    bool shipping = host_.giornoDiINVIO();
    std::string body =
        mailCreaBODY(waiting, counts, settings_.multi.pathMASSI, shipping, brand_, now);
    std::vector<std::string> to;
    // The change notice has a single recipient, which neither test mode nor the calendar alters.
    if (changeNotice) {
        subject = "NOTIFICA " + subject;
        to = {settings_.notifiche.mailALL};
    } else {
        bool workday = shell::isWORKDAY2(shell::kTodaySentinel, services_.clock());
        // A day that is not a workday is handled like test mode: only entry 1 of the list gets the
        // mail.
        to = listRecipients(settings_.notifiche.mailNOT, 5, testMode() || !workday);
    }
    const auto failure =
        transmit(client, changeNotice ? kFromNameNotice : kFromName, subject, body, to, now);
    if (changeNotice)
        closing(tag, failure, kNoticeSent, kNoticeNotSent);
    else
        closing(tag, failure);
}

void MailNotifier::mailSEND_2() { jobNotification(kTagSend, false); }

void MailNotifier::mailSEND_superALERT() { jobNotification(kTagSuperAlert, true); }

void MailNotifier::mailSEND_MULTI() {
    int total = host_.multiSend().massivaAlertTEST();
    MultiSendCounts counts = host_.multiSend().cntMASSIVA();
    platform::DateTime now = services_.clock().now();
    const shell::Settings& s = settings_;
    // An empty body is the sign that nothing waits, so the body must be built before the start
    // line is logged and the client created.
    std::string body = mailMultiBODY(counts, s.multi.pathMASSI, s.multi.pathMULTI, brand_, now);
    if (body.empty())
        return; // nothing waits: no mail and no log line
    log(kTagMulti, ": ", "AVVIO");
    platform::net::SmtpClient client(account());
    closing(kTagSend, transmit(client, kFromName, multiSubject(total, now), body,
                               listRecipients(s.notifiche.mailNOT, 5, testMode()), now));
}

void MailNotifier::mailREPORT_TEST() {
    log(kTagSend, ": ", "AVVIO");
    platform::net::SmtpClient client(account());
    platform::DateTime now = services_.clock().now();
    // Expanded once and used again inside the body, so the two cannot differ. The recipients come
    // from the report settings, not from the notification lists.
    std::string subject = reportSubject(settings_.report.subj0000, now);
    closing(kTagSend, transmit(client, kFromName, subject, reportBody(subject, brand_),
                               reportRecipients(settings_.report.dest0000), now));
}

std::string MailNotifier::mailNOTIFICAquestion() const {
    const shell::Settings& s = settings_;
    const std::string& t = s.orari.timeMAIL;
    // Taking two characters from each end makes "0830" and "08:30" both read 08:30.
    std::string text = std::string("Vuoi inviare le mail di notifica ai destinatari?") + CRLF +
                       CRLF + "Il programma invia automaticamente alle " + vb::Left(t, 2) + ":" +
                       vb::Right(t, 2) + " a" + CRLF;
    // Shows the addresses configured in entries 1 to 5; jobNotification decides on sending whether
    // test mode or the calendar narrows them.
    for (int i = 1; i <= 5 && i < static_cast<int>(s.notifiche.mailNOT.size()); ++i) {
        const std::string& r = s.notifiche.mailNOT[i];
        if (!r.empty() && r.find('@') != std::string::npos)
            text += r + CRLF;
    }
    return text;
}

// Shows the settings as stored, so the subject still has its "$data$" and "$tot$" marks;
// reportSubject fills them in when the mail is sent.
std::string MailNotifier::sendREPORT_TESTquestion() const {
    const shell::ReportSettings& r = settings_.report;
    return "mitt: '\t" + r.mitt0000 + "'" + CRLF + "dest: '\t" + r.dest0000 + "'" + CRLF +
           "subj: '\t" + r.subj0000 + "'" + CRLF + "send: '\t" + r.send0000 + "'" + CRLF + CRLF +
           "Vuoi inviare la mail di prova?";
}

// The mail is sent within this call, so control returns only after the attempt has ended and been
// logged.
void MailNotifier::mailNOTIFICA() {
    if (ask("MAIL DI NOTIFICA", mailNOTIFICAquestion(), false))
        mailSEND_2();
}

void MailNotifier::sendREPORT_TEST() {
    if (ask("Report Test Options", sendREPORT_TESTquestion(), true))
        mailREPORT_TEST();
}

} // namespace vorn::backoffice
