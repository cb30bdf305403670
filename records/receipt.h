// The receipts beside the documents in the intake folder, named after the document's CLSID:
// ".001" when it is taken over, ".002" when it is handed to the post office, ".003" when its
// delivery outcome is known. The senders' programs read them to follow their mail, and the
// server reads them to know what it has done. One value a line, every line ending in CR LF;
// each writer replaces the whole file, through the file layer's guarded replacing write: a
// reader or a crash finds the old receipt or the new one, never a part, and a link or a FIFO
// planted at the name is refused, never followed or waited on. Every receipt gets the read
// rights of the folder it lies in (the sender's program may run under another account).
#pragma once

#include "platform/datetime.h"
#include "platform/file_layer.h"
#include "records/text_lines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::records {

enum class ReceiptKind : uint8_t {
    TakenOver, // .001
    Posted,    // .002
    Outcome    // .003
};

inline constexpr const char* kTakenOverEnding = ".001";
inline constexpr const char* kPostedEnding = ".002";
inline constexpr const char* kOutcomeEnding = ".003";
// ".001", ".002" or ".003".
const char* receiptEnding(ReceiptKind kind);
// Folder + CLSID + ending.
std::string receiptPath(std::string_view folder, std::string_view clsid, ReceiptKind kind);
// The pattern of a folder's receipts of a kind: "*" + ending.
std::string receiptPattern(ReceiptKind kind);
// The CLSID a receipt's file name names: the name without its ending.
std::string receiptClsid(std::string_view fileName);

inline constexpr const char* kTakenOverText = "PRESO IN CARICO";
inline constexpr const char* kPostedText = "CONSEGNATO ALLE POSTE";
// Line 1 of the ".002" that the registered-mail matching writes where none was.
inline constexpr const char* kNotPresent = ">> NON PRESENTE <<";
// Line 1 of a registered-mail ".003" whose outcome date is not eight characters long.
inline constexpr const char* kNotValid = ">> NON VALIDA <<";
// The largest receipt read: a receipt holds a few short lines, and a larger file at its name
// is not one.
inline constexpr size_t kReceiptLimit = 64 * 1024;

class Receipt {
public:
    // .001: take-over time "dd-mm-yyyy hh:mm:ss", the tracking code (or the product's status
    // text), "PRESO IN CARICO", five empty lines.
    static Receipt takenOver(std::string_view time, std::string_view code);
    // .002 of the job builder: job date "dd-mm-yyyy", the tracking code of the record,
    // "CONSEGNATO ALLE POSTE".
    static Receipt posted(const platform::DateTime& jobDate, std::string_view code);
    // .002 of the two-dimensional-code import: the old receipt's line 1 (or the posting date
    // "dd-mm-yyyy"), the 72-character code, "CONSEGNATO ALLE POSTE", three empty lines.
    static Receipt postedTimed(std::string_view firstLine, std::string_view code);
    // .002 of the registered-mail matching where none exists: ">> NON PRESENTE <<", the
    // 12-digit code, "CONSEGNATO ALLE POSTE".
    static Receipt postedNotPresent(std::string_view code);
    // .003 of the registered-mail matching: registeredDate(parsed date), status, cause.
    static Receipt outcomeRegistered(std::string_view parsedDate, std::string_view status,
                                     std::string_view cause);
    // .003 of the timed-mail matching: date "dd-mm-yyyy", timedStatus(code, description),
    // detail.
    static Receipt outcomeTimed(std::string_view date, std::string_view statusCode,
                                std::string_view description, std::string_view detail);

    // The outcome date "yyyymmdd" as "dd/mm/yyyy"; ">> NON VALIDA <<" when it is not eight
    // characters long.
    static std::string registeredDate(std::string_view parsedDate);
    // The posting date "yyyymmdd" of a two-dimensional-code file as line 1 of a new ".002":
    // "dd-mm-yyyy" from its characters 7-8, 5-6 and 1-4.
    static std::string timedPostingDate(std::string_view postingDate);
    // "(" + status code + ") " + description.
    static std::string timedStatus(std::string_view statusCode, std::string_view description);

    ReceiptKind kind() const { return kind_; }
    const std::vector<std::string>& lines() const { return lines_; }
    // The file's bytes: every line followed by CR LF.
    std::string bytes() const { return joinLines(lines_); }
    // Replaces the receipt at the path whole (see above).
    platform::Refusal write(platform::FileLayer& files, std::string_view path) const;

    // A receipt's lines, read guarded up to kReceiptLimit bytes: none when it cannot be read
    // (`why`) or is larger (`tooLarge`).
    static TextLines read(const platform::FileLayer& files, std::string_view path,
                          platform::Refusal& why, bool& tooLarge);

private:
    Receipt(ReceiptKind kind, std::vector<std::string> lines)
        : kind_(kind), lines_(std::move(lines)) {}
    ReceiptKind kind_;
    std::vector<std::string> lines_;
};

} // namespace vorn::records
