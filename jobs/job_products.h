// What the job builder and the job runs ask of the print products (cover page, blank-page
// padding, volumes, listings, box labels, postcards, hand-off) and of the back-office links
// (orders interface, inserter job file), each for exactly what a build needs. app/ binds every
// member to its implementation; a member left unbound is a product this build does not hold:
// the builder writes the daily-log line "extractCSV: <name> non disponibile" for it (once per
// job) and goes on without it, except where a document cannot be built without it (the cover
// routine, the duplex padding), where the job is refused before any document is touched.
//
// JobState is the state the original keeps in main-window variables for these routines: the
// builder fills it before each call, the bound implementations read it.
#pragma once

#include <functional>
#include <string>

namespace vorn::platform {
class ListTable;
}

namespace vorn::jobs {

// The order record recCOMMESSA: the month's order of a customer in the management system.
struct OrderRecord {
    std::string customer; // the order customer of the parameter table
    std::string sla = "2";
    std::string operatore = "100";
    std::string descrizione = "VornSERVER";
    std::string lavoro; // the order work text
};

// The print registration recSTAMPA.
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

struct JobState {
    std::string numCOMMESSA = "00000000";
    std::string codAZIENDA;
    std::string jobAZIENDA; // the job's customer text (the per-job list's tag)
    std::string omo008, omo009;
    std::string omoLOTTO; // the approval text of the batch being built
    // The document being built: 1 when record field 25, 26, 27 is "1".
    int docCOLORE = 0, docFRONTERETRO = 0, docFRONTESPIZIO = 0;
    std::string docRIFERIMENTO; // record field 2, trimmed
    OrderRecord recCOMMESSA;
    PrintRecord recSTAMPA;
    // The order fields of the main window (txtCLI, txtSLA, txtOPE, txtLAV, txtDES).
    std::string txtCLI, txtSLA, txtOPE, txtLAV, txtDES;
};

// pdfSTAMPA_FP's arguments, in their order.
struct CoverRequest {
    std::string logo;         // CSV field 20 in capitals
    std::string trackCode;    // CSV field 35
    std::string title;        // record field 4
    std::string name;         // CSV field 0
    std::string careOf;       // CSV field 11
    std::string nameBlock;    // CSV field 1
    std::string addressBlock; // CSV field 2
    std::string capTown;      // CSV field 3
    std::string extraLine;    // CSV field 4
    std::string country = "IT";
    std::string scratch;           // tempPERC + "VornServerZIRA_temp.temp"
    std::string scratchCompressed; // tempPERC + "VornServerZIRA_tempCOMPR.temp"
    std::string sourcePdf;         // pathFTP + PDF name (left in place)
    std::string printFile;         // batch folder + "000000_" + PDF name
    std::string tariff;            // CSV field 24
    std::string clsid;             // CSV field 34
    std::string boxText;
    bool show = false;
    int cover = 0;         // docFRONTESPIZIO
    std::string reference; // the reference tariff F
    int duplex = 0;        // docFRONTERETRO
};

struct JobProducts {
    // --- per document ---
    // Writes the print file of one document (the job state holds the document's flags,
    // omoLOTTO, and lstI40 its inserter figure); true when it wrote it.
    std::function<bool(const CoverRequest&)> pdfSTAMPA_FP;
    // The logo file (path text) the cover page of a logo code draws; "" when the cover routine
    // has no file for it. The builder checks the logos of a job before it builds anything.
    std::function<std::string(const std::string& logoCode)> logoPath;
    // Pads the PDF at a path text with one blank page, in place; false when the page could not
    // be added (the file is then kept as it was, and the page is not counted).
    std::function<bool(const std::string& pdf)> pdf_addBLANK;

    // --- per job, after the documents ---
    std::function<void(const std::string& jobFolder, const std::string& firm,
                       const std::string& numCommessa, const std::string& company)>
        xlsASSEMBLA;
    std::function<void(const std::string& jobFolder, const std::string& firm,
                       const std::string& numCommessa, const std::string& company, int pageLimit)>
        pdfASSEMBLA;
    // The box labels of lvwDATA into the file.
    std::function<void(const std::string& file)> pdfSTAMPA_ETICHETTA;
    // The postcards of a card list (lvwCAR8 or lvwCAR9) into the file; the SMART kind also
    // takes the job's tariff code.
    std::function<void(platform::ListTable& cards, const std::string& file)> pdfSTAMPA_CARTOLINA;
    std::function<void(platform::ListTable& cards, const std::string& file,
                       const std::string& tariff)>
        pdfSTAMPA_CARTOLINA_SM;
    // Copies the job folder to print production; false when the copy failed.
    std::function<bool(const std::string& company, const std::string& jobFolder,
                       const std::string& tariff, const std::string& reference, bool repair)>
        sendFOLDER_ToTrelPRINT;

    // --- set-up ---
    // The postcard layout read again from the INI file.
    std::function<void()> initCartolineAR;
    // The box-label rows of one job: the job's list, label code, firm text, account number.
    std::function<void(platform::ListTable& list, const std::string& labelCode,
                       const std::string& firm, const std::string& account)>
        etichettaINIZIALIZZA;

    // --- back-office links (outside test mode) ---
    std::function<void()> initJSON;        // orders-interface settings read again
    std::function<void()> jsonGETDATALIST; // customer and order lists loaded
    std::function<std::string(const std::string& firm)> jsonFINDCUSTOMER; // id, "" none
    std::function<std::string(const OrderRecord&)> jsonCOMMESSA;          // order id, "" none
    std::function<void(const OrderRecord&, const PrintRecord&)> jsonSTAMPA;
    std::function<std::string(const std::string& numCommessa)> I40nomeJAF;
    std::function<void()> i40ExpQUAD; // the inserter job file from lstI40
};

} // namespace vorn::jobs
