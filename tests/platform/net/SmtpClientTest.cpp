/*
 * Exercises mail sending at three levels. The composing tests call the encoders and the message
 * builder directly and need no server. The sink tests send through a client to the plain mail
 * server described by the environment, then read the stored mail back by a unique tag and compare
 * it with what was sent. The TLS tests do the same against a helper server started for each test
 * with a fresh certificate. Because mails are looked up by tag, a test that reads one back must
 * put its own tag into the message.
 */
#include "platform/net/mail_sink.h"
#include "platform/net/smtp_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using vorn::platform::net::composeMessage;
using vorn::platform::net::encodeHeaderText;
using vorn::platform::net::encodeQuotedPrintable;
using vorn::platform::net::MailMessage;
using vorn::platform::net::SmtpAccount;
using vorn::platform::net::SmtpClient;
using vorn::platform::net::SmtpTls;
namespace vt = vorn::testing;
namespace fs = std::filesystem;

namespace {

// Leaves the TLS mode at the account's default; a test that wants another mode, port or password
// changes the returned copy.
SmtpAccount sinkAccount(const vt::MailSink& sink) {
    SmtpAccount a;
    a.host = "127.0.0.1";
    a.port = sink.port;
    a.user = sink.user;
    a.password = sink.pass;
    a.connectTimeoutMs = 60000;
    a.timeoutMs = 60000;
    return a;
}

// Date and Message-ID stay unset, so a test that compares them exactly must fill them in itself.
// The sender's domain matters too: the recipient test expects it inside the generated Message-ID.
MailMessage message(const std::string& subject, const std::string& body,
                    std::vector<std::string> to = {"staff@test.invalid"}) {
    MailMessage m;
    m.from = {"Vorn Server", "server@bureau.test.invalid"};
    for (auto& t : to)
        m.to.push_back({"", t});
    m.subject = subject;
    m.body = body;
    return m;
}

// The bytes of each test's UTF-8 text, spelled out so the literal's code page cannot matter.
const std::string kReg = "\xC2\xAE";           // registered sign
const std::string kEgrave = "\xC3\xA8";        // e grave
const std::string kEgraveCap = "\xC3\x88";     // E grave
const std::string kEuro = "\xE2\x82\xAC";      // euro sign, three bytes
const std::string kEmoji = "\xF0\x9F\x93\xA8"; // four bytes

} // namespace

TEST(SmtpCompose, HeaderTextStaysAsciiOrBecomesEncodedWords) {
    EXPECT_EQ(encodeHeaderText("Vorn SeRVer ALERT (14-03-2025 09:05:00) X"),
              "Vorn SeRVer ALERT (14-03-2025 09:05:00) X");
    // CR and LF each turn into one space, which is why two spaces stand before "Bcc". A line break
    // kept here would start a new header line.
    EXPECT_EQ(encodeHeaderText("a\r\nBcc: x@y"), "a  Bcc: x@y"); // no header injection
    // One non-ASCII character puts the whole text into the encoded word, its ASCII part included:
    // 13 bytes become 20 base64 characters ending in "==".
    std::string enc = encodeHeaderText("Vorn" + kReg + " SERVER");
    EXPECT_EQ(enc, "=?UTF-8?B?Vm9ybsKuIFNFUlZFUg==?=");
    // A long text: several words, each at most 75 characters, no character split.
    std::string longText;
    // Thirty times 3 + 2 bytes gives 150 bytes. A word of 75 characters spends 12 on its frame
    // "=?UTF-8?B?" and "?=", which leaves room for 60 base64 characters or 45 bytes, so at least
    // four words are needed.
    for (int i = 0; i < 30; ++i)
        longText += kEuro + kEgrave;
    std::string words = encodeHeaderText(longText);
    std::size_t start = 0;
    int count = 0;
    while (start < words.size()) {
        // The words are joined by a folded line break, CR LF and one space. Those three characters
        // belong to no word, so the next search starts at end + 3.
        std::size_t end = words.find("\r\n ", start);
        std::string w =
            words.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_LE(w.size(), 75u);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(w.rfind("=?UTF-8?B?", 0), 0u);
        ++count;
        if (end == std::string::npos)
            break;
        start = end + 3;
    }
    EXPECT_GT(count, 3);
}

// An encoded line holds at most 76 characters, counting the "=" of a soft break. So 76 x stay
// whole, while 77 are cut into 75 plus "=" and a second line with the remaining two. A blank or
// tab is encoded only where it ends a line or the text.
TEST(SmtpCompose, QuotedPrintableLinesAndEnds) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"abc\r\n", "abc\r\n"},
        {"abc", "abc=\r\n"}, // no final line break: soft break keeps the text exact
        {"a=b\r\n", "a=3Db\r\n"},
        {"trail \r\n", "trail=20\r\n"},
        {"tab\t", "tab=09=\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},
        {"", ""},
        {"\xC3\xA8\r\n", "=C3=A8\r\n"},
        {std::string(76, 'x') + "\r\n", std::string(76, 'x') + "\r\n"},
        {std::string(77, 'x') + "\r\n", std::string(75, 'x') + "=\r\nxx\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeQuotedPrintable(c.in), c.out) << c.in;
}

// Each address is tried twice, in the composer, which must give a reason, and in the client, which
// must refuse it without starting a transfer.
TEST(SmtpCompose, RefusesUnusableAddresses) {
    const char* bad[] = {"", "a b@x", "a@x\r\nBcc: y@z", "<a@x>", "a@x,b@y", "\xC3\xA8@x"};
    for (const char* addr : bad) {
        auto m = message("s", "b", {addr});
        std::string why;
        EXPECT_FALSE(composeMessage(m, &why)) << addr;
        EXPECT_FALSE(why.empty());
        SmtpAccount local;
        local.host = "127.0.0.1";
        SmtpClient client(local);
        auto r = client.send(m);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.curlCode, 0) << "refused before any connection";
    }
    // An explicit empty list overrides the default recipient, so this message has nobody to go to.
    // The reason argument is left out here, as it is optional.
    auto m = message("s", "b", {});
    EXPECT_FALSE(composeMessage(m));
}

TEST(SmtpCompose, DateInLocalTimeWithOffset) {
    // The value is copied at once because setenv may invalidate the pointer that getenv returned.
    // Afterwards the pointer serves only to tell a variable that was unset from one that was
    // empty.
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    // The rule gives UTC+1 in winter and UTC+2 between the last Sundays of March and October. The
    // first timestamp is 08:05 UTC in March and becomes 09:05 +0100; the second is 08:00 UTC in
    // July and becomes 10:00 +0200.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // The C library has to be told to read TZ again, since localtime_r need not do it. The checks
    // below use EXPECT so that the old zone is restored even when one fails.
    tzset();
    EXPECT_EQ(vorn::platform::net::formatMailDate(1741939500), "Fri, 14 Mar 2025 09:05:00 +0100");
    EXPECT_EQ(vorn::platform::net::formatMailDate(1752480000), "Mon, 14 Jul 2025 10:00:00 +0200");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Everything that can go wrong in a subject or body, through the real server and read back
// with an independent decoder.
TEST(SmtpSink, SubjectsAndBodiesArriveExactly) {
    auto sink = vt::mailSinkFromEnv();
    std::string longNonAscii;
    // Characters of three, one, four and two bytes alternate, 250 bytes in all, so that line and
    // word limits fall at different places within them.
    for (int i = 0; i < 25; ++i)
        longNonAscii += kEuro + "x" + kEmoji + kEgraveCap;
    // The bodies hold what transport tends to alter: lines starting with a dot, a lone dot that
    // would end the SMTP data, trailing blanks, text that already looks encoded, a 300-character
    // line and bare line ends. The last subject looks like an encoded word and must still arrive
    // literally.
    struct Case {
        std::string subject, body;
    } cases[] = {
        {"Vorn" + kReg + " SERVER [RUN SERVER] 14-03-2025 09:05:00",
         "Avvio del server\r\n\r\n-----------------------\r\n...::: EOF :::...\r\n"},
        {"plain ascii subject that is rather long and must be folded somewhere because it is "
         "much longer than seventy-eight characters",
         ".leading dot\r\n..two dots\r\n.\r\nend without break"},
        {"[L'IP " + kEgraveCap + " CAMBIATO] " + longNonAscii,
         "trailing blanks   \r\n= sign =3D\r\n" + std::string(300, 'y') + "\r\n" + longNonAscii +
             "\r\nbare\nlf\rcr\r\n"},
        {"=?UTF-8?B?not-a-word?= literal", "x"},
    };
    for (const auto& c : cases) {
        std::string tag = vt::uniqueTag("smtp-exact");
        auto m = message(c.subject + " " + tag, c.body, {tag + "@test.invalid"});
        m.date = 1741939500;
        // Given without angle brackets; the header read back below carries them.
        m.messageId = tag + "@bureau.test.invalid";
        SmtpClient client(sinkAccount(sink));
        auto r = client.send(m);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(client.close());
        auto got = vt::readOneMail(sink, tag);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got["subject"].get<std::string>(), c.subject + " " + tag);
        std::string want = c.body;
        // Builds the expected body: CR LF pairs stay and a lone CR or LF becomes a pair, so
        // "bare\nlf\rcr\r\n" turns into "bare\r\nlf\r\ncr\r\n".
        for (std::size_t p = 0; (p = want.find_first_of("\r\n", p)) != std::string::npos;) {
            if (want[p] == '\r' && p + 1 < want.size() && want[p + 1] == '\n') {
                p += 2;
                continue;
            }
            want.replace(p, 1, "\r\n");
            // Steps over both inserted characters. A step of one would land on the new LF and
            // expand it again without end.
            p += 2;
        }
        EXPECT_EQ(got["body"].get<std::string>(), want);
        EXPECT_FALSE(got["bare_lf"].get<bool>());
        EXPECT_LE(got["max_line"].get<int>(), 998);
        EXPECT_TRUE(got["defects"].empty()) << got["defects"].dump();
        EXPECT_EQ(got["content_type"], "text/plain");
        EXPECT_EQ(got["charset"], "utf-8");
        EXPECT_EQ(got["message_id"], "<" + tag + "@bureau.test.invalid>");
        EXPECT_EQ(got["from_display"], "Vorn Server");
        EXPECT_EQ(got["from_addr"], "server@bureau.test.invalid");
        // The envelope sender, given in the SMTP dialogue, is checked apart from the From header
        // above.
        EXPECT_EQ(got["mail_from"], "server@bureau.test.invalid");
        EXPECT_EQ(got["auth_login"], sink.user);
    }
}

TEST(SmtpSink, EnvelopeAndHeadersNameEveryRecipient) {
    auto sink = vt::mailSinkFromEnv();
    std::string tag = vt::uniqueTag("smtp-rcpt");
    std::vector<std::string> to;
    for (int i = 1; i <= 5; ++i)
        to.push_back(tag + "-" + std::to_string(i) + "@test.invalid");
    auto m = message("recipients " + tag, "b\r\n", to);
    SmtpClient client(sinkAccount(sink));
    auto r = client.send(m);
    ASSERT_TRUE(r.ok) << r.error;
    auto got = vt::readOneMail(sink, tag);
    // Whole lists are compared, so order and number must match both in the envelope and in the To
    // header.
    EXPECT_EQ(got["rcpt_tos"].get<std::vector<std::string>>(), to);
    EXPECT_EQ(got["to"].get<std::vector<std::string>>(), to);
    EXPECT_FALSE(got["date_parsed"].get<std::string>().empty());
    // A generated Message-ID lies under the sender's domain.
    std::string id = got["message_id"];
    // The closing bracket is part of the search, so the domain must end the ID.
    EXPECT_NE(id.find("@bureau.test.invalid>"), std::string::npos) << id;
}

TEST(SmtpSink, FailuresAreReportedNotThrown) {
    auto sink = vt::mailSinkFromEnv();
    {
        auto account = sinkAccount(sink);
        // The prefix makes the password differ from the right one whatever that is.
        account.password = "wrong-" + sink.pass;
        SmtpClient client(account);
        auto r = client.send(message("bad password " + vt::uniqueTag("x"), "b"));
        EXPECT_FALSE(r.ok);
        // 535 is the server's reply to rejected credentials, so the failure came from the login
        // and not from the connection.
        EXPECT_EQ(r.responseCode, 535);
        EXPECT_EQ(r.error.find(account.password), std::string::npos) << "no password in errors";
    }
    {
        auto account = sinkAccount(sink);
        account.port = vt::closedLoopbackPort();
        SmtpClient client(account);
        auto r = client.send(message("closed port", "b"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.curlCode, 7); // could not connect
        EXPECT_FALSE(r.error.empty());
        // Closing a client whose connection never came about still counts as success.
        EXPECT_TRUE(client.close());
    }
    {
        // STARTTLS required: the plain sink does not offer it, so nothing is sent.
        auto account = sinkAccount(sink);
        account.tls = SmtpTls::StartTls;
        std::string tag = vt::uniqueTag("smtp-need-tls");
        SmtpClient client(account);
        auto r = client.send(message(tag, "b"));
        EXPECT_FALSE(r.ok);
        // A failed result alone would not show that nothing was delivered, so the sink is searched
        // as well.
        EXPECT_TRUE(vt::readMails(sink, tag).empty());
    }
    {
        // STARTTLS when offered: the plain sink gets the mail in clear.
        auto account = sinkAccount(sink);
        account.tls = SmtpTls::StartTlsTry;
        std::string tag = vt::uniqueTag("smtp-try-tls");
        SmtpClient client(account);
        auto r = client.send(message(tag, "b"));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(vt::readOneMail(sink, tag)["tls"].get<bool>());
    }
}

// TLS against a helper server with a self-signed certificate for "localhost": the certificate
// and the host name are checked; trusting the certificate lets the mail through.
class SmtpTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Creating the mail folder also creates its parent, where openssl writes the key and the
        // certificate.
        dir_ = fs::temp_directory_path() / vt::uniqueTag("smtp-tls");
        fs::create_directories(dir_ / "mail");
        cert_ = (dir_ / "cert.pem").string();
        key_ = (dir_ / "key.pem").string();
        // The certificate names only localhost, which lets a test provoke a name mismatch by
        // connecting to 127.0.0.1. With "-nodes" the key has no passphrase, so the server can load
        // it unattended.
        vt::captureOutput({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                           "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key_, "-out", cert_,
                           "-days", "2", "-subj", "/CN=localhost", "-addext",
                           "subjectAltName=DNS:localhost"});
    }
    // The server object is local to the test body and is gone before its folder is removed here.
    void TearDown() override { fs::remove_all(dir_); }

    // Serves only for reading mails back, so just the mail folder is filled in.
    vt::MailSink sinkAt() const { return {0, "", "", (dir_ / "mail").string()}; }
    std::unique_ptr<vt::SpawnedServer> start(const std::string& mode) {
        std::string script =
            std::string(VORN_SOURCE_DIR) + "/tests/platform/net/tls_smtp_server.py";
        return std::make_unique<vt::SpawnedServer>(std::vector<std::string>{
            "/usr/bin/python3", script, mode, cert_, key_, (dir_ / "mail").string()});
    }
    // The host is a parameter because the certificate is checked against it. No CA file is set, so
    // the certificate is untrusted until a test adds it.
    SmtpAccount account(int port, SmtpTls tls, const std::string& host) const {
        SmtpAccount a;
        a.host = host;
        a.port = port;
        a.tls = tls;
        a.user = "tls-user@test.invalid";
        a.password = "secret";
        a.connectTimeoutMs = 60000;
        a.timeoutMs = 60000;
        return a;
    }

    fs::path dir_;
    // The self-signed certificate plays two parts: the server presents it, and a client trusts it
    // when it is given as the CA file.
    std::string cert_, key_;
};

TEST_F(SmtpTlsTest, ImplicitTlsVerifiesTheCertificate) {
    auto server = start("implicit");
    {
        SmtpClient client(account(server->port(), SmtpTls::Implicit, "localhost"));
        auto r = client.send(message("untrusted", "b"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.curlCode, 60) << r.error; // peer certificate cannot be verified
    }
    {
        auto a = account(server->port(), SmtpTls::Implicit, "127.0.0.1");
        // With the certificate trusted, only the host name is left as a reason to fail.
        a.caFile = cert_;
        SmtpClient client(a);
        auto r = client.send(message("wrong name", "b"));
        EXPECT_FALSE(r.ok) << "the certificate names localhost, not 127.0.0.1";
        EXPECT_EQ(r.curlCode, 60) << r.error;
    }
    {
        auto a = account(server->port(), SmtpTls::Implicit, "localhost");
        a.caFile = cert_;
        SmtpClient client(a);
        std::string tag = vt::uniqueTag("implicit");
        auto r = client.send(message(tag, "over TLS " + kEgrave));
        ASSERT_TRUE(r.ok) << r.error;
        auto got = vt::readOneMail(sinkAt(), tag);
        EXPECT_TRUE(got["tls"].get<bool>());
        EXPECT_EQ(got["body"], "over TLS " + kEgrave);
    }
}

TEST_F(SmtpTlsTest, StartTlsVerifiesTheCertificate) {
    auto server = start("starttls");
    {
        SmtpClient client(account(server->port(), SmtpTls::StartTls, "localhost"));
        auto r = client.send(message("untrusted", "b"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.curlCode, 60) << r.error;
    }
    {
        // "When offered" does not mean "whatever the certificate".
        SmtpClient client(account(server->port(), SmtpTls::StartTlsTry, "localhost"));
        // The try mode may do without TLS only when the server does not offer it; once offered, a
        // certificate that fails the check stops the mail.
        EXPECT_FALSE(client.send(message("untrusted try", "b")).ok);
    }
    {
        auto a = account(server->port(), SmtpTls::StartTls, "localhost");
        a.caFile = cert_;
        SmtpClient client(a);
        std::string tag = vt::uniqueTag("starttls");
        auto r = client.send(message(tag, "b"));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(vt::readOneMail(sinkAt(), tag)["tls"].get<bool>());
    }
}
