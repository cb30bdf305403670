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

class Readers : public ::testing::Test {
protected:
    ShellFixture fx;
    std::string book = fx.dir.text() + "libro.xlsx";
    platform::ListTable list{"lvwXLS"};

    void SetUp() override {
        const auto r = RunTool({"/usr/bin/python3", "-c", kMakeWorkbook, book});
        ASSERT_EQ(r.exitCode, 0);
    }
    std::vector<std::string> rowOf(size_t i) { return list.row(i).cells; }
};

TEST_F(Readers, SheetNamesInWorkbookOrderTheFirstSelected) {
    platform::ListTable combo("cmbSHEETS");
    combo.add("vecchio");
    EXPECT_EQ(xls_sheetNAMES(*fx.services, combo, book, false), "eseguito in 0,00 secondi");
    ASSERT_EQ(combo.count(), 3u);
    EXPECT_EQ(combo.cell(0, 0), "Primo");
    EXPECT_EQ(combo.cell(2, 0), "Terzo");
    EXPECT_EQ(combo.selected(), std::optional<size_t>(0));
    EXPECT_EQ(xls_usedRANGE(*fx.services, book, "primo", false), "eseguito in 0,00 secondi§5§4");
    EXPECT_EQ(xls_usedRANGE(*fx.services, book, "Secondo", false), "eseguito in 0,00 secondi§3§3");
}

TEST_F(Readers, HeadersSheetsAndRangesSheetBySheet) {
    platform::ListTable headers("lisHEAD");
    EXPECT_EQ(xls_readHEADERS(*fx.services, headers, book, "Primo", 2, 9, false, false),
              "eseguito in 0,00 secondi§5§4");
    ASSERT_EQ(headers.count(), 3u); // stops after the last header
    EXPECT_EQ(headers.cell(0, 0), "02 - Città");
    EXPECT_EQ(headers.cell(2, 0), "04 - Flag");

    xls_readSHEET(*fx.services, list, book, "Primo", "0", "", nullptr, false);
    ASSERT_EQ(list.count(), 5u);
    ASSERT_EQ(list.columns().size(), 5u);
    EXPECT_EQ(list.columns()[0].header, "000");
    EXPECT_EQ(list.columns()[4].header, "004");
    EXPECT_EQ(rowOf(0), (std::vector<std::string>{"000001", "CAP", "Città", "Importo", "Flag"}));
    EXPECT_EQ(rowOf(1), (std::vector<std::string>{"000002", "00101", "Roma 1", "1,5", "False"}));
    EXPECT_EQ(rowOf(4), (std::vector<std::string>{"000005", "00104", "Roma 4", "4,5", "True"}));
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
    xls_readRANGE(*fx.services, list, book, "Secondo", 2, 4, 2, 4, nullptr, false, false, false);
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(rowOf(0), (std::vector<std::string>{"2", "", "alto", "", ""}));
    EXPECT_EQ(rowOf(2), (std::vector<std::string>{"4", "", "", "", "7"}));
    // The collapse flag: every run of blanks becomes one, ends trimmed.
    xls_readRANGE(*fx.services, list, book, "Terzo", 1, 1, 1, 3, nullptr, false, false, true);
    EXPECT_EQ(rowOf(0), (std::vector<std::string>{"1", "molti spazi qui", "", "fine"}));
    EXPECT_EQ(xls_trimSPACES(std::string(120, ' ') + "a" + std::string(51, ' ') + "b  "), "a b");
}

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
    EXPECT_EQ(boxes[0].box.text.rfind("Si è verificato l'errore: [1004]\r\n", 0), 0u);
    EXPECT_EQ(boxes[1].box.text,
              "Si è verificato l'errore: [9]\r\nIndice non compreso nell'intervallo.");
    EXPECT_TRUE(combo.empty());
    EXPECT_TRUE(list.empty());
    EXPECT_THROW(xls_usedRANGE(*fx.services, fx.dir.text() + "manca.xlsx", "Primo", false),
                 XlsxError);
}

TEST_F(Readers, TheColouredExportMarksTheStatusColumn) {
    platform::ListTable out("lvwTRK");
    for (const char* status : {"INESISTENTE", "VERIFICARE", "CONSEGNATO"}) {
        std::vector<std::string> cells(23, "x");
        cells[0] = "r";
        cells[20] = status;
        out.add(cells);
    }
    EXPECT_EQ(xls_lvwEXPORT_COLOR(*fx.services, out, nullptr, nullptr, "Esiti", false, false, true,
                                  3, 6, 4, false),
              "eseguito in 0,00 secondi");
    const auto r =
        RunTool({"/usr/bin/python3", "-c",
                 "import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb['Esiti']\n"
                 "print(' '.join(ws.cell(row=r, column=21).fill.fgColor.rgb for r in (2,3,4)),"
                 " ws['A2'].value, ws['U2'].value)",
                 fx.dir.text() + "temp/VornSERVER_export.xlsx"});
    EXPECT_EQ(r.out, "FFFF0000 FFFFFF00 FF00FF00 1 INESISTENTE\n");
    EXPECT_EQ(xls_lvwEXPORT_COLOR(*fx.services, list, nullptr, nullptr, "x", false, false, false, 0,
                                  0, 0, false),
              "");
}

} // namespace
