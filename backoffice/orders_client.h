// The client of the management system's orders interface (jsonMANAGER): GraphQL requests
// posted as JSON over HTTP to urlCOMMESSA, their bodies written out text by text as the
// service expects them (never re-serialised), the answers read by fixed cuts and splits
// instead of a JSON parser.
//
// The job builder calls jsonCOMMESSA (this month's order of the order record, created when
// missing) and jsonSTAMPA (the same, then the job's print registered on it); the orders panel
// posts its own requests through post(). Ids taken from an answer go into a later request
// only when they are digits; anything else counts as an error answer and is logged.
#pragma once

#include "shell/services.h"
#include "shell/settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::backoffice {

// The order record recCOMMESSA: the month's order of a customer in the management system.
struct OrderRecord {
    std::string customer; // the order customer of the parameter table
    std::string sla = "2";
    std::string operatore = "100";
    std::string descrizione = "VornSERVER";
    std::string lavoro; // the order work text
};

// The print registration recSTAMPA. Only the operator, note and quantity travel; the unit and
// colour fields are sent as fixed texts.
struct PrintRecord {
    std::string idCommessa; // numCOMMESSA
    std::string operatore = "100";
    std::string note;           // the print note of the parameter table
    std::string quantita = "1"; // the job's page total at the end of the job
    std::string unita = "FACCIATE";
    std::string tipoColore = "INKJET";
    std::string colore = "true";
    std::string soloFronte = "true";
};

// [Commessa] as initJSON reads it.
struct OrdersEndpoints {
    std::string url;     // the `url` key as read (empty when absent)
    std::string urlCE;   // the address in use: url or its default, "/" ensured, + "query"
    std::string urlREAL; // production endpoint
    std::string urlTEST; // test endpoint (listed only)
};

// Built-in addresses of the management system (site values, set in the INI).
inline constexpr const char* kOrdersUrlDefault = "http://gestionale.vorn.invalid:3001/";
inline constexpr const char* kOrdersUrlRealDefault = "http://gestionale.vorn.invalid:3001/";
inline constexpr const char* kOrdersUrlTestDefault = "http://gestionale.vorn.invalid:5001/";
// Seconds an orders request may take (connect, whole exchange).
inline constexpr long kOrdersConnectTimeoutMs = 5000;
inline constexpr long kOrdersTimeoutMs = 20000;

inline constexpr const char* kNoOrderBox = "non trovo la nuova commessa...";

// --- request bodies, byte for byte ---
std::string bodyClienti();
std::string bodyListCommesseFull();
std::string bodyListCommesseShort();
// The values go in as given; callers check that customer id, operator and service level are
// digits. Job text and description are escaped for the GraphQL string inside the JSON string.
std::string bodyCreaCommessa(const std::string& customerId, const std::string& operatore,
                             const std::string& sla, const std::string& lavoro,
                             const std::string& descrizione);
std::string bodyNuovaStampa(const std::string& orderId, const std::string& operatore,
                            const std::string& note, const std::string& quantita,
                            const std::string& unita, const std::string& tipoColore,
                            const std::string& colore, const std::string& soloFronte);
// The sample order of the panel's jsonTEST.
std::string bodySample();

// --- answers ---
// A clienti answer as rows of (id, name, sub). `escapedQuote`: what an escaped quote inside
// a value becomes ("`" for the customer lookup; "\\\"" keeps it as written, for the panel).
std::vector<std::vector<std::string>> parseClienti(std::string_view answer,
                                                   std::string_view escapedQuote);
// A full listCommesse answer as order rows of eight fields (rows of fewer than seven skipped).
std::vector<std::vector<std::string>> parseListCommesse(std::string_view answer);
// A short listCommesse answer as rows of (order id, customer id, customer name).
std::vector<std::vector<std::string>> parseListCommesseShort(std::string_view answer);
// creaCommessa: the id of an answer of exactly three colon-separated pieces, else "".
std::string readCreaCommessa(std::string_view answer);
// nuovaStampa: the id after the key "id", or the whole answer (see the rules).
std::string readNuovaStampa(std::string_view answer);
// The status name of field 6 of an order row ("status:2" gives "IN LAVORAZIONE").
std::string jsonSTATO_COM(std::string_view field6);

// The content of a JSON string for a program text: UTF-8, with quote, backslash and control
// characters escaped.
std::string jsonText(std::string_view cp1252);

// Whether the text is one or more decimal digits.
bool isDigits(std::string_view text);

class OrdersClient {
public:
    // `limits`: ordMAXSEC, the time all the requests of one job may take together, read before
    // each job (none: 120 s).
    explicit OrdersClient(shell::Services& services,
                          const shell::PeerLimitSettings* limits = nullptr);

    // Reads [Commessa] url, urlREAL, urlTEST and the session cookie, sets urlCOMMESSA to the
    // url endpoint, adds the four info rows and sets lvwCLI and lvwCOM to sort descending.
    void initJSON();
    // Before each job: the production endpoint, and the job's time for its requests anew.
    void useProduction();

    const std::string& urlCOMMESSA() const { return urlCOMMESSA_; }
    void setUrlCOMMESSA(std::string url) { urlCOMMESSA_ = std::move(url); }
    const OrdersEndpoints& endpoints() const { return endpoints_; }

    // One request: the JSON body posted to urlCOMMESSA with the session cookie (not for the
    // sample request). nullopt when the request failed, also when the job's time for its
    // requests is spent (then no request is made; one log line per job says so).
    std::optional<std::string> post(const std::string& body, bool withCookie = true) const;

    // --- the operations of the job builder ---
    // The id (digits) of this month's open order of the record, created when there is none;
    // "" when neither worked.
    std::string jsonCOMMESSA(const OrderRecord& recCOMMESSA);
    // jsonCOMMESSA, then the print registered on the order; without an order the box
    // "non trovo la nuova commessa..." and nothing registered. Always "".
    std::string jsonSTAMPA(const OrderRecord& recCOMMESSA, const PrintRecord& recSTAMPA);

    // --- the single requests ---
    // Order id of the first matching order; "" when none matches; "False" on a failed request.
    std::string jsonFIND_COM(bool openOnly, const std::string& customer,
                             const std::string& description, const std::string& jobText,
                             const std::string& month);
    // Customer id for record field 0; "" when none matches; "False" on a failed request.
    std::string jsonID_CLI(const OrderRecord& rec);
    std::string jsonNEW_COM(const std::string& customerId, const std::string& sla,
                            const std::string& operatore, const std::string& descrizione,
                            const std::string& lavoro);
    std::string jsonCREA_COM(const std::string& customerId, const std::string& sla,
                             const std::string& operatore, const std::string& descrizione,
                             const std::string& lavoro);
    bool jsonNEW_STAMPA(const std::string& orderId, const std::string& operatore,
                        const std::string& note, const std::string& quantita,
                        const std::string& unita, const std::string& tipoColore,
                        const std::string& colore, const std::string& soloFronte);
    std::string jsonPOST_STAMPA(const std::string& orderId, const std::string& operatore,
                                const std::string& note, const std::string& quantita,
                                const std::string& unita, const std::string& tipoColore,
                                const std::string& colore, const std::string& soloFronte);

private:
    // The find-or-create of jsonCOMMESSA; "False" when the order list could not be read.
    std::string findOrCreate(const OrderRecord& rec);
    void logRefused(std::string_view what, std::string_view value);

    shell::Services& svc_;
    OrdersEndpoints endpoints_;
    std::string urlCOMMESSA_;
    std::string cookie_; // JSESSIONID value; never logged
    const shell::PeerLimitSettings* limits_;
    long jobMaxMs_ = 120000;
    // What is left of the job's time: each request takes what it lasted.
    mutable long jobLeftMs_;
    mutable bool jobSpentLogged_ = false;
};

} // namespace vorn::backoffice
