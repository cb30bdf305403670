// The notification mails: warnings about the server's own life, pool alerts, the daily job
// notification, the change notice, the multi-send alert and the report test mail. Each send
// is synchronous, uses a new SMTP session and never passes a failure to its caller: what goes
// wrong is written to the daily log, with no retry and no message box.
#pragma once

#include "backoffice/mail_texts.h"
#include "platform/clock.h"
#include "platform/net/smtp_client.h"
#include "shell/services.h"
#include "shell/settings.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::backoffice {

// The multi-send requests as the mails see them (implemented by the job side, bound at
// start-up): massivaAlertTEST processes the request folders and answers the total; cntMASSIVA
// holds the counters of the last pass.
class MultiSendService {
public:
    virtual ~MultiSendService() = default;
    virtual int massivaAlertTEST() = 0;
    virtual const MultiSendCounts& cntMASSIVA() const = 0;
};

// Log tags and texts of the mails.
inline constexpr const char* kTagWarning = "MAIL SEND WARNING";
inline constexpr const char* kTagAlert = "MAIL SEND ALERT";
inline constexpr const char* kTagSend = "MAIL SEND";
inline constexpr const char* kTagSuperAlert = "mailSEND_superALERT";
inline constexpr const char* kTagMulti = "MAIL MULTI **ALERT** SEND";
inline constexpr const char* kSendError = "***** ERRORE [mailMAN.SendEmail(eMAIL)]";
inline constexpr const char* kCloseError = "***** ERRORE [mailMAN.CloseSmtpConnection()]";
// The closing line of a send: what happened ("NON inviate" is followed by ": " and the reason).
inline constexpr const char* kMailsSent = "FINE, email inviate";
inline constexpr const char* kMailsNotSent = "FINE, email NON inviate";
inline constexpr const char* kNoticeSent = "FINE, notifica inviata";
inline constexpr const char* kNoticeNotSent = "FINE, notifica NON inviata";

// What the mails ask of the layers above and of the running server; app/ implements it,
// tests implement their own.
class MailHost {
public:
    virtual ~MailHost() = default;
    // modoTEST, read at each send.
    virtual bool modoTEST() = 0;
    // giornoDiINVIO: whether jobs are sent today by the send-day pattern.
    virtual bool giornoDiINVIO() = 0;
    // The bulk-request counts of the job notification and of the multi-send alert.
    virtual MultiSendService& multiSend() = 0;
};

// --- the texts of the sends (Windows-1252) ---
// "Vorn® SERVER " + subject + " " + now.
std::string warningSubject(const std::string& subject, const platform::DateTime& now);
// "Vorn SeRVer ALERT (" + now + ") " + subject.
std::string alertSubject(const std::string& subject, const platform::DateTime& now);
// "Vorn(r) SeRVer: ci sono " + total + " invii multipli in attesa " + now.
std::string multiSubject(int total, const platform::DateTime& now);
// Body of a warning or alert: the text, an empty line, 23 "-", notice line, web address, two
// empty lines, the time and "...::: EOF :::...".
std::string footedBody(const std::string& body, const MailBranding& brand,
                       const platform::DateTime& now);
// subj0000 with "$data$" and "$tot$" replaced; the report test mail's body.
std::string reportSubject(const std::string& subj0000, const platform::DateTime& now);
std::string reportBody(const std::string& subject, const MailBranding& brand);

// Recipient rule: entry 1 always; in test mode nothing more; otherwise entries 2 .. last that
// are not empty and hold "@". `list` is indexed from 1 (list[0] unused).
std::vector<std::string> listRecipients(const std::vector<std::string>& list, int last,
                                        bool testMode);
// The parts of dest0000 split at ";" (blanks around a part dropped, empty parts skipped).
std::vector<std::string> reportRecipients(const std::string& dest0000);

// The SMTP account of the [Notifiche] settings.
platform::net::SmtpAccount smtpAccount(const shell::Settings& settings);

// The two mails the intake and the job builder send of their own: a seam within the back office
// rather than an up-call, which MailNotifier implements and the program hands to them when it is
// built; tests hand in recorders.
class MailNotices {
public:
    virtual ~MailNotices() = default;
    // Warning mail to the warning list, as many entries as [Notifiche] mailWNG names.
    virtual void mailSEND_WARNING(const std::string& subject, const std::string& body) = 0;
    // Alert mail to the notification list.
    virtual void mailSEND_ALERT(const std::string& subject, const std::string& body) = 0;
};

// The sends, on the server's services (daily log, clock, dialogs, the store of waiting
// documents) and the settings read at start-up.
class MailNotifier final : public MailNotices {
public:
    // `plainLogin` is set once the log has said that the SMTP login travels unencrypted; the
    // notifiers of one server share it so the line is written once (null: the notifier's own).
    MailNotifier(shell::Services& services, const shell::Settings& settings, MailHost& host,
                 std::shared_ptr<bool> plainLogin, MailBranding brand = {});

    // Warning mail to the warning list (entries 1 .. count; count outside 1..5 is cut to it).
    // With a `limit`, the whole exchange (connection, login, sending) ends within it, however
    // slowly the server answers (the stop notice of a close).
    void mailSEND_WARNING(const std::string& subject, const std::string& body, int count,
                          std::optional<std::chrono::milliseconds> limit = std::nullopt);
    void mailSEND_WARNING(const std::string& subject, const std::string& body) override {
        mailSEND_WARNING(subject, body, settings_.notifiche.mailWNG);
    }
    // Alert mail to the notification list.
    void mailSEND_ALERT(const std::string& subject, const std::string& body) override;
    // The public-IP change alert: the same as mailSEND_ALERT.
    void mailSEND_IP(const std::string& subject, const std::string& body);
    // The job notification: entries 2..5 only on working days (the shell's calendar, today by
    // the services' clock).
    void mailSEND_2();
    // The change notice to mailALL.
    void mailSEND_superALERT();
    // The multi-send alert; nothing at all when no request waits.
    void mailSEND_MULTI();
    // The report test mail to the parts of dest0000.
    void mailREPORT_TEST();
    // Operator entries: ask, then send.
    void mailNOTIFICA();
    void sendREPORT_TEST();

    // The texts of the two question boxes.
    std::string mailNOTIFICAquestion() const;
    std::string sendREPORT_TESTquestion() const;

    const MailBranding& brand() const { return brand_; }

private:
    void log(const std::string& tag, const std::string& sep, const std::string& text) const;
    bool testMode() const;
    // The SMTP account of the settings, watching the close request.
    // The account of every mail; with a `limit`, each of its time limits cut to it.
    platform::net::SmtpAccount
    account(std::optional<std::chrono::milliseconds> limit = std::nullopt) const;
    // A send: compose, address, send, close; failures are logged. Answers the
    // reason when the mail did not go, nothing when it went.
    std::optional<std::string> transmit(platform::net::SmtpClient& client,
                                        const std::string& fromName, const std::string& subject,
                                        const std::string& body,
                                        const std::vector<std::string>& recipients,
                                        const platform::DateTime& now) const;
    // The send's closing log line: `sent`, or `notSent` with the reason.
    void closing(const std::string& tag, const std::optional<std::string>& failure,
                 const char* sent = kMailsSent, const char* notSent = kMailsNotSent) const;
    void jobNotification(const std::string& tag, bool changeNotice);
    std::vector<std::string> waitingFiles() const;
    bool ask(const std::string& title, const std::string& text, bool information) const;

    shell::Services& services_;
    const shell::Settings& settings_;
    MailHost& host_;
    std::shared_ptr<bool> plainLogin_;
    MailBranding brand_;
};

} // namespace vorn::backoffice
