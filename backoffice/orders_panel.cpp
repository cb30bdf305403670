/*
 * Runs the orders panel: requests go out through the orders client, and the answers fill the
 * window's list tables, the customer box and the fields a new order is built from. The selected
 * row of cmbCLI supplies txtCLI through its item data, and jsonPOST_COM hands that id on with the
 * other fields, so customers have to be loaded before one can be found by name. Both reloads write
 * to lstDATA, which keeps the rows of whichever succeeded last. Reloads and order creation set the
 * busy colour and handle waiting events first, because the request blocks until it is answered or
 * fails.
 */
#include "backoffice/orders_panel.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace vorn::backoffice {

namespace {

// Pads an id with zeros, "42" to "00042", so that ids of up to five digits compare as text in the
// same order as they do as numbers.
std::string five(const std::string& digits) {
    return vb::Format(std::string_view(digits), "00000");
}

// The separator goes before every field but the first, so an empty field keeps its place: "12", ""
// and "x" give 12§§x. The byte A7 is § in Windows-1252, not in UTF-8.
std::string joined(const std::vector<std::string>& fields) {
    std::string s;
    for (std::size_t i = 0; i < fields.size(); ++i)
        s += (i ? "\xA7" : "") + fields[i]; // "§"
    return s;
}

} // namespace

OrdersPanel::OrdersPanel(shell::Services& services, OrdersClient& client, OrdersPanelHost& host)
    : svc_(services), client_(client), host_(host) {
    platform::WindowState& w = svc_.window();
    // The reloads add their cells in this column order, and jsonGET_COM reads the order id back
    // from column 1, so a moved column has to be moved there too.
    w.lvwCLI.setColumns({"#", "id", "nome", "sub_cliente_di"});
    w.lvwCOM.setColumns({"#", "id", "cod cli", "cliente"});
}

void OrdersPanel::colour(uint32_t c) { host_.formBackCOLOR(c); }

void OrdersPanel::jsonGETDATALIST() {
    colour(kOrdersBusyColour);
    svc_.dialogs().processEvents();
    jsonGET_CLI();
    // Orders come second, so after two good answers lstDATA holds the order rows.
    jsonGET_COM();
    colour(kOrdersIdleColour);
}

bool OrdersPanel::jsonGET_CLI() {
    colour(kOrdersBusyColour);
    svc_.dialogs().processEvents();
    const auto answer = client_.post(bodyClienti());
    if (answer) {
        // An escaped quote stays as written here.
        const auto rows = parseClienti(*answer, "\\\"");
        platform::WindowState& w = svc_.window();
        // Cleared only once an answer has arrived, which is what keeps the old rows after a failed
        // request.
        w.lstDATA.clear();
        cmbCLI.clear();
        w.lvwCLI.clear();
        int64_t i = 0;
        for (const auto& r : rows) {
            const std::string sub = r.size() > 2 ? r[2] : std::string();
            w.lstDATA.add(joined(r));
            w.lvwCLI.add({vb::Format(++i, "00000"), five(r[0]), r[1], sub});
            const size_t item = cmbCLI.add(r[1]);
            // Item data is a number, so leading zeros are gone when txtCLI is later written from
            // it: "007" comes back as "7".
            cmbCLI.setItemData(item, static_cast<int64_t>(vb::Val(r[0])));
        }
        // The handler is called directly to bring txtCLI in line with the new selection; a reload
        // therefore replaces the customer chosen before it.
        if (!cmbCLI.empty()) {
            cmbCLI.select(0);
            cmbCLI_Click();
        }
    }
    colour(kOrdersIdleColour);
    notify();
    return answer.has_value();
}

// Besides the list this refreshes txtCOM. The id is stored padded in the row, so Val and the
// format "0" take the zeros off again: "00042" gives "42", and a list without rows gives an empty
// text.
bool OrdersPanel::jsonGET_COM() {
    colour(kOrdersBusyColour);
    svc_.dialogs().processEvents();
    const auto answer = client_.post(bodyListCommesseShort());
    platform::WindowState& w = svc_.window();
    if (answer) {
        w.lstDATA.clear();
        w.lvwCOM.clear();
        int64_t i = 0;
        for (const auto& r : parseListCommesseShort(*answer)) {
            w.lstDATA.add(joined(r));
            w.lvwCOM.add({vb::Format(++i, "00000"), five(r[0]), five(r[1]), r[2]});
        }
    }
    // From the list as it stands, whether or not the request worked.
    txtCOM = w.lvwCOM.empty() ? std::string()
                              : vb::Format(static_cast<int64_t>(vb::Val(w.lvwCOM.cell(0, 1))), "0");
    colour(kOrdersIdleColour);
    notify();
    return answer.has_value();
}

void OrdersPanel::cmbCLI_Click() {
    if (const auto sel = cmbCLI.selected())
        txtCLI = std::to_string(cmbCLI.row(*sel).itemData);
    notify();
}

std::string OrdersPanel::jsonFINDCUSTOMER(const std::string& name) {
    txtCLI.clear();
    const std::string wanted = vb::UCase(name);
    // There is no break, so a later equal name overrides an earlier one. Without a match the box
    // keeps its old selection while txtCLI stays empty: test the returned id, not the selection.
    for (size_t i = 0; i < cmbCLI.count(); ++i) {
        if (vb::UCase(cmbCLI.row(i).text()) == wanted) {
            cmbCLI.select(i);
            txtCLI = std::to_string(cmbCLI.row(i).itemData);
        }
    }
    notify();
    return txtCLI;
}

std::string OrdersPanel::jsonPOST_COM() {
    colour(kOrdersBusyColour);
    svc_.dialogs().processEvents();
    // All five arguments are strings, so the compiler cannot catch a swap: customer, service
    // level, operator, description, work text.
    const std::string id = client_.jsonCREA_COM(txtCLI, txtSLA, txtOPE, txtDES, txtLAV);
    colour(kOrdersIdleColour);
    return id;
}

std::string OrdersPanel::jsonPOST_NEWCOM(bool verbose) {
    platform::Dialogs& d = svc_.dialogs();
    auto end = [this](std::string id) {
        svc_.logWRITE("", "    JSON ", "jsonPOST_NEWCOM - FINE");
        return id;
    };
    svc_.logWRITE("", "    JSON ", "jsonPOST_NEWCOM - INIZIO");
    // The call stands left of the &&, so the order list is reloaded in both modes, but a failure
    // stops only the verbose one. The same holds for the empty customer below: without verbose the
    // order is posted regardless.
    if (!jsonGET_COM() && verbose) {
        d.msgBox("Impossibile leggere i dati in archivio\r\nper ottenere il numero della commessa.",
                 platform::Buttons::OK, platform::Icon::Exclamation, "IMPOSSIBILE AGGIORNARE");
        return end("");
    }
    if (txtCLI.empty() && verbose) {
        d.msgBox("Selezionare il cliente che ha commissionato\r\nil lavoro che si sta creando.",
                 platform::Buttons::OK, platform::Icon::Exclamation, "DATI INSUFFICIENTI");
        return end("");
    }
    if (verbose &&
        d.msgBox("Vuoi creare una commessa con i dati indicati?", platform::Buttons::YesNo,
                 platform::Icon::Question, "Creare una commessa?") == platform::Answer::No)
        return "";
    const std::string id = jsonPOST_COM();
    if (!id.empty()) {
        // Read again so that lvwCOM and txtCOM reflect the orders as they stand after the
        // creation.
        jsonGET_COM();
        if (verbose) {
            const auto sel = cmbCLI.selected();
            const std::string firm = sel ? cmbCLI.row(*sel).text() : std::string();
            d.msgBox("numero commessa:\t" + id + "\r\nnome del cliente:\t" + firm +
                         "\r\nid del cliente:\t" + txtCLI + "\r\nSLA impostata:\t" + txtSLA +
                         "\r\nnome operatore:\t" + txtOPE + "\r\nnome del lavoro:\t" + txtLAV +
                         "\r\ndescrizione job:\t" + txtDES,
                     platform::Buttons::OK, platform::Icon::Information,
                     "NUMERO COMMESSA ASSEGNATO [" + id + "]");
        }
    } else if (verbose) {
        d.msgBox("Impossibile ottenere creare una commessa.", platform::Buttons::OK,
                 platform::Icon::Critical, "OPERAZIONE ERRATA");
    }
    return end(id);
}

std::string OrdersPanel::jsonMAX_COM() {
    const auto answer = client_.post(bodyListCommesseFull());
    if (!answer)
        return "";
    // Compared as numbers, since as text "9" would beat "12". Starting from 0 is what makes an
    // empty list answer "0".
    double best = 0;
    for (const auto& r : parseListCommesse(*answer))
        best = std::max(best, vb::Val(r[0]));
    return vb::Format(static_cast<int64_t>(best), "0");
}

void OrdersPanel::jsonTEST() { (void)client_.post(bodySample(), false); }

bool OrdersPanel::getREPLY(std::string& reply) {
    // The seconds-since-midnight timer, and a steady clock beside it so a stopped test clock
    // cannot keep the wait going.
    const double start = svc_.clock().timer();
    const auto steadyStart = std::chrono::steady_clock::now();
    for (;;) {
        if (replyBuffer.find_first_of("\r\n") != std::string::npos)
            break;
        // The timer restarts at midnight: a start at 86398 and a reading of 1 give -86397, and
        // adding 86400 makes it the true 3 seconds.
        double elapsed = svc_.clock().timer() - start;
        if (elapsed < 0)
            elapsed += 86400; // past midnight
        if (elapsed >= 5 ||
            std::chrono::steady_clock::now() - steadyStart >= std::chrono::seconds(5)) {
            reply.clear();
            return true;
        }
        svc_.dialogs().processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Cutting at the first CR and then at the first LF keeps the text before whichever came first.
    // The buffer is left with that line alone, without its line break, so the next call waits for
    // a new one.
    std::string s = replyBuffer;
    if (const auto cr = s.find('\r'); cr != std::string::npos)
        s.erase(cr);
    if (const auto lf = s.find('\n'); lf != std::string::npos)
        s.erase(lf);
    replyBuffer = s;
    reply = s;
    return false;
}

} // namespace vorn::backoffice
