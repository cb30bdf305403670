/*
 * Builds a plain-text e-mail and delivers it over SMTP through libcurl. Composition comes first:
 * addresses are checked, header texts are flattened, encoded and folded, and the body is brought
 * to CRLF line ends and written as quoted-printable. The finished text stays in memory while a
 * read callback feeds it to libcurl piece by piece. A send starts with a fresh handle, which the
 * client keeps until the next send or until it is closed or destroyed. Input that cannot be used
 * is reported before the handle is created.
 */
#include "platform/net/smtp_client.h"

#include "platform/net/curl_limits.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

namespace vorn::platform::net {
namespace {

constexpr std::size_t kMaxHeaderLine = 78;
// Bytes of UTF-8 per encoded word: 52 Base64 characters, so "Subject: " plus one word stays
// within the 76 characters that RFC 2047 allows on a line.
constexpr std::size_t kEncodedWordBytes = 39;
// Longest quoted-printable line, counted without its CRLF but with the "=" of a soft line break.
constexpr std::size_t kQpLine = 76;

// Sets libcurl up once per process, even when several threads send their first mail together. It
// must run before the first easy handle is created.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Turns three bytes into four characters of six bits, and pads a shorter rest with "=": "Man"
// gives "TWFu", "Ma" gives "TWE=", "M" gives "TQ==". Empty input gives an empty text.
std::string base64(std::string_view in) {
    static const char* const abc =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        // The casts to unsigned char matter: where char is signed, a UTF-8 byte such as 0xC3 would
        // otherwise be negative, and its sign bits would spill over the neighbouring bytes.
        unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                     (static_cast<unsigned char>(in[i + 1]) << 8) |
                     static_cast<unsigned char>(in[i + 2]);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    if (std::size_t rest = in.size() - i) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += rest == 2 ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// True for an empty text as well. A tab counts as unprintable, so callers flatten the text first.
bool isPrintableAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// Line breaks and other control characters of a header text become blanks.
std::string flattenHeader(std::string_view text) {
    // Replaces one character by one blank, so the length stays and a CRLF becomes two blanks.
    // Without this a line break in a subject or name would begin a new header line.
    std::string out(text);
    for (char& c : out) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    return out;
}

// Length of the UTF-8 sequence that starts with lead byte c (1 for a stray byte).
std::size_t utf8Length(unsigned char c) {
    // The lead byte alone decides: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. Continuation bytes
    // (0x80 to 0xBF) and 0xF8 upwards count as one byte, so a caller still advances over malformed
    // text.
    if (c >= 0xF0 && c <= 0xF7)
        return 4;
    if (c >= 0xE0)
        return c <= 0xEF ? 3 : 1;
    if (c >= 0xC0)
        return 2;
    return 1;
}

// Folds an unstructured header at blanks so that no line passes 78 characters where a blank
// allows it. Values that already hold folds (encoded words) are left alone.
std::string foldHeader(std::string_view name, const std::string& value) {
    std::string line = std::string(name) + ": ";
    if (value.find("\r\n") != std::string::npos)
        return line + value + "\r\n";
    std::string out;
    std::size_t col = line.size();
    out = line;
    std::size_t pos = 0;
    while (pos < value.size()) {
        // Searching from pos + 1 leaves the blank at the front of the word that follows it. A
        // break put before that word therefore makes the blank the leading space that marks a
        // continuation line.
        std::size_t next = value.find(' ', pos + 1);
        std::string_view word(value.data() + pos,
                              (next == std::string::npos ? value.size() : next) - pos);
        // With 64 columns used, a word of 15 characters including its blank would reach 79, so it
        // moves to a new line and the count restarts at 15. The first word stays beside the header
        // name however long it is, and a long word is not split.
        if (col + word.size() > kMaxHeaderLine && pos > 0 && value[pos] == ' ') {
            out += "\r\n";
            col = 0;
        }
        out += word;
        col += word.size();
        pos += word.size();
    }
    return out + "\r\n";
}

// A display name becomes a quoted string with quotes and backslashes escaped, or encoded words
// when it holds non-ASCII characters or "=?". Encoded words stay outside quotes, because mail
// readers do not decode them inside a quoted string.
std::string quotedPhrase(std::string_view name) {
    std::string flat = flattenHeader(name);
    if (!isPrintableAscii(flat) || flat.find("=?") != std::string::npos)
        return encodeHeaderText(flat);
    std::string out = "\"";
    for (char c : flat) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string mailbox(const MailAddress& a) {
    if (a.name.empty())
        return a.address;
    return quotedPhrase(a.name) + " <" + a.address + ">";
}

// CRLF, a lone CR and a lone LF each become one CRLF, so "a\rb\nc\r\nd" ends up with three line
// ends of the same kind. The LF after a CR is skipped, or a CRLF would count twice.
std::string normalizeLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Takes what follows the last "@". The address check does not ask for an "@", so an address
// without a domain does get here and yields "localhost".
std::string domainOf(std::string_view address) {
    auto at = address.rfind('@');
    if (at == std::string_view::npos || at + 1 >= address.size())
        return "localhost";
    return std::string(address.substr(at + 1));
}

// The form is seconds, a dot, 16 hex digits, "@" and the sender's domain. The random part keeps
// two messages of the same second apart.
std::string randomMessageId(std::string_view fromAddress, std::time_t t) {
    std::random_device rd;
    std::uniform_int_distribution<unsigned long long> dist;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld.%016llx", static_cast<long long>(t), dist(rd));
    return std::string(buf) + "@" + domainOf(fromAddress);
}

// The host is pasted into a URL, so characters with a meaning there, such as "/", "@" or "?", are
// refused. A colon is let through for IPv6 addresses, which send() puts in brackets.
bool isUsableHost(std::string_view host) {
    if (host.empty() || host.size() > 253)
        return false;
    for (unsigned char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-' || c == '_' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

// Read position in the composed message. The text is borrowed and must outlive the transfer.
struct Upload {
    const std::string* data;
    std::size_t pos = 0;
};

// libcurl calls this repeatedly for the next piece. It copies what fits into the buffer and moves
// the position on; once nothing is left it returns 0, which libcurl takes as the end of the
// message.
size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    std::size_t room = size * count;
    std::size_t left = up->data->size() - up->pos;
    std::size_t n = left < room ? left : room;
    std::memcpy(buffer, up->data->data() + up->pos, n);
    up->pos += n;
    return n;
}

} // namespace

// Printable ASCII is returned as it is. Text that contains "=?" is encoded even if it is ASCII, so
// that a mail reader does not mistake it for an encoded word.
std::string encodeHeaderText(std::string_view text) {
    std::string flat = flattenHeader(text);
    if (isPrintableAscii(flat) && flat.find("=?") == std::string::npos)
        return flat;
    std::string out;
    std::size_t pos = 0;
    while (pos < flat.size()) {
        std::size_t end = pos;
        while (end < flat.size()) {
            std::size_t len = utf8Length(static_cast<unsigned char>(flat[end]));
            if (end + len > flat.size())
                len = flat.size() - end;
            // Whole characters are added while the word stays within 39 bytes, since each encoded
            // word must decode on its own. With two-byte characters it stops after 19 of them (38
            // bytes), because a twentieth would make 40.
            if (end + len - pos > kEncodedWordBytes)
                break;
            end += len;
        }
        if (end == pos)
            end = pos + 1; // cannot happen with 39-byte words; guards the loop
        // Mail readers drop the white space between neighbouring encoded words, so this fold adds
        // nothing to the decoded text.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64(std::string_view(flat).substr(pos, end - pos)) + "?=";
        pos = end;
    }
    return out;
}

// Expects CRLF line ends, which are kept as real line breaks. A CR or LF standing alone is encoded
// as data, "=0D" or "=0A".
std::string encodeQuotedPrintable(std::string_view text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t eol = text.find("\r\n", pos);
        bool last = eol == std::string_view::npos;
        std::string_view line = text.substr(pos, (last ? text.size() : eol) - pos);
        if (last && line.empty())
            break; // text ended with CRLF (or is empty)
        std::size_t col = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            auto c = static_cast<unsigned char>(line[i]);
            bool atEnd = i + 1 == line.size();
            std::string token;
            // A blank or tab at the end of a line is encoded ("=20", "=09"), because mail systems
            // may strip trailing white space. The "=" itself becomes "=3D", and each byte of a
            // non-ASCII character is written separately: "é" gives "=C3=A9".
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atEnd)) {
                token = static_cast<char>(c);
            } else {
                token = {'=', hex[c >> 4], hex[c & 15]};
            }
            // Keep one column for the "=" of a soft line break, except for the line's last
            // token, which may fill the line.
            std::size_t limit = atEnd ? kQpLine : kQpLine - 1;
            // A token moves to the next line whole, so an "=XX" is not torn apart. In a CRLF-ended
            // line of 77 letters, 75 are written, the soft break's "=" takes column 76, and two
            // letters follow on the next line.
            if (col + token.size() > limit) {
                out += "=\r\n";
                col = 0;
            }
            out += token;
            col += token.size();
        }
        // The text did not end with a line break. The soft break ends the line in the message but
        // disappears on decoding, so the reader gets the body without an added line end.
        if (last) {
            out += "=\r\n";
            break;
        }
        out += "\r\n";
        pos = eol + 2;
    }
    return out;
}

// Uses its own English names because strftime would follow the program's locale, while mail dates
// need English.
std::string formatMailDate(std::time_t t) {
    static const std::array<const char*, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&t, &tm);
    long off = tm.tm_gmtoff / 60;
    // The sign is taken before the offset is split: -1800 seconds is -30 minutes, and -30 / 60 is
    // 0, which would lose the minus. The result is "-0030"; 3600 seconds gives "+0100".
    char sign = off < 0 ? '-' : '+';
    if (off < 0)
        off = -off;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[tm.tm_wday % 7], tm.tm_mday, months[tm.tm_mon % 12], tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, sign, off / 60, off % 60);
    return buf;
}

// Checks that the text can stand between "<" and ">" in headers and SMTP commands; it does not
// require an "@". Blanks, control characters and non-ASCII bytes are refused.
bool isUsableAddress(std::string_view address) {
    if (address.empty() || address.size() > 254)
        return false;
    for (unsigned char c : address) {
        if (c <= 0x20 || c >= 0x7F)
            return false;
        // strchr would also match the terminating zero for c == 0, but the range check above has
        // already refused that value.
        if (std::strchr("<>()[],;:\"\\", c))
            return false;
    }
    return true;
}

// Returns the complete message, headers and body, or nullopt with the reason in error, which may
// be null.
std::optional<std::string> composeMessage(const MailMessage& m, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (!isUsableAddress(m.from.address))
        return fail("unusable sender address");
    if (m.to.empty())
        return fail("no recipients");
    for (const auto& r : m.to)
        if (!isUsableAddress(r.address))
            return fail("unusable recipient address");

    // One moment serves both the Date header and a generated Message-ID.
    std::time_t when = m.date ? *m.date : std::time(nullptr);
    std::string id = m.messageId.empty() ? randomMessageId(m.from.address, when) : m.messageId;
    // The brackets are added below, so a Message-ID supplied by the caller must come without them:
    // "<" and ">" are refused here.
    if (!isUsableAddress(id))
        return fail("unusable Message-ID");

    std::string to;
    for (const auto& r : m.to) {
        if (!to.empty())
            to += ", ";
        to += mailbox(r);
    }

    std::string out;
    out += "Date: " + formatMailDate(when) + "\r\n";
    out += "From: " + mailbox(m.from) + "\r\n";
    out += foldHeader("To", to);
    // Encoding comes before folding. It flattens the subject first, so a CRLF that foldHeader
    // finds comes from the joints between encoded words.
    out += foldHeader("Subject", encodeHeaderText(m.subject));
    out += "Message-ID: <" + id + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "\r\n";
    // Line ends must be unified first: the encoder would write a lone LF as "=0A" instead of
    // breaking the line.
    out += encodeQuotedPrintable(normalizeLineEnds(m.body));
    return out;
}

SmtpClient::SmtpClient(SmtpAccount account) : account_(std::move(account)) {}

SmtpClient::~SmtpClient() { close(); }

// Can be called repeatedly; a closed client has a null handle and nothing is done.
bool SmtpClient::close() {
    if (handle_) {
        curl_easy_cleanup(static_cast<CURL*>(handle_));
        handle_ = nullptr;
    }
    return true;
}

namespace {

// Watches the commands the client sends for STARTTLS, so the result can tell whether the
// session went over TLS. Nothing is written anywhere: the AUTH line passes here too.
int watchCommands(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    // The data is not zero-terminated, so the size is checked before eight characters are
    // compared. The flag records that the command was sent.
    if (type == CURLINFO_HEADER_OUT && size >= 8 && std::string_view(data, 8) == "STARTTLS")
        *static_cast<bool*>(user) = true;
    return 0;
}

} // namespace

// Composes, checks the account, runs one blocking transfer and reports its outcome. Failures come
// back in the result's error text.
SmtpResult SmtpClient::send(const MailMessage& message) {
    SmtpResult result;
    std::string why;
    auto wire = composeMessage(message, &why);
    if (!wire) {
        result.error = why;
        return result;
    }
    if (!isUsableHost(account_.host)) {
        result.error = "unusable SMTP host name";
        return result;
    }
    if (account_.port <= 0 || account_.port > 65535) {
        result.error = "SMTP port out of range";
        return result;
    }

    globalInit();
    // Releases the handle of an earlier send, so none of its options carry over to this message.
    close();
    CURL* c = curl_easy_init();
    if (!c) {
        result.error = "cannot create an SMTP handle";
        return result;
    }
    handle_ = c;

    std::string host =
        account_.host.find(':') != std::string::npos ? "[" + account_.host + "]" : account_.host;
    std::string url = (account_.tls == SmtpTls::Implicit ? "smtps://" : "smtp://") + host + ":" +
                      std::to_string(account_.port);
    std::string from = "<" + message.from.address + ">";
    curl_slist* rcpt = nullptr;
    for (const auto& r : message.to)
        rcpt = curl_slist_append(rcpt, ("<" + r.address + ">").c_str());

    char errbuf[CURL_ERROR_SIZE] = {0};
    Upload up{&*wire};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, account_.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, account_.timeoutMs);
    limitIdle(c, account_.idleTimeoutMs);
    watchStop(c, account_.stop);
    // StartTlsTry goes on unencrypted when the server does not offer TLS, whereas StartTls makes
    // the send fail in that case.
    switch (account_.tls) {
    case SmtpTls::None:
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        break;
    case SmtpTls::StartTlsTry:
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        break;
    case SmtpTls::StartTls:
    case SmtpTls::Implicit:
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        break;
    }
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account_.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, account_.caFile.c_str());
    if (!account_.user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, account_.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account_.password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    // Makes libcurl send a mail with the text from readMessage. It doubles leading dots and adds
    // the closing dot line itself, so the composed message needs neither.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &up);
    bool startTls = false;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, watchCommands);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &startTls);
    // The debug callback is called only in verbose mode. Having a callback set also keeps libcurl
    // from printing the session to stderr.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    CURLcode rc = curl_easy_perform(c);
    // Closing the handle later may still talk to the server. Verbose mode goes off first so that
    // watchCommands is not called then with the address of a local variable that is gone.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, static_cast<void*>(nullptr));
    result.encrypted = account_.tls == SmtpTls::Implicit || startTls;
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    // The handle keeps the address of the recipient list and of the error buffer; both go
    // out of scope here, so unhook them before anything else can use the handle.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    curl_easy_setopt(c, CURLOPT_READDATA, static_cast<void*>(nullptr));
    curl_slist_free_all(rcpt);

    result.curlCode = static_cast<int>(rc);
    result.responseCode = code;
    if (rc == CURLE_OK) {
        result.ok = true;
        return result;
    }
    // A stop gets its own text. Otherwise libcurl's detailed message is preferred, and the general
    // text for the code is used when the buffer stayed empty.
    result.error = rc == CURLE_ABORTED_BY_CALLBACK ? kStoppedText
                   : errbuf[0]                     ? errbuf
                                                   : curl_easy_strerror(rc);
    // The code is 0 when the server sent no reply, for example after a failed connection. A
    // refusal with 550 adds " (SMTP 550)".
    if (code > 0)
        result.error += " (SMTP " + std::to_string(code) + ")";
    return result;
}

} // namespace vorn::platform::net
