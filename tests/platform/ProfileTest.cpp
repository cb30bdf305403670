/*
 * Runs the INI reader and writer of the profile namespace, first on texts in memory and then on
 * files. The read tests share one CRLF text, kIni, and a table of lookups, so each odd line of the
 * text has an expected answer beside it. Writes are checked by comparing the whole resulting text,
 * because a write must leave the bytes around its own line as they were. The file tests add what a
 * text alone cannot show: permissions, links, failed writes, and reads that notice a change
 * although the reader keeps texts between calls.
 */
#include "platform/profile.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace profile = vorn::platform::profile;

namespace {

// The bytes are CP1252, so \xE0 is one accented letter. The second heading, "[ impostazioni ]",
// equals the first once blanks and case are ignored; it is there to prove that a later section of
// the same name is not searched. Adding or renaming a section here also changes the counts and
// positions expected in SectionsAndNames.
const std::string kIni = "; configuration of the test site\r\n"
                         "[Impostazioni]\r\n"
                         "PathFTP = \\in\\ \r\n"
                         "timerMS=90000\r\n"
                         "quoted = \"  spaced  \"\r\n"
                         "half=\"open\r\n"
                         "single='x'\r\n"
                         "dup=first\r\n"
                         "DUP=second\r\n"
                         "  indented = yes\r\n"
                         "empty=\r\n"
                         "tabbed=\tv\t\r\n"
                         "eq=a=b\r\n"
                         "noequals\r\n"
                         ";commented=1\r\n"
                         "[ impostazioni ]\r\n"
                         "late=from the second section of the same name\r\n"
                         "[Orari]\r\n"
                         "timeMAIL=0600 \r\n"
                         "[Citt\xE0]\r\n"
                         "perch\xE9=s\xEC\r\n"
                         "[Vuota]\r\n";

// An empty expected text stands for several situations at once: a key with no value, a line
// without an equals sign, a commented line, a missing key and a missing section. readString
// answers all of them alike.
struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

// Blanks around the value go first, then one enclosing pair of double quotes, which is why "
// spaced  " keeps its inner blanks. A lone opening quote and single quotes are ordinary
// characters. Only the first equals sign separates, so eq=a=b gives a=b. The CITT\xC0 row proves
// that names match without regard to case for accented letters too.
const ReadCase kReads[] = {
    {"Impostazioni", "PathFTP", "\\in\\"},
    {"IMPOSTAZIONI", "pathftp", "\\in\\"},
    {"Impostazioni", "timerMS", "90000"},
    {"Impostazioni", "quoted", "  spaced  "},
    {"Impostazioni", "half", "\"open"},
    {"Impostazioni", "single", "'x'"},
    {"Impostazioni", "dup", "first"},
    {"Impostazioni", "indented", "yes"},
    {"Impostazioni", "empty", ""},
    {"Impostazioni", "tabbed", "v"},
    {"Impostazioni", "eq", "a=b"},
    {"Impostazioni", "noequals", ""},
    {"Impostazioni", "commented", ""},
    {"Impostazioni", "missing", ""},
    {"Impostazioni", "late", ""},
    {"Orari", "timeMAIL", "0600"},
    {"CITT\xC0", "PERCH\xC9", "s\xEC"},
    {"Vuota", "x", ""},
    {"Assente", "x", ""},
};

// Rewrites each CRLF pair as eol and copies other characters unchanged, so one source text can
// serve all three line-end styles.
std::string withEnds(const std::string& crlf, const std::string& eol) {
    std::string out;
    for (size_t i = 0; i < crlf.size(); ++i) {
        // At the last character compare sees a single byte, which cannot equal the pair, so the
        // look-ahead does not run past the end.
        if (crlf.compare(i, 2, "\r\n") == 0) {
            out += eol;
            // Steps over the line feed of the pair; the loop's own increment steps over the
            // carriage return.
            ++i;
        } else {
            out.push_back(crlf[i]);
        }
    }
    return out;
}

} // namespace

TEST(Profile, ReadSemanticsWithEveryLineEnd) {
    // A failure prints the line end as character codes. For the one-character ends the second code
    // is 0, the terminator of the literal.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        const std::string text = withEnds(kIni, eol);
        for (const ReadCase& c : kReads)
            EXPECT_EQ(profile::readString(text, c.section, c.key, 1024), c.expected)
                << "[" << c.section << "] " << c.key << " with line end " << int(eol[0])
                << int(eol[1]);
    }
}

// The size counts a closing terminator, as for a C buffer: 1024 leaves room for 1023 characters
// and 256 for 255. A size of 0 gives an empty text.
TEST(Profile, ReadsAreCutAtTheBuffer) {
    const std::string longValue(2000, 'v');
    const std::string text = "[S]\r\nk=" + longValue + "\r\n";
    EXPECT_EQ(profile::readString(text, "S", "k", 1024), std::string(1023, 'v'));
    EXPECT_EQ(profile::readString(text, "S", "k", 256), std::string(255, 'v'));
    EXPECT_EQ(profile::readString(text, "S", "k", 0), "");
}

TEST(Profile, SectionsAndNames) {
    const auto entries = profile::readSection(kIni, "impostazioni");
    // Stops the test here if the list is short, since the next lines index into it.
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "PathFTP");
    EXPECT_EQ(entries[0].second, "\\in\\");
    for (const auto& e : entries)
        EXPECT_NE(e.first, "DUP"); // the second of two equal keys is not listed
    // kIni has five headings but four names: the repeated one is not listed again, and a name
    // keeps the spelling of its first heading. "Vuota" is listed although it has no entries.
    const auto names = profile::sectionNames(kIni);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "Impostazioni");
    EXPECT_EQ(names[3], "Vuota");
}

// Each case compares the complete text after the write, so a changed blank line, comment or line
// end fails it just as a wrong value does.
TEST(Profile, WritesChangeOnlyTheirLine) {
    struct Case {
        const char* name;
        std::string before, section, key, value, after;
    } cases[] = {
        {"replace keeps the file's spelling and the other bytes",
         "; c\r\n[A]\r\nLogKYO=1\r\n\r\n[B]\r\nlogkyo=2\r\n", "a", "logKYO", "0",
         "; c\r\n[A]\r\nLogKYO=0\r\n\r\n[B]\r\nlogkyo=2\r\n"},
        {"replace keeps the blanks before the value", "[A]\r\nkey =  1  \r\nz=1", "A", "key", "0",
         "[A]\r\nkey =  0\r\nz=1"},
        {"new key after the section's last entry", "[A]\r\nx=1\r\n\r\n; note\r\n[B]\r\n", "A", "y",
         "2", "[A]\r\nx=1\r\ny=2\r\n\r\n; note\r\n[B]\r\n"},
        {"new key in a section at the end without a line end", "[A]", "A", "y", "2",
         "[A]\r\ny=2\r\n"},
        {"new section after a last line without a line end", "[A]\r\nx=1", "B", "y", "2",
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"a file with LF line ends gets LF", "[A]\nx=1\n", "A", "y", "2", "[A]\nx=1\ny=2\n"},
        {"new file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"first of two equal keys", "[A]\r\nd=1\r\nd=2\r\n", "A", "D", "9",
         "[A]\r\nd=9\r\nd=2\r\n"},
        {"only the first section of a name", "[A]\r\nx=1\r\n[a]\r\ny=1\r\n", "A", "y", "5",
         "[A]\r\nx=1\r\ny=5\r\n[a]\r\ny=1\r\n"},
        {"value written as given", "[A]\r\n", "A", "t", " 0900 ", "[A]\r\nt= 0900 \r\n"},
        {"UTF-8 file", "\xEF\xBB\xBF[A]\r\nk=caf\xC3\xA9\r\n", "A", "k", "\xE8",
         "\xEF\xBB\xBF[A]\r\nk=\xC3\xA8\r\n"},
    };
    for (const auto& c : cases) {
        const std::string after = profile::writeString(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << c.name;
        // What was written reads back, blanks trimmed.
        std::string v(c.value);
        // The writer stores " 0900 " with its blanks but the reader trims them, so the expected
        // value is trimmed in the same way before the comparison.
        while (!v.empty() && v.front() == ' ')
            v.erase(0, 1);
        while (!v.empty() && v.back() == ' ')
            v.pop_back();
        EXPECT_EQ(profile::readString(after, c.section, c.key, 1024),
                  c.name == std::string("UTF-8 file") ? std::string("\xE8") : v)
            << c.name;
    }
    // After a UTF-8 byte order mark the two bytes C3 A9 are read as one letter and handed out as
    // the CP1252 byte E9. The mark must not hide the heading that follows it either.
    EXPECT_EQ(profile::readString("\xEF\xBB\xBF[A]\r\nk=caf\xC3\xA9\r\n", "A", "k", 1024),
              "caf\xE9");
}

TEST(Profile, FileWritesReplaceTheWholeFile) {
    vorn::test::TestFolder dir;
    const auto file = dir / "conf.ini";
    // A file that does not exist reads as empty, and the write that follows creates it.
    EXPECT_EQ(profile::readStringFile(file, "A", "k", 1024), "");
    ASSERT_TRUE(profile::writeStringFile(file, "A", "k", "1"));
    EXPECT_EQ(vorn::test::TestFolder::read(file), "[A]\r\nk=1\r\n");
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(profile::writeStringFile(file, "A", "k", "2"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // st_mode also holds the file type, so the mask leaves just the permission bits. A rewrite
    // must keep the 0640 set above.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(std::filesystem::exists(dir / "conf.ini.vorn-tmp"));
    // A link is written through, not replaced.
    std::filesystem::create_symlink(file, dir / "link.ini");
    // The value is read back through the real path below, which proves that the target of the link
    // was changed.
    ASSERT_TRUE(profile::writeStringFile(dir / "link.ini", "A", "k", "3"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(profile::readStringFile(file, "A", "k", 1024), "3");
    // A file that may not be written is left alone.
    if (::geteuid() != 0) {
        ::chmod(file.c_str(), 0440);
        // Checked only when not running as root, because mode 0440 does not stop root from
        // writing.
        EXPECT_FALSE(profile::writeStringFile(file, "A", "k", "4"));
        EXPECT_EQ(profile::readStringFile(file, "A", "k", 1024), "3");
    }
    // The writer does not create a missing folder; it reports failure.
    EXPECT_FALSE(profile::writeStringFile(dir / "missing" / "x.ini", "A", "k", "1"));
}

TEST(Profile, FileReadsSeeEveryChange) {
    // Texts of files that have not changed for a while are kept between reads: every kind
    // of change must still be seen at the next read.
    vorn::test::TestFolder dir;
    const auto file = dir / "conf.ini";
    // Called before a read that should leave its text kept. The wait is slightly longer than the
    // two seconds, so the file's age is clearly past the limit.
    const auto settle = [&] {
        // A text is kept only for a file left unchanged for two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    };
    vorn::test::TestFolder::write(file, "[A]\r\nk=1\r\n");
    settle();
    EXPECT_EQ(profile::readStringFile(file, "A", "k", 1024), "1");
    EXPECT_EQ(profile::readStringFile(file, "A", "k", 1024), "1"); // from the kept text
    // Written in place, same size, at once after the read.
    vorn::test::TestFolder::write(file, "[A]\r\nk=2\r\n");
    // The size is the same as before, so a reader comparing sizes alone would still answer 1.
    EXPECT_EQ(profile::readStringFile(file, "A", "k", 1024), "2");
    settle();
    // Read again after the wait so that the text with 2 is the kept one when the rename replaces
    // the file.
    EXPECT_EQ(profile::readStringFile(file, "A", "k", 1024), "2");
    // Replaced by a rename; then written through the profile writer.
    vorn::test::TestFolder::write(dir / "new.ini", "[A]\r\nk=3\r\n");
    std::filesystem::rename(dir / "new.ini", file);
    EXPECT_EQ(profile::readStringFile(file, "A", "k", 1024), "3");
    settle();
    // Fills the kept text through the section reader, so the write of j below has something out of
    // date to displace.
    EXPECT_EQ(profile::readSectionFile(file, "A").size(), 1u);
    ASSERT_TRUE(profile::writeStringFile(file, "A", "j", "4"));
    EXPECT_EQ(profile::readStringFile(file, "A", "j", 1024), "4");
    EXPECT_EQ(profile::readSectionFile(file, "A").size(), 2u);
    // Gone: nothing is answered from the kept text.
    std::filesystem::remove(file);
    EXPECT_EQ(profile::readStringFile(file, "A", "k", 1024), "");
}
