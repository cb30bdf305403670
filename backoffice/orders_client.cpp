/*
 * Finds or creates a job's order at the order service and adds a print operation to it, by POST
 * requests. jsonCOMMESSA and jsonSTAMPA both go through findOrCreate, which lists the orders and,
 * if none fits, looks up the customer and creates one. Bodies are assembled as text and answers
 * are taken apart by splitting text at fixed separators, so a body's field list and its parser
 * must change together. Requests share one time budget, which useProduction restarts. initJSON
 * must run before useProduction, because it sets the address in use back to urlCE.
 */
#include "backoffice/orders_client.h"

#include "platform/codec.h"
#include "platform/net/http_client.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/info_report.h"

#include <algorithm>
#include <chrono>

namespace vorn::backoffice {

namespace {

constexpr const char* kSection = "Commessa";

// n separators give n + 1 parts, empty ones included, so an empty text gives one empty part;
// readCreaCommessa relies on the exact number. The separator must not be empty: it would match at
// the same place forever.
std::vector<std::string> splitAll(std::string_view s, std::string_view at) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    for (;;) {
        const auto hit = s.find(at, pos);
        if (hit == std::string_view::npos) {
            parts.emplace_back(s.substr(pos));
            return parts;
        }
        parts.emplace_back(s.substr(pos, hit - pos));
        pos = hit + at.size();
    }
}

// The text between the array's opening "[" and its closing "]": the envelope of a data answer
// cut away. No array: nothing.
std::string_view arrayBody(std::string_view answer) {
    // The first "[" and the last "]" are taken, so brackets inside values stay in the text. An
    // empty array gives an empty view, from which listRows makes no rows. The view points into the
    // caller's text, which must outlive it.
    const auto open = answer.find('[');
    const auto close = answer.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return {};
    return answer.substr(open + 1, close - open - 1);
}

std::string dropChars(std::string s, std::string_view chars) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (chars.find(c) == std::string_view::npos)
            out += c;
    return out;
}

// A field as split from a row: every leading key prefix ("key": with its quotes) removed,
// then the quotes around the value.
std::string stripKeys(std::string field) {
    // Loops because a nested object leaves two keys in front of one value once its brace is
    // dropped: "cliente":"id":"5 loses "cliente": and then "id":, leaving "5. The key's opening
    // quote is optional, since splitting at "," has already taken it from every field but the
    // first. A value such as 12:30 stays whole, as no quote stands before its colon.
    for (;;) {
        std::size_t i = 0;
        if (i < field.size() && field[i] == '"')
            ++i;
        std::size_t j = i;
        while (j < field.size() && field[j] != '"' && field[j] != ':')
            ++j;
        if (j + 1 < field.size() && field[j] == '"' && field[j + 1] == ':' && j > i)
            field.erase(0, j + 2);
        else
            break;
    }
    return field;
}

std::string unquote(std::string field) {
    // Takes at most one quote from each end. The second test looks at the shortened text, so a
    // lone quote ends as an empty string.
    if (!field.empty() && field.front() == '"')
        field.erase(0, 1);
    if (!field.empty() && field.back() == '"')
        field.pop_back();
    return field;
}

} // namespace

std::string jsonText(std::string_view cp1252) {
    const std::string utf8 = platform::cp1252ToUtf8(cp1252);
    std::string out;
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

// A GraphQL string literal's content inside a JSON string: the GraphQL escapes first, then
// the JSON ones, so a quote in the text reaches the service as \" inside the GraphQL string.
std::string graphQlInJson(std::string_view cp1252) {
    // The text a"b becomes a\"b for GraphQL and then a\\\"b for JSON. The service undoes the two
    // layers in reverse order and gets a"b again.
    std::string gql;
    for (char c : cp1252) {
        if (c == '"' || c == '\\')
            gql += '\\';
        gql += c;
    }
    return jsonText(gql);
}

bool isBoolWord(std::string_view s) { return s == "true" || s == "false"; }

// A base address with or without its final slash gives the same result; an empty value becomes
// "/query", which is why initJSON puts in the default first.
std::string endpoint(std::string value) {
    if (value.empty() || value.back() != '/')
        value += '/';
    return value + "query";
}

} // namespace

// Accepts ASCII digits only: signs, blanks, decimals and the empty text fail. It guards the values
// that go into request bodies without quotes or escaping.
bool isDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// --- bodies ---

std::string bodyClienti() {
    // The order of the selected fields is the column order of parseClienti's rows: jsonID_CLI
    // reads the id from column 0 and the name from column 1.
    return R"({"operationName": "clienti","variables": {},"query": "query clienti() {clienti() {id,nome,sub}}"})";
}

std::string bodyListCommesseFull() {
    // Flattened by parseListCommesse, a row has these columns: 0 order id, 1 customer id, 2
    // customer name, 3 creation date, 4 lavoro, 5 descrizione, 6 status id, 7 status text.
    // jsonFIND_COM addresses them by number, so a field added or moved here shifts its filters.
    return R"({"operationName": "listCommesse","variables": {},"query": "query listCommesse($tl: Boolean) {listCommesse(tl: $tl) {id,cliente {id, nome}dataCreazione,lavoro,descrizione,status {id, status}}}"})";
}

std::string bodyListCommesseShort() {
    // Gives three columns: order id, customer id and customer name, the minimum
    // parseListCommesseShort asks of a row.
    return R"({"operationName": "listCommesse","variables": {},"query": "query listCommesse($tl: Boolean) {listCommesse(tl: $tl) {id,cliente {id,nome}}}"})";
}

std::string bodyCreaCommessa(const std::string& customerId, const std::string& operatore,
                             const std::string& sla, const std::string& lavoro,
                             const std::string& descrizione) {
    // The values sit inside the query text itself. The first three go in bare, so the caller must
    // have checked them; the two texts stand in a GraphQL string within a JSON string and need
    // both escapes of graphQlInJson.
    return R"({"query":"mutation QMZ {creaCommessa(ci: {cliente: )" + customerId +
           ",operatore: " + operatore + ",sla: " + sla + R"(,lavoro: \")" + graphQlInJson(lavoro) +
           R"(\",descrizione: \")" + graphQlInJson(descrizione) + R"(\"})}"})";
}

std::string bodyNuovaStampa(const std::string& orderId, const std::string& operatore,
                            const std::string& note, const std::string& quantita,
                            const std::string& unita, const std::string& tipoColore,
                            const std::string& colore, const std::string& soloFronte) {
    // Here the values travel as GraphQL variables, not in the query text, so one JSON escape is
    // enough for the texts. orderId, quantita, colore and soloFronte go in bare and must be
    // checked by the caller. colore comes before tipoColore in the body but after it in the
    // parameters, and as both are strings a swap would compile.
    return R"({"operationName": "nuovaStampa", "variables": {"oi": {"IDCommessa": )" + orderId +
           R"(, "operatore": ")" + jsonText(operatore) + R"(", "note": ")" + jsonText(note) +
           R"(", "controlloQualita": false, "quantita": )" + quantita + R"(, "unita": ")" +
           jsonText(unita) + R"("}, "si": {"colore": )" + colore + R"(, "tipoColore": ")" +
           jsonText(tipoColore) + R"(", "soloFronte": )" + soloFronte +
           R"(} }, "query": "mutation nuovaStampa($oi: OperazioneInput!, $si: StampaInput!) {nuovaStampa(oi: $oi, si: $si) {id idOperazione}}"})";
}

std::string bodySample() {
    return R"({"id_cliente": 1,"id_operatore": 100,"id_status": 1,"ricorrente": false,"arrivo_materiale": null,"sla": null,"lavoro": "breve testo che identifica il lavoro","descrizione:": "descrizione libera"})";
}

// --- answers ---

namespace {

// The rows of a list answer's array body: the objects between "},{", each cut at `fieldSep`
// into the fields that `field(text, index)` makes; rows of fewer than `minFields` fields are
// dropped.
template <class Field>
std::vector<std::vector<std::string>> listRows(std::string_view body, std::string_view fieldSep,
                                               std::size_t minFields, Field&& field) {
    std::vector<std::vector<std::string>> rows;
    if (body.empty())
        return rows;
    // A row that ends in a nested object closes with "}},{"; the split takes the second brace and
    // dropChars removes the first. Braces go before the fields are cut, so nested fields line up
    // with the others in one flat row. Braces inside values are lost as well.
    for (const std::string& row : splitAll(body, "},{")) {
        std::vector<std::string> fields;
        const auto parts = splitAll(dropChars(row, "{}"), fieldSep);
        for (std::size_t i = 0; i < parts.size(); ++i)
            fields.push_back(field(parts[i], i));
        if (fields.size() >= minFields)
            rows.push_back(std::move(fields));
    }
    return rows;
}

} // namespace

std::vector<std::vector<std::string>> parseClienti(std::string_view answer,
                                                   std::string_view escapedQuote) {
    // Escaped quotes are replaced before the split, so that a quote inside a name is not read as
    // the end of a value. jsonID_CLI passes a backtick, so such a name is found only if
    // rec.customer has a backtick in the same place.
    std::string text = platform::utf8ToCp1252(answer);
    text = vb::Replace(text, "\\u0026", "&");
    text = vb::Replace(text, "\\\"", escapedQuote);
    // Values keep an escaped quote as written; the quotes that framed them are gone.
    return listRows(arrayBody(text), "\",\"", 2,
                    [](const std::string& f, std::size_t) { return unquote(stripKeys(f)); });
}

std::vector<std::vector<std::string>> parseListCommesse(std::string_view answer) {
    std::string text = platform::utf8ToCp1252(answer);
    text = vb::Replace(text, "\\u0026", "&");
    // The separator here is a quote and a comma, without the next opening quote, so it also cuts
    // before a value or key that has none. At least 7 fields are required because the status id in
    // column 6 is needed; the status text after it may be absent.
    return listRows(arrayBody(text), "\",", 7, [](const std::string& f, std::size_t i) {
        std::string value = dropChars(stripKeys(f), "\"");
        // The status object's id keeps its key: "status:" + id.
        return i == 6 ? "status:" + value : value;
    });
}

std::vector<std::vector<std::string>> parseListCommesseShort(std::string_view answer) {
    std::string text = platform::utf8ToCp1252(answer);
    // The envelope with the first order's opening brace, and the array's end.
    if (text.size() <= 30)
        return {};
    // Cuts by position: 26 characters is the length of {"data":{"listCommesse":[{ and the last 4
    // are }]}}, so extra blanks in the answer would shift the cut. An empty list answers with 28
    // characters and is caught by the length test above.
    text = text.substr(26, text.size() - 30);
    text = vb::Replace(text, "\\u0026", "&");
    return listRows(text, "\",\"", 3, [](const std::string& f, std::size_t) {
        return dropChars(stripKeys(f), "\"");
    });
}

std::string readCreaCommessa(std::string_view answer) {
    // {"data":{"creaCommessa":"123"}} splits into three pieces, the last being "123"}} with 7
    // characters; taking 7 - 4 = 3 from position 1 gives 123. An answer with more colons, such as
    // a longer error text, gives "". The test for 4 characters keeps the unsigned subtraction from
    // wrapping.
    const auto pieces = splitAll(answer, ":");
    if (answer.empty() || pieces.size() != 3 || pieces[2].size() < 4)
        return "";
    return platform::utf8ToCp1252(pieces[2].substr(1, pieces[2].size() - 4));
}

std::string readNuovaStampa(std::string_view answer) {
    if (answer.empty())
        return "";
    const std::string text = platform::utf8ToCp1252(answer);
    // The limit of 21 characters before the end keeps the fixed cut below inside the text. If the
    // key is missing or stands too near the end, the whole converted answer is returned, so a
    // non-empty result need not be an id.
    const int64_t at = vb::InStr(text, "\"id\":", vb::Compare::Text); // 1-based, 0 = none
    if (at == 0 || at > static_cast<int64_t>(text.size()) - 21)
        return text;
    // Skips the 6 characters of "id":" and looks at the next 10. From 55","idOpe the cut at the
    // closing quote and comma leaves 55.
    std::string value = text.substr(static_cast<std::size_t>(at - 1) + 6, 10);
    if (const auto cut = value.find("\","); cut != std::string::npos)
        value.erase(cut);
    return value;
}

std::string jsonSTATO_COM(std::string_view field6) {
    if (field6.empty())
        return "SCONOSCIUTO";
    // Only the last character counts, so the "status:" prefix set by parseListCommesse does not
    // matter: "status:2" gives "IN LAVORAZIONE".
    switch (field6.back()) {
    case '1':
        return "NUOVA";
    case '2':
        return "IN LAVORAZIONE";
    case '3':
        return "SOSPESA";
    case '4':
        return "CONCLUSA";
    case '5':
        return "FATTURATA";
    default:
        return "SCONOSCIUTO";
    }
}

// --- the client ---

OrdersClient::OrdersClient(shell::Services& services, const shell::PeerLimitSettings* limits)
    : svc_(services), limits_(limits), jobLeftMs_(jobMaxMs_) {
    // Built-in addresses serve until initJSON reads the settings. `limits` may be null; it is kept
    // as a pointer and read at each useProduction, so it must stay valid as long as the client.
    endpoints_.urlCE = endpoint(kOrdersUrlDefault);
    endpoints_.urlREAL = endpoint(kOrdersUrlRealDefault);
    endpoints_.urlTEST = endpoint(kOrdersUrlTestDefault);
    urlCOMMESSA_ = endpoints_.urlCE;
}

void OrdersClient::initJSON() {
    auto read = [this](const char* key, const char* def) {
        std::string v = svc_.iniREAD(kSection, key);
        return endpoint(v.empty() ? std::string(def) : v);
    };
    // The raw setting, kept for the information list only: it can be empty there while urlCE, read
    // from the same key, shows the default.
    endpoints_.url = svc_.iniREAD(kSection, "url");
    endpoints_.urlREAL = read("urlREAL", kOrdersUrlRealDefault);
    endpoints_.urlTEST = read("urlTEST", kOrdersUrlTestDefault);
    endpoints_.urlCE = read("url", kOrdersUrlDefault);
    cookie_ = svc_.iniREAD(kSection, "jsessionID");
    urlCOMMESSA_ = endpoints_.urlCE;

    platform::ListTable& info = svc_.window().lvwINFO;
    vorn::shell::addINFO(info, "commessa|url", endpoints_.url, false);
    vorn::shell::addINFO(info, "commessa|urlCE", endpoints_.urlCE, false);
    vorn::shell::addINFO(info, "commessa|urlREAL", endpoints_.urlREAL, false);
    vorn::shell::addINFO(info, "commessa|urlTEST", endpoints_.urlTEST, false);
    svc_.window().lvwCLI.sort(0, platform::SortOrder::Descending);
    svc_.window().lvwCOM.sort(0, platform::SortOrder::Descending);
}

void OrdersClient::useProduction() {
    urlCOMMESSA_ = endpoints_.urlREAL;
    // A missing limits object or a limit of 0 or less means 120 s; ordMAXSEC = 45 gives 45000 ms.
    // Without this call at the start of a job, its requests would go on using up what the previous
    // job left.
    jobMaxMs_ = long{limits_ && limits_->ordMAXSEC > 0 ? limits_->ordMAXSEC : 120} * 1000;
    jobLeftMs_ = jobMaxMs_;
    jobSpentLogged_ = false;
}

std::optional<std::string> OrdersClient::post(const std::string& body, bool withCookie) const {
    // Logs once per budget, however many requests are turned away after it has run out;
    // useProduction rearms the message.
    auto spent = [this] {
        if (!jobSpentLogged_)
            svc_.logWRITE("    jsonMANAGER", ": ",
                          "richieste del lavoro oltre il tempo massimo di " +
                              std::to_string(jobMaxMs_ / 1000) + " s");
        jobSpentLogged_ = true;
        return std::nullopt;
    };
    if (jobLeftMs_ <= 0)
        return spent();
    platform::net::HttpRequest rq;
    rq.method = "POST";
    rq.url = platform::cp1252ToUtf8(urlCOMMESSA_);
    rq.headers.emplace_back("Content-Type", "application/json");
    if (withCookie)
        rq.headers.emplace_back("Cookie", "JSESSIONID=" + cookie_);
    rq.body = body;
    // Both timeouts are capped by what is left: if earlier requests used 100 s of 120, this one
    // gets 20000 ms at most.
    rq.connectTimeoutMs = std::min(kOrdersConnectTimeoutMs, jobLeftMs_);
    rq.timeoutMs = std::min(kOrdersTimeoutMs, jobLeftMs_);
    rq.stop = &svc_.stopRequest();
    // The steady clock is used so that a change of the system time cannot lengthen or shorten the
    // budget.
    const auto started = std::chrono::steady_clock::now();
    platform::net::HttpResponse r = platform::net::httpRequest(rq);
    jobLeftMs_ -= static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count());
    // A request that failed as the budget ran out is reported as time exceeded; one that succeeded
    // is still returned, even if it used up the rest.
    if (!r.ok && jobLeftMs_ <= 0)
        return spent();
    if (!r.ok)
        return std::nullopt; // the error text is dropped, as the service's callers expect
    return std::move(r.body);
}

void OrdersClient::logRefused(std::string_view what, std::string_view value) {
    // Shortened to 40 characters and freed of control characters, so that a refused value cannot
    // break the log line.
    std::string shown(value.substr(0, 40));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    svc_.logWRITE("    jsonMANAGER", ": ", std::string(what) + " non valido [" + shown + "]");
}

std::string OrdersClient::jsonFIND_COM(bool openOnly, const std::string& customer,
                                       const std::string& description, const std::string& jobText,
                                       const std::string& month) {
    // Three outcomes: "False" when the request failed, "" when no order fits, otherwise the order
    // id. findOrCreate depends on the difference, since only "" may lead to a new order.
    const auto answer = post(bodyListCommesseFull());
    if (!answer)
        return "False";
    const std::string cu = vb::UCase(customer), de = vb::UCase(description),
                      jo = vb::UCase(jobText);
    for (const auto& row : parseListCommesse(*answer)) {
        // Returns a reference, so the text for a missing column has to be static; a local one
        // would be gone on return.
        auto field = [&row](std::size_t i) -> const std::string& {
            static const std::string empty;
            return i < row.size() ? row[i] : empty;
        };
        // Customer, job text and description need only be contained in the order's field, letter
        // case ignored, and an empty filter lets every order pass: "alfa" also finds "Alfa Nord".
        if (!cu.empty() && vb::UCase(field(2)).find(cu) == std::string::npos)
            continue;
        if (!jo.empty() && vb::UCase(field(4)).find(jo) == std::string::npos)
            continue;
        if (!de.empty() && vb::UCase(field(5)).find(de) == std::string::npos)
            continue;
        // The month is compared even when the other filters are empty. A date starting
        // "2031-04-17" is cut to "2031-04", the form findOrCreate passes.
        if (field(3).substr(0, 7) != month)
            continue;
        if (openOnly) {
            const std::string st = jsonSTATO_COM(field(6));
            if (st != "NUOVA" && st != "IN LAVORAZIONE")
                continue;
        }
        // The first fitting order in the service's own sequence wins.
        return field(0);
    }
    return "";
}

std::string OrdersClient::jsonID_CLI(const OrderRecord& rec) {
    const auto answer = post(bodyClienti());
    if (!answer)
        return "False";
    // The whole name must match here, letter case aside, unlike the containment test of
    // jsonFIND_COM. A customer found there by part of the name may therefore not be found here.
    const std::string name = vb::UCase(rec.customer);
    for (const auto& row : parseClienti(*answer, "`"))
        if (row.size() >= 2 && vb::UCase(row[1]) == name)
            return row[0];
    return "";
}

std::string OrdersClient::jsonNEW_COM(const std::string& customerId, const std::string& sla,
                                      const std::string& operatore, const std::string& descrizione,
                                      const std::string& lavoro) {
    return jsonCREA_COM(customerId, sla, operatore, descrizione, lavoro);
}

std::string OrdersClient::jsonCREA_COM(const std::string& customerId, const std::string& sla,
                                       const std::string& operatore, const std::string& descrizione,
                                       const std::string& lavoro) {
    // Customer id, operator and service level travel bare: only digits may go there.
    if (!isDigits(customerId)) {
        logRefused("id cliente", customerId);
        return "";
    }
    // Mind the order of the strings: this method takes sla before operatore and descrizione before
    // lavoro, while bodyCreaCommessa takes them the other way round. The compiler would not notice
    // a swap.
    if (!isDigits(operatore) || !isDigits(sla)) {
        logRefused("operatore/sla", operatore + "/" + sla);
        return "";
    }
    const auto answer = post(bodyCreaCommessa(customerId, operatore, sla, lavoro, descrizione));
    if (!answer)
        return "";
    return readCreaCommessa(*answer);
}

bool OrdersClient::jsonNEW_STAMPA(const std::string& orderId, const std::string& operatore,
                                  const std::string& note, const std::string& quantita,
                                  const std::string& unita, const std::string& tipoColore,
                                  const std::string& colore, const std::string& soloFronte) {
    return !jsonPOST_STAMPA(orderId, operatore, note, quantita, unita, tipoColore, colore,
                            soloFronte)
                .empty();
}

std::string OrdersClient::jsonPOST_STAMPA(const std::string& orderId, const std::string& operatore,
                                          const std::string& note, const std::string& quantita,
                                          const std::string& unita, const std::string& tipoColore,
                                          const std::string& colore,
                                          const std::string& soloFronte) {
    if (!isDigits(orderId)) {
        logRefused("id commessa", orderId);
        return "";
    }
    // colore and soloFronte must be exactly "true" or "false" in small letters, since they become
    // JSON booleans. The operator is not checked for digits here, as this body sends it as an
    // escaped string.
    if (!isDigits(quantita) || !isBoolWord(colore) || !isBoolWord(soloFronte)) {
        logRefused("quantita/colore/soloFronte", quantita + "/" + colore + "/" + soloFronte);
        return "";
    }
    const auto answer = post(
        bodyNuovaStampa(orderId, operatore, note, quantita, unita, tipoColore, colore, soloFronte));
    if (!answer)
        return "";
    return readNuovaStampa(*answer);
}

std::string OrdersClient::findOrCreate(const OrderRecord& rec) {
    const std::string month = vb::Format(svc_.clock().now(), "yyyy-mm");
    // Only new orders and those in progress are considered, so a suspended or closed one with the
    // same texts leads to a new order. "mm" after "yyyy-" is the month.
    std::string id = jsonFIND_COM(true, rec.customer, rec.descrizione, rec.lavoro, month);
    // With the list unknown, creating could double an existing order, so a failed request ends the
    // run here.
    if (id == "False")
        return "False";
    if (id.empty()) {
        const std::string customer = jsonID_CLI(rec);
        // A failed or empty lookup creates nothing: there is no customer to create it for.
        if (customer == "False" || customer.empty())
            return "";
        id = jsonNEW_COM(customer, rec.sla, rec.operatore, rec.descrizione, rec.lavoro);
    }
    // Catches ids that the position-based parsers cut from an unexpected answer: a null from the
    // create request, read as null}}, comes out of readCreaCommessa as "ul" and is refused here.
    if (!id.empty() && !isDigits(id)) {
        logRefused("id commessa", id);
        return "";
    }
    return id;
}

std::string OrdersClient::jsonCOMMESSA(const OrderRecord& recCOMMESSA) {
    const std::string id = findOrCreate(recCOMMESSA);
    // Callers get "" for both a failed request and an order neither found nor created; the "False"
    // mark stays inside the class.
    return id == "False" ? std::string() : id;
}

std::string OrdersClient::jsonSTAMPA(const OrderRecord& recCOMMESSA, const PrintRecord& recSTAMPA) {
    const std::string id = findOrCreate(recCOMMESSA);
    // Both "" and "False" mean there is no order to attach the print operation to, and the user is
    // told by the message box.
    if (!id.empty() && id != "False") {
        jsonNEW_STAMPA(id, recSTAMPA.operatore, recSTAMPA.note, recSTAMPA.quantita, "FACCIATE",
                       "INKJET", "true", "false");
    } else {
        svc_.dialogs().msgBox(kNoOrderBox, platform::Buttons::OK, platform::Icon::None, "");
    }
    // The result is "" on both paths, so a caller cannot tell from it whether the operation was
    // added.
    return "";
}

} // namespace vorn::backoffice
