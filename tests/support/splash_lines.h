// The progress lines of the splash screen, in the order a start-up writes them.
#pragma once

#include <string>
#include <vector>

namespace vorn::test {

// Holds the expected texts as one shared list that test code can compare with what a start-up
// wrote. Order, capitals and leading spaces are part of the data, as in the indented nineteenth
// entry. Being inline, the vector is a single object in the whole program, filled during static
// initialization, so initializers of other globals should not read it.
inline const std::vector<std::string> kSplashLines{
    "inizializzazione caratteri",
    "inizializzazione COLORI DI TEST",
    "inizializzazione percorso di default",
    "inizializzazione percorso temporaneo",
    "pulizia files temporanei precedenti",
    "inizializzazione file INI",
    "inizializzo liste aziende/tariffe",
    "lettura file INI principale",
    "lettura file INI SQL",
    "lettura file INI CARTOLINE A/R",
    "lettura file INI PDF",
    "lettura file INI REPORT",
    "lettura file INI BACKUP",
    "lettura file INI INDUSTRIA 4.0",
    "lettura file INI IP",
    "inizializzazione BACINI",
    "inizializzazione JSON",
    "inizializzazione nomi files track code",
    "    MARKET BUSTE Jolb",
    "inizializzazione variabili stato",
    "apertura percorso server",
    "pulizia file temporanei",
    "ridimensionamento liste",
    "mostra lista file in giacenza",
    "carica files in attesa di lavorazione",
    "server avviato e funzionante",
};

} // namespace vorn::test
