// The rule that keeps secrets out of view: a key's name that names a secret masks its value,
// whether or not the settings catalogue knows the key; a connection text keeps its parts in
// view but masks the value of every secret part; an edited value gets back what its masks hid.
#include "shell/info_report.h"
#include "shell/secret_mask.h"

#include <gtest/gtest.h>

using vorn::shell::isSecretName;
using vorn::shell::shownValue;
using vorn::shell::unmaskedValue;

namespace {
constexpr const char* kMask = "**********";
}

TEST(SecretMask, NamesThatNameASecret) {
    struct Case {
        const char* name;
        bool secret;
    };
    const Case cases[] = {
        {"senderPSWD", true},   {"testPSWD", true},   {"mySQL8pw", true},    {"duSQLPW", true},
        {"jsessionID", true},   {"kyoKEY", true},     {"apiToken", true},    {"Cookie", true},
        {"clientSecret", true}, {"PWD", true},        {"Password", true},    {"smtpPasswd", true},
        {"senderMAIL", false},  {"mySQL8cs", false},  {"mySQL8id", false},   {"rmUSER", false},
        {"url", false},         {"tlsCAFILE", false}, {"knownHOSTS", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSecretName(c.name), c.secret) << c.name;
}

TEST(SecretMask, ShownValues) {
    struct Case {
        const char* name;
        const char* value;
        const char* shown;
    };
    const Case cases[] = {
        {"senderPSWD", "segreta", kMask},
        {"jsessionID", "A1B2C3", kMask},
        // An empty secret stays empty: the report shows that none is set.
        {"senderPSWD", "", ""},
        // A connection text: only the password's value goes.
        {"mySQL8cs", "DRIVER={MySQL ODBC 8.0};SERVER=db;UID=vorn;PWD=s3cr3t;",
         "DRIVER={MySQL ODBC 8.0};SERVER=db;UID=vorn;PWD=**********;"},
        {"mySQL8cs", "Uid=a; Pwd = x ;Port=1", "Uid=a; Pwd =**********;Port=1"},
        // A braced value may hold ";" and "}}".
        {"duSQLcs", "PWD={a;b}}c};UID=u", "PWD=**********;UID=u"},
        {"duSQLcs", "Password=;UID=u", "Password=;UID=u"},
        {"url", "https://h/query?token=abc", "https://h/query?token=**********"},
        // Nothing secret: the value as it stands.
        {"mySQL8cs", "MySQL ODBC 8.0 Unicode Driver", "MySQL ODBC 8.0 Unicode Driver"},
        {"srvPATH", "SERVER=keyserver;UID=u", "SERVER=keyserver;UID=u"},
        {"mapDIR", "\\\\srv\\a=b", "\\\\srv\\a=b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownValue(c.name, c.value), c.shown) << c.name << " " << c.value;
}

TEST(SecretMask, EditedValuesGetBackWhatTheMasksHid) {
    struct Case {
        const char* name;
        const char* edited;
        const char* stored;
        const char* saved;
    };
    const Case cases[] = {
        {"senderPSWD", kMask, "segreta", "segreta"},
        {"senderPSWD", "nuova", "segreta", "nuova"},
        // Another part changed beside the mask; a password typed over it is kept.
        {"mySQL8cs", "DRIVER=x;PWD=**********;SERVER=new", "DRIVER=x;PWD=s;SERVER=old",
         "DRIVER=x;PWD=s;SERVER=new"},
        {"mySQL8cs", "PWD=typed;SERVER=a", "PWD=s;SERVER=a", "PWD=typed;SERVER=a"},
        {"mySQL8cs", "Pwd=**********", "PWD={a;b}", "Pwd={a;b}"},
        // A mask with nothing behind it stays as typed.
        {"mySQL8cs", "PWD=**********", "SERVER=a", "PWD=**********"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unmaskedValue(c.name, c.edited, c.stored), c.saved) << c.edited;
        // What is shown of the stored value comes back whole.
        EXPECT_EQ(unmaskedValue(c.name, shownValue(c.name, c.stored), c.stored), c.stored);
    }
}

TEST(SecretMask, TheConfigurationReportNeverHoldsASecret) {
    vorn::platform::ListTable lvwINFO{"lvwINFO"};
    vorn::shell::addINFO(lvwINFO, "commessa|jsessionID", "A1B2C3");
    vorn::shell::addINFO(lvwINFO, "mysql|mySQL8cs", "UID=vorn;PWD=s3cr3t");
    vorn::shell::addINFO(lvwINFO, "impostazioni|mapDRV", "X:");
    vorn::shell::setINFO(lvwINFO, "commessa|jsessionID", "D4E5");
    ASSERT_EQ(lvwINFO.count(), 3u);
    EXPECT_EQ(lvwINFO.cell(0, 1), kMask);
    EXPECT_EQ(lvwINFO.cell(1, 1), "UID=vorn;PWD=**********");
    EXPECT_EQ(lvwINFO.cell(2, 1), "X:");
}
