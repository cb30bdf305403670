/*
 * Takes a reading of a print server over its REST interface and appends it as one block to a daily
 * log. The reading logs in, passes the session id through a short-lived cookie file, then fetches
 * status, consumables and the job lists in turn, all within a single time limit. Each answer is
 * cut into tokens, the tokens holding wanted keys are collected and shown in the window, and
 * fixed-size groups of them become one bracketed log line. One failed request ends the reading,
 * and then nothing is written. A separate entry point writes a legend naming the fields of those
 * lines.
 */
#include "backoffice/print_server_log.h"

#include "backoffice/orders_client.h"
#include "backoffice/production_logs.h"

#include "platform/codec.h"
#include "platform/net/http_client.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "records/text_lines.h"
#include "shell/file_utils.h"

#include <algorithm>
#include <cmath>

namespace vorn::backoffice {

namespace {

constexpr const char* kApi = "/live/api/v5";

// A substring search that ignores letter case. Callers pass the key with both its quotes, which
// keeps "id" from matching inside "trayid" and "size" inside "PageSize".
bool holds(std::string_view token, std::string_view key) {
    return vb::InStr(token, key, vb::Compare::Text) > 0;
}

// The quoted key followed by a colon, and by `after` when given.
std::string quotedKey(std::string_view key, std::string_view after = "") {
    // The extra text must follow the colon directly: "items" with "[" matches "items":[ but not
    // the same with a blank before the bracket.
    return "\"" + std::string(key) + "\":" + std::string(after);
}

bool holdsAny(std::string_view token, const std::vector<std::string>& keys) {
    for (const auto& k : keys)
        if (holds(token, quotedKey(k)))
            return true;
    return false;
}

// The walk common to the three readers: `onToken` sees every token at its end. The indented
// copy has four blanks per level and a blank after each quote-colon.
template <typename F> std::string walk(std::string_view answer, F&& onToken) {
    // A token ends at a brace, bracket or comma outside quotes and includes that character.
    // {"id":7,"title":"a,b"} gives the tokens {, then "id":7, and then "title":"a,b"}; the comma
    // within the quotes does not split. Text after the last such character is never reported.
    std::string token, copy;
    bool inString = false;
    int level = 0;
    auto newline = [&copy, &level] {
        copy += "\r\n";
        // An answer with more closing than opening brackets takes the level below zero; without
        // the max the cast would turn that into an enormous length.
        copy.append(static_cast<std::size_t>(std::max(level, 0)) * 4, ' ');
    };
    for (std::size_t i = 0; i < answer.size(); ++i) {
        const char c = answer[i];
        token += c;
        if (c == '"') {
            inString = !inString;
            copy += c;
            // The colon after a closing quote is consumed here together with the quote, so the
            // index must step over it or it would appear twice.
            if (!inString && i + 1 < answer.size() && answer[i + 1] == ':') {
                copy += ": ";
                token += ':';
                ++i;
            }
            continue;
        }
        if (inString) {
            copy += c;
            continue;
        }
        switch (c) {
        case '{':
        case '[':
            copy += c;
            ++level;
            newline();
            break;
        case '}':
        case ']':
            // The level drops before the line break, so the closing bracket lines up with the line
            // that opened it.
            --level;
            newline();
            copy += c;
            break;
        case ',':
            copy += c;
            newline();
            break;
        default:
            copy += c;
            continue;
        }
        onToken(token);
        token.clear();
    }
    return copy;
}

std::string dmy(const std::string& secondsText) {
    // Text without a number gives 0. The test is written as !(v > 0) so that NaN is caught as
    // well, and the upper bound keeps the cast to an integer within range.
    double v = vb::Val(secondsText);
    if (!(v > 0) || v > 253402300799.0)
        v = 0; // not a time of this calendar: the first day
    const auto t = platform::DateTime::fromUnixSeconds(static_cast<int64_t>(std::floor(v)));
    return vb::Format(t, "dd-mm-yyyy");
}

// The key lists work as sets: a token is taken once however many entries match, and in the order
// of the answer, not of the list. Repeated entries therefore change nothing.
const std::vector<std::string>& jobKeys() {
    static const std::vector<std::string> k{"id",
                                            "title",
                                            "status",
                                            "date",
                                            "num pages",
                                            "PageSize",
                                            "timestamp created",
                                            kKyoSpareKey,
                                            kKyoSpareKey,
                                            kKyoSpareKey};
    return k;
}
const std::vector<std::string>& heldKeys() {
    static const std::vector<std::string> k{
        "id",         "title",      "status",    "date", "num pages", "size", "timestamp created",
        kKyoSpareKey, kKyoSpareKey, kKyoSpareKey};
    return k;
}
const std::vector<std::string>& listKeys() {
    static const std::vector<std::string> k{"id",         "title",     "status", "date",
                                            "num pages",  "size",      "held?",  kKyoSpareKey,
                                            kKyoSpareKey, kKyoSpareKey};
    return k;
}

// The lists of the job answers after status and consumables: label, path, keys, date place.
struct JobList {
    const char* label;
    const char* path;
    // A function instead of a reference: the list is built on its first call, so this table does
    // not depend on the order in which static objects are initialised.
    const std::vector<std::string>& (*keys)();
    // Counted from 0 within a group of seven, so 6 is the last field; -1 matches no place and
    // leaves the values as they are.
    int dateAt;
};
// The order here is the order of the requests and of the log lines. The legend treats the first
// entry separately, so that one has to stay in front.
const JobList kJobLists[] = {
    {"  [JOBS      ]", "/jobs", jobKeys, 6},
    {"  [held      ]", "/jobs/held", heldKeys, 6},
    {"  [processed ]", "/jobs/processed", listKeys, -1},
    {"  [spooled   ]", "/jobs/spooled", listKeys, -1},
    {"  [printed   ]", "/jobs/printed", listKeys, -1},
    {"  [w process ]", "/jobs/process", listKeys, -1},
    {"  [w print   ]", "/jobs/print", listKeys, -1},
    {"  [printing  ]", "/jobs/printing", listKeys, -1},
    {"  [processing]", "/jobs/processing", listKeys, -1},
    {"  [archived  ]", "/jobs/archived", listKeys, -1},
};

// The window's list of the tokens last captured.
void shown(platform::ListTable& list, const KyoTokens& tokens) {
    list.clear();
    for (const std::string& t : tokens)
        list.add(t);
}

} // namespace

// Collects status tokens once an "item":{ has been seen. Nothing switches this off again, so
// matching keys after the end of that object are taken too.
std::string json_STATUS(std::string_view answer, KyoTokens& tray) {
    tray.clear();
    bool armed = false;
    const std::vector<std::string> keys{"fiery", "runningStatus", "ss_state"};
    return walk(answer, [&](const std::string& t) {
        if (armed && holdsAny(t, keys))
            tray.push_back(t);
        if (holds(t, quotedKey("item", "{")))
            armed = true;
    });
}

// The two array openings switch the section, and it stays in force until the other one appears;
// the closing bracket does not end it. The section is needed because name, i18n and level occur in
// both key lists.
std::string json_CONSUMABLES(std::string_view answer, KyoTokens& colo, KyoTokens& tray) {
    colo.clear();
    tray.clear();
    enum { None, Ink, Tray } section = None;
    const std::vector<std::string> ink{"name", "i18n", "color", "level"};
    const std::vector<std::string> trayKeys{"name",        "trayid",        "i18n",    "level",
                                            "EFMediaType", "EFMediaWeight", "PageSize"};
    return walk(answer, [&](const std::string& t) {
        if (holds(t, quotedKey("colorants", "["))) {
            section = Ink;
        } else if (holds(t, quotedKey("trays", "["))) {
            section = Tray;
        } else if (section == Ink && holdsAny(t, ink)) {
            colo.push_back(t);
        } else if (section == Tray && holdsAny(t, trayKeys)) {
            tray.push_back(t);
        }
    });
}

// Works as json_STATUS does, but starts at the opening of an "items" array and takes its keys from
// the caller. An answer without that array leaves the tokens empty.
std::string json_APIPARSER(std::string_view answer, const std::vector<std::string>& keys,
                           KyoTokens& tray) {
    tray.clear();
    bool armed = false;
    return walk(answer, [&](const std::string& t) {
        if (armed && holdsAny(t, keys))
            tray.push_back(t);
        if (holds(t, quotedKey("items", "[")))
            armed = true;
    });
}

// Reduces a token to its value: "date":"10:30", becomes date:10:30 and then 10:30, as only the
// first colon separates. The dropped characters go wherever they stand, also within the value. A
// token without a quoted key comes back unchanged.
std::string json_STRIPPER(std::string_view token) {
    if (token.empty() || token.find("\":") == std::string_view::npos)
        return std::string(token);
    std::string s;
    for (char c : token)
        if (c != '"' && c != ',' && c != '}')
            s += c;
    const auto colon = s.find(':');
    return colon == std::string::npos ? s : s.substr(colon + 1);
}

std::string kyoEntries(const KyoTokens& tokens, std::size_t size, int dateAt) {
    const std::size_t n = tokens.size();
    // Fields are told apart by position alone, so one missing token would shift all those after
    // it. With size 4, eight tokens give two bracketed groups, nine give an empty text, and so do
    // none.
    if (size == 0 || n % size != 0)
        return "";
    std::string line;
    for (std::size_t g = 0; g < n; g += size) {
        line += "[";
        for (std::size_t i = 0; i < size; ++i) {
            std::string v = json_STRIPPER(tokens[g + i]);
            if (static_cast<int>(i) == dateAt)
                v = dmy(v);
            line += (i ? "|" : "") + v;
        }
        line += "]";
    }
    return line;
}

// Returns the session id of the last line that is wholly enclosed in the tags, or an empty text
// when there is none. A file that cannot be read counts as empty.
std::string newCOOKIE(platform::FileLayer& files, const std::string& path) {
    files.append(path, "");
    const std::string text = files.readAll(path).value_or("");
    std::string value;
    for (std::string line : records::splitLines(text)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        line = vb::Trim(line);
        const std::string open = "<_session_id>", close = "</_session_id>";
        // The length is tested first: on a shorter line the subtraction below would wrap around
        // and compare would throw.
        if (line.size() >= open.size() + close.size() && line.rfind(open, 0) == 0 &&
            line.compare(line.size() - close.size(), close.size(), close) == 0)
            value = line.substr(open.size(), 32);
    }
    return value;
}

std::string kyoStampLine(const platform::DateTime& now) {
    return "-- " + vb::Format(now, "yyyy-mm-dd hh:mm:ss") + " ------------------------";
}

std::vector<std::string> kyoLegendLines() {
    std::vector<std::string> l{
        "  [status    ][fiery|runningstatus|ss_state]",
        "  [ink       ][name|i18n|color|level]",
        "  [paper     ][name|trayid|i18n|level|EFMediaType|EFMediaWeight|PageSize]",
        "  ------------",
        "  [JOBS      ][id|title|status|date|num pages|PageSize|timestamp created]",
    };
    // Starts at 1 because the first job list has its own line above, with other field names.
    for (std::size_t i = 1; i < std::size(kJobLists); ++i)
        l.push_back(std::string(kJobLists[i].label) +
                    "[id|title|status|date|num pages|size|held?]");
    return l;
}

std::string PrintServerLog::folder() const {
    // Without a root the result is empty instead of the bare subfolder, which would be taken as a
    // path relative to the working directory. Both log writers rely on this to refuse writing.
    const std::string& root = logs_.root();
    return root.empty() ? std::string() : root + settings_.i40.kyoIDIR;
}

std::string PrintServerLog::cookieFile() const {
    // A slash or backslash in the host would turn the name into a path, and a colon is not allowed
    // in Windows file names.
    std::string host = platform::net::urlHost(settings_.i40.kyoEFI);
    for (char& c : host)
        if (c == ':' || c == '\\' || c == '/')
            c = '_';
    return svc_.tempPERC() + host + "_cookies.xml";
}

// Never negative, and less than a millisecond counts as 0, which callers read as time used up.
// Valid only once the reading has set end_.
long PrintServerLog::leftMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0;
}

// Call this after the request's own timeouts are set, since it only lowers them: with 3000 ms
// left, a timeout of 20000 becomes 3000. It never passes on a 0, so callers must test for spent
// time themselves. The size limit is in megabytes, and shifting by 20 makes 64 into 67108864
// bytes.
void PrintServerLog::limited(platform::net::HttpRequest& request) const {
    request.maxBodyBytes =
        int64_t{settings_.general.maxHTTPMB > 0 ? settings_.general.maxHTTPMB : 64} << 20;
    request.stop = &svc_.stopRequest();
    const long left = std::max(1L, leftMs());
    request.connectTimeoutMs = std::min(request.connectTimeoutMs, left);
    request.timeoutMs = std::min(request.timeoutMs, left);
}

// The cause is worked out from the clock at the moment of logging: a request that fails once the
// time is spent is reported as too slow, any other as unreachable.
void PrintServerLog::failed(const std::string& place) {
    svc_.logWRITE(kKyoLogTag,
                  "Errore durante la connessione a [" + settings_.i40.kyoEFI + place + "]",
                  leftMs() == 0 ? "lettura oltre il tempo massimo di " +
                                      std::to_string(settings_.limits.kyoMAXSEC) + " s"
                                : std::string(kKyoUnreachable));
}

bool PrintServerLog::read(std::vector<std::string>& lines) {
    const shell::Industria40Settings& s = settings_.i40;
    // The address setting is Windows-1252 text, while the requests are built in UTF-8.
    const std::string base = platform::cp1252ToUtf8(s.kyoEFI);
    const std::string caFile = s.kyoCAFILE;
    // One time for the whole reading, however each answer comes.
    const int maxSec = settings_.limits.kyoMAXSEC > 0 ? settings_.limits.kyoMAXSEC : 120;
    // Set before the login, so that the login counts against the limit too.
    end_ = std::chrono::steady_clock::now() + std::chrono::seconds(maxSec);

    // Login: the session cookie goes into the scratch cookie file, read back from there.
    platform::net::HttpRequest login;
    login.method = "POST";
    login.url = base + kApi + "/login";
    login.headers = {{"Content-Type", "application/json"}};
    // jsonText escapes quotes and backslashes, so a password containing one still leaves the body
    // valid JSON.
    login.body = "{\"username\": \"" + jsonText(s.kyoUSR) + "\",\"password\": \"" +
                 jsonText(s.kyoPSW.reveal()) + "\",\"apikey\": \"" + jsonText(s.kyoKEY.reveal()) +
                 "\"}";
    login.caFile = caFile;
    login.connectTimeoutMs = kKyoConnectTimeoutMs;
    login.timeoutMs = kKyoTimeoutMs;
    limited(login);
    const platform::net::HttpResponse r = platform::net::httpRequest(login);
    if (!r.ok) {
        failed(std::string(kApi) + "/login");
        return false;
    }
    std::string jar;
    for (const auto& [name, value] : r.headers) {
        if (!vb::equalsNoCase(name, "Set-Cookie") || value.rfind("_session_id=", 0) != 0)
            continue;
        // 12 is the length of "_session_id=". In _session_id=abc; path=/ the semicolon is at 15,
        // so 3 characters are taken: abc.
        const std::string v = value.substr(
            12, value.find(';') == std::string::npos ? std::string::npos : value.find(';') - 12);
        jar += "<_session_id>" + v + "</_session_id>\r\n";
    }
    // The cookie file holds the session: its owner alone reads it, and it is gone once the
    // reading has ended, however it ends (so none is left after shut-down).
    const std::string cookies = cookieFile();
    // Declared before the file is written, so that every later exit removes it. It refers to the
    // path held in cookies, which is destroyed after it because locals go in reverse order.
    struct RemoveCookies {
        platform::FileLayer& files;
        const std::string& path;
        ~RemoveCookies() { files.removeFile(path); }
    } removeCookies{svc_.files(), cookies};
    // Written even when the login brought no cookie: the empty text then replaces any older
    // session, and the id read back is empty.
    svc_.files().replace(cookies, jar, 0600);
    const std::string session = newCOOKIE(svc_.files(), cookies);

    // The REST connection.
    if (const std::string e = platform::net::httpConnectOnly(
            base, caFile, std::min(kKyoConnectTimeoutMs, std::max(1L, leftMs())));
        !e.empty()) {
        failed(":" + std::to_string(platform::net::urlPort(base)));
        return false;
    }

    auto get = [&](const std::string& path, std::string& body) {
        platform::net::HttpRequest g;
        g.url = base + path;
        g.headers = {{"Cache-Control", "no-cache"},
                     {"Postman-Token", ""},
                     {"Host", platform::net::urlHost(base)},
                     {"User-Agent", "QMZ"},
                     {"Accept", "*/*"},
                     {"Accept-Encoding", "gzip, deflate, br"},
                     {"Connection", "keep-alive"},
                     {"Cookie", "_session_id=" + session}};
        g.acceptEncoding = "gzip, deflate, br";
        g.caFile = caFile;
        g.connectTimeoutMs = kKyoConnectTimeoutMs;
        g.timeoutMs = kKyoTimeoutMs;
        limited(g);
        // Needed because limited() grants at least 1 ms: without this test a request would still
        // go out after the time is up.
        if (leftMs() == 0) {
            failed(path);
            return false;
        }
        platform::net::HttpResponse a = platform::net::httpRequest(g);
        if (!a.ok) {
            failed(path);
            return false;
        }
        // Converted here once, so the tokens, the window lists and the log lines all hold
        // Windows-1252 text.
        body = platform::utf8ToCp1252(a.body);
        return true;
    };

    platform::WindowState& w = svc_.window();
    std::string body;
    if (!get(std::string(kApi) + "/status", body))
        return false;
    KyoTokens colo, tray;
    json_STATUS(body, tray);
    shown(w.lstTRAY, tray);
    // No tokens give [||], a count that is not a multiple of three gives an empty text, and from
    // six tokens only the first three are used.
    std::string status = "[||]";
    if (tray.size() % 3 != 0) {
        status.clear();
    } else if (tray.size() >= 3) {
        status = "[" + json_STRIPPER(tray[0]) + "|" + json_STRIPPER(tray[1]) + "|" +
                 json_STRIPPER(tray[2]) + "]";
    }
    lines.push_back("  [status    ]" + status);

    if (!get(std::string(kApi) + "/consumables", body))
        return false;
    json_CONSUMABLES(body, colo, tray);
    shown(w.lstCOLO, colo);
    shown(w.lstTRAY, tray);
    // The group sizes must equal the number of keys collected by json_CONSUMABLES, 4 for ink and 7
    // for paper; a key added there has to be counted here.
    lines.push_back("  [ink       ]" + kyoEntries(colo, 4));
    lines.push_back("  [paper     ]" + kyoEntries(tray, 7));
    lines.push_back("  ------------");

    // lstTRAY is refilled for each list and ends up showing the last one. A failure leaves lines
    // partly filled, which is why the caller uses them only when the result is true.
    for (const JobList& j : kJobLists) {
        if (!get(std::string(kApi) + j.path, body))
            return false;
        json_APIPARSER(body, j.keys(), tray);
        shown(w.lstTRAY, tray);
        lines.push_back(j.label + kyoEntries(tray, 7, j.dateAt));
    }
    return true;
}

void PrintServerLog::kyolOGGA() {
    const platform::DateTime now = svc_.clock().now();
    const int hour = now.hour();
    // Both hours are included, so an end of 18 still logs at 18:59. The start must not be later
    // than the end, or no hour passes.
    if (hour < settings_.i40.kyoDALLE || hour > settings_.i40.kyoALLE)
        return;
    platform::Dialogs& d = svc_.dialogs();
    platform::BusyCursor busy(d);
    std::vector<std::string> lines{kyoStampLine(now)};
    // The reading comes first in the condition, so test mode also makes the requests and fills the
    // window lists; only the writing is left out.
    if (read(lines) && !testMode()) {
        std::string block;
        for (const auto& l : lines)
            block += l + "\r\n";
        const std::string dir = folder();
        // Uses the time taken before the reading, so a reading that runs past midnight stays in
        // the file of the day in its stamp line.
        const std::string file = dir + "i40_Kyocera_LOG_" + vb::Format(now, "yyyy-mm-dd") + ".log";
        if (dir.empty() || !svc_.files().append(file, block))
            svc_.logWRITE(kKyoLogTag, ": ", "impossibile scrivere il log [" + file + "]");
    }
}

void PrintServerLog::kyolOGGAhelp() {
    platform::Dialogs& d = svc_.dialogs();
    platform::BusyCursor busy(d);
    std::string file = folder() + kKyoLegendFile;
    if (testMode()) {
        file = svc_.iniREAD("Industria40", "kyoGUIDAtest");
        if (file.empty())
            file = svc_.tempPERC() + kKyoLegendFile;
    }
    std::string text = kyoStampLine(svc_.clock().now()) + "\r\n";
    for (const auto& l : kyoLegendLines())
        text += l + "\r\n";
    // An empty folder leaves just the bare file name, which is refused here. The legend is
    // appended, so earlier ones stay in the file, each under its own stamp line.
    const bool written = !file.empty() && file != kKyoLegendFile && svc_.files().append(file, text);
    // Ended before the question, so that the busy cursor is gone while the user answers.
    busy.end();
    if (!written) {
        svc_.logWRITE(kKyoLogTag, ": ", "impossibile scrivere la guida [" + file + "]");
        return;
    }
    if (d.msgBox("Il file con i nomi dei capi è stato creato.\r\n\r\nVuoi aprirlo?",
                 platform::Buttons::YesNo, platform::Icon::Question,
                 "Creazione guida LOG") == platform::Answer::Yes)
        svc_.processes().shellOPEN(file);
}

} // namespace vorn::backoffice
