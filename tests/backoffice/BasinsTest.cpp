// The destination-basin table on a SQLite file made by the sqlite3 tool from the shipped
// schema: loading order and texts, the lookup's range rules, the default key and the
// non-numeric CAP.

#include "backoffice/basins.h"
#include "support/daily_log.h"

#include "shell/services.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

class Basins : public ::testing::Test {
protected:
    ShellFixture fx;
    BasinTable table{*fx.services};

    // A basin file of the shipped schema with the given INSERT statements.
    fs::path makeFile(const std::string& name, const std::string& inserts) {
        const fs::path file = fx.dir / name;
        fs::create_directories(file.parent_path());
        const fs::path sql = fx.dir / "rows.sql";
        TestFolder::write(sql, inserts);
        const std::string schema = std::string(VORN_SOURCE_DIR) + "/backoffice/schema/bacini.sql";
        const std::string cmd = "sqlite3 '" + file.string() + "' < '" + schema + "' && sqlite3 '" +
                                file.string() + "' < '" + sql.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return file;
    }
    std::vector<std::string> log() { return vorn::test::logRows(fx.services->window().no_lstLOG); }
    const platform::ListTable& rows() { return fx.services->window().lvwBACINI; }
};

// Inserted out of order: the table sorts by basin (letter case ignored), then by the number
// of the first CAP (9000 before 10000, which a text order would swap).
constexpr const char* kRows =
    "INSERT INTO bacini VALUES ('b02','Roma CMP','rm','RM','am',100,199,'eu',9000,9099);\n"
    "INSERT INTO bacini VALUES ('B01','Verona','vr','VR','cp',37142,0,'eu',NULL,NULL);\n"
    "INSERT INTO bacini VALUES ('B01','Forl\xC3\xAC','fc','FC','cp',10000,37141,'EU',0,5);\n"
    "INSERT INTO bacini VALUES ('B01','Milano','mi','MI','cp',7000,9500,'EU',NULL,NULL);\n"
    "INSERT INTO bacini VALUES ('A00','Nord',NULL,'NO','am',NULL,50,'eu',7000,7999);\n";

TEST_F(Basins, RowsAreLoadedInBasinAndCapOrderInUpperCase) {
    table.baciniLEGGI(makeFile("____db/OXEL_PT_BaciniDestinazione.mdb", kRows).string());
    ASSERT_EQ(rows().count(), 5u);
    using V = std::vector<std::string>;
    EXPECT_EQ(rows().row(0).cells,
              (V{"0001", "A00", "NORD", "", "NO", "AM", "", "50", "EU", "7000", "7999"}));
    EXPECT_EQ(rows().row(1).cells,
              (V{"0002", "B01", "MILANO", "MI", "MI", "CP", "7000", "9500", "EU", "", ""}));
    // Texts come back in the code page, upper case covering the accented letters.
    EXPECT_EQ(rows().row(2).cells,
              (V{"0003", "B01", "FORL\xCC", "FC", "FC", "CP", "10000", "37141", "EU", "0", "5"}));
    EXPECT_EQ(rows().row(3).cell(6), "37142");
    EXPECT_EQ(rows().row(3).cell(7), "0");
    EXPECT_EQ(rows().row(4).cell(1), "B02");
    EXPECT_FALSE(fx.dialogs().busy());
    EXPECT_TRUE(fx.dialogs().entries().empty());
}

TEST_F(Basins, LookupTableOfCaps) {
    table.baciniLEGGI(makeFile("b.mdb", kRows).string());
    struct Case {
        const char* cap;
        const char* key;
        bool logged;
    };
    const Case cases[] = {
        {"00030", "AM|0001", false}, // 0 .. 50: an open start
        {"50", "AM|0001", false},    // both ends belong to the range
        {"51", "EU|0164", false},    // in no range
        {"7500", "EU|0001", false},  // row 1's second range before row 2's first
        {"9500", "CP|0002", false},
        {"9050", "CP|0002", false}, // row 2's first range before row 5's second
        {"20121", "CP|0003", false},
        {"3", "AM|0001", false},
        {"37141", "CP|0003", false},
        {"37142", "CP|0004", false}, // a single CAP (a_CAP 0)
        {"37143", "EU|0164", false},
        {"150", "AM|0005", false},
        {"9099", "CP|0002", false},
        {"99999", "EU|0164", false},
        // Not numeric: logged, then looked up by the leading digits (0 when none).
        {"37142A", "CP|0004", true},
        {"CH-8000", "AM|0001", true},
        {"", "AM|0001", true},
    };
    for (const Case& c : cases) {
        fx.services->window().no_lstLOG.clear();
        EXPECT_EQ(table.baciniORDINA(c.cap), c.key) << "[" << c.cap << "]";
        if (c.logged) {
            ASSERT_EQ(log().size(), 1u) << c.cap;
            EXPECT_EQ(log()[0],
                      "baciniORDINA [" + std::string(c.cap) + "]: CAP non valido (ret[EU|0164]");
        } else {
            EXPECT_TRUE(log().empty()) << c.cap;
        }
    }
}

TEST_F(Basins, ANonNumericCapFindsTheDefaultWhenNoRangeHoldsZero) {
    table.baciniLEGGI(
        makeFile("c.mdb",
                 "INSERT INTO bacini VALUES ('1','x','x','x','cp',100,200,'eu',300,400);\n")
            .string());
    EXPECT_EQ(table.baciniORDINA("ABC"), "EU|0164");
    EXPECT_EQ(table.baciniORDINA("350"), "EU|0001");
    EXPECT_EQ(table.baciniORDINA("400"), "EU|0001");
    EXPECT_EQ(table.baciniORDINA("100"), "CP|0001");
}

TEST_F(Basins, AMissingFileShowsTheBoxAndEveryLookupAnswersTheDefault) {
    table.baciniLEGGI(makeFile("b.mdb", kRows).string());
    ASSERT_EQ(rows().count(), 5u);
    // The configured path below the program folder, where no file lies.
    table.baciniLEGGI(shell::Settings{});
    EXPECT_EQ(rows().count(), 0u);
    ASSERT_EQ(fx.dialogs().entries().size(), 1u);
    const auto& box = fx.dialogs().entries()[0].box;
    EXPECT_EQ(box.title, "Impossibile postalizzare!");
    EXPECT_EQ(box.text, "Il file con i dati dei bacini non esiste!");
    EXPECT_EQ(box.icon, platform::Icon::Critical);
    EXPECT_EQ(table.baciniORDINA("20121"), "EU|0164");
    EXPECT_EQ(table.baciniORDINA(""), "EU|0164");
    EXPECT_FALSE(fx.dialogs().busy());
}

TEST_F(Basins, TheConfiguredFileIsReadAndAFileThatIsNoBasinTableIsLogged) {
    makeFile("____db/OXEL_PT_BaciniDestinazione.mdb", kRows);
    table.baciniLEGGI(shell::Settings{});
    EXPECT_EQ(rows().count(), 5u);

    TestFolder::write(fx.dir / "junk.mdb", std::string(4096, 'x'));
    table.baciniLEGGI((fx.dir / "junk.mdb").string());
    EXPECT_EQ(rows().count(), 0u);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("ATTENZIONE ******************** baciniLEGGI [", 0), 0u);
    EXPECT_EQ(table.baciniORDINA("100"), "EU|0164");
    EXPECT_TRUE(fx.dialogs().entries().empty());
}

} // namespace
