/*
 * Composes the lines of the three receipt kinds and writes them to, or reads them from, a path
 * made of folder, CLSID and ending. Each named constructor fixes the kind and the order of the
 * lines at once and no method changes them later, so a Receipt can be written as soon as it
 * exists. Reading gives plain TextLines and no Receipt, so the caller has to know the kind from
 * the path it asked for.
 */
#include "records/receipt.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"

namespace vorn::records {

const char* receiptEnding(ReceiptKind kind) {
    switch (kind) {
    case ReceiptKind::TakenOver:
        return kTakenOverEnding;
    case ReceiptKind::Posted:
        return kPostedEnding;
    case ReceiptKind::Outcome:
        // Leaves the switch for the return below it, which also gives a value outside the enum an
        // ending.
        break;
    }
    return kOutcomeEnding;
}

std::string receiptPattern(ReceiptKind kind) { return std::string("*") + receiptEnding(kind); }

std::string receiptClsid(std::string_view fileName) {
    // The three endings have the same length, so one serves for all. The ending itself is not
    // compared: the last four characters go whatever they are, and a shorter name gives "".
    const size_t ending = std::string_view(kOutcomeEnding).size();
    return std::string(
        fileName.substr(0, fileName.size() >= ending ? fileName.size() - ending : 0));
}

std::string receiptPath(std::string_view folder, std::string_view clsid, ReceiptKind kind) {
    // No separator is put between folder and CLSID, so the folder has to come with its own at the
    // end.
    std::string path(folder);
    path.append(clsid).append(receiptEnding(kind));
    return path;
}

Receipt Receipt::takenOver(std::string_view time, std::string_view code) {
    return Receipt(ReceiptKind::TakenOver,
                   {std::string(time), std::string(code), kTakenOverText, "", "", "", "", ""});
}

Receipt Receipt::posted(const platform::DateTime& jobDate, std::string_view code) {
    return Receipt(ReceiptKind::Posted,
                   {vb::Format(jobDate, "dd-mm-yyyy"), std::string(code), kPostedText});
}

Receipt Receipt::postedTimed(std::string_view firstLine, std::string_view code) {
    return Receipt(ReceiptKind::Posted,
                   {std::string(firstLine), std::string(code), kPostedText, "", "", ""});
}

Receipt Receipt::postedNotPresent(std::string_view code) {
    return Receipt(ReceiptKind::Posted, {kNotPresent, std::string(code), kPostedText});
}

Receipt Receipt::outcomeRegistered(std::string_view parsedDate, std::string_view status,
                                   std::string_view cause) {
    return Receipt(ReceiptKind::Outcome,
                   {registeredDate(parsedDate), std::string(status), std::string(cause)});
}

Receipt Receipt::outcomeTimed(std::string_view date, std::string_view statusCode,
                              std::string_view description, std::string_view detail) {
    return Receipt(ReceiptKind::Outcome,
                   {std::string(date), timedStatus(statusCode, description), std::string(detail)});
}

std::string Receipt::registeredDate(std::string_view parsedDate) {
    // Only the length is checked, not that the characters are digits: "ABCDEFGH" would come out as
    // "GH/EF/ABCD".
    if (parsedDate.size() != 8)
        return kNotValid;
    return vb::Mid(parsedDate, 7, 2) + "/" + vb::Mid(parsedDate, 5, 2) + "/" +
           vb::Mid(parsedDate, 1, 4);
}

std::string Receipt::timedPostingDate(std::string_view postingDate) {
    // The length is not checked here as it is in registeredDate(); the caller has to pass all
    // eight characters.
    return vb::Mid(postingDate, 7, 2) + "-" + vb::Mid(postingDate, 5, 2) + "-" +
           vb::Mid(postingDate, 1, 4);
}

std::string Receipt::timedStatus(std::string_view statusCode, std::string_view description) {
    std::string status = "(";
    status.append(statusCode).append(") ").append(description);
    return status;
}

platform::Refusal Receipt::write(platform::FileLayer& files, std::string_view path) const {
    // The sender's program reads it under its own account: it gets the folder's read rights.
    return files.replaceGuarded(path, bytes(), platform::FileLayer::Readers::LikeFolder);
}

TextLines Receipt::read(const platform::FileLayer& files, std::string_view path,
                        platform::Refusal& why, bool& tooLarge) {
    return TextLines::readGuarded(files, path, kReceiptLimit, why, tooLarge);
}

} // namespace vorn::records
