// The spreadsheet readers over a workbook made by openpyxl: sheet names, used range, headers,
// whole sheets and ranges; the error boxes; the coloured export read back by openpyxl.

#include "print/spreadsheet_readers.h"

#include "print_tools.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::print;
using namespace vorn::print::testing;
using vorn::test::ShellFixture;

namespace {

constexpr const char* kMakeWorkbook = R"(
import openpyxl, sys
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Primo'
ws.append(['CAP', 'Citt\u00e0', 'Importo', 'Flag'])
for i in range(1, 5):
    ws.append(['0010%d' % i, 'Roma %d' % i, i + 0.5, i % 2 == 0])
ws2 = wb.create_sheet('Secondo')
ws2['B2'] = 'alto'
ws2['D4'] = 7
ws3 = wb.create_sheet('Terzo')
ws3['A1'] = '  molti    spazi   qui  '
ws3['C1'] = 'fine'
wb.save(sys.argv[1])
)";

// Every test gets a new workbook and an empty list. The path of the book is built from fx, so fx
// must stay declared first.
class Readers : public ::testing::Test {
protected:
    ShellFixture fx;
    std::string book = fx.dir.text() + "libro.xlsx";
    platform::ListTable list{"lvwXLS"};

    void SetUp() override {
        const auto r = RunTool({"/usr/bin/python3", "-c", kMakeWorkbook, book});
        // A fatal failure in SetUp keeps the test body from running, so no reader is tried on a
        // workbook that was not made.
        ASSERT_EQ(r.exitCode, 0);
    }
    std::vector<std::string> rowOf(size_t i) { return list.row(i).cells; }
};

// A workbook of hand-written parts: the sheet's cells as given (then `pad` spaces), plus
// `extra` entries of `extraBytes` spaces each (an archive that inflates far beyond its size).
constexpr const char* kMakeRawWorkbook = R"(
import sys, zipfile
out, cells, extra, extra_bytes, doctype, pad = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], int(sys.argv[6])
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook %s xmlns:r="r"><sheets><sheet name="Uno" sheetId="1" r:id="rId1"/></sheets></workbook>' % ns)
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr('xl/worksheets/sheet1.xml', doctype + '<worksheet %s><sheetData><row r="1">%s</row>%s</sheetData></worksheet>' % (ns, cells, ' ' * pad))
    for k in range(extra):
        z.writestr('xl/media/pad%d.xml' % k, ' ' * extra_bytes)
)";

// Writes three parts, plus the extra ones, and returns the path so the call can stand inside a
// constructor's arguments. The cells go unescaped into the element of row 1, whatever row their
// references name. The check is EXPECT because gtest's ASSERT needs a function returning void.
std::string rawWorkbook(const std::string& file, const std::string& cells, int extra = 0,
                        int extraBytes = 0, const std::string& doctype = "", int pad = 0) {
    const auto r =
        RunTool({"/usr/bin/python3", "-c", kMakeRawWorkbook, file, cells, std::to_string(extra),
                 std::to_string(extraBytes), doctype, std::to_string(pad)});
    EXPECT_EQ(r.exitCode, 0);
    return file;
}

// Cell references are summed with a range check: more than three letters, a column past XFD
// or a row past 1048576 are refused (the cell is left out), never wrapped onto another cell.
TEST_F(Readers, CellReferencesBeyondTheSheetAreRefused) {
    const std::string cells = R"(<c r="B1" t="inlineStr"><is><t>bi</t></is></c>)"
                              R"(<c r="MWLQKWX1"><v>1</v></c>)"     // wraps to column 2 in 32 bits
                              R"(<c r="AAAA1"><v>2</v></c>)"        // four letters
                              R"(<c r="XFE1"><v>3</v></c>)"         // column 16385
                              R"(<c r="A1048577"><v>4</v></c>)"     // row past the last
                              R"(<c r="A99999999999"><v>5</v></c>)" // row beyond 32 bits
                              R"(<c r="XFD1"><v>6</v></c>)"         // the last column
                              R"(<c r="C1048576"><v>7</v></c>)";    // the last row
    // The sheet is called "Uno" in the file: names are matched without regard to case.
    const XlsxSheet s = XlsxWorkbook(rawWorkbook(fx.dir.text() + "refs.xlsx", cells)).sheet("uno");
    // Were the overlong reference wrapped to column 2, its value "1" would compete with this one
    // for the same cell.
    EXPECT_EQ(s.value(1, 2), "bi");
    EXPECT_EQ(s.value(1, 16384), "6");
    EXPECT_EQ(s.value(1048576, 3), "7");
    // Of the eight cells written, B1, XFD1 and C1048576 remain. XFD is 24 x 676 + 6 x 26 + 4 =
    // 16384; the last cell is filed under row 1048576 although it stands inside the element of row
    // 1.
    EXPECT_EQ(s.cells.size(), 3u);
    int row = 0, column = 0;
    // Letters count in base 26 from A = 1, so AB is 26 + 2 = 28. Refused forms include row 0, a
    // missing column or row, and letters after the digits. The zeros given with them are fillers
    // that the loop does not compare.
    struct Ref {
        const char* text;
        bool read;
        int row, column;
    } refs[] = {{"AB12", true, 12, 28},    {"xfd1048576", true, 1048576, 16384},
                {"MWLQKWX1", false, 0, 0}, {"ZZZZ1", false, 0, 0},
                {"A0", false, 0, 0},       {"12", false, 0, 0},
                {"A", false, 0, 0},        {"A1B", false, 0, 0}};
    for (const Ref& r : refs) {
        EXPECT_EQ(xlsxCellRef(r.text, row, column), r.read) << r.text;
        if (r.read) {
            EXPECT_EQ(std::make_pair(row, column), std::make_pair(r.row, r.column)) << r.text;
        }
    }
}

// The archive is read within its limits (entries, inflated bytes of one entry, of the whole
// workbook): an archive beyond one is refused as unreadable, as is a part with a document
// type (whose entities could expand without end).
TEST_F(Readers, WorkbooksBeyondTheArchiveLimitsAreRefused) {
    const std::string cells = R"(<c r="A1"><v>1</v></c>)";
    const std::string plain = rawWorkbook(fx.dir.text() + "plain.xlsx", cells);
    // Three extra parts of 1 MiB of blanks deflate to very little on disk, so the size of the file
    // itself says nothing about what it inflates to.
    const std::string padded = rawWorkbook(fx.dir.text() + "padded.xlsx", cells, 3, 1 << 20);
    const std::string sheetSized =
        rawWorkbook(fx.dir.text() + "big.xlsx", cells, 0, 0, "", 1 << 21);
    const std::string entity =
        rawWorkbook(fx.dir.text() + "entity.xlsx", "<c r=\"A1\"><v>&a;</v></c>", 0, 0,
                    "<!DOCTYPE worksheet [<!ENTITY a \"1\">]>");
    WorkbookLimits small;
    small.maxEntries = 5;
    small.maxEntryBytes = 1 << 20;
    // The 4096 bytes above 2 MiB leave room for the markup, so the workbook with the padded sheet
    // stays within the total and is stopped by the 1 MiB limit for a single entry.
    small.maxTotalBytes = (1 << 21) + 4096;
    // The small limits must still let an ordinary workbook through; otherwise the refusals below
    // would prove nothing.
    EXPECT_EQ(XlsxWorkbook(plain, small).sheet("Uno").value(1, 1), "1");
    EXPECT_EQ(XlsxWorkbook(padded).sheet("Uno").value(1, 1), "1"); // within the usual limits
    struct Case {
        std::string file;
        WorkbookLimits limits;
    } cases[] = {
        {padded, small},                               // six entries
        {sheetSized, small},                           // a 2 MiB sheet
        {plain, WorkbookLimits{.maxTotalBytes = 200}}, // the parts together
        {entity, WorkbookLimits{}},                    // a document type
        {rawWorkbook(fx.dir.text() + "many.xlsx",
                     R"(<c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c>)"),
         WorkbookLimits{.maxCells = 2}}, // three values

    };
    for (const Case& c : cases) {
        try {
            // Opening and reading the sheet are both inside the try, so a refusal counts at
            // whichever of the two steps it comes. A case that gets past this line is reported as
            // a failure.
            XlsxWorkbook(c.file, c.limits).sheet("Uno");
            ADD_FAILURE() << c.file << ": read";
        } catch (const XlsxError& e) {
            EXPECT_EQ(e.number(), 1004) << c.file;
        }
    }
}

TEST_F(Readers, SheetNamesInWorkbookOrderTheFirstSelected) {
    platform::ListTable combo("cmbSHEETS");
    // An old entry that has to be gone after the call: the three names replace the content of the
    // list.
    combo.add("vecchio");
    EXPECT_EQ(xls_sheetNAMES(*fx.services, combo, book, false), "eseguito in 0,00 secondi");
    ASSERT_EQ(combo.count(), 3u);
    EXPECT_EQ(combo.cell(0, 0), "Primo");
    EXPECT_EQ(combo.cell(2, 0), "Terzo");
    EXPECT_EQ(combo.selected(), std::optional<size_t>(0));
    // The text carries rows and then columns after the time: the header and four rows make 5, by 4
    // columns.
    EXPECT_EQ(xls_usedRANGE(*fx.services, book, "primo", false), "eseguito in 0,00 secondi§5§4");
    // Secondo's used range is B2:D4, and its size is counted from its first used cell: 3 by 3, not
    // the 4 by 4 reached from A1.
    EXPECT_EQ(xls_usedRANGE(*fx.services, book, "Secondo", false), "eseguito in 0,00 secondi§3§3");
}

TEST_F(Readers, HeadersSheetsAndRangesSheetBySheet) {
    platform::ListTable headers("lisHEAD");
    // Asks for columns 2 to 9, but the sheet ends at column 4, so three headers come back, each
    // labelled with its column number in the sheet.
    EXPECT_EQ(xls_readHEADERS(*fx.services, headers, book, "Primo", 2, 9, false, false),
              "eseguito in 0,00 secondi§5§4");
    ASSERT_EQ(headers.count(), 3u); // stops after the last header
    EXPECT_EQ(headers.cell(0, 0), "02 - Città");
    EXPECT_EQ(headers.cell(2, 0), "04 - Flag");

    // With "0" and an empty end the whole sheet is read. The first cell of a row is the sheet's
    // row number in six digits, so four sheet columns give five in the list. Numbers get a decimal
    // comma, booleans stay "True" and "False".
    xls_readSHEET(*fx.services, list, book, "Primo", "0", "", nullptr, false);
    ASSERT_EQ(list.count(), 5u);
    ASSERT_EQ(list.columns().size(), 5u);
    EXPECT_EQ(list.columns()[0].header, "000");
    EXPECT_EQ(list.columns()[4].header, "004");
    EXPECT_EQ(rowOf(0), (std::vector<std::string>{"000001", "CAP", "Città", "Importo", "Flag"}));
    EXPECT_EQ(rowOf(1), (std::vector<std::string>{"000002", "00101", "Roma 1", "1,5", "False"}));
    EXPECT_EQ(rowOf(4), (std::vector<std::string>{"000005", "00104", "Roma 4", "4,5", "True"}));
    // Replaces the five rows listed before with rows 3 and 4, which keep their numbers in the
    // sheet and are not counted again from 1.
    xls_readSHEET(*fx.services, list, book, "Primo", "3", "4", nullptr, false);
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.cell(0, 0), "000003");

    // A 5 x 4 range, and one that starts in column 2: fields follow the sheet's columns.
    xls_readRANGE(*fx.services, list, book, "Primo", 1, 5, 1, 4, nullptr, true, false, false);
    ASSERT_EQ(list.count(), 5u);
    EXPECT_EQ(list.columns().size(), 6u);
    EXPECT_EQ(list.columns()[0].header, "num");
    EXPECT_EQ(list.columns()[4].header, "col 4");
    EXPECT_EQ(rowOf(2), (std::vector<std::string>{"3", "00102", "Roma 2", "2,5", "True"}));
    // The range starts at column 2, yet the cell's index in the list is still its sheet column: B2
    // lands at index 2, D4 at index 4, and index 1 stays blank for the column left out.
    xls_readRANGE(*fx.services, list, book, "Secondo", 2, 4, 2, 4, nullptr, false, false, false);
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(rowOf(0), (std::vector<std::string>{"2", "", "alto", "", ""}));
    EXPECT_EQ(rowOf(2), (std::vector<std::string>{"4", "", "", "", "7"}));
    // The collapse flag: every run of blanks becomes one, ends trimmed.
    xls_readRANGE(*fx.services, list, book, "Terzo", 1, 1, 1, 3, nullptr, false, false, true);
    EXPECT_EQ(rowOf(0), (std::vector<std::string>{"1", "molti spazi qui", "", "fine"}));
    // Runs as long as 120 and 51 blanks make sure that the collapse goes on until a single blank
    // is left.
    EXPECT_EQ(xls_trimSPACES(std::string(120, ' ') + "a" + std::string(51, ' ') + "b  "), "a b");
}

// Three causes in a fixed order: a missing file, a sheet name the workbook lacks, and a file that
// is no archive. The boxes are compared by their position in that order.
TEST_F(Readers, AFileOrSheetThatCannotBeReadShowsTheErrorBox) {
    platform::ListTable combo("cmbSHEETS");
    xls_sheetNAMES(*fx.services, combo, fx.dir.text() + "manca.xlsx", false);
    xls_readSHEET(*fx.services, list, book, "Quarto", "1", "2", nullptr, false);
    print::barcode::testing::WriteFile(fx.dir.text() + "rotto.xlsx", "non un archivio");
    xls_readRANGE(*fx.services, list, fx.dir.text() + "rotto.xlsx", "Primo", 1, 2, 1, 2, nullptr,
                  false, false, false);
    const auto& boxes = fx.dialogs().entries();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box.title, "ORRORE");
        EXPECT_EQ(b.box.icon, platform::Icon::Critical);
    }
    // Only the start of the text is compared, up to the error number. The missing sheet has a
    // number of its own, 9, and its whole message is pinned.
    EXPECT_EQ(boxes[0].box.text.rfind("Si è verificato l'errore: [1004]\r\n", 0), 0u);
    EXPECT_EQ(boxes[1].box.text,
              "Si è verificato l'errore: [9]\r\nIndice non compreso nell'intervallo.");
    EXPECT_TRUE(combo.empty());
    EXPECT_TRUE(list.empty());
    // The hourglass is off once the boxes are shown.
    EXPECT_FALSE(fx.dialogs().busy());
    // This reader lets the error out to its caller where the three above show a box, so code that
    // calls it has to catch XlsxError.
    EXPECT_THROW(xls_usedRANGE(*fx.services, fx.dir.text() + "manca.xlsx", "Primo", false),
                 XlsxError);
}

TEST_F(Readers, TheColouredExportMarksTheStatusColumn) {
    platform::ListTable out("lvwTRK");
    for (const char* status : {"INESISTENTE", "VERIFICARE", "CONSEGNATO"}) {
        std::vector<std::string> cells(23, "x");
        // The first cell does not reach the sheet as it is: the export is expected to hold 1 in
        // A2, the number of the row. The status at index 20 lands in column 21, which is U.
        cells[0] = "r";
        cells[20] = status;
        out.add(cells);
    }
    EXPECT_EQ(xls_lvwEXPORT_COLOR(*fx.services, out, nullptr, nullptr, "Esiti", false, false, true,
                                  3, 6, 4, false),
              "eseguito in 0,00 secondi");
    // The three items are read from rows 2 to 4, below the heading row. Their fills are opaque red
    // for INESISTENTE, yellow for VERIFICARE and green for CONSEGNATO.
    const auto r =
        RunTool({"/usr/bin/python3", "-c",
                 "import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb['Esiti']\n"
                 "print(' '.join(ws.cell(row=r, column=21).fill.fgColor.rgb for r in (2,3,4)),"
                 " ws['A2'].value, ws['U2'].value)",
                 fx.dir.text() + "temp/VornSERVER_export.xlsx"});
    EXPECT_EQ(r.out, "FFFF0000 FFFFFF00 FF00FF00 1 INESISTENTE\n");
    // The fixture's list is still empty here, and an export with no rows answers an empty text
    // instead of the elapsed time.
    EXPECT_EQ(xls_lvwEXPORT_COLOR(*fx.services, list, nullptr, nullptr, "x", false, false, false, 0,
                                  0, 0, false),
              "");
}

} // namespace
