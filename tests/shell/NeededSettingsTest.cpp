// The settings without a built-in value that print products carry: which of them a job of each
// tariff needs, what counts as empty, and the log line naming each empty one.
#include "shell/needed_settings.h"

#include "shell/shell_fixture.h"
#include "support/daily_log.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

std::vector<std::string> keysOf(const std::vector<const shell::NeededSetting*>& found) {
    std::vector<std::string> out;
    for (const shell::NeededSetting* n : found)
        out.push_back(std::string(n->section) + "|" + n->key);
    return out;
}

TEST(NeededSettings, EachTariffNeedsTheSettingsOfItsProducts) {
    shell::Settings s; // nothing configured: every contract and authorisation code is empty
    struct Case {
        const char* tariff;
        std::vector<std::string> empty;
    };
    const std::vector<Case> cases = {
        {"JA", {"ModuloEtichette|etiJOmittSAP"}},
        {"JK", {"ModuloEtichette|etiJOmittSAP"}},
        {"SR", {"ModuloEtichette|etiXMmittSAP"}},
        {"QA", {"ModuloEtichette|etiQAmittSAP"}},
        {"V1", {"ModuloEtichette|etiVMmittSAP", "DU_VM|duAuthCODE"}},
        {"M2", {"ModuloEtichette|etiVMmittSAP", "DU_VM|duAuthCODE"}},
        {"AR", {"DU_QE|duAuthCODE"}},
        {"PE", {}},
        {"J", {}}, // a tariff is matched whole
        {"",
         {"ModuloEtichette|etiJOmittSAP", "ModuloEtichette|etiXMmittSAP",
          "ModuloEtichette|etiQAmittSAP", "ModuloEtichette|etiVMmittSAP", "DU_QE|duAuthCODE",
          "DU_VM|duAuthCODE"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keysOf(shell::emptyNeededSettings(s, c.tariff)), c.empty) << c.tariff;

    // A value counts; blanks alone do not.
    s.print.etiJOmittSAP = "30001234";
    s.print.etiVMmittSAP = "   ";
    EXPECT_TRUE(shell::emptyNeededSettings(s, "JA").empty());
    EXPECT_EQ(keysOf(shell::emptyNeededSettings(s, "V2")),
              (std::vector<std::string>{"ModuloEtichette|etiVMmittSAP", "DU_VM|duAuthCODE"}));
}

TEST(NeededSettings, EachEmptyOneGetsOneWarningLine) {
    ShellFixture f;
    shell::Settings s;
    s.duVM.duAuthCODE = "AUT123";
    EXPECT_EQ(shell::logEmptyNeededSettings(*f.services, s, "V1", "extractCSV: "), 1u);
    EXPECT_EQ(logRows(f.services->window().no_lstLOG),
              (std::vector<std::string>{
                  "ATTENZIONE ******************** extractCSV: impostazione vuota: "
                  "[ModuloEtichette] etiVMmittSAP (contratto delle etichette e cartoline VELDRA "
                  "MERSO)"}));
}

} // namespace
} // namespace vorn::test
