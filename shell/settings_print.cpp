// initLISTE (the customer and product code lists) and initINI_PDF (cover-page layout, approval
// codes and box-label texts, read again before every job).

#include "shell/services.h"
#include "shell/settings_io.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"

namespace vorn::shell {

using namespace settings_detail;

namespace {

// Built-in rows, used when the INI gives no row of the list.
const char* const kBuiltInCustomers[] = {
    "HX|NORVESTA HXR VITA",
    "GV|NORVESTA GAVRESA VITA",
    "NA|NORVESTA ASSICURAZIONI",
    "NF|FENDRASI",
    "NP|NORVESTA PREVIDENZA",
    "FV|NORVESTA FULMIRA VITA",
    "EZ|NORVESTA EZU",
    "OA|NORVESTA OLPA ASSICURAZIONI",
    "OP|NORVESTA OLPA PROTEZIONE",
    "OO|NORVESTA OLPA VITA",
    "KE|KEZO ITALIA",
    "KL|KEZO ITALIA LEGALE",
    "Z1|Zirvan XOD BRISCANO",
    "Z2|Zirvan PRV PIRAVENTO ENERGIE",
    "Z3|Zirvan FIZU FILOVA ZUMBERO",
    "Z4|Zirvan OSMI OSVA MIRVEDA SRL",
    "Z5|Zirvan DUVRA - DULMEN VRATIS",
    "QE|Zirvan QEMAR GAS & LUCE S.P.A.",
    "Z7|Zirvan PEV ENERGIA SRL",
    "Z8|Zirvan ARVEDO TRENZIA SRL",
    "Z9|Zirvan BELSIRA S.R.L.",
    "ZA|Zirvan CORMALE",
    "ZB|Zirvan FALDIVENTO ENERGIA",
    "TB|TEBULO",
    "AV|AVENDRO",
    "JO|JOLB",
    "OX|OXEL",
    "LF|LUF",
    "XV|XALVUDO",
    "MV|VELDRA MERSO",
    "MP|VELDRA MERSO PLUS",
};

const char* const kBuiltInProducts[] = {
    "SM|OXEL Raccomandata SMART A/R",
    "PA|OXEL Raccomandata A/R GENERICA",
    "PR|OXEL Raccomandata GENERICA",
    "AR|NORV Raccomandata MARKET A/R",
    "RS|NORV Raccomandata MARKET",
    "PE|OXEL Posta Estera",
    "PT|NORV Posta Time",
    "JA|JOLB Raccomandata MARKET A/R",
    "JK|JOLB Raccomandata MARKET",
    "QA|QEMA Raccomandata MARKET A/R",
    "ZX|ZIRV Raccomandata MARKET A/R",
    "ZY|ZIRV Raccomandata MARKET",
    "KA|KEZO Raccomandata SMART",
    "KB|KEZO Raccomandata SMART A/R",
    "KC|KEZO L Raccomandata SMART",
    "KD|KEZO L Raccomandata SMART A/R",
    "PL|FEND Posta LIGHT",
    "1R|OXEL PRO 1",
    "1A|OXEL PRO 1 A/R",
    "4R|OXEL PRO 4",
    "4A|OXEL PRO 4 A/R",
    "SR|XVUD Raccomandata MARKET A/R",
    "XM|XVUD Raccomandata MARKET",
    "V1|VeLM Raccomandata SMART",
    "V2|VeLM Raccomandata SMART A/R",
};

// One list: keys prefix000 .. prefix256 of [Liste], trimmed, each non-empty one a row; the
// built-in rows when none is. The list keeps its rows in text order, as a sorted list box.
template <size_t N>
void fillList(platform::ListTable& list, shell::Services& svc, const char* prefix,
              const char* const (&builtIn)[N]) {
    list.clear();
    list.setSortedInsert(true);
    for (int n = 0; n <= 256; ++n) {
        const std::string value =
            vb::Trim(svc.iniREAD("Liste", std::string(prefix) + vb::Format(n, "000")));
        if (!value.empty())
            list.add(value);
    }
    if (list.empty())
        for (const char* row : builtIn)
            list.add(std::string(row));
}

} // namespace

void initLISTE(shell::Services& svc) {
    platform::WindowState& w = svc.window();
    fillList(w.lisCLI, svc, "Cli", kBuiltInCustomers);
    fillList(w.lisTAR, svc, "Tar", kBuiltInProducts);
}

std::string z_descriZIONE(const platform::ListTable& list, std::string_view code) {
    const std::string wanted = vb::UCase(code);
    for (const platform::ListRow& r : list.rows()) {
        const std::string& text = r.text();
        if (vb::Left(text, 2) == wanted)
            return vb::Mid(text, 4);
    }
    return "NON TROVATO (" + std::string(code) + ")";
}

void initINI_PDF(Settings& s, shell::Services& svc) {
    const KeyIo io = keyIo(svc);
    svc.logWRITE("    ", "INI PDF params", "");
    readRows(kPrintLayout, s.print, io);
    svc.logWRITE("    ", "INI PDF params", "END");
}

void initCartolineAR(Settings& s, shell::Services& svc) {
    KeyIo io = keyIo(svc);
    io.info = nullptr;
    PostcardLayout& smart = s.cartoline.smart;
    // The SMART pictures are the ones initINI read; a value here replaces them.
    smart.cart_1 = s.print.cartSMART_1;
    smart.cart_2 = s.print.cartSMART_2;
    readRows(kCartSmart, smart, io);
    s.print.cartSMART_1 = smart.cart_1;
    s.print.cartSMART_2 = smart.cart_2;
    readRows(kCartMarket, s.cartoline.market, io);
}

} // namespace vorn::shell
