// The orders interface client against a recording HTTP stub on 127.0.0.1: the bodies and
// headers of each request, the find-or-create rules of jsonCOMMESSA and jsonSTAMPA, the
// answers read by the fixed cuts, and the failure answers with the service down.

#include "backoffice/orders_client.h"

#include "backoffice/http_stub.h"
#include "shell/shell_fixture.h"
#include "support/daily_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::test::HttpStub;
using vorn::test::RecordedRequest;
using vorn::test::ShellFixture;
using vorn::test::StubAnswer;

namespace {

// The expected requests are written out in full and compared as whole strings, so even a changed
// space in a query makes the tests fail.
const std::string kClienti =
    R"({"operationName": "clienti","variables": {},"query": "query clienti() {clienti() {id,nome,sub}}"})";
const std::string kListFull =
    R"({"operationName": "listCommesse","variables": {},"query": "query listCommesse($tl: Boolean) {listCommesse(tl: $tl) {id,cliente {id, nome}dataCreazione,lavoro,descrizione,status {id, status}}}"})";

std::string order(const std::string& id, const std::string& customer, const std::string& date,
                  const std::string& job, const std::string& status) {
    return R"({"id":")" + id + R"(","cliente":{"id":"7","nome":")" + customer +
           R"("},"dataCreazione":")" + date + R"(","lavoro":")" + job +
           R"(","descrizione":"VornSERVER","status":{"id":")" + status + R"(","status":"x"}})";
}

// With no rows this is still a well-formed answer holding an empty list, which the client must
// treat as "no order yet" and not as a failed call.
std::string orders(const std::vector<std::string>& rows) {
    std::string s = R"({"data":{"listCommesse":[)";
    for (std::size_t i = 0; i < rows.size(); ++i)
        s += (i ? "," : "") + rows[i];
    return s + "]}}";
}

// The id 7 of the second customer is the one expected in the creation request of
// FindOrCreateCases; its name is escaped here as well.
const std::string kCustomers =
    R"({"data":{"clienti":[{"id":"3","nome":"ALFA","sub":""},{"id":"7","nome":"Beta \u0026 Figli","sub":"3"}]}})";

// One client wired to its own stub and shell. The members are built in the order declared, so the
// shell services exist before the client takes them, and the client is destroyed before the stub
// and the shell it uses.
struct Rig {
    // The stub picks its answer from the text of the request body. The customer query is
    // recognised by its quoted operation name, which the other requests don't contain; whatever
    // matches none of the three tests is answered as a print registration.
    explicit Rig(std::string listAnswer, std::string customers = kCustomers)
        : stub([this, listAnswer, customers](const RecordedRequest& r) {
              StubAnswer a;
              if (r.body.find("\"clienti\"") != std::string::npos)
                  a.body = customers;
              else if (r.body.find("listCommesse") != std::string::npos)
                  a.body = listAnswer;
              else if (r.body.find("creaCommessa") != std::string::npos)
                  a.body = R"({"data":{"creaCommessa":"912"}})";
              else
                  a.body = R"({"data":{"nuovaStampa":{"id":"5501","idOperazione":"77"}}})";
              return a;
          }) {
        // The lookup reuses orders of the current month only, so this date makes 2026-12 the month
        // that the dates in the cases are measured against.
        fx.clock().set(platform::DateTime::ymd(2026, 12, 14, 17, 5, 0));
        fx.services->ini().setFileINI(fx.dir.text() + "VornSERVER_ZIRA.ini");
        // The file has to be written before initJSON reads it. url has no closing slash and
        // urlREAL has one, so that both spellings are covered; urlTEST is left out to show its
        // default.
        test::TestFolder::write(fx.dir / "VornSERVER_ZIRA.ini", "[Commessa]\r\nurl=" + stub.url() +
                                                                    "\r\nurlREAL=" + stub.url() +
                                                                    "/\r\njsessionID=4711\r\n");
        client.initJSON();
    }
    // Bodies in the order the stub recorded them, so comparing the whole vector checks the number,
    // the sequence and the content of the requests at once.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& r : stub.requests())
            out.push_back(r.body);
        return out;
    }
    ShellFixture fx{{}};
    HttpStub stub;
    OrdersClient client{*fx.services};
};

// The fields are positional: customer, sla, operator, description, job. The sla comes before the
// operator here, while bodyCreaCommessa takes the operator first.
OrderRecord record(const std::string& customer) {
    return {customer, "2", "100", "VornSERVER", "[M] Posta Estera"};
}

} // namespace

TEST(OrdersClient, InitReadsEndpointsAndListsThem) {
    Rig rig(orders({}));
    // Both addresses must end in a single /query, whether or not the INI value ends in a slash.
    EXPECT_EQ(rig.client.urlCOMMESSA(), rig.stub.url() + "/query");
    EXPECT_EQ(rig.client.endpoints().urlREAL, rig.stub.url() + "/query");
    EXPECT_EQ(rig.client.endpoints().urlTEST, "http://gestionale.vorn.invalid:5001/query");
    const auto& info = rig.fx.services->window().lvwINFO;
    ASSERT_EQ(info.count(), 4u);
    EXPECT_EQ(info.cell(0, 0), "commessa|url");
    // The list shows the value as it stands in the INI, without the /query added for the requests.
    EXPECT_EQ(info.cell(0, 1), rig.stub.url());
    EXPECT_EQ(info.cell(1, 0), "commessa|urlCE");
    EXPECT_EQ(info.cell(3, 0), "commessa|urlTEST");
    EXPECT_EQ(rig.fx.services->window().lvwCOM.sortOrder(), platform::SortOrder::Descending);
}

// The find-or-create cases: which requests go out, with which bodies, and the id answered.
TEST(OrdersClient, FindOrCreateCases) {
    // The cliente value is the id found by the customer lookup, not the name in the record. It is
    // written as a bare number, as are operatore and sla, while the two texts are quoted inside
    // the JSON string and so carry backslashes.
    const std::string crea =
        R"({"query":"mutation QMZ {creaCommessa(ci: {cliente: 7,operatore: 100,sla: 2,lavoro: \"[M] Posta Estera\",descrizione: \"VornSERVER\"})}"})";
    struct Case {
        const char* name;
        std::string list;
        std::string customer;
        std::string id;
        std::vector<std::string> bodies;
    } cases[] = {
        {"found, in progress",
         orders({order("41", "BETA & FIGLI SRL", "2026-12-01T08:00", "[M] Posta Estera", "2")}),
         "beta & figli",
         "41",
         {kListFull}},
        {"found, new",
         orders({order("42", "Beta \\u0026 Figli", "2026-12-03", "[m] posta estera (x)", "1")}),
         "Beta & Figli",
         "42",
         {kListFull}},
        {"closed order not reused",
         orders({order("43", "Beta \\u0026 Figli", "2026-12-01", "[M] Posta Estera", "4")}),
         "Beta & Figli",
         "912",
         {kListFull, kClienti, crea}},
        {"last month not reused",
         orders({order("44", "Beta \\u0026 Figli", "2026-11-30", "[M] Posta Estera", "2")}),
         "Beta & Figli",
         "912",
         {kListFull, kClienti, crea}},
        {"empty list: created", orders({}), "beta & FIGLI", "912", {kListFull, kClienti, crea}},
        // The customer lookup wants the whole name: no customer, nothing created.
        {"no such customer", orders({}), "Beta", "", {kListFull, kClienti}},
    };
    // Each case gets a fresh Rig, so no request from an earlier case is counted. In the list,
    // customer and job match without regard to case and may be longer than the text sought: "BETA
    // & FIGLI SRL" serves "beta & figli". A match costs one request; a creation costs three, in
    // the order list, customers, create.
    for (const Case& c : cases) {
        Rig rig(c.list);
        EXPECT_EQ(rig.client.jsonCOMMESSA(record(c.customer)), c.id) << c.name;
        EXPECT_EQ(rig.bodies(), c.bodies) << c.name;
        for (const auto& r : rig.stub.requests()) {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.path, "/query");
            EXPECT_EQ(r.header("Content-Type"), "application/json");
            EXPECT_EQ(r.header("Cookie"), "JSESSIONID=4711");
            // HTTP libraries often add these headers by themselves, so their absence is checked
            // explicitly.
            EXPECT_FALSE(r.has("User-Agent")) << c.name;
            EXPECT_FALSE(r.has("Accept-Encoding")) << c.name;
            EXPECT_FALSE(r.has("Expect")) << c.name;
        }
    }
}

TEST(OrdersClient, StampaRegistersThePrintOnTheOrder) {
    Rig rig(orders({order("41", "ALFA", "2026-12-01", "[M] Posta Estera", "2")}));
    // Both closing flags are "true", yet the request carries colore true and soloFronte false. The
    // quotes in the note check that it is escaped.
    PrintRecord st{"", "100", "Posta Estera \"EU\"", "1234", "FACCIATE", "INKJET", "true", "true"};
    // The result is empty here although the print was registered, and it is empty as well when no
    // order is found. The recorded request and the transcript tell the two apart.
    EXPECT_EQ(rig.client.jsonSTAMPA(record("alfa"), st), "");
    const auto b = rig.bodies();
    // One request finds the order and one registers the print; as the order exists, the customers
    // are not asked for.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(
        b[1],
        R"({"operationName": "nuovaStampa", "variables": {"oi": {"IDCommessa": 41, "operatore": "100", "note": "Posta Estera \"EU\"", "controlloQualita": false, "quantita": 1234, "unita": "FACCIATE"}, "si": {"colore": true, "tipoColore": "INKJET", "soloFronte": false} }, "query": "mutation nuovaStampa($oi: OperazioneInput!, $si: StampaInput!) {nuovaStampa(oi: $oi, si: $si) {id idOperazione}}"})");
    EXPECT_EQ(rig.fx.transcript(), "");
}

TEST(OrdersClient, ServiceDownGivesTheFailureAnswers) {
    Rig rig(orders({}));
    // Replacing the address after initJSON sends all the calls below to a port where nothing
    // listens.
    rig.client.setUrlCOMMESSA("http://127.0.0.1:" + std::to_string(test::deadPort()) + "/query");
    // The two lookups report failure as the text "False", whereas jsonCOMMESSA and jsonSTAMPA
    // return an empty string. Callers must test for the right one.
    EXPECT_EQ(rig.client.jsonFIND_COM(true, "", "", "", "2026-12"), "False");
    EXPECT_EQ(rig.client.jsonID_CLI(record("ALFA")), "False");
    EXPECT_EQ(rig.client.jsonCOMMESSA(record("ALFA")), "");
    PrintRecord st{"", "100", "x", "3", "", "", "", ""};
    EXPECT_EQ(rig.client.jsonSTAMPA(record("ALFA"), st), "");
    // One box, no answer needed.
    EXPECT_EQ(rig.fx.transcript(), " | non trovo la nuova commessa... | OK | OK\n");
    // The stub saw nothing, which confirms that the calls went to the replaced address.
    EXPECT_TRUE(rig.stub.requests().empty());
}

TEST(OrdersClient, IdsFromAnswersMustBeDigits) {
    // A customer id that would steer the mutation goes nowhere.
    Rig rig(orders({}), R"({"data":{"clienti":[{"id":"7}) {x","nome":"ALFA","sub":""}]}})");
    // The name ALFA matches, so only the form of the id stops the job: the list and the customers
    // are requested, but no creation follows.
    EXPECT_EQ(rig.client.jsonCOMMESSA(record("ALFA")), "");
    EXPECT_EQ(rig.bodies(), (std::vector<std::string>{kListFull, kClienti}));
    // An order id that is not a number is not an order.
    Rig rig2(orders({order("4x", "ALFA", "2026-12-01", "[M] Posta Estera", "1")}));
    PrintRecord st{"", "100", "x", "3", "", "", "", ""};
    rig2.client.jsonSTAMPA(record("ALFA"), st);
    EXPECT_EQ(rig2.bodies(), (std::vector<std::string>{kListFull}));
    EXPECT_NE(rig2.fx.transcript().find("non trovo la nuova commessa..."), std::string::npos);
}

TEST(OrdersClient, CreaCommessaEscapesItsTexts) {
    EXPECT_EQ(bodyCreaCommessa("3", "100", "2", "a\"b\\c", "è"),
              "{\"query\":\"mutation QMZ {creaCommessa(ci: {cliente: 3,operatore: 100,sla: 2,"
              "lavoro: \\\"a\\\\\\\"b\\\\\\\\c\\\",descrizione: \\\"\xC3\xA8\\\"})}\"}");
}

TEST(OrdersAnswers, ReadingRules) {
    // The argument has the form of the seventh cell that parseListCommesse returns, "status:" and
    // a number. An unlisted number, a missing one and an empty text all give SCONOSCIUTO.
    EXPECT_EQ(jsonSTATO_COM("status:2"), "IN LAVORAZIONE");
    EXPECT_EQ(jsonSTATO_COM("status:5"), "FATTURATA");
    for (const char* s : {"status:7", "status:", ""})
        EXPECT_EQ(jsonSTATO_COM(s), "SCONOSCIUTO") << s;

    EXPECT_EQ(readCreaCommessa(R"({"data":{"creaCommessa":"912"}})"), "912");
    // The colon in the error message must not be mistaken for the one before an id.
    EXPECT_EQ(readCreaCommessa(R"({"errors":[{"message":"x: y"}]})"), "");
    EXPECT_EQ(readCreaCommessa(""), "");

    EXPECT_EQ(readNuovaStampa(R"({"data":{"nuovaStampa":{"id":"5501","idOperazione":"77"}}})"),
              "5501");
    // Without an id this reader hands back the whole answer, where readCreaCommessa gives an empty
    // string. A non-empty result is therefore no proof of a registered print.
    EXPECT_EQ(readNuovaStampa(R"({"data":{"nuovaStampa":null}})"),
              R"({"data":{"nuovaStampa":null}})");
    // The key within the last 21 characters: the whole answer.
    EXPECT_EQ(readNuovaStampa(R"({"x":{"id":"5"}})"), R"({"x":{"id":"5"}})");
    EXPECT_EQ(readNuovaStampa(""), "");

    const auto rows = parseClienti(
        R"({"data":{"clienti":[{"id":"1","nome":"A \u0026 B","sub":""},{"id":"2","nome":"say \"hi\"","sub":"1"}]}})",
        "`");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "A & B", ""}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "say `hi`", "1"}));
    EXPECT_TRUE(parseClienti(R"({"data":{"clienti":[]}})", "`").empty());

    const auto list = parseListCommesse(orders({order("12", "X", "2026-12-01", "J", "3")}));
    ASSERT_EQ(list.size(), 1u);
    // The nested customer and status objects are flattened into eight cells. The status id keeps
    // its "status:" prefix, the form jsonSTATO_COM reads.
    EXPECT_EQ(list[0], (std::vector<std::string>{"12", "7", "X", "2026-12-01", "J", "VornSERVER",
                                                 "status:3", "x"}));
    EXPECT_TRUE(parseListCommesse(orders({})).empty());
}

// All the requests of one job share one time (ordMAXSEC): once a slow service has spent it, the
// job's later calls fail at once, without a request, with one log line; the next job has its
// time anew.
TEST(OrdersClient, TheRequestsOfOneJobEndAtTheJobsTimeLimit) {
    ShellFixture fx{{"OK", "OK"}};
    // The stub's handler changes this counter while the test reads it, hence the atomic. It is
    // declared before the stub, so it outlives the handler that refers to it.
    std::atomic<int> requests{0};
    HttpStub stub([&](const RecordedRequest&) {
        ++requests;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return StubAnswer{200, orders({}), "application/json", {}};
    });
    fx.services->ini().setFileINI(fx.dir.text() + "VornSERVER_ZIRA.ini");
    test::TestFolder::write(fx.dir / "VornSERVER_ZIRA.ini",
                            "[Commessa]\r\nurlREAL=" + stub.url() + "/\r\n");
    // The client receives the address of this object, so it is filled in first and declared ahead
    // of the client to outlive it.
    shell::PeerLimitSettings limits;
    limits.ordMAXSEC = 1;
    OrdersClient client(*fx.services, &limits);
    client.initJSON();
    // Only urlREAL points to the stub here, so the client must be switched to it. The same call
    // starts a job's time, which is why it is repeated below for the next job.
    client.useProduction();
    const PrintRecord st{"", "100", "x", "3", "", "", "", ""};
    // The order list takes 0.7 s, the customer list is cut at the 0.3 s left.
    EXPECT_EQ(client.jsonCOMMESSA(record("ALFA")), "");
    EXPECT_EQ(requests.load(), 2);
    // The rest of the job asks nothing more: the print goes unregistered, with its box.
    EXPECT_EQ(client.jsonSTAMPA(record("ALFA"), st), "");
    // Without the limit jsonSTAMPA would send its own order list and the count would rise to 3.
    EXPECT_EQ(requests.load(), 2);
    EXPECT_EQ(fx.transcript(), " | non trovo la nuova commessa... | OK | OK\n");
    const auto log = vorn::test::logRows(fx.services->window().no_lstLOG);
    // Exactly one line is expected although both jsonCOMMESSA and jsonSTAMPA ran into the limit.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.find("jsonMANAGER: richieste del lavoro oltre il tempo "
                                              "massimo di 1 s") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(log);
    // The next job asks again.
    client.useProduction();
    client.jsonCOMMESSA(record("ALFA"));
    // One further request is enough to show that the time started anew; the exact number isn't
    // fixed here.
    EXPECT_GT(requests.load(), 2);
}
