// The key catalogue: every INI key the settings readers read, in their reading order, with its
// section, check, built-in default and info row.

#include "shell/settings_catalogue.h"

namespace vorn::shell::settings_detail {

namespace {

// Installation values: the bureau's own shares, hosts, mailboxes, accounts and approval codes.
// They are built in only so that every setting has a default; each site sets its own in the INI.
namespace site {
// In memory this is \\vornfs01\qmz_ftp: each backslash is doubled in the source because C++ reads
// a single one as an escape. It is the default of mapDIR, whose drive letter mapDRV defaults to
// X:, so the two rows describe one mapping.
constexpr const char* kIntakeShare = "\\\\vornfs01\\qmz_ftp";
// Default of jobDIR, paired with drive J: in jobDRV. The folder below it is a separate key,
// jobPATH, so no subfolder belongs in this text.
constexpr const char* kHandOffShare = "\\\\printprod01\\hotfolder";
// Default of vornDIR, paired with drive W: in vornDRV. It names the same host as kIntakeShare but
// another share, so a move of that server means editing both constants.
constexpr const char* kJobOutputShare = "\\\\vornfs01\\vorn";
// Shared by four rows: srvPATH in general, guDIR and smDIR in counters, and i40PATH in i40.
// Changing it moves the built-in location of the counters as well as the main server's; to move
// one of them, give its row a constant of its own.
constexpr const char* kFileServerShare = "\\\\vornfs02\\dati";
// Default of bakDaySRV, with drive N: in bakDayDRV and the folder in bakDayDIR. Server, drive and
// folder are three keys, so a site can override one and keep the other two defaults.
constexpr const char* kDailyBackupShare = "\\\\vornbak01\\backup";
// Default of four rows in notifiche: mailNOT1, mailTRK1, mailWNG1 and mailALL. A site that sets
// just one of them in its INI still has this address in the other three.
constexpr const char* kNoticeMailbox = "notifiche@vorn.invalid";
// Default of both senderMAIL and senderFROM. The two keys are independent: overriding senderMAIL
// in the INI does not change the built-in value of senderFROM, so a site with its own mailbox has
// to look at both.
constexpr const char* kSenderMailbox = "server@vorn.invalid";
// Host name alone, without scheme or port: the port is the separate key senderPORT, which defaults
// to 25, the standard SMTP port.
constexpr const char* kSmtpHost = "smtp.vorn.invalid";
// Default of mySQL5. Its port, account, password and ODBC driver are the neighbouring keys that
// start with the same prefix.
constexpr const char* kMySql5Host = "mysql5.vorn.invalid";
// Used in three tables: mySQL8 in mysql, duSQL8 in duQE and duSQL in duVM. Those are three
// separate INI keys, so a site that moves this server has to set all three, while a change here
// moves the three defaults together.
constexpr const char* kMySql8Host = "mysql8.vorn.invalid";
// Default of duSftpADDR in both duQE and duVM. The port beside it is 2222 in both tables, so host
// and port have to be reviewed as a pair.
constexpr const char* kPostalMftHost = "mft.postal.invalid";
// Default of duSftpUSER in duQE and duVM. It is a different account from kPostalAccount, which the
// sftp table uses, so the two cannot be merged.
constexpr const char* kPostalDuAccount = "VORN_DU";
// Default of rmHOST, whose port row holds 2222. The pt host uses port 22, so swapping the two host
// constants without their ports would point at the wrong ports.
constexpr const char* kPostalRmHost = "rm.postal.invalid";
// Default of ptHOST, used with port 22, the standard SSH port.
constexpr const char* kPostalPtHost = "pt.postal.invalid";
// Default of three user rows in sftp: rmUSER, ptUSER and guUSER. Each has a password key of its
// own, so changing this one name calls for looking at three passwords.
constexpr const char* kPostalAccount = "vorn";
// Used by two rows of printLayout, omoC4 and omoC6. Kept as text and not as a number, so that
// leading zeros and the nine-character length survive.
constexpr const char* kInsurerApproval = "000000000"; // 9-character approval codes
// Default of omoSM8. The neighbouring omoSM9 does not share it: that row carries its own literal
// default.
constexpr const char* kSmartApproval = "000000000";
// Default of omoXV8, which is a row of print. The other approval codes are rows of printLayout,
// which is read again before each job, so this one belongs to a different reading.
constexpr const char* kXvApproval8 = "000000000";
// Default of omoXV9, read with omoXV8 from print. It is a constant of its own, so that the two
// codes can differ without touching the rows.
constexpr const char* kXvApproval9 = "000000000";
// Default of etiMKTmittSAP. As with the approval codes, text keeps the leading zeros that an
// integer would drop.
constexpr const char* kInsurerAccount = "00000000"; // 8-digit accounts at the postal operator
// Default of etiSMTmittSAP, the SMART counterpart of etiMKTmittSAP. The remaining mittSAP rows,
// etiJO, etiXM, etiQA and etiVM, do not fall back to this account.
constexpr const char* kBureauAccount = "00000000";
// Default of duAuthCODE in duQE. The key has the same name in duVM and is told apart by its
// section, so this constant and kEnergyAuthCode must not be swapped.
constexpr const char* kInsurerAuthCode = "";
// Default of duAuthCODE in duVM, stored in the same DuContract field that kInsurerAuthCode fills
// for the other contract.
constexpr const char* kEnergyAuthCode = "";
// Default of kyoEFI. It is written without a closing slash, the form that the row's rule,
// UrlNoSlash, is named for; keep it that way when changing the host.
constexpr const char* kPrintServerUrl = "https://printsrv01.vorn.invalid";
// Default of quadient. Unlike the shares at the top of this namespace, this one and the next two
// end in a backslash; their rows use Rule::Folder, where the earlier shares are read with
// Rule::Text.
constexpr const char* kInserterDropShare = "\\\\inserter01\\drop\\";
// Default of kyocera. It is on the same host as kPrintServerUrl, but one is a file share and the
// other a web address, held by two keys in two tables; a renamed print server touches both.
constexpr const char* kPrintServerShare = "\\\\printsrv01\\log\\";
// Default of tac. The host differs from the one in kInserterDropShare, so the inserter's drop
// folder and this log folder are set independently.
constexpr const char* kInserterPcShare = "\\\\inserterpc01\\log\\";
// Default of pageURL in iptest. It belongs with kIpPageText: another page will usually carry
// another text, so change the two together.
constexpr const char* kIpPage = "https://ip.vorn.invalid/";
// Default of pageTEXT. It has to stay in the wording and language of the page at kIpPage, which is
// why it is English among Italian settings.
constexpr const char* kIpPageText = "Current IP Address";
// Default of ipGOOD, in dotted IPv4 form and kept as text like the rest of the namespace.
constexpr const char* kPublicIp = "0.0.0.0";
} // namespace site

using G = GeneralSettings;
const Key<G> general[] = {
    {"Impostazioni", "timerMS", Rule::TimerMs, "10000", nullptr, &G::timerMS},
    {"Impostazioni", "timerMIN", Rule::TimerMin, "0", nullptr, &G::timerMIN},
    {"Impostazioni", "usaCSV", Rule::OnWhen1, "0", nullptr, &G::usaCSV},
    {"Impostazioni", "avviARE", Rule::OnUnless0, "1", nullptr, &G::avviARE},
    {"Impostazioni", "autoSFTP", Rule::OnUnless0, "1", nullptr, &G::autoSFTP},
    {"Impostazioni", "autoJOB", Rule::OnUnlessEmpty0, "0", nullptr, &G::autoJOB},
    {"Impostazioni", "bustePerSCATOLA", Rule::Positive, "250", nullptr, &G::bustePerSCATOLA},
    {"Impostazioni", "mapDRV", Rule::Text, "X:", "impostazioni|mapDRV", &G::mapDRV},
    {"Impostazioni", "mapDIR", Rule::Text, site::kIntakeShare, "impostazioni|mapDIR", &G::mapDIR},
    {"Impostazioni", "PathFTP", Rule::Text, "\\qmz_ftp", nullptr, &G::PathFTP},
    // Read as given; the reader turns it into the tracking folder.
    {"Impostazioni", "pathTRACKING", Rule::Text, "", nullptr, &G::pathTRACKING},
    {"Impostazioni", "jobDRV", Rule::Text, "J:", "impostazioni|jobDRV", &G::jobDRV},
    {"Impostazioni", "jobDIR", Rule::Text, site::kHandOffShare, "impostazioni|jobDIR", &G::jobDIR},
    // Read as given; the reader puts jobDRV before it and "\" after it.
    {"Impostazioni", "jobPATH", Rule::Text, "\\Produzione_DaStampare", nullptr, &G::jobPATH},
    {"Impostazioni", "vornDRV", Rule::Text, "W:", "impostazioni|vornDRV", &G::vornDRV},
    {"Impostazioni", "vornDIR", Rule::Text, site::kJobOutputShare, "impostazioni|vornDIR",
     &G::vornDIR},
    {"Impostazioni", "vornPAT", Rule::Text, "\\qmz_ftp", "impostazioni|vornPAT", &G::vornPAT},
    {"Impostazioni", "masPAT", Rule::Text, "\\qmz_ftp", "impostazioni|masPAT", &G::masPAT},
    {"BaciniDestinazione", "ptBACINI", Rule::Text, "____db\\OXEL_PT_BaciniDestinazione.mdb",
     nullptr, &G::ptBACINI},
    {"MainSERVER", "srvUNIT", Rule::Text, "z:", nullptr, &G::srvUNIT},
    {"MainSERVER", "srvPATH", Rule::Text, site::kFileServerShare, nullptr, &G::srvPATH},
    {"MainSERVER", "srvPERC", Rule::Text, "\\", nullptr, &G::srvPERC},
    {"Impostazioni", "logGeneraleCSV_UsaXLSX", Rule::OnWhen1, "0", nullptr,
     &G::logGeneraleCSV_UsaXLSX},
    // Site settings.
    {"Impostazioni", "testPSWD", Rule::Text, "", nullptr, &G::testPSWD},
    {"Impostazioni", "tlsCAFILE", Rule::Text, "", nullptr, &G::tlsCAFILE},
    {"Impostazioni", "maxHTTPMB", Rule::Positive, "64", nullptr, &G::maxHTTPMB},
    {"Impostazioni", "maxUNZIPMB", Rule::Positive, "1024", nullptr, &G::maxUNZIPMB},
    {"Impostazioni", "metaMAXKB", Rule::Positive, "1024", nullptr, &G::metaMAXKB},
    // The partner code pools (lstZ6 is kept in the database: no file by default).
    {"CodiciPartner", "trkFILE_Z1", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z1_BUSTE.dat", nullptr, &G::trkFILE, 1},
    {"CodiciPartner", "trkLOG_Z1", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z1_BUSTE_USATI.dat", nullptr, &G::trkLOG, 1},
    {"CodiciPartner", "trkFILE_Z2", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z2_BUSTE.dat", nullptr, &G::trkFILE, 2},
    {"CodiciPartner", "trkLOG_Z2", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z2_BUSTE_USATI.dat", nullptr, &G::trkLOG, 2},
    {"CodiciPartner", "trkFILE_Z3", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z3_BUSTE.dat", nullptr, &G::trkFILE, 3},
    {"CodiciPartner", "trkLOG_Z3", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z3_BUSTE_USATI.dat", nullptr, &G::trkLOG, 3},
    {"CodiciPartner", "trkFILE_Z4", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z4_BUSTE.dat", nullptr, &G::trkFILE, 4},
    {"CodiciPartner", "trkLOG_Z4", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z4_BUSTE_USATI.dat", nullptr, &G::trkLOG, 4},
    {"CodiciPartner", "trkFILE_Z5", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z5_BUSTE.dat", nullptr, &G::trkFILE, 5},
    {"CodiciPartner", "trkLOG_Z5", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z5_BUSTE_USATI.dat", nullptr, &G::trkLOG, 5},
    {"CodiciPartner", "trkFILE_Z6", Rule::Text, "", nullptr, &G::trkFILE, 6},
    {"CodiciPartner", "trkLOG_Z6", Rule::Text, "", nullptr, &G::trkLOG, 6},
    {"CodiciPartner", "trkFILE_Z7", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z7_BUSTE.dat", nullptr, &G::trkFILE, 7},
    {"CodiciPartner", "trkLOG_Z7", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z7_BUSTE_USATI.dat", nullptr, &G::trkLOG, 7},
    {"CodiciPartner", "trkFILE_Z8", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z8_BUSTE.dat", nullptr, &G::trkFILE, 8},
    {"CodiciPartner", "trkLOG_Z8", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z8_BUSTE_USATI.dat", nullptr, &G::trkLOG, 8},
    {"CodiciPartner", "trkFILE_Z9", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z9_BUSTE.dat", nullptr, &G::trkFILE, 9},
    {"CodiciPartner", "trkLOG_Z9", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_Z9_BUSTE_USATI.dat", nullptr, &G::trkLOG, 9},
    {"CodiciPartner", "trkFILE_ZA", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_ZA_BUSTE.dat", nullptr, &G::trkFILE, 10},
    {"CodiciPartner", "trkLOG_ZA", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_ZA_BUSTE_USATI.dat", nullptr, &G::trkLOG, 10},
    {"CodiciPartner", "trkFILE_ZB", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_ZB_BUSTE.dat", nullptr, &G::trkFILE, 11},
    {"CodiciPartner", "trkLOG_ZB", Rule::Text,
     "____trk_PARTNER_ZI\\VornServer_ZIRA_Track_ZB_BUSTE_USATI.dat", nullptr, &G::trkLOG, 11},
};

using O = ScheduleSettings;
// Rows with Rule::Digits carry two more values: an index, here 0 because the field is not an
// array, and a length. The length is 4 for the times and 7 for dayToSEND, and it equals the length
// of the default: "0600" has four characters, "2121200" has seven. A new row of this kind needs
// both values, since the length can be reached only by writing the index before it. Times are
// written without a colon and with their leading zero, so six o'clock is 0600 and not 600.
const Key<O> orari[] = {
    {"Orari", "timeRESET", Rule::Digits, "2200", nullptr, &O::timeRESET, 0, 4},
    {"Orari", "timeSFTP", Rule::Digits, "2300", nullptr, &O::timeSFTP, 0, 4},
    {"Orari", "timeMAIL", Rule::Digits, "0600", nullptr, &O::timeMAIL, 0, 4},
    {"Orari", "timeJOBS", Rule::Digits, "0700", nullptr, &O::timeJOBS, 0, 4},
    {"Orari", "festIVI", Rule::OnWhenNonZero, "0", nullptr, &O::festIVI},
    {"Orari", "weekEND", Rule::OnWhenNonZero, "0", nullptr, &O::weekEND},
    {"Orari", "busteMIN", Rule::Positive, "30", nullptr, &O::busteMIN},
    {"Orari", "dayToSEND", Rule::Digits, "2121200", nullptr, &O::dayToSEND, 0, 7},
};

using M = MailSettings;
// Three address lists, mailNOT, mailTRK and mailWNGto, are filled one slot per key, and the slot
// numbers run from 1 to 5 like the key names; slot 0 has no row here. The keys mailWNG and
// mailWNG1 look alike but go to different fields: the first is a Recipients value in mailWNG, the
// second an address in mailWNGto[1]. A sixth address would need a new row as well as room in the
// array. senderUSER and pathJOBMAKER have nullptr as default, which is not the same as an empty
// text: the catalogue supplies no value for them.
const Key<M> notifiche[] = {
    {"Notifiche", "mailNOT1", Rule::Text, site::kNoticeMailbox, nullptr, &M::mailNOT, 1},
    {"Notifiche", "mailNOT2", Rule::Text, "", nullptr, &M::mailNOT, 2},
    {"Notifiche", "mailNOT3", Rule::Text, "", nullptr, &M::mailNOT, 3},
    {"Notifiche", "mailNOT4", Rule::Text, "", nullptr, &M::mailNOT, 4},
    {"Notifiche", "mailNOT5", Rule::Text, "", nullptr, &M::mailNOT, 5},
    {"Notifiche", "mailTRK1", Rule::Text, site::kNoticeMailbox, nullptr, &M::mailTRK, 1},
    {"Notifiche", "mailTRK2", Rule::Text, "", nullptr, &M::mailTRK, 2},
    {"Notifiche", "mailTRK3", Rule::Text, "", nullptr, &M::mailTRK, 3},
    {"Notifiche", "mailTRK4", Rule::Text, "", nullptr, &M::mailTRK, 4},
    {"Notifiche", "mailTRK5", Rule::Text, "", nullptr, &M::mailTRK, 5},
    {"Notifiche", "mailWNG", Rule::Recipients, "1", nullptr, &M::mailWNG},
    {"Notifiche", "mailWNG1", Rule::Text, site::kNoticeMailbox, nullptr, &M::mailWNGto, 1},
    {"Notifiche", "mailWNG2", Rule::Text, "", nullptr, &M::mailWNGto, 2},
    {"Notifiche", "mailWNG3", Rule::Text, "", nullptr, &M::mailWNGto, 3},
    {"Notifiche", "mailWNG4", Rule::Text, "", nullptr, &M::mailWNGto, 4},
    {"Notifiche", "mailWNG5", Rule::Text, "", nullptr, &M::mailWNGto, 5},
    {"Notifiche", "notifySTOP", Rule::OnWhenNonZero, "0", nullptr, &M::notifySTOP},
    {"Notifiche", "notifyALL", Rule::OnWhen1, "0", nullptr, &M::notifyALL},
    {"Notifiche", "mailALL", Rule::Text, site::kNoticeMailbox, nullptr, &M::mailALL},
    {"Notifiche", "senderSMTP", Rule::Text, site::kSmtpHost, "senderSMTP", &M::senderSMTP},
    {"Notifiche", "senderMAIL", Rule::Text, site::kSenderMailbox, "senderMAIL", &M::senderMAIL},
    {"Notifiche", "senderPSWD", Rule::Text, "", "senderPSWD", &M::senderPSWD},
    // Site settings.
    {"Notifiche", "senderPORT", Rule::Port, "25", nullptr, &M::senderPORT},
    {"Notifiche", "senderTLS", Rule::TlsMode, "try", nullptr, &M::senderTLS},
    {"Notifiche", "senderUSER", Rule::Text, nullptr, nullptr, &M::senderUSER},
    {"Notifiche", "senderFROM", Rule::Text, site::kSenderMailbox, nullptr, &M::senderFROM},
    {"Notifiche", "pathJOBMAKER", Rule::Text, nullptr, nullptr, &M::pathJOBMAKER},
    // The close's own limit on its stop notice.
    {"Notifiche", "stopTIMEOUT", Rule::Positive, "5", nullptr, &M::stopTIMEOUT},
};

using S = SftpSettings;
// The time limits are in milliseconds: 30000 is 30 seconds for idling and connecting, 600000 is 10
// minutes for a transfer. The rm and pt peers each have host, port, user and password, while gu
// has just a user and a password in this table. Ports use Rule::Port and not Rule::Positive,
// because a port also has an upper bound, 65535. RunTimeoutMs comes from the same INI section but
// is a row of limits and lands in PeerLimitSettings, so look there too when changing the limits.
const Key<S> sftp[] = {
    {"SFTP", "IdleTimeoutMs", Rule::Positive, "30000", nullptr, &S::IdleTimeoutMs},
    {"SFTP", "ConnectTimeoutMs", Rule::Positive, "30000", nullptr, &S::ConnectTimeoutMs},
    // Site settings.
    {"SFTP", "TransferTimeoutMs", Rule::Positive, "600000", nullptr, &S::TransferTimeoutMs},
    {"SFTP", "knownHOSTS", Rule::Text, nullptr, nullptr, &S::knownHOSTS},
    {"SFTP", "rmHOST", Rule::Text, site::kPostalRmHost, nullptr, &S::rmHOST},
    {"SFTP", "rmPORT", Rule::Port, "2222", nullptr, &S::rmPORT},
    {"SFTP", "rmUSER", Rule::Text, site::kPostalAccount, nullptr, &S::rmUSER},
    {"SFTP", "rmPSWD", Rule::Text, "", nullptr, &S::rmPSWD},
    {"SFTP", "ptHOST", Rule::Text, site::kPostalPtHost, nullptr, &S::ptHOST},
    {"SFTP", "ptPORT", Rule::Port, "22", nullptr, &S::ptPORT},
    {"SFTP", "ptUSER", Rule::Text, site::kPostalAccount, nullptr, &S::ptUSER},
    {"SFTP", "ptPSWD", Rule::Text, "", nullptr, &S::ptPSWD},
    {"SFTP", "guUSER", Rule::Text, site::kPostalAccount, nullptr, &S::guUSER},
    {"SFTP", "guPSWD", Rule::Text, "", nullptr, &S::guPSWD},
};

using MS = MultiSendSettings;
// The pathMASSI keys pad their number to six digits, while the index after the field is the plain
// number: pathMASSI000012 fills pathMASSI[12]. Key and index are written separately, so a copied
// row needs both changed, or two keys would fill the same slot. The Redirect rows come in pairs, a
// folder and the name of a zip file, such as eqRACC with eqRACCname. The folder half is read with
// Rule::Folder and the name half with Rule::Text, so a file name does not go through the check for
// folders.
const Key<MS> multi[] = {
    {"Impostazioni", "pathMULTI", Rule::Text, "\\", nullptr, &MS::pathMULTI},
    {"Impostazioni", "pathMASSI000001", Rule::Text, "\\Norvesta", nullptr, &MS::pathMASSI, 1},
    {"Impostazioni", "pathMASSI000002", Rule::Text, "\\Tebulo", nullptr, &MS::pathMASSI, 2},
    {"Impostazioni", "pathMASSI000003", Rule::Text, "\\Oxel", nullptr, &MS::pathMASSI, 3},
    {"Impostazioni", "pathMASSI000004", Rule::Text, "\\Avendro", nullptr, &MS::pathMASSI, 4},
    {"Impostazioni", "pathMASSI000005", Rule::Text, "\\Kezo", nullptr, &MS::pathMASSI, 5},
    {"Impostazioni", "pathMASSI000006", Rule::Text, "\\Jolb", nullptr, &MS::pathMASSI, 6},
    {"Impostazioni", "pathMASSI000007", Rule::Text, "\\Zirvan", nullptr, &MS::pathMASSI, 7},
    {"Impostazioni", "pathMASSI000008", Rule::Text, "\\EQEnergia", nullptr, &MS::pathMASSI, 8},
    {"Impostazioni", "pathMASSI000009", Rule::Text, "\\Qemar", nullptr, &MS::pathMASSI, 9},
    {"Impostazioni", "pathMASSI000010", Rule::Text, "\\Lodrano", nullptr, &MS::pathMASSI, 10},
    {"Impostazioni", "pathMASSI000011", Rule::Text, "\\Bavrelli", nullptr, &MS::pathMASSI, 11},
    {"Impostazioni", "pathMASSI000012", Rule::Text, "\\VeldraM", nullptr, &MS::pathMASSI, 12},
    {"Redirect", "eqRACC", Rule::Folder, "\\eq_energia\\raccomandate", nullptr, &MS::eqRACC},
    {"Redirect", "eqRACCname", Rule::Text, "Vorn_EQEnergia_RACCOMANDATE.zip", nullptr,
     &MS::eqRACCname},
    {"Redirect", "eqFATT", Rule::Folder, "\\eq_energia\\fatture_energia_elettrica", nullptr,
     &MS::eqFATT},
    {"Redirect", "eqFATTname", Rule::Text, "Vorn_EQEnergia_FATTURE.zip", nullptr, &MS::eqFATTname},
    {"Redirect", "baSOLL", Rule::Folder, "\\luf\\BAVRELLI", nullptr, &MS::baSOLL},
    {"Redirect", "baSOLLname", Rule::Text, "Vorn_Bavrelli_SOLLECITI.zip", nullptr, &MS::baSOLLname},
    {"Redirect", "qeSPOT", Rule::Folder, "\\Qemar\\04_Lettere_Spot\\01_DaElaborare", nullptr,
     &MS::qeSPOT},
    {"Redirect", "qeSPOTname", Rule::Text, "Vorn_Qemar_LETTERESPOT.zip", nullptr, &MS::qeSPOTname},
};

using C = CounterSettings;
// Default folder for both guFilePATH and smFilePATH. It starts with a backslash and has no drive,
// share or file name, because those are keys of their own in counters.
constexpr const char* kCounterFolder =
    "\\ARCHIVI DREVAMONT\\Collaborazioni\\FORNITORI\\Poste Italiane";
const Key<C> counters[] = {
    {"ProgressivoGU", "guDRV", Rule::Text, "X:", nullptr, &C::guDRV},
    {"ProgressivoGU", "guDIR", Rule::Text, site::kFileServerShare, nullptr, &C::guDIR},
    {"ProgressivoGU", "guFilePATH", Rule::Text, kCounterFolder, nullptr, &C::guFilePATH},
    {"ProgressivoGU", "guFileNAME", Rule::Text, "posta_market.mdb", nullptr, &C::guFileNAME},
    {"ProgressivoGU", "guTableNAME", Rule::Text, "progr_sped", nullptr, &C::guTableNAME},
    {"ProgressivoGU", "guFieldNAME", Rule::Text, "progr_sped", nullptr, &C::guFieldNAME},
    {"ProgressivoSM", "smDRV", Rule::Text, "X:", nullptr, &C::smDRV},
    {"ProgressivoSM", "smDIR", Rule::Text, site::kFileServerShare, nullptr, &C::smDIR},
    {"ProgressivoSM", "smFilePATH", Rule::Text, kCounterFolder, nullptr, &C::smFilePATH},
    {"ProgressivoSM", "smFileNAME", Rule::Text, "posta_racc_smart.mdb", nullptr, &C::smFileNAME},
    {"ProgressivoSM", "smTableNAME", Rule::Text, "progr_sped", nullptr, &C::smTableNAME},
    {"ProgressivoSM", "smFieldNAME", Rule::Text, "progr_sped", nullptr, &C::smFieldNAME},
    {"ProgressivoGU", "guSMART", Rule::Text, "____XV_GU\\XV_ProgressivoGU.dat", nullptr,
     &C::guSMART},
};

using P = PrintSettings;
// Read by initINI.
const Key<P> print[] = {
    {"ModuloEtichette", "etiMODULO", Rule::Text, "OXEL_ModuloEtichette.jpg", nullptr,
     &P::etiMODULO},
    {"ModuloEtichette", "etiPAGINABIANCA", Rule::Text, "EmptyPage.pdf", nullptr,
     &P::etiPAGINABIANCA},
    // Read by initINI: inserter marks.
    {"BarCodeImbustatrice", "bcUSA", Rule::OnUnless0, "1", nullptr, &P::bcUSA},
    {"BarCodeImbustatrice", "bc11", Rule::Text, "____misc\\Code39_Pg1_IMBUSTA.jpg", nullptr,
     &P::bc11},
    {"BarCodeImbustatrice", "bc02", Rule::Text, "____misc\\Code39_Pg2_PROSEGUI.jpg", nullptr,
     &P::bc02},
    {"BarCodeImbustatrice", "bcUL", Rule::Text, nullptr, nullptr, &P::bcUL}, // default: bc02
    {"BarCodeImbustatrice", "bcTOP", Rule::NonZero, "105", nullptr, &P::bcTOP},
    {"BarCodeImbustatrice", "bcLEFT", Rule::NonZero, "0", nullptr, &P::bcLEFT},
    {"BarCodeImbustatrice", "bcWIDTH", Rule::NonZero, "7", nullptr, &P::bcWIDTH},
    {"BarCodeImbustatrice", "bcHEIGHT", Rule::NonZero, "34", nullptr, &P::bcHEIGHT},
    {"OmrCodeImbustatrice", "omUSA", Rule::OnUnless0, "1", nullptr, &P::omUSA},
    {"OmrCodeImbustatrice", "om11", Rule::Text, "____misc\\OMR_Pg1_IMBUSTA.jpg", nullptr, &P::om11},
    {"OmrCodeImbustatrice", "om02", Rule::Text, "____misc\\OMR_Pg2_PROSEGUI.jpg", nullptr,
     &P::om02},
    {"OmrCodeImbustatrice", "omUL", Rule::Text, nullptr, nullptr, &P::omUL}, // default: om02
    {"OmrCodeImbustatrice", "omTOP", Rule::NonZero, "105", nullptr, &P::omTOP},
    {"OmrCodeImbustatrice", "omLEFT", Rule::NonZero, "0", nullptr, &P::omLEFT},
    {"OmrCodeImbustatrice", "omWIDTH", Rule::NonZero, "7", nullptr, &P::omWIDTH},
    {"OmrCodeImbustatrice", "omHEIGHT", Rule::NonZero, "34", nullptr, &P::omHEIGHT},
    // Read by initINI.
    {"Frontespizio", "logoNAME", Rule::Text, "____XV_Img\\XV_HalvorneBank_LOGO.jpg", nullptr,
     &P::logoNAME},
    {"Frontespizio", "omoXV8", Rule::Text, site::kXvApproval8, nullptr, &P::omoXV8},
    {"Frontespizio", "omoXV9", Rule::Text, site::kXvApproval9, nullptr, &P::omoXV9},
    {"CartolineSMART", "cartSMART_1", Rule::Text, "____misc\\AR-SMART_210x302_P1.jpg", nullptr,
     &P::cartSMART_1},
    {"CartolineSMART", "cartSMART_2", Rule::Text, "____misc\\AR-SMART_210x302_P2.jpg", nullptr,
     &P::cartSMART_2},
    {"ModuloEtichette", "etiMODULO", Rule::Text, "____misc\\OXEL_ModuloEtichette.jpg", nullptr,
     &P::etiMODULO2},
};

// Read by initINI_PDF, at start-up and before every job: the cover-page layout, the approval
// codes and the box-label texts.
const Key<P> printLayout[] = {
    {"Frontespizio", "logoLEFT", Rule::Positive, "18", nullptr, &P::logoLEFT},
    {"Frontespizio", "logoTOP", Rule::Positive, "6", nullptr, &P::logoTOP},
    {"Frontespizio", "logoWIDTH", Rule::Positive, "40", nullptr, &P::logoWIDTH},
    {"Frontespizio", "logoHEIGHT", Rule::Positive, "17", nullptr, &P::logoHEIGHT},
    {"Frontespizio", "bcodeLEFT", Rule::Positive, "10", nullptr, &P::bcodeLEFT},
    {"Frontespizio", "bcodeTOP", Rule::Positive, "56", nullptr, &P::bcodeTOP},
    {"Frontespizio", "bcodeWIDTH", Rule::Positive, "50", nullptr, &P::bcodeWIDTH},
    {"Frontespizio", "bcodeHEIGHT", Rule::Positive, "15", nullptr, &P::bcodeHEIGHT},
    {"Frontespizio", "dmLEFT", Rule::Positive, "197", nullptr, &P::dmLEFT},
    {"Frontespizio", "dmTOP", Rule::Positive, "6", nullptr, &P::dmTOP},
    {"Frontespizio", "dmWIDTH", Rule::Positive, "7", nullptr, &P::dmWIDTH},
    {"Frontespizio", "dmHEIGHT", Rule::Positive, "7", nullptr, &P::dmHEIGHT},
    {"Frontespizio", "scaLEFT", Rule::Positive, "190", nullptr, &P::scaLEFT},
    {"Frontespizio", "scaTOP", Rule::Positive, "49", nullptr, &P::scaTOP},
    {"Frontespizio", "scaCAR", Rule::Text, "Arial", nullptr, &P::scaCAR},
    {"Frontespizio", "scaDIM", Rule::Positive, "8", nullptr, &P::scaDIM},
    {"Frontespizio", "rkLEFT", Rule::Positive, "0", nullptr, &P::rkLEFT},
    {"Frontespizio", "rkTOP", Rule::Positive, "65", nullptr, &P::rkTOP},
    {"Frontespizio", "rkCAR", Rule::Text, "Arial", nullptr, &P::rkCAR},
    {"Frontespizio", "rkDIM", Rule::Positive, "15", nullptr, &P::rkDIM},
    {"Frontespizio", "codLEFT", Rule::Positive, "19", nullptr, &P::codLEFT},
    {"Frontespizio", "codTOP", Rule::Positive, "71", nullptr, &P::codTOP},
    {"Frontespizio", "codCAR", Rule::Text, "Arial", nullptr, &P::codCAR},
    {"Frontespizio", "codDIM", Rule::Positive, "11", nullptr, &P::codDIM},
    {"Frontespizio", "indLEFT", Rule::Positive, "113", nullptr, &P::indLEFT},
    {"Frontespizio", "indTOP", Rule::Positive, "57", nullptr, &P::indTOP},
    {"Frontespizio", "indCAR", Rule::Text, "Arial", nullptr, &P::indCAR},
    {"Frontespizio", "indDIM", Rule::Positive, "11", nullptr, &P::indDIM},
    {"Frontespizio", "indINTERLINEA", Rule::Positive, "4", nullptr, &P::indINTERLINEA},
    {"Frontespizio", "PTindLEFT", Rule::Positive, "115", nullptr, &P::PTindLEFT},
    {"Frontespizio", "PTindTOP", Rule::Positive, "62", nullptr, &P::PTindTOP},
    {"Frontespizio", "PTindCAR", Rule::Text, "Arial", nullptr, &P::PTindCAR},
    {"Frontespizio", "PTindDIM", Rule::Positive, "11", nullptr, &P::PTindDIM},
    {"Frontespizio", "PTindINTERLINEA", Rule::Positive, "4", nullptr, &P::PTindINTERLINEA},
    {"Frontespizio", "omoLEFT", Rule::Positive, "113", nullptr, &P::omoLEFT},
    {"Frontespizio", "omoTOP", Rule::Positive, "49", nullptr, &P::omoTOP},
    {"Frontespizio", "omoCAR", Rule::Text, "Arial", nullptr, &P::omoCAR},
    {"Frontespizio", "omoDIM", Rule::Positive, "8", nullptr, &P::omoDIM},
    {"Frontespizio", "omoC4", Rule::Text, site::kInsurerApproval, nullptr, &P::omoC4},
    // The built-in code of omoC4, not its configured value.
    {"Frontespizio", "omoC6", Rule::Text, site::kInsurerApproval, nullptr, &P::omoC6},
    {"Frontespizio", "omoSM8", Rule::Text, site::kSmartApproval, nullptr, &P::omoSM8},
    {"Frontespizio", "omoSM9", Rule::Text, "XXXXXXXXX", nullptr, &P::omoSM9},
    // Read by initINI_PDF: box-label texts ("§" breaks the printed line).
    {"ModuloEtichette", "etiMKTdescrizione", Rule::Text, "RACCOMANDATA§MARKET A/R", nullptr,
     &P::etiMKTdescrizione},
    {"ModuloEtichette", "etiMKTmittente", Rule::Text, "NORVESTA§ASSICURAZIONI", nullptr,
     &P::etiMKTmittente},
    {"ModuloEtichette", "etiMKTmittSAP", Rule::Text, site::kInsurerAccount, nullptr,
     &P::etiMKTmittSAP},
    {"ModuloEtichette", "etiSMTdescrizione", Rule::Text, "RACCOMANDATA§SMART A/R", nullptr,
     &P::etiSMTdescrizione},
    {"ModuloEtichette", "etiSMTmittente", Rule::Text, "OXEL (DAFE)", nullptr, &P::etiSMTmittente},
    {"ModuloEtichette", "etiSMTmittSAP", Rule::Text, site::kBureauAccount, nullptr,
     &P::etiSMTmittSAP},
    {"ModuloEtichette", "etiCMP", Rule::Text, "VERONA", nullptr, &P::etiCMP},
    // Site settings: contract codes of box-label rows (site values, none built in).
    {"ModuloEtichette", "etiJOmittSAP", Rule::Text, "", nullptr, &P::etiJOmittSAP},
    {"ModuloEtichette", "etiXMmittSAP", Rule::Text, "", nullptr, &P::etiXMmittSAP},
    {"ModuloEtichette", "etiQAmittSAP", Rule::Text, "", nullptr, &P::etiQAmittSAP},
    {"ModuloEtichette", "etiVMmittSAP", Rule::Text, "", nullptr, &P::etiVMmittSAP},
};

// Read by initCartolineAR, SMART first. The SMART pictures have no default of their own: a
// value replaces the one in force (initINI's [CartolineSMART] reading at start-up).
using C2 = PostcardLayout;
// Short name for the rule that nearly all postcard rows share. These layouts need decimals and
// signs, as the defaults "3.5", "29.5" and "-14" show, so the Positive rule of the cover-page rows
// would not do here.
constexpr Rule kN = Rule::NumericVal;
// The key prefix sm belongs to the INI, not to the field: smDestLEFT here and mkDestLEFT in
// cartMarket both fill DestLEFT of a PostcardLayout. The two tables can therefore share code that
// draws a card from the struct alone. RefLEFT and RefTOP have rows here and none in cartMarket, so
// a MARKET layout does not get them from its table. The picture heights are positive in this
// table, 14 and 9, where MARKET has -14 and -9; a height copied from one table to the other would
// flip the picture.
const Key<C2> cartSmart[] = {
    {"CartolineSmart", "cartSMART_1", Rule::Text, nullptr, nullptr, &C2::cart_1},
    {"CartolineSmart", "cartSMART_2", Rule::Text, nullptr, nullptr, &C2::cart_2},
    {"CartolineSmart", "cartSMART_VOFS", kN, "6", nullptr, &C2::VOFS},
    {"CartolineSmart", "smCartDIM", kN, "100", nullptr, &C2::CartDIM},
    {"CartolineSmart", "smDestLEFT", kN, "30", nullptr, &C2::DestLEFT},
    {"CartolineSmart", "smDestTOP", kN, "3", nullptr, &C2::DestTOP},
    {"CartolineSmart", "smDestSTEP", kN, "3.5", nullptr, &C2::DestSTEP},
    {"CartolineSmart", "smScatLEFT", kN, "120", nullptr, &C2::ScatLEFT},
    {"CartolineSmart", "smScatTOP", kN, "3", nullptr, &C2::ScatTOP},
    {"CartolineSmart", "smTipoLEFT", kN, "43", nullptr, &C2::TipoLEFT},
    {"CartolineSmart", "smTipoTOP", kN, "24", nullptr, &C2::TipoTOP},
    {"CartolineSmart", "smOmolLEFT", kN, "142", nullptr, &C2::OmolLEFT},
    {"CartolineSmart", "smOmolTOP", kN, "16", nullptr, &C2::OmolTOP},
    {"CartolineSmart", "smTrakLEFT", kN, "35", nullptr, &C2::TrakLEFT},
    {"CartolineSmart", "smTrakTOP", kN, "29.5", nullptr, &C2::TrakTOP},
    {"CartolineSmart", "smDMtxLEFT", kN, "78", nullptr, &C2::DMtxLEFT},
    {"CartolineSmart", "smDMtxTOP", kN, "32", nullptr, &C2::DMtxTOP},
    {"CartolineSmart", "smDMtxWIDTH", kN, "27", nullptr, &C2::DMtxWIDTH},
    {"CartolineSmart", "smDMtxHEIGHT", kN, "14", nullptr, &C2::DMtxHEIGHT},
    {"CartolineSmart", "smBCodLEFT", kN, "126", nullptr, &C2::BCodLEFT},
    {"CartolineSmart", "smBCodTOP", kN, "33", nullptr, &C2::BCodTOP},
    {"CartolineSmart", "smBCodWIDTH", kN, "45", nullptr, &C2::BCodWIDTH},
    {"CartolineSmart", "smBCodHEIGHT", kN, "9", nullptr, &C2::BCodHEIGHT},
    {"CartolineSmart", "smCmpLEFT", kN, "31", nullptr, &C2::CmpLEFT},
    {"CartolineSmart", "smCmpTOP", kN, "43", nullptr, &C2::CmpTOP},
    {"CartolineSmart", "smDataLEFT", kN, "35", nullptr, &C2::DataLEFT},
    {"CartolineSmart", "smDataTOP", kN, "48", nullptr, &C2::DataTOP},
    {"CartolineSmart", "smMittLEFT", kN, "81", nullptr, &C2::MittLEFT},
    {"CartolineSmart", "smMittTOP", kN, "52", nullptr, &C2::MittTOP},
    {"CartolineSmart", "smMittSTEP", kN, "4", nullptr, &C2::MittSTEP},
    {"CartolineSmart", "smRefLEFT", kN, "40", nullptr, &C2::RefLEFT},
    {"CartolineSmart", "smRefTOP", kN, "20", nullptr, &C2::RefTOP},
};

// The MARKET picture heights are negative: the pictures are drawn mirrored top to bottom.
const Key<C2> cartMarket[] = {
    {"CartolineMarket", "cartMARKET_1", Rule::Text, "____misc\\AR-MARKET_210x302_P1.jpg", nullptr,
     &C2::cart_1},
    {"CartolineMarket", "cartMARKET_2", Rule::Text, "____misc\\AR-MARKET_210x302_P2.jpg", nullptr,
     &C2::cart_2},
    {"CartolineMarket", "cartMARKET_VOFS", kN, "6", nullptr, &C2::VOFS},
    {"CartolineMarket", "mkCartDIM", kN, "100", nullptr, &C2::CartDIM},
    {"CartolineMarket", "mkDestLEFT", kN, "32", nullptr, &C2::DestLEFT},
    {"CartolineMarket", "mkDestTOP", kN, "3", nullptr, &C2::DestTOP},
    {"CartolineMarket", "mkDestSTEP", kN, "3.5", nullptr, &C2::DestSTEP},
    {"CartolineMarket", "mkScatLEFT", kN, "120", nullptr, &C2::ScatLEFT},
    {"CartolineMarket", "mkScatTOP", kN, "3", nullptr, &C2::ScatTOP},
    {"CartolineMarket", "mkTipoLEFT", kN, "43", nullptr, &C2::TipoLEFT},
    {"CartolineMarket", "mkTipoTOP", kN, "24", nullptr, &C2::TipoTOP},
    {"CartolineMarket", "mkOmolLEFT", kN, "147", nullptr, &C2::OmolLEFT},
    {"CartolineMarket", "mkOmolTOP", kN, "15", nullptr, &C2::OmolTOP},
    {"CartolineMarket", "mkTrakLEFT", kN, "35", nullptr, &C2::TrakLEFT},
    {"CartolineMarket", "mkTrakTOP", kN, "29", nullptr, &C2::TrakTOP},
    {"CartolineMarket", "mkDMtxLEFT", kN, "78", nullptr, &C2::DMtxLEFT},
    {"CartolineMarket", "mkDMtxTOP", kN, "30", nullptr, &C2::DMtxTOP},
    {"CartolineMarket", "mkDMtxWIDTH", kN, "27", nullptr, &C2::DMtxWIDTH},
    {"CartolineMarket", "mkDMtxHEIGHT", kN, "-14", nullptr, &C2::DMtxHEIGHT},
    {"CartolineMarket", "mkBCodLEFT", kN, "126", nullptr, &C2::BCodLEFT},
    {"CartolineMarket", "mkBCodTOP", kN, "31", nullptr, &C2::BCodTOP},
    {"CartolineMarket", "mkBCodWIDTH", kN, "45", nullptr, &C2::BCodWIDTH},
    {"CartolineMarket", "mkBCodHEIGHT", kN, "-9", nullptr, &C2::BCodHEIGHT},
    {"CartolineMarket", "mkCmpLEFT", kN, "35", nullptr, &C2::CmpLEFT},
    {"CartolineMarket", "mkCmpTOP", kN, "46", nullptr, &C2::CmpTOP},
    {"CartolineMarket", "mkDataLEFT", kN, "35", nullptr, &C2::DataLEFT},
    {"CartolineMarket", "mkDataTOP", kN, "52", nullptr, &C2::DataTOP},
    {"CartolineMarket", "mkMittLEFT", kN, "81", nullptr, &C2::MittLEFT},
    {"CartolineMarket", "mkMittTOP", kN, "50", nullptr, &C2::MittTOP},
    {"CartolineMarket", "mkMittSTEP", kN, "4", nullptr, &C2::MittSTEP},
};

using Q = MySqlSettings;
// Two parallel sets describe the servers, with the suffixes id, pw, po and cs for account,
// password, port and ODBC driver. Ports are read as text here, unlike the Rule::Port rows of sftp.
// The driver names must match the names under which the ODBC drivers are registered on the
// machine, or no connection can be opened. mySQL8users is one value holding codes separated by
// "|"; the default lists thirteen, from Z1 to ZB, and a code added to it needs its own separator.
// The last rows apply to both servers and carry no server number.
const Key<Q> mysql[] = {
    {"mySQL", "mySQL5", Rule::Text, site::kMySql5Host, nullptr, &Q::mySQL5},
    {"mySQL", "mySQL5id", Rule::Text, "drevamont", nullptr, &Q::mySQL5id},
    {"mySQL", "mySQL5pw", Rule::Text, "", nullptr, &Q::mySQL5pw},
    {"mySQL", "mySQL5po", Rule::Text, "3306", nullptr, &Q::mySQL5po},
    {"mySQL", "mySQL5cs", Rule::Text, "MySQL ODBC 5.3 Unicode Driver", nullptr, &Q::mySQL5cs},
    {"mySQL", "mySQL8", Rule::Text, site::kMySql8Host, nullptr, &Q::mySQL8},
    {"mySQL", "mySQL8id", Rule::Text, "drevamont", nullptr, &Q::mySQL8id},
    {"mySQL", "mySQL8pw", Rule::Text, "", nullptr, &Q::mySQL8pw},
    {"mySQL", "mySQL8po", Rule::Text, "3306", nullptr, &Q::mySQL8po},
    {"mySQL", "mySQL8cs", Rule::Text, "MySQL ODBC 8.0 Unicode Driver", nullptr, &Q::mySQL8cs},
    {"mySQL", "mySQL8users", Rule::Text, "Z1|Z2|Z3|Z4|Z5|QE|QC|QS|Z7|Z8|Z9|ZA|ZB", nullptr,
     &Q::mySQL8users},
    // Settings of this port: TLS towards the pool servers.
    {"mySQL", "mySQLCAFILE", Rule::Text, "", nullptr, &Q::mySQLCAFILE},
    {"mySQL", "mySQLTLS", Rule::OnWhen1, "0", nullptr, &Q::mySQLTLS},
    // Settings of this port: the limits of the waits on the pool servers.
    {"mySQL", "mySQLLIMITSEC", Rule::Positive, "30", nullptr, &Q::mySQLLIMITSEC},
    {"mySQL", "mySQLDOWNMIN", Rule::Positive, "5", nullptr, &Q::mySQLDOWNMIN},
};

using D = DuSettings;
// A null default tells the reader that there is no built-in value, which leaves it to supply one
// that is known at run time, as it does for duTempFOLDER. duTARI is a single text with four codes
// separated by "|". The settings of the two contracts are not here but in duQE and duVM, which
// fill a different struct.
const Key<D> du[] = {
    // Default: the system's temporary folder (set by the reader).
    {"DU", "duTempFOLDER", Rule::Text, nullptr, nullptr, &D::duTempFOLDER},
    {"DU", "duTARI", Rule::Text, "AR|RS|V1|V2", "DU Tariffe", &D::duTARI},
};

using U = DuContract;
// Fills one DuContract from the section DU_QE. The database keys carry an 8 that the fields do
// not: duSQL8po goes to duSQLpo, so searching the INI for a field name will not find them. In duVM
// the same fields have keys without the 8. The server address, the folders and the database rows
// have info labels that begin with QE; duSftpUSER, duSftpPSWD and duSQL8pw have nullptr there, so
// no info row belongs to them. Keep it so for any password added here.
const Key<U> duQE[] = {
    {"DU_QE", "duSftpTYPE", Rule::Text, "SFTP", "QE DU Tipo Server", &U::duSftpTYPE},
    {"DU_QE", "duSftpADDR", Rule::Text, site::kPostalMftHost, "QE DU URL Server", &U::duSftpADDR},
    {"DU_QE", "duSftpPORT", Rule::Text, "2222", "QE DU Porta Server", &U::duSftpPORT},
    {"DU_QE", "duSftpUSER", Rule::Text, site::kPostalDuAccount, nullptr, &U::duSftpUSER},
    {"DU_QE", "duSftpPSWD", Rule::Text, "", nullptr, &U::duSftpPSWD},
    {"DU_QE", "duFolderMAIN", Rule::Text, "/DISTINTA", "QE DU Server [Main]", &U::duFolderMAIN},
    {"DU_QE", "duFolderFAIL", Rule::Text, "/DISTINTA/FAILED", "QE DU Server [Failed]",
     &U::duFolderFAIL},
    {"DU_QE", "duFolderESITI", Rule::Text, "/ESITI_DISTINTA", "QE DU Server [Esiti]",
     &U::duFolderESITI},
    {"DU_QE", "duFolderRENDI", Rule::Text, "/RENDICONTAZIONE", "QE DU Server [Rendicontazione]",
     &U::duFolderRENDI},
    {"DU_QE", "duSQL8", Rule::Text, site::kMySql8Host, "QE DU Server PADRI [IP]", &U::duSQL},
    {"DU_QE", "duSQL8id", Rule::Text, "drevamont", "QE DU Server PADRI [USER]", &U::duSQLid},
    {"DU_QE", "duSQL8pw", Rule::Text, "", nullptr, &U::duSQLpw},
    {"DU_QE", "duSQL8po", Rule::Text, "3306", "QE DU Server PADRI [PORT]", &U::duSQLpo},
    {"DU_QE", "duSQL8cs", Rule::Text, "MySQL ODBC 8.0 Unicode Driver",
     "QE DU Server PADRI [DRIVER]", &U::duSQLcs},
    {"DU_QE", "duDATABASE", Rule::Text, "norvesta", "QE DU Server PADRI [DB]", &U::duDATABASE},
    {"DU_QE", "duTABELLA", Rule::Text, "market_fendrasi_padri", "QE DU Server PADRI [TABLE]",
     &U::duTABELLA},
    {"DU_QE", "duTABELLA_test", Rule::Text, "market_fendrasi_padri_TEST",
     "QE DU Server PADRI [TABLE TEST]", &U::duTABELLA_test},
    {"DU_QE", "duCAMPO", Rule::Text, "idpadre", "QE DU Server PADRI [FIELD]", &U::duCAMPO},
    {"DU_QE", "tkTABELLA", Rule::Text, "codici_racc", "QE DU Server PADRI [TK TABLE]",
     &U::tkTABELLA},
    {"DU_QE", "tkCAMPO", Rule::Text, "numracc", "QE DU Server PADRI [TK FIELD]", &U::tkCAMPO},
    {"DU_QE", "duAuthCODE", Rule::Text, site::kInsurerAuthCode,
     "QE DU AuthCode MARKET [FENDRASI_autCODE]", &U::duAuthCODE},
};
// Same fields as duQE, read from DU_VM, so code that works on a DuContract need not know which
// contract it has. A field added to DuContract needs a row in both tables, or one contract would
// stay without a value from the INI. When copying a row across, change the section, the prefix of
// the info label and the key, since duSQL8 there is duSQL here. The defaults are not
// interchangeable either: database, tables and ODBC driver differ, for example codici_racc there
// and codici_racc_smart here.
const Key<U> duVM[] = {
    {"DU_VM", "duSftpTYPE", Rule::Text, "SFTP", "VM DU Tipo Server", &U::duSftpTYPE},
    {"DU_VM", "duSftpADDR", Rule::Text, site::kPostalMftHost, "VM DU URL Server", &U::duSftpADDR},
    {"DU_VM", "duSftpPORT", Rule::Text, "2222", "VM DU Porta Server", &U::duSftpPORT},
    {"DU_VM", "duSftpUSER", Rule::Text, site::kPostalDuAccount, nullptr, &U::duSftpUSER},
    {"DU_VM", "duSftpPSWD", Rule::Text, "", nullptr, &U::duSftpPSWD},
    {"DU_VM", "duFolderMAIN", Rule::Text, "/DISTINTA", "VM DU Server [Main]", &U::duFolderMAIN},
    {"DU_VM", "duFolderFAIL", Rule::Text, "/DISTINTA/FAILED", "VM DU Server [Failed]",
     &U::duFolderFAIL},
    {"DU_VM", "duFolderESITI", Rule::Text, "/ESITI_DISTINTA", "VM DU Server [Esiti]",
     &U::duFolderESITI},
    {"DU_VM", "duFolderRENDI", Rule::Text, "/RENDICONTAZIONE", "VM DU Server [Rendicontazione]",
     &U::duFolderRENDI},
    {"DU_VM", "duSQL", Rule::Text, site::kMySql8Host, "VM DU Server PADRI [IP]", &U::duSQL},
    {"DU_VM", "duSQLid", Rule::Text, "drevamont", "VM DU Server PADRI [USER]", &U::duSQLid},
    {"DU_VM", "duSQLpw", Rule::Text, "", nullptr, &U::duSQLpw},
    {"DU_VM", "duSQLpo", Rule::Text, "3306", "VM DU Server PADRI [PORT]", &U::duSQLpo},
    {"DU_VM", "duSQLcs", Rule::Text, "MySQL ODBC 5.3 Unicode Driver", "VM DU Server PADRI [DRIVER]",
     &U::duSQLcs},
    {"DU_VM", "duDATABASE", Rule::Text, "veldra_merso", "VM DU Server PADRI [DB]", &U::duDATABASE},
    {"DU_VM", "duTABELLA", Rule::Text, "padri", "VM DU Server PADRI [TABLE]", &U::duTABELLA},
    {"DU_VM", "duTABELLA_test", Rule::Text, "padri_TEST", "VM DU Server PADRI [TABLE TEST]",
     &U::duTABELLA_test},
    {"DU_VM", "duCAMPO", Rule::Text, "idpadre", "VM DU Server PADRI [FIELD]", &U::duCAMPO},
    {"DU_VM", "tkTABELLA", Rule::Text, "codici_racc_smart", "VM DU Server PADRI [TK TABLE]",
     &U::tkTABELLA},
    {"DU_VM", "tkCAMPO", Rule::Text, "numracc", "VM DU Server PADRI [TK FIELD]", &U::tkCAMPO},
    {"DU_VM", "duAuthCODE", Rule::Text, site::kEnergyAuthCode,
     "VM DU AuthCode SMART [VELDRAM_AuthCODE]", &U::duAuthCODE},
};

using B = BackupSettings;
// bakTIM and bakDayTIM are both digit texts of fixed length, but not the same length: two for the
// default "45", four for "2000". The last number in each row states it, after an index of 0. The
// info names are written out separately from the keys and are not always spelled alike: bakDayDRV
// has the info row backup|bakDaYDRV, with a capital Y. Code that looks up an info row must use the
// text given here and not build it from the key. bakDIR and bakZipDIR are read as folders, the
// daily paths as plain text.
const Key<B> backup[] = {
    {"Backup", "bakDIR", Rule::Folder, "d:\\_BACKUP_VornServer\\", "impostazioni|bakDataAFOLDER",
     &B::bakDIR},
    {"Backup", "bakZipDIR", Rule::Folder, "d:\\_BACKUP_VornServer_ZIP\\",
     "impostazioni|bakZipAFOLDER", &B::bakZipDIR},
    {"Backup", "faiBAK", Rule::OnWhen1, "0", nullptr, &B::faiBAK},
    {"Backup", "bakTIM", Rule::Digits, "45", nullptr, &B::bakTIM, 0, 2},
    {"Backup", "bakDayTIM", Rule::Digits, "2000", nullptr, &B::bakDayTIM, 0, 4},
    {"Backup", "bakDayDRV", Rule::Text, "N:", "backup|bakDaYDRV", &B::bakDayDRV},
    {"Backup", "bakDaySRV", Rule::Text, site::kDailyBackupShare, "backup|bakDaYSRV", &B::bakDaySRV},
    {"Backup", "bakDayDIR", Rule::Text, "\\_BACKUP_VornServer", "backup|bakDaYDIR", &B::bakDayDIR},
    {"Backup", "dbREPLAYDIR", Rule::Text, "d:\\BACKUP_VornServer", "backup|dbREPLAYDIR",
     &B::dbREPLAYDIR},
};

using I = Industria40Settings;
// Read by initINI.
const Key<I> i40[] = {
    {"Industria40", "kyoEFI", Rule::UrlNoSlash, site::kPrintServerUrl, nullptr, &I::kyoEFI},
    {"Industria40", "kyoUSR", Rule::Text, "admin", nullptr, &I::kyoUSR},
    {"Industria40", "kyoPSW", Rule::Text, "", nullptr, &I::kyoPSW},
    {"Industria40", "kyoKEY", Rule::Text, "", nullptr, &I::kyoKEY},
    {"Industria40", "i40UNIT", Rule::Text, "r:", nullptr, &I::i40UNIT},
    {"Industria40", "i40PATH", Rule::Text, site::kFileServerShare, nullptr, &I::i40PATH},
    {"Industria40", "i40PERC", Rule::Text, "\\ARCHIVI DREVAMONT\\PROJECT_I40\\", nullptr,
     &I::i40PERC},
    {"Industria40", "kyoIDIR", Rule::Folder, "i40_Kyocera\\", nullptr, &I::kyoIDIR},
    {"Industria40", "quaIDIR", Rule::Folder, "i40_Quadient\\", nullptr, &I::quaIDIR},
    {"Industria40", "tacIDIR", Rule::Folder, "i40_TAC\\", nullptr, &I::tacIDIR},
    {"Industria40", "vornIDIR", Rule::Folder, "i40_VornSERVER\\", nullptr, &I::vornIDIR},
    {"Industria40", "logKYO", Rule::OnUnless0, "1", nullptr, &I::logKYO},
    {"Industria40", "logQUA", Rule::OnUnless0, "1", nullptr, &I::logQUA},
    {"Industria40", "logTAC", Rule::OnUnless0, "1", nullptr, &I::logTAC},
    {"Industria40", "kyoDALLE", Rule::Number, "7", nullptr, &I::kyoDALLE},
    {"Industria40", "kyoALLE", Rule::Number, "19", nullptr, &I::kyoALLE},
    // Site setting; default tlsCAFILE (set by the reader).
    {"Industria40", "kyoCAFILE", Rule::Text, nullptr, nullptr, &I::kyoCAFILE},
};

// Read by initINI_I40, at start-up and before every job: the peers' shares.
const Key<I> i40Shares[] = {
    {"Industria40", "drive", Rule::Text, "L:", "impostazioni|i40DRV", &I::drive},
    {"Industria40", "quadient", Rule::Folder, site::kInserterDropShare, "impostazioni|i40QUAD",
     &I::quadient},
    {"Industria40", "kyocera", Rule::Folder, site::kPrintServerShare, "impostazioni|i40KYOC",
     &I::kyocera},
    {"Industria40", "tac", Rule::Folder, site::kInserterPcShare, "impostazioni|i40TAC", &I::tac},
};

using R = ReportSettings;
// Four plain texts with no info row. The 0000 is part of both key and field name and not an array
// index, so these rows have no number at the end, unlike the numbered lists in notifiche.
const Key<R> report[] = {
    {"Report", "mitt0000", Rule::Text, "", nullptr, &R::mitt0000},
    {"Report", "dest0000", Rule::Text, "", nullptr, &R::dest0000},
    {"Report", "subj0000", Rule::Text, "", nullptr, &R::subj0000},
    {"Report", "send0000", Rule::Text, "", nullptr, &R::send0000},
};

using IP = IpTestSettings;
// The info names differ from the keys in more than case: pageURL is shown as ipURL, pageTEXT as
// ipTEXT and ipGOOD as ipDNS. Someone who reads a name on the info side has to come here to find
// the INI key to change. runAUTO is read with Rule::ValueOf, not with one of the On rules used for
// switches elsewhere, and has no info row.
const Key<IP> iptest[] = {
    {"IPtest", "pageURL", Rule::Text, site::kIpPage, "impostazioni|ipURL", &IP::pageURL},
    {"IPtest", "pageTEXT", Rule::Text, site::kIpPageText, "impostazioni|ipTEXT", &IP::pageTEXT},
    {"IPtest", "ipGOOD", Rule::Text, site::kPublicIp, "impostazioni|ipDNS", &IP::ipGOOD},
    {"IPtest", "runAUTO", Rule::ValueOf, "0", nullptr, &IP::runAUTO},
};

using T = ToolSettings;
// The words in braces mark where file names go. cmdRIPARA has {in} before {out} and cmdRIPARA2 has
// them the other way round, so they must be filled in by name and not by position. A command set
// by a site needs the same words, or the tool gets no file. In the gs line, -dNOPAUSE and -dBATCH
// stop it from waiting for a key after a page and at the end; without them a run started by a
// program would hang until its time limit. -q keeps its banner out of the output.
const Key<T> tools[] = {
    // --show-pages lists the pages qpdf walks (--show-npages would print the root's /Count,
    // which a damaged file may get wrong); --no-warn keeps a repaired file's warnings out of
    // the listing, which a line of another form refuses.
    {"Programmi", "cmdPAGINE", Rule::Text, "qpdf --no-warn --show-pages {pdf}", nullptr,
     &T::cmdPAGINE},
    {"Programmi", "cmdRIPARA", Rule::Text, "qpdf --decrypt {in} {out}", nullptr, &T::cmdRIPARA},
    {"Programmi", "cmdRIPARA2", Rule::Text,
     "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o {out} {in}", nullptr, &T::cmdRIPARA2},
    // 0 or less would let a tool run without any limit.
    {"Programmi", "cmdTIMEOUT", Rule::Positive, "300", nullptr, &T::cmdTIMEOUT},
    {"Programmi", "cmdAPRI", Rule::Text, "xdg-open {file}", nullptr, &T::cmdAPRI},
    {"Programmi", "cmdLOG", Rule::Text, "l3afpad {file}", nullptr, &T::cmdLOG},
};

// Site settings: limits of archives and of the steps of many requests; the reporting side's FTP
// server (its values are the installation's).
using L = PeerLimitSettings;
// Rows from five INI sections meet in one struct, so the section has to be read on each row and
// cannot be taken from the table. maxUNZIPTOTMB depends on maxUNZIPMB, a row of general: with that
// key at its default of 1024, the total becomes 2048, and a site that raises the first raises the
// second too unless it sets it. The general settings must therefore be known before this default
// is worked out. RunTimeoutMs is in milliseconds, 600000 being 10 minutes. Port 21 is the standard
// FTP control port.
const Key<L> limits[] = {
    {"Impostazioni", "maxUNZIPFILES", Rule::Positive, "10000", nullptr, &L::maxUNZIPFILES},
    // Default: twice maxUNZIPMB (set by the reader).
    {"Impostazioni", "maxUNZIPTOTMB", Rule::Positive, nullptr, nullptr, &L::maxUNZIPTOTMB},
    {"SFTP", "RunTimeoutMs", Rule::Positive, "600000", nullptr, &L::RunTimeoutMs},
    {"Industria40", "kyoMAXSEC", Rule::Positive, "120", nullptr, &L::kyoMAXSEC},
    {"Commessa", "ordMAXSEC", Rule::Positive, "120", nullptr, &L::ordMAXSEC},
    {"FTP", "ftpHOST", Rule::Text, "ftp.report.invalid", nullptr, &L::ftpHOST},
    {"FTP", "ftpPORT", Rule::Port, "21", nullptr, &L::ftpPORT},
    {"FTP", "ftpUSER", Rule::Text, "vorn", nullptr, &L::ftpUSER},
    {"FTP", "ftpPSWD", Rule::Text, "", nullptr, &L::ftpPSWD},
    {"FTP", "ftpSITE", Rule::Text, "vorn", nullptr, &L::ftpSITE},
    {"FTP", "ftpTLS", Rule::TlsMode, "try", nullptr, &L::ftpTLS},
    {"FTP", "ftpMAXMIN", Rule::Positive, "10", nullptr, &L::ftpMAXMIN},
};

} // namespace

// The arrays above are local to this source file; these spans are the way to them by name from
// outside. A span takes its length from the array type, so a new row needs no count changed. It
// holds no copy, and the array lives as long as the program. This table supplies maxUNZIPMB and
// tlsCAFILE, on which defaults of kLimits and kI40 depend, so its values are needed first.
const std::span<const Key<GeneralSettings>> kGeneral{general};
// The element type carries the settings struct, so a table cannot be passed by mistake to code
// that expects the keys of another struct.
const std::span<const Key<ScheduleSettings>> kOrari{orari};
// Rows keep their array order here, which puts the five slots of a list together and in ascending
// order.
const std::span<const Key<MailSettings>> kNotifiche{notifiche};
// A read-only view: the rows are const, so a reader can store values in its SftpSettings but
// cannot alter a default.
const std::span<const Key<SftpSettings>> kSftp{sftp};
// Covers two INI sections, Impostazioni and Redirect. Impostazioni also has rows in kGeneral and
// kLimits, so a section is not the property of one table.
const std::span<const Key<MultiSendSettings>> kMulti{multi};
// The gu and sm rows go to one CounterSettings with separate fields, so a single pass over the
// span fills both counters.
const std::span<const Key<CounterSettings>> kCounters{counters};
// The key etiMODULO has two rows here with different defaults, one for the field etiMODULO and one
// for etiMODULO2; dropping either as a duplicate leaves its field unfilled. bc02 and om02 stand
// before bcUL and omUL, which take their defaults from them.
const std::span<const Key<PrintSettings>> kPrint{print};
// Same struct as kPrint but no field in common, so reading this table again before a job leaves
// the values from kPrint as they are. A key moved from one table to the other changes how often it
// is read.
const std::span<const Key<PrintSettings>> kPrintLayout{printLayout};
// To be read after kPrint, because its two picture rows replace a value that must already be in
// force. A null default there means "keep what is set", not "clear it".
const std::span<const Key<PostcardLayout>> kCartSmart{cartSmart};
// Fills the same fields as kCartSmart, so the two need separate PostcardLayout objects; read into
// one, the second would overwrite the first.
const std::span<const Key<PostcardLayout>> kCartMarket{cartMarket};
// Both server sets and the settings they share are in this one span, so one pass fills the whole
// MySqlSettings from the section mySQL.
const std::span<const Key<MySqlSettings>> kMySql{mysql};
// Holds what the two contracts have in common; the contracts follow as spans of another type.
const std::span<const Key<DuSettings>> kDu{du};
// Needs a DuContract of its own, apart from the one for kDuVM, since both tables write the same
// fields.
const std::span<const Key<DuContract>> kDuQE{duQE};
// Same type as kDuQE, so the compiler will not notice if the two are exchanged: the caller has to
// match span and contract.
const std::span<const Key<DuContract>> kDuVM{duVM};
// The span hands on the info names exactly as spelled in the rows, including those that differ
// from the key in case.
const std::span<const Key<BackupSettings>> kBackup{backup};
// The default of kyoCAFILE is the tlsCAFILE of the general settings, so those have to be read
// before this table.
const std::span<const Key<Industria40Settings>> kI40{i40};
// Shares Industria40Settings with kI40 but names four other fields, so it can be read again before
// a job without resetting the accounts and folders read at start-up.
const std::span<const Key<Industria40Settings>> kI40Shares{i40Shares};
// The shortest kind of table: same rule throughout and no index, length or info row.
const std::span<const Key<ReportSettings>> kReport{report};
// Three of its four rows have an info row; runAUTO is the exception.
const std::span<const Key<IpTestSettings>> kIpTest{iptest};
// The commands reach the reader with their words in braces still in place; they are filled in when
// a command is run, since the file names are not known before.
const std::span<const Key<ToolSettings>> kTools{tools};
// A table added to this file needs a span like these as well, because the arrays cannot be named
// from another source file.
const std::span<const Key<PeerLimitSettings>> kLimits{limits};

} // namespace vorn::shell::settings_detail
