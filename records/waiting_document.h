// A waiting document as the intake scan lists it: a PDF and its metadata file in the intake
// folder, with what the scan read of them. The window's document lists show these values and
// the job takes its documents from them; none of it is read back from the window's text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorn::records {

struct WaitingDocument {
    // The names: the metadata file, the PDF and the CLSID (the first 36 characters of the
    // PDF's name).
    std::string metaName, pdfName, clsid;
    // The tariff and client codes of the name (characters 53-54 and 56-57).
    std::string tariff, client;
    int pages = 0;
    // The metadata file's time, "dd-mm-yyyy hh:mm:ss", and its sort key "yyyymmddhhmmss".
    std::string fileTime, dateKey;
    // Fields 28 and 29 (CLSID and tracking code) as listed: the take-over's when the scan took
    // the document over, else the record's.
    std::string recordClsid, trackCode;
    std::string cap;      // field 9
    std::string basinKey; // zone and basin, "EU|0164"
    std::string pageKey;  // "PAG|PAG"
    size_t place = 0;     // the PDF's place in the scan's name order
    // The record as the scan read it (line 2 of the metadata file).
    std::string recordLine;
    std::vector<std::string> receipts; // "CLSID.00?" names in the intake folder
};

} // namespace vorn::records
