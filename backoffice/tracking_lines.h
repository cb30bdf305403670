// The lines of the postal operator's outcome reports, parsed one at a time: a registered-mail
// record of 326 characters and a "|"-separated timed-mail line. Pure text work on the platform
// layer alone, so that the fuzz build compiles it as the program does.
#pragma once

#include <string>

namespace vorn::backoffice {

// One RM record of 326 characters (or a shorter last piece): its parsed line without CR LF,
// or "" for a record that begins with "F00".
std::string parseRMRecord(const std::string& record);
// The texts of the record's two-character status and cause codes; "" for a code past the table.
std::string rmStatusText(const std::string& code);
std::string rmCauseText(const std::string& code);
// One PT report line: its parsed line without CR LF, or "" when it is not kept.
std::string parsePTLine(const std::string& line);

// One line of RaccomandataMarket.PARSED: the record's kind letter and code (its first 13
// characters), the outcome date "yyyymmdd", the status and cause texts.
struct RegisteredOutcome {
    std::string kind, code, date, status, cause;
};
// One line of PostaTime.PARSED: the 72-character code, the outcome date "dd-mm-yyyy" (the report
// has "ddmmyyyy"), the status code, its description and the detail.
struct TimedOutcome {
    std::string code, date, statusCode, description, detail;
};
// A parsed line taken apart at its ";" separators (missing fields read as "").
RegisteredOutcome registeredOutcome(const std::string& parsedLine);
TimedOutcome timedOutcome(const std::string& parsedLine);

} // namespace vorn::backoffice
