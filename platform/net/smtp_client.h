// Sending one plain-text mail through an SMTP server: our own RFC 5322 composer and libcurl
// for the exchange (AUTH when an account is given, optional TLS). All texts here are UTF-8;
// the caller converts from the program's code page. Nothing throws: a failure comes back as
// an SmtpResult.
#pragma once

#include "platform/stop_request.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform::net {

enum class SmtpTls {
    None,        // plain SMTP; the account's password travels in clear
    StartTlsTry, // STARTTLS when the server offers it, plain otherwise
    StartTls,    // STARTTLS required: the mail is not sent without it
    Implicit,    // TLS from the first byte (smtps, normally port 465)
};

struct SmtpAccount {
    std::string host;
    int port = 25;
    SmtpTls tls = SmtpTls::None;
    std::string user;     // empty: no AUTH
    std::string password; // never logged, never part of an error text
    // With TLS the server's certificate and host name are always verified; caFile names a PEM
    // bundle to verify against instead of the system's (empty: the system's store).
    std::string caFile;
    long connectTimeoutMs = 30000;
    long timeoutMs = 120000;    // whole exchange
    long idleTimeoutMs = 30000; // an exchange that moves no byte for this long fails
    // Ends the exchange under way as a failure (the close request).
    const platform::StopRequest* stop = nullptr;
};

struct MailAddress {
    std::string name;    // display name, may be empty
    std::string address; // addr-spec, e.g. "staff@example.com"
};

struct MailMessage {
    MailAddress from;
    std::vector<MailAddress> to;
    std::string subject;
    std::string body; // plain text; any line ending becomes CRLF
    // The Date header's moment; std::nullopt: the current time. Written in local time with
    // the local offset.
    std::optional<std::time_t> date;
    // Message-ID without angle brackets; empty: a random one under the sender's domain.
    std::string messageId;
};

struct SmtpResult {
    bool ok = false;
    int curlCode = 0;       // CURLcode of the transfer, 0 on success
    long responseCode = 0;  // last SMTP reply code seen
    std::string error;      // empty on success
    bool encrypted = false; // the session ran over TLS (implicit, or after STARTTLS)
};

// The message as it goes over the wire: headers and a quoted-printable UTF-8 body, every line
// ending in CRLF. Fails (std::nullopt, reason in *error) on an address holding a line break,
// blank or angle bracket, or on a message without recipients.
std::optional<std::string> composeMessage(const MailMessage& message, std::string* error = nullptr);

// RFC 2047 form of a header text: the text as it stands when it is printable ASCII, otherwise
// UTF-8 "B" encoded words of at most 75 characters, joined by CRLF + blank; characters are
// never split between words. Line breaks inside the text become blanks.
std::string encodeHeaderText(std::string_view text);

// RFC 2045 quoted-printable of a UTF-8 text whose lines end in CRLF; lines of at most 76
// characters. A text that does not end with CRLF ends with a soft line break, so decoding
// gives back exactly the text.
std::string encodeQuotedPrintable(std::string_view text);

// The RFC 5322 date "Fri, 14 Mar 2025 09:05:00 +0100" of t in local time.
std::string formatMailDate(std::time_t t);

// Whether an address can go into an envelope and a header as it stands.
bool isUsableAddress(std::string_view address);

// One SMTP session per mail, as the server's notification routines use it: send() connects,
// authenticates, sends and ends the session; close() releases the handle.
class SmtpClient {
public:
    explicit SmtpClient(SmtpAccount account);
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    SmtpResult send(const MailMessage& message);
    // Always succeeds with libcurl; kept as a step of its own so callers can log it.
    bool close();

    const SmtpAccount& account() const { return account_; }

private:
    SmtpAccount account_;
    void* handle_ = nullptr; // CURL*
};

} // namespace vorn::platform::net
