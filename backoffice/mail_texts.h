// The texts of the mails that report on waiting work: the subject and body of the job
// notification (and of the change notice) and the body of the multi-send alert. Pure
// functions over what the caller reads: the waiting documents' metadata file names, the
// multi-send counters of the last pass, the folder settings and the time. Texts are
// Windows-1252 with CRLF line breaks.
#pragma once

#include "platform/datetime.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::backoffice {

// Brand texts of the mail footers, installation values.
struct MailBranding {
    // Notice line; "{yy}" stands for the current year in two digits.
    std::string noticeLine = "Copyright © 2003-{yy} Vorn Sender";
    std::string webAddress = "www.vorn.invalid";
    // Network location of the intake folder, named in the multi-send alert before pathMULTI.
    std::string intakeShare = "\\\\vornfs01\\qmz_ftp";

    std::string notice(const platform::DateTime& now) const;
};

// cntMASSIVA: the requests found by the last multi-send pass, one counter per folder setting
// pathMASSI000001 .. pathMASSI000012 (folder[1] .. folder[12]; folder[0] unused) and one for
// the customer group's folder.
struct MultiSendCounts {
    std::array<int, 13> folder{};
    int group = 0;

    // Folders 1 to 10 and the group folder: what the job notification reports.
    int notificationTotal() const;
    int total() const; // all thirteen
};

// The document token of a waiting document: characters 52 to 58 of its metadata file name
// ("_" + product + "_" + customer + "_"), shorter when the name is shorter.
std::string documentToken(std::string_view metadataFileName);

// One counted row of the job notification: the token it counts and its label.
struct DocumentCounterRow {
    std::string token;
    std::string label;
};
// The 62 rows in printed order.
const std::vector<DocumentCounterRow>& documentCounterRows();

// "dd-mm-yyyy hh:mm:ss", the "now" of every mail text.
std::string mailNow(const platform::DateTime& now);

// Subject of the job notification: "Vorn® SERVER [n buste] [m massiva] now", m being the
// requests of folders 1 to 10.
std::string mailCreaSUBJ(int waiting, const MultiSendCounts& counts, const platform::DateTime& now);

// Body of the job notification. `waitingFiles` holds the metadata file name (column 1) of each
// row of the waiting-document list; `shippingDay` is the send-day rule's answer for today;
// `pathMASSI` the twelve folder settings ([1] .. [12]).
std::string mailCreaBODY(const std::vector<std::string>& waitingFiles,
                         const MultiSendCounts& counts, const std::vector<std::string>& pathMASSI,
                         bool shippingDay, const MailBranding& brand,
                         const platform::DateTime& now);

// Body of the multi-send alert over all twelve folders and the group folder; "" when no
// counter is positive (then no alert goes out).
std::string mailMultiBODY(const MultiSendCounts& counts, const std::vector<std::string>& pathMASSI,
                          const std::string& pathMULTI, const MailBranding& brand,
                          const platform::DateTime& now);

} // namespace vorn::backoffice
