// What the job builder and the job runs ask of the print products (cover page, blank-page
// padding, volumes, listings, box labels, postcards, hand-off) and of the back-office links
// (orders interface, inserter job file), each for exactly what a build needs. app/ implements
// every member with its product.
//
// JobState is the state of the job being built that these routines share: the
// builder fills it before each call, the bound implementations read it.
#pragma once

#include <filesystem>
#include <optional>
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
    // The print file's native path, from the job's own index of the batch folder (empty: it is
    // resolved from its path text).
    std::optional<std::filesystem::path> printFileNative;
};

// What a hand-off tells its caller while it copies: the hot-folder name (with its closing "\")
// before the copy begins under its scratch name, and again once the copy is whole and verified,
// before it takes that name. A step that answers false (it could not be recorded) stops the
// hand-off there.
class HandOffSteps {
public:
    virtual ~HandOffSteps() = default;
    virtual bool copying(const std::string& name) = 0;
    virtual bool copied(const std::string& name) = 0;
};

class JobProducts {
public:
    virtual ~JobProducts() = default;

    // --- per document ---
    // Writes the print file of one document (the job state holds the document's flags,
    // omoLOTTO, and lstI40 its inserter figure); answers the number of pages it wrote the
    // file with, 0 when it wrote none.
    virtual int pdfSTAMPA_FP(const CoverRequest& request) = 0;
    // The logo file (path text) the cover page of a logo code draws; "" when the cover routine
    // has no file for it. The builder checks the logos of a job before it builds anything.
    virtual std::string logoPath(const std::string& logoCode) = 0;
    // Pads the PDF at a path text with one blank page, in place; false when the page could not
    // be added (the file is then kept as it was, and the page is not counted).
    virtual bool pdf_addBLANK(const std::string& pdf) = 0;

    // --- per job, after the documents ---
    // Each answers whether its files could all be written (a job whose outputs are not all
    // there is not handed off).
    virtual bool xlsASSEMBLA(const std::string& jobFolder, const std::string& firm,
                             const std::string& numCommessa, const std::string& company) = 0;
    virtual bool pdfASSEMBLA(const std::string& jobFolder, const std::string& firm,
                             const std::string& numCommessa, const std::string& company,
                             int pageLimit) = 0;
    // The box labels of lvwDATA into the file.
    virtual bool pdfSTAMPA_ETICHETTA(const std::string& file) = 0;
    // The postcards of a card list (lvwCAR8 or lvwCAR9) into the file; the SMART kind also
    // takes the job's tariff code.
    virtual bool pdfSTAMPA_CARTOLINA(platform::ListTable& cards, const std::string& file) = 0;
    virtual bool pdfSTAMPA_CARTOLINA_SM(platform::ListTable& cards, const std::string& file,
                                        const std::string& tariff) = 0;
    // Copies the job folder to print production; false when the copy failed. `steps` is told
    // the hot-folder name before the copy begins and once it is whole (see HandOffSteps);
    // `announce` off keeps the failure's box of test mode from showing again for a retry.
    virtual bool sendFOLDER_ToTrelPRINT(const std::string& company, const std::string& jobFolder,
                                        const std::string& tariff, const std::string& reference,
                                        bool repair, HandOffSteps* steps, bool announce) = 0;

    // --- set-up ---
    // The postcard layout read again from the INI file.
    virtual void initCartolineAR() = 0;
    // The box-label rows of one job: the job's list, label code, firm text, account number.
    virtual void etichettaINIZIALIZZA(platform::ListTable& list, const std::string& labelCode,
                                      const std::string& firm, const std::string& account) = 0;

    // --- back-office links (outside test mode) ---
    virtual void initJSON() = 0;        // orders-interface settings read again
    virtual void jsonGETDATALIST() = 0; // customer and order lists loaded
    virtual std::string jsonFINDCUSTOMER(const std::string& firm) = 0; // id, "" none
    virtual std::string jsonCOMMESSA(const OrderRecord& order) = 0;    // order id, "" none
    virtual void jsonSTAMPA(const OrderRecord& order, const PrintRecord& print) = 0;
    virtual std::string I40nomeJAF(const std::string& numCommessa) = 0;
    // The inserter job file from lstI40, dropped into the inserter's share. `steps`, when given,
    // is told (copied) the file's path text in the share once the file is whole there under its
    // scratch name, before it takes its name; false from it stops the drop there.
    virtual void i40ExpQUAD(HandOffSteps* steps) = 0;
    // The file that a stop after `steps` left whole under its scratch name takes its name (the
    // path text the steps were told); one no longer there had taken it.
    virtual void i40FinishQUAD(const std::string& drop) = 0;
};

} // namespace vorn::jobs
