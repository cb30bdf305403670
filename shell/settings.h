#pragma once
// The typed settings of the server: one object, filled once at start-up by the readers declared
// at the end of this header (initINI_PDF and initINI_I40 are read again before every job).
//
// Reading a setting: `settings.<group>.<key>`, the key named as in the INI file, for example
// `s.general.pathFTP`, `s.orari.timeJOBS`, `s.notifiche.mailNOT[1]`, `s.duQE.duTABELLA`,
// `s.i40.kyoDALLE`. Numbered keys live in vectors indexed by their own number (index 0 unused):
// `mailNOT[1]` is the key mailNOT1, `pathMASSI[12]` is pathMASSI000012.
// A freshly built Settings holds every built-in default, so code and tests that need settings
// without an INI file can start from `Settings{}`.
// Passwords, API keys and the test-mode code are `Secret`s: they convert to no text implicitly;
// `reveal()` gives the value to the one place that hands it to its peer.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::shell {

class Secret {
public:
    static constexpr const char* kMask = "**********";

    Secret() = default;
    explicit Secret(std::string value) : value_(std::move(value)) {}

    const std::string& reveal() const { return value_; }
    bool empty() const { return value_.empty(); }
    // What reports, logs and boxes show in its place, whatever the value.
    static std::string masked() { return kMask; }

    bool operator==(const Secret&) const = default;

private:
    std::string value_;
};

// One MySQL connection set (server, user, password, port, ODBC driver name). The driver name is
// reported only: connections go through the MariaDB client with host, port, user and password.
struct MySqlSet {
    std::string server;
    std::string user;
    Secret password;
    std::string port;
    std::string driver;

    // The port as a number; 3306 when the text is not a port number.
    int portNumber() const;
};

// [Impostazioni] (general), [MainSERVER], [BaciniDestinazione] and the folders derived from them.
struct GeneralSettings {
    int timerMS = 0;              // interval of timAUTO and timALL, 2,500..60,000 ms
    int timerMIN = 0;             // 0, 2, 5 or 10
    bool usaCSV = false;          // listings as CSV files
    bool avviARE = false;         // automatic mode at start-up
    bool autoSFTP = false;        // automatic tracking download
    bool autoJOB = false;         // automatic job extraction
    int bustePerSCATOLA = 0;      // envelopes per box
    std::string mapDRV, mapDIR;   // intake share: letter and UNC
    std::string PathFTP;          // intake folder on mapDRV, as configured
    std::string jobDRV, jobDIR;   // hand-off share
    std::string jobPATH;          // jobDRV + [Impostazioni] jobPATH + "\" (the hot folder)
    std::string vornDRV, vornDIR; // job-output share
    std::string vornPAT;          // folder of the job outputs on vornDRV, as configured
    std::string masPAT;
    bool logGeneraleCSV_UsaXLSX = false;
    std::string srvUNIT, srvPATH, srvPERC; // [MainSERVER]
    std::string ptBACINI;                  // [BaciniDestinazione], relative to peRC

    // Derived folders, each ending in "\".
    std::string pathFTP;           // mapDRV + PathFTP + "\"
    std::string folder_BROADCAST;  // pathFTP + "broadcast\"
    std::string dbPERC;            // pathFTP + "____db\"
    std::string pathTRACKING;      // mapDRV + [pathTRACKING], or pathFTP + "tracking\"
    std::string pathTRACKING_temp; // pathTRACKING + "temp\"
    std::string pathTRACKING_log;  // pathTRACKING + "log\"
    std::string vornBASE;          // vornDRV + vornPAT: base of the job output roots

    // Intake folder reachable at the start-up test; the intake scan tests again and updates it.
    bool locFTP = false;

    // Site settings (README, "Site settings").
    Secret testPSWD;       // access code of the test-mode menu entry; empty: test mode is closed
    std::string tlsCAFILE; // CA bundle for TLS peers; empty: the system's trust store
    int maxHTTPMB = 64;    // largest HTTP answer taken, MiB after decompression
    int maxUNZIPMB = 1024; // largest archive entry extracted, MiB
    int metaMAXKB = 0;     // largest metadata file the intake reads, in KiB
    std::string
        sharesFILE; // share table, peRC + "VornSERVER_ZIRA_shares.ini" (read before the INI)
    // [CodiciPartner] code file and code log of each partner pool, [1]..[11] in the order
    // lstZ1..lstZ5, lstZ6, lstZ7..lstZB (keys trkFILE_Z1, trkLOG_Z1 ...); relative to peRC
    // unless absolute. An empty code file: the pool is not kept on this server.
    std::vector<std::string> trkFILE = std::vector<std::string>(12);
    std::vector<std::string> trkLOG = std::vector<std::string>(12);
};

// [Orari]
struct ScheduleSettings {
    std::string timeRESET, timeSFTP, timeMAIL, timeJOBS; // "hhmm"
    bool festIVI = false, weekEND = false;
    int busteMIN = 0;
    std::string dayToSEND; // seven digits
};

// [Notifiche]
struct MailSettings {
    std::vector<std::string> mailNOT = std::vector<std::string>(6);   // [1]..[5]
    std::vector<std::string> mailTRK = std::vector<std::string>(6);   // [1]..[5]
    int mailWNG = 0;                                                  // warning recipients, 1..5
    std::vector<std::string> mailWNGto = std::vector<std::string>(6); // keys mailWNG1..mailWNG5
    bool notifySTOP = false;
    bool notifyALL = false;
    std::string mailALL;
    std::string senderSMTP; // SMTP host
    std::string senderMAIL; // SMTP account (the user name)
    Secret senderPSWD;

    // Site settings.
    int senderPORT = 0;       // SMTP port
    std::string senderTLS;    // "none", "try" (STARTTLS when offered) or "required"
    std::string senderUSER;   // SMTP login; default senderMAIL
    std::string senderFROM;   // address of the From header
    std::string pathJOBMAKER; // share named in the "[JOB MAKER]" warning; default jobDIR
    int stopTIMEOUT = 0;      // seconds the stop notice of a close may take in all
};

// [SFTP]
struct SftpSettings {
    int IdleTimeoutMs = 0;
    int ConnectTimeoutMs = 0;
    int TransferTimeoutMs = 0; // a whole download or upload, however the bytes flow

    // Site settings: the postal operator's endpoints and the host-key check.
    std::string
        knownHOSTS;     // OpenSSH known_hosts file; default peRC + "VornSERVER_ZIRA_known_hosts"
    std::string rmHOST; // registered-mail reports
    int rmPORT = 0;
    std::string rmUSER;
    Secret rmPSWD;
    std::string ptHOST; // timed-mail reports and acceptance-file upload
    int ptPORT = 0;
    std::string ptUSER;
    Secret ptPSWD;
    std::string guUSER; // acceptance-file upload account (host and port of ptHOST)
    Secret guPSWD;
};

// [Impostazioni] multi-send folders and [Redirect] forwarding targets.
struct MultiSendSettings {
    std::string pathMULTI;
    std::vector<std::string> pathMASSI = std::vector<std::string>(13); // [1]..[12]
    std::string eqRACC, eqRACCname, eqFATT, eqFATTname;                // folders end in "\"
    std::string baSOLL, baSOLLname, qeSPOT, qeSPOTname;
};

// [Frontespizio], [ModuloEtichette], [BarCodeImbustatrice], [OmrCodeImbustatrice],
// [CartolineSMART]. Positions and sizes in millimetres, font sizes in points.
struct PrintSettings {
    float logoLEFT = 0, logoTOP = 0, logoWIDTH = 0, logoHEIGHT = 0;
    float bcodeLEFT = 0, bcodeTOP = 0, bcodeWIDTH = 0, bcodeHEIGHT = 0;
    float dmLEFT = 0, dmTOP = 0, dmWIDTH = 0, dmHEIGHT = 0;
    float scaLEFT = 0, scaTOP = 0;
    std::string scaCAR;
    float scaDIM = 0;
    float rkLEFT = 0, rkTOP = 0;
    std::string rkCAR;
    float rkDIM = 0;
    float codLEFT = 0, codTOP = 0;
    std::string codCAR;
    float codDIM = 0;
    float indLEFT = 0, indTOP = 0;
    std::string indCAR;
    float indDIM = 0, indINTERLINEA = 0;
    float PTindLEFT = 0, PTindTOP = 0;
    std::string PTindCAR;
    float PTindDIM = 0, PTindINTERLINEA = 0;
    float omoLEFT = 0, omoTOP = 0;
    std::string omoCAR;
    float omoDIM = 0;
    std::string omoC4, omoC6, omoSM8, omoSM9; // approval codes
    std::string logoNAME, omoXV8, omoXV9;

    std::string etiMKTdescrizione, etiMKTmittente, etiMKTmittSAP;
    std::string etiSMTdescrizione, etiSMTmittente, etiSMTmittSAP;
    std::string etiCMP;
    // Site settings: the contract codes of the box-label rows that name no key.
    std::string etiJOmittSAP; // JO, JK, JA: the bureau's own account at the postal operator
    std::string etiXMmittSAP; // XM, SR: that customer's approval code
    std::string etiQAmittSAP; // QA: the utility's account number
    std::string etiVMmittSAP; // V1, V2, M1, M2: the energy group's contract number
    std::string etiMODULO;    // box-label background, relative to peRC
    std::string etiPAGINABIANCA;
    std::string etiMODULO2; // second read of etiMODULO (other default); nothing reads it

    bool bcUSA = false;
    std::string bc11, bc02, bcUL; // inserter mark images, relative to peRC
    float bcTOP = 0, bcLEFT = 0, bcWIDTH = 0, bcHEIGHT = 0;
    bool omUSA = false;
    std::string om11, om02, omUL;
    float omTOP = 0, omLEFT = 0, omWIDTH = 0, omHEIGHT = 0;

    std::string cartSMART_1, cartSMART_2;
};

// [CartolineMarket] or [CartolineSmart] (initCartolineAR): the layout of one kind of
// return-receipt postcard. Millimetres; TOP values count from the top of the card's slot, LEFT
// values from the left edge of the sheet; a negative picture height draws it mirrored.
struct PostcardLayout {
    std::string cart_1, cart_2; // pictures of the card fronts and backs, relative to peRC
    float VOFS = 0;             // offset of the first slot from the top of the sheet
    float CartDIM = 0;          // slot pitch
    float DestLEFT = 0, DestTOP = 0, DestSTEP = 0;
    float ScatLEFT = 0, ScatTOP = 0;
    float TipoLEFT = 0, TipoTOP = 0;
    float OmolLEFT = 0, OmolTOP = 0;
    float TrakLEFT = 0, TrakTOP = 0;
    float DMtxLEFT = 0, DMtxTOP = 0, DMtxWIDTH = 0, DMtxHEIGHT = 0;
    float BCodLEFT = 0, BCodTOP = 0, BCodWIDTH = 0, BCodHEIGHT = 0;
    float CmpLEFT = 0, CmpTOP = 0;
    float DataLEFT = 0, DataTOP = 0;
    float MittLEFT = 0, MittTOP = 0, MittSTEP = 0;
    float RefLEFT = 0, RefTOP = 0; // SMART only: reference text on the back
};

struct PostcardSettings {
    PostcardLayout market; // [CartolineMarket], keys cartMARKET_* and mk*
    PostcardLayout smart;  // [CartolineSmart], keys cartSMART_* and sm*
};

// [mySQL]
struct MySqlSettings {
    std::string mySQL5, mySQL5id;
    Secret mySQL5pw;
    std::string mySQL5po, mySQL5cs;
    std::string mySQL8, mySQL8id;
    Secret mySQL8pw;
    std::string mySQL8po, mySQL8cs;
    std::string mySQL8users;
    // Settings of this port: the CA that checks the pool servers' certificates (TLS whenever
    // a server offers it), and whether a server without TLS is refused.
    std::string mySQLCAFILE;
    bool mySQLTLS = false;
    // The longest time of one statement on a pool server, seconds, however the bytes come; and
    // the minutes a pool server that failed is not asked again.
    int mySQLLIMITSEC = 30;
    int mySQLDOWNMIN = 5;

    MySqlSet mysql5() const { return {mySQL5, mySQL5id, mySQL5pw, mySQL5po, mySQL5cs}; }
    MySqlSet mysql8() const { return {mySQL8, mySQL8id, mySQL8pw, mySQL8po, mySQL8cs}; }
};

// [DU]
struct DuSettings {
    std::string duTempFOLDER; // scratch folder of the DU lists, ending in "\"
    std::string duTempNAME;   // name pattern of a DU scratch file (fixed)
    std::string duTARI;
};

// [DU_QE] and [DU_VM]. The database keys are named duSQL8* in [DU_QE] and duSQL* in [DU_VM];
// here both go by the [DU_VM] names.
struct DuContract {
    std::string duSftpTYPE, duSftpADDR, duSftpPORT, duSftpUSER;
    Secret duSftpPSWD;
    std::string duFolderMAIN, duFolderFAIL, duFolderESITI, duFolderRENDI;
    std::string duSQL, duSQLid;
    Secret duSQLpw;
    std::string duSQLpo, duSQLcs;
    std::string duDATABASE, duTABELLA, duTABELLA_test, duCAMPO, tkTABELLA, tkCAMPO;
    std::string duAuthCODE;

    MySqlSet connection() const { return {duSQL, duSQLid, duSQLpw, duSQLpo, duSQLcs}; }
};

// [ProgressivoGU] and [ProgressivoSM] (counter databases of the older scheme).
struct CounterSettings {
    std::string guDRV, guDIR, guFilePATH, guFileNAME, guTableNAME, guFieldNAME;
    std::string smDRV, smDIR, smFilePATH, smFileNAME, smTableNAME, smFieldNAME;
    std::string guSMART;
};

// [Backup]
struct BackupSettings {
    std::string bakDIR;    // full backup target, ends in "\"
    std::string bakZipDIR; // archives, ends in "\"
    bool faiBAK = false;
    std::string bakTIM;    // minute "mm"
    std::string bakDayTIM; // "hhmm"
    std::string bakDayDRV, bakDaySRV, bakDayDIR;
    std::string bakDayPATH;  // bakDayDRV + bakDayDIR + "\"
    std::string dbREPLAYDIR; // the .003 receipt copies "Forza aggiornamento db" replays
};

// [Industria40]: print server, production-log share, switches and inserter shares.
struct Industria40Settings {
    std::string kyoEFI; // base URL, no trailing "/"
    std::string kyoUSR;
    Secret kyoPSW;
    Secret kyoKEY;
    std::string i40UNIT, i40PATH, i40PERC;
    std::string i40ROOT; // i40UNIT + i40PERC, ending in "\" (the configured production-log root)
    // Device folders below the production-log root, each ending in "\". They stay relative:
    // the root in force is the one i40logINIT finds at run time, which may be empty.
    std::string kyoIDIR, quaIDIR, tacIDIR, vornIDIR;
    bool logKYO = false, logQUA = false, logTAC = false;
    int kyoDALLE = 0, kyoALLE = 0;

    std::string drive;    // inserter drop-share letter
    std::string quadient; // shares, each ending in "\"
    std::string kyocera;
    std::string tac;

    // Site setting: CA bundle for the print server's TLS; default tlsCAFILE.
    std::string kyoCAFILE;
};

// [Report]
struct ReportSettings {
    std::string mitt0000, dest0000, subj0000, send0000;
};

// [IPtest]
struct IpTestSettings {
    std::string pageURL, pageTEXT, ipGOOD;
    int runAUTO = 0;
};

// [Programmi] (site settings): argv templates of outside tools. A template is split at
// blanks (double quotes group); "{pdf}", "{in}", "{out}", "{file}" stand for whole arguments.
struct ToolSettings {
    std::string cmdPAGINE;  // page count of a PDF: the first line of its output, or a page listing
    std::string cmdRIPARA;  // rewrite a damaged PDF {in} into {out}
    std::string cmdRIPARA2; // second repair tool, tried when the first leaves no {out}
    int cmdTIMEOUT = 0;     // seconds an outside tool may run before it is stopped
    std::string cmdAPRI;    // open a file with its default program
    std::string cmdLOG;     // show the daily log in a text editor
};

// Site settings: the limits of archives from outside and of the steps that make many requests
// of one peer, and the reporting side's FTP server that the production database is uploaded to.
struct PeerLimitSettings {
    // [Impostazioni] An archive of more entries, or whose entries are larger together (MiB;
    // default twice maxUNZIPMB), is refused whole.
    int maxUNZIPFILES = 0;
    int maxUNZIPTOTMB = 0;
    // [SFTP] All the transfers of one tracking run, ms.
    int RunTimeoutMs = 0;
    // [Industria40] One reading of the print-server log (login and every request), seconds.
    int kyoMAXSEC = 0;
    // [Commessa] All the orders-interface requests of one job, seconds.
    int ordMAXSEC = 0;
    // [FTP] The reporting side's server.
    std::string ftpHOST;
    int ftpPORT = 0;
    std::string ftpUSER;
    Secret ftpPSWD;
    std::string ftpSITE; // the site folder on it
    std::string ftpTLS;  // "none", "try" or "required"
    int ftpMAXMIN = 0;   // one whole upload, minutes
};

struct Settings {
    Settings(); // every built-in default

    GeneralSettings general;
    ScheduleSettings orari;
    MailSettings notifiche;
    SftpSettings sftp;
    MultiSendSettings multi;
    PrintSettings print;
    PostcardSettings cartoline;
    MySqlSettings mysql;
    DuSettings du;
    DuContract duQE;
    DuContract duVM;
    CounterSettings counters;
    BackupSettings backup;
    Industria40Settings i40;
    ReportSettings report;
    IpTestSettings ip;
    ToolSettings tools;
    PeerLimitSettings limits;
};

// A template of ToolSettings as argv: split at blanks outside double quotes; an element that is
// exactly "{name}" becomes the value given for name (one argument, whatever it holds).
std::vector<std::string> toolArgv(const std::string& argvTemplate,
                                  const std::vector<std::pair<std::string, std::string>>& values);

} // namespace vorn::shell
