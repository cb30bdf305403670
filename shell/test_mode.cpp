/*
 * Toggles the test mode by setting the menu check, the caption and the server's flag together,
 * then calling changed() once all three agree.
 */
#include "shell/test_mode.h"

#include "shell/server.h"

namespace vorn::shell {

void sTEST_Click(Server& server) {
    MainWindowState& w = server.window();
    if (w.commands.checked("sTEST")) {
        w.commands.setChecked("sTEST", false);
        w.caption = kCaption;
        server.modoTEST = false;
        w.changed();
        return;
    }
    const auto answer = server.services().dialogs().inputBox(
        "Password (***):", "Inserisci la password per la modalità di test", "password",
        platform::Echo::Password);
    const Secret& code = server.settings().general.testPSWD;
    // The empty code needs its own test, since an empty answer would otherwise equal it.
    if (!answer || code.empty() || *answer != code.reveal())
        return;
    w.commands.setChecked("sTEST", true);
    w.caption = kCaptionTestMode;
    server.modoTEST = true;
    w.changed();
}

} // namespace vorn::shell
