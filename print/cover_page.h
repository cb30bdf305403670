// The cover page and the first-page codes of a document (pdfSTAMPA_FP). A document whose
// metadata asks for a cover sheet gets an A4 cover in front of it: the sender company's logo,
// the DataMatrix the inserter reads, the recipient's address and, for registered products,
// the Interleaved 2 of 5 code of the tracking code with the code in text, the product mark
// "R" or "RK", the approval text and the box text. A document without cover sheet gets the
// codes (no logo, no address) on its own first page. The print file goes into the batch folder
// in one pass: the cover page or the first-page codes, the document's pages and the inserter
// marks as the assembly of inserter_marks.h places them, with no intermediate file.
#pragma once

#include "print/barcode_pictures.h"
#include "print/print_context.h"
#include "records/metadata_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::print {

// One document, as the job builder hands it over: its metadata record, from which the cover
// takes the logo code (field 15), the tracking code (field 29), the address (title, name block,
// address block, CAP town province), the tariff (field 14), the switches (fields 25 to 27) and
// the reference (field 2), and what the job adds to it.
struct CoverArgs {
    records::MetadataRecord record;
    std::string source;          // path text of the document's PDF in the intake folder
    std::string destination;     // path text of the print file in the batch folder
    std::string boxText;         // the last item of lstBUSTA
    std::string referenceTariff; // of the job; "" for most jobs
    bool show = false;           // open the print file in the default viewer afterwards
    std::string approval;        // omoLOTTO, the approval text of the batch
    std::string inserterJob;     // the tag of lstI40 (the inserter job name)
    int sheet = 0;               // the document's sheet number in the job (the inserter figure)
    // The print file's native path when the caller has it already (the job builder keeps the
    // names of the batch folders it fills): a name not there yet is then not looked for in
    // every letter case through the whole folder, which grows with the job.
    std::optional<std::filesystem::path> destinationNative;
};

// peRC + "_norv\z_" + code + ".jpg" for a colour document, "_norv\z_bn_" + code + ".jpg"
// otherwise.
std::string logoPATH(const PrintContext& ctx, std::string_view company, bool colour);

// Whether the company logo of a cover page is there (a company code must be two capital
// letters or digits). When it is not: the box "[" + path + "] Manca il logo della società!"
// (title "ATTENZIONE", error icon), the warning mail "ERRORE LOGO AZIENDA", and false. The
// job builder asks before a job starts, for every document with a cover sheet, and refuses
// the job at the first missing logo: its documents stay waiting.
bool logoCHECK(PrintContext& ctx, std::string_view company, bool colour);

// The cover-page decisions, by the deciding code (the company code, or the product code when
// the company is "JO").
struct CoverStyle {
    bool registeredCover = false; // else the plain style (address only)
    bool registeredFirst = false; // the same for a document's first page
    std::string markCover;        // "R" or "RK"
    std::string markFirst;
    bool approval = false;   // the approval text is printed (not for SM, KL, KE)
    bool itfPicture = false; // the ITF picture of the tracking code is made
    bool boxText = false;    // the box text is printed
    bool shiftFirst = false; // first-page codes 2 mm lower (products R*, JA, JK)
    int extraLines = 0;      // 1: reference and SMART line (MV, MP, V1, V2); 2: MARKET
                             // line (NF, AR, RS)
};
CoverStyle coverStyle(std::string_view company, std::string_view product,
                      std::string_view referenceTariff);

// The tracking code in text: its first 11 characters, "-" and its last one, when it is a
// number; "" otherwise.
std::string trackingText(std::string_view tracking);

// Writes the document's print file. False when nothing was written: the logo of a cover is
// missing (box and mail as logoCHECK), the source cannot be read even repaired (refused,
// see source_door.h), no page of it can be measured, or an engine error (an ATTENZIONE line).
// A print file of an earlier run at the destination is replaced by the new one, or removed
// when nothing is written, so a refused document leaves none. `pages`, when given, gets the
// number of pages the print file was written with (0 when none was written).
bool pdfSTAMPA_FP(PrintContext& ctx, BarcodePictures& pictures, const CoverArgs& args,
                  std::int32_t* pages = nullptr);

} // namespace vorn::print
