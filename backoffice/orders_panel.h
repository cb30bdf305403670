// The orders panel frmCOM of the main window, held as plain data (the panel is never shown):
// the management system's customers (cmbCLI, lvwCLI) and orders (lvwCOM), the fields of the
// current order, and the requests that reload the lists or create an order from the fields.
// Every request goes through the orders client's transport; while the lists load or an order
// is created the main window's background is red.
#pragma once

#include "backoffice/orders_client.h"
#include "platform/list_table.h"
#include "shell/services.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vorn::backoffice {

inline constexpr uint32_t kOrdersBusyColour = 255;        // red
inline constexpr uint32_t kOrdersIdleColour = 0x8000000F; // the system's button face

// What the panel asks of the main window.
class OrdersPanelHost {
public:
    virtual ~OrdersPanelHost() = default;
    // The main window's background colour (formBackCOLOR).
    virtual void formBackCOLOR(uint32_t colour) = 0;
};

class OrdersPanel {
public:
    OrdersPanel(shell::Services& services, OrdersClient& client, OrdersPanelHost& host);

    // --- the controls (captions in the Qt form) ---
    std::string txtCOM; // locked: order id of the order list's first row
    std::string txtCLI; // locked: id of the chosen customer
    std::string txtSLA, txtOPE, txtLAV, txtDES;
    // Customer names; each row's item data is the customer id.
    platform::ListTable cmbCLI{"cmbCLI"};
    // The reply buffer of getREPLY (nothing fills it).
    std::string replyBuffer;

    // Reloads both lists (background red meanwhile); the results are not used.
    void jsonGETDATALIST();
    void cmdJSON_Click() { jsonGETDATALIST(); }
    // True when the request worked; a failure leaves the lists as they were.
    bool jsonGET_CLI();
    bool jsonGET_COM();
    // txtCLI = the chosen item's item data.
    void cmbCLI_Click();
    // Selects the customer whose name equals the firm (letter case ignored; the last such
    // item wins) and answers its id; "" when none.
    std::string jsonFINDCUSTOMER(const std::string& name);
    // Creates an order from the fields; its id or "".
    std::string jsonPOST_COM();
    // The same with its checks, question and summary when `verbose`.
    std::string jsonPOST_NEWCOM(bool verbose);
    // The highest order id ("0" for none, "" when the request failed).
    std::string jsonMAX_COM();
    // Posts the sample order without the cookie; the answer is dropped.
    void jsonTEST();
    // Waits up to 5 seconds for a line in the reply buffer: false with the line in `reply`,
    // true (and `reply` empty) on time-out.
    bool getREPLY(std::string& reply);

    // Told after every change of the lists or fields, for the Qt form.
    std::function<void()> changed;

private:
    void colour(uint32_t c);
    void notify() {
        if (changed)
            changed();
    }

    shell::Services& svc_;
    OrdersClient& client_;
    OrdersPanelHost& host_;
};

} // namespace vorn::backoffice
