// Protection and PDF/A as independent readers see them: qpdf tells the revision, /P and which
// password was supplied, pdftotext reads the text only with a password, labels and
// properties come back decrypted, the same clock gives the same file, and PDF/A files carry
// their output intent with a profile that littlecms (python3 PIL) accepts.
#include <gtest/gtest.h>

#include <regex>

#include "document_extras_tools.h"

using namespace extrastest;
using enginetest::ReadFile;
using enginetest::TempDir;

namespace {

// Two pages of compressed text, a labelled first page with a bookmark, an image, and a title
// outside ASCII.
std::string ProtectedScript(const std::string& file, const std::string& protection,
                            const std::string& clock = "2024-03-05 14:07:09") {
    const std::string image = (vorn::pdf::test::FixtureDir() / "images" / "bmp_24.bmp").string();
    return "@clock " + clock + "\n@prefix P1+\nSetCompression 2 2 2\nBeginDoc \"" + file + "\"\n" +
           protection +
           "\nSetDocProperty \"Bolletta \xC3\xA8 (prova)\" \"\" \"\" \"\" \"\" \"\"\n"
           "BeginPage 0\nSetFont \"Arial\" 12\nDrawText 50 50 \"Primo foglio\"\n"
           "SetLabel 1 \"A-\" 1\nAddBookmark \"Capitolo \xC3\xA8\" 1\nEndPage\nBeginPage 0\n"
           "DrawText 50 50 \"Secondo foglio\"\nDrawImage \"" +
           image +
           "\" 100 100 50 50\n"
           "SetLabel 3 \"(x)\" -1\nEndPage\nEndDoc\n";
}

std::string ShowEncryption(const std::string& file, const std::string& password) {
    int status = -1;
    std::string out =
        Shell("qpdf --show-encryption " + PasswordArg(password, "--password=") + Q(file) + " 2>&1",
              &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// The /O, /U and /ID bytes of a protected file, as written.
std::string KeyFields(const std::string& file) {
    const std::string raw = ReadFile(file);
    const auto enc = raw.find("<< /Filter /Standard ");
    const auto end = raw.find(">>", enc);
    const auto id = raw.find("/ID [<");
    if (enc == std::string::npos || id == std::string::npos)
        return "";
    return raw.substr(enc, end - enc) + raw.substr(id, raw.find(']', id) - id);
}

TEST(Protection, BothRevisionsOpenWithUserAndOwnerPasswords) {
    struct Case {
        const char* mode;
        int revision;
        int p;
        const char* dictionaryEnd;
    } const cases[] = {
        {"4100", 3, -3900, "/V 2 /R 3 /Length 128 >>"},
        {"4", 2, -60, "/V 1 /R 2 >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        const std::string file = dir / "p.pdf";
        RunScript(dir, ProtectedScript(file, std::string("SetProtection ") + c.mode +
                                                 " \"boss\" \"usr\""));
        ExpectValidPdf(dir, file, "usr");
        const std::string head = "R = " + std::to_string(c.revision) +
                                 "\nP = " + std::to_string(c.p) + "\nUser password = usr\n";
        EXPECT_EQ(
            ShowEncryption(file, "usr").rfind(head + "Supplied password is user password\n", 0), 0u)
            << ShowEncryption(file, "usr");
        EXPECT_EQ(
            ShowEncryption(file, "boss").rfind(head + "Supplied password is owner password\n", 0),
            0u)
            << ShowEncryption(file, "boss");
        // Print only: everything else is refused to the user.
        const std::string user = ShowEncryption(file, "usr");
        EXPECT_NE(user.find("print low resolution: allowed"), std::string::npos);
        EXPECT_NE(user.find("extract for any purpose: not allowed"), std::string::npos);
        EXPECT_NE(user.find("modify anything: not allowed"), std::string::npos);
        EXPECT_NE(ReadFile(file).find(c.dictionaryEnd), std::string::npos);

        int status = -1;
        EXPECT_EQ(PageText(file, 1, "usr", &status), "Primo foglio");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(PageText(file, 2, "boss", nullptr, true), "Secondo foglio");
        PageText(file, 1, "", &status);
        EXPECT_NE(status, 0) << "opened without a password";
        PageText(file, 1, "wrong", &status);
        EXPECT_NE(status, 0) << "opened with a wrong password";
        Shell("qpdf --requires-password " + Q(file), &status);
        EXPECT_EQ(status, 0);

        // Strings of the info dictionary and the label prefixes (formatted before the catalog
        // existed) decrypt to their real text.
        EXPECT_EQ(
            QpdfJson(file, "[(p['label'].get('/P'), p['label']['/S']) for p in d['pages']]", "usr"),
            "[('u:A-', '/D'), ('u:(x)', '/r')]");
        int st = -1;
        const std::string info = Shell("pdfinfo -upw usr " + Q(file), &st);
        EXPECT_NE(info.find("Title:           Bolletta \xC3\xA8 (prova)"), std::string::npos)
            << info;
        EXPECT_EQ(QpdfJson(file, "d['outlines'][0]['kids'][0]['title']", "usr"),
                  "Capitolo \xC3\xA8");
        // The image decrypts to the samples of the same document without protection.
        const std::string plain = dir / "plain.pdf";
        RunScript(dir, ProtectedScript(plain, ""), "plain.pdfs");
        Shell("pdfimages -upw usr " + Q(file) + " " + Q(dir / "enc") + " && pdfimages " + Q(plain) +
                  " " + Q(dir / "plain"),
              &st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(ReadFile(dir / "enc-000.ppm"), ReadFile(dir / "plain-000.ppm"));
        EXPECT_GT(ReadFile(dir / "plain-000.ppm").size(), 300u);
    }
}

TEST(Protection, PermissionWordsAsReadersGrantThem) {
    struct Case {
        const char* mode;
        int p;
        std::vector<const char*> allowed, refused;
        bool recordsError;
    } const cases[] = {
        // Revision 2: print + copy.
        {"20",
         -44,
         {"print low resolution: allowed", "extract for any purpose: allowed"},
         {"modify other: not allowed", "modify annotations: not allowed"},
         false},
        // Revision 2: modify + annotations; the revision-3 bits have no place in its low byte.
        {"296",
         -24,
         {"modify other: allowed", "modify annotations: allowed"},
         {"print low resolution: not allowed", "extract for any purpose: not allowed"},
         false},
        // Revision 3: print high, fill forms, accessibility.
        {"6916",
         -1084,
         {"print high resolution: allowed", "modify forms: allowed",
          "extract for accessibility: allowed"},
         {"extract for any purpose: not allowed", "modify document assembly: not allowed"},
         false},
        // Revision 3: everything.
        {"7996", -4, {"modify anything: allowed", "modify document assembly: allowed"}, {}, false},
        // Reserved bits (1, 2, 64, 128) are dropped and recorded; /P keeps its layout.
        {"199",
         -60,
         {"print low resolution: allowed"},
         {"extract for any purpose: not allowed"},
         true},
        {"-1", -4, {"modify anything: allowed"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        const std::string file = dir / "p.pdf";
        const std::string out = RunScript(
            dir, ProtectedScript(file, std::string("SetProtection ") + c.mode + " \"o\" \"u\""));
        EXPECT_EQ(out.find("Error: 5 | vbPDF.SetProtection | Invalid procedure call or argument") !=
                      std::string::npos,
                  c.recordsError)
            << out;
        ExpectValidPdf(dir, file, "u");
        const std::string shown = ShowEncryption(file, "u");
        EXPECT_NE(shown.find("P = " + std::to_string(c.p) + "\n"), std::string::npos) << shown;
        for (const char* a : c.allowed)
            EXPECT_NE(shown.find(a), std::string::npos) << a << "\n" << shown;
        for (const char* r : c.refused)
            EXPECT_NE(shown.find(r), std::string::npos) << r << "\n" << shown;
        EXPECT_EQ(PageText(file, 2, "o", nullptr, true), "Secondo foglio");
    }
}

TEST(Protection, EmptyAndBlankPasswords) {
    struct Case {
        const char* call;
        const char* password; // tried with qpdf
        bool userMatched, ownerMatched;
        bool opensWithoutPassword;
    } const cases[] = {
        // Both empty: both padded passwords are the filler, so no password opens as owner.
        {"SetProtection 4 \"\" \"\"", "", true, true, true},
        {"SetProtection 4100 \"\" \"\"", "", true, true, true},
        // A blank owner password is taken as empty: the user password becomes the owner's.
        {"SetProtection 4100 \"  \" \"usr\"", "usr", true, true, false},
        // No user password: opens without one, the owner password lifts the restrictions.
        {"SetProtection 4 \"boss\" \"\"", "", true, false, true},
        {"SetProtection 4 \"boss\" \"\"", "boss", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " / " + c.password);
        TempDir dir;
        const std::string file = dir / "p.pdf";
        RunScript(dir, ProtectedScript(file, c.call));
        ExpectValidPdf(dir, file, c.opensWithoutPassword ? "" : c.password);
        EXPECT_EQ(
            QpdfJson(file,
                     "(d['encrypt']['userpasswordmatched'], d['encrypt']['ownerpasswordmatched'])",
                     c.password),
            std::string("(") + (c.userMatched ? "True" : "False") + ", " +
                (c.ownerMatched ? "True" : "False") + ")");
        int status = -1;
        EXPECT_EQ(PageText(file, 1, "", &status), c.opensWithoutPassword ? "Primo foglio" : "");
        EXPECT_EQ(status == 0, c.opensWithoutPassword);
    }
}

TEST(Protection, SameClockSameKeysAndFile) {
    TempDir dir;
    for (const char* mode : {"4100", "4"}) {
        SCOPED_TRACE(mode);
        const std::string call = std::string("SetProtection ") + mode + " \"boss\" \"usr\"";
        const std::string a = dir / "a.pdf", b = dir / "b.pdf", later = dir / "later.pdf";
        RunScript(dir, ProtectedScript(a, call), "a.pdfs");
        RunScript(dir, ProtectedScript(b, call), "b.pdfs");
        RunScript(dir, ProtectedScript(later, call, "2024-03-05 14:07:10"), "later.pdfs");
        ASSERT_FALSE(KeyFields(a).empty());
        EXPECT_EQ(KeyFields(a), KeyFields(b));
        EXPECT_EQ(ReadFile(a), ReadFile(b));
        // The identifier is the creation date: a second later gives another /ID and /U (the
        // /O value depends on the passwords alone).
        EXPECT_NE(KeyFields(a), KeyFields(later));
        const std::regex o("/O \\(([\\s\\S]*?)\\)\r/U");
        std::smatch ma, ml;
        const std::string ra = ReadFile(a), rl = ReadFile(later);
        ASSERT_TRUE(std::regex_search(ra, ma, o));
        ASSERT_TRUE(std::regex_search(rl, ml, o));
        EXPECT_EQ(ma[1].str(), ml[1].str());
        // The /ID is the hexadecimal creation date.
        EXPECT_NE(ra.find("/ID [<443A32303234303330353134303730392B303127303027>"
                          "<443A32303234303330353134303730392B303127303027>] "),
                  std::string::npos);
        // qpdf derives the same file key from either password.
        int st = -1;
        const std::string ku =
            Shell("qpdf --show-encryption-key --show-encryption --password=usr " + Q(a), &st);
        const std::string ko =
            Shell("qpdf --show-encryption-key --show-encryption --password=boss " + Q(a), &st);
        const auto key = [](const std::string& s) {
            const auto at = s.find("Encryption key = ");
            return s.substr(at, s.find('\n', at) - at);
        };
        ASSERT_NE(ku.find("Encryption key = "), std::string::npos) << ku;
        EXPECT_EQ(key(ku), key(ko));
    }
}

TEST(Protection, RefusedOnceObjectsAreWritten) {
    // A page already written would stay plain and read as garbage: the call raises error 5
    // and the file stays an unprotected, valid file.
    TempDir dir;
    const std::string file = dir / "late.pdf";
    const std::string out = RunScript(dir, "BeginDoc \"" + file +
                                               "\"\nBeginPage 0\nSetFont \"Arial\" 12\n"
                                               "DrawText 50 50 \"Scritto prima\"\nEndPage\n"
                                               "SetProtection 4100 \"boss\" \"usr\"\nEndDoc\n");
    EXPECT_NE(out.find("Error: 5 | vbPDF.SetProtection | Invalid procedure call or argument\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Raised: 5 | Invalid procedure call or argument\n"), std::string::npos)
        << out;
    ExpectValidPdf(dir, file);
    EXPECT_EQ(PageText(file, 1), "Scritto prima");
    EXPECT_EQ(ReadFile(file).find("/Encrypt"), std::string::npos);
}

TEST(Protection, PdfaOutputIntentAndSwitches) {
    TempDir dir;
    const std::string file = dir / "a.pdf";
    RunScript(
        dir,
        "@clock 2024-03-05 14:07:09\nBeginDoc \"" + file +
            "\"\nSetPDFa -1\n"
            "SetCompression 4 4 4\nSetViewerPreferences 40\nBeginPage 0\nSetFont \"Arial\" 12\n"
            "DrawText 50 50 \"Archivio\"\nEndPage\nEndDoc\n");
    ExpectValidPdf(dir, file);
    const std::string raw = ReadFile(file);
    EXPECT_EQ(raw.substr(0, 9), "%PDF-1.4\n");
    EXPECT_EQ(PageText(file, 1), "Archivio");
    // The LZW filter is not used under PDF/A.
    EXPECT_EQ(raw.find("LZWDecode"), std::string::npos);
    // Page mode 8 is dropped, bit 32 stays.
    EXPECT_EQ(raw.find("/PageMode"), std::string::npos);
    EXPECT_NE(raw.find("/ViewerPreferences << /HideMenubar true  >>"), std::string::npos);
    EXPECT_NE(raw.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos);
    EXPECT_NE(raw.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
    // The catalog's output intent and its RGB profile, which littlecms reads and uses.
    const std::string catalog = QpdfJson(file, "d['qpdf'][1]['trailer']['value']['/Root']");
    const std::string intents = QpdfObject(file, catalog, "['value']['/OutputIntents'][0]");
    EXPECT_EQ(QpdfObject(file, intents, "['value']['/S']"), "/GTS_PDFA1");
    EXPECT_EQ(QpdfObject(file, intents, "['value']['/Info']"), "u:AdobeRGB1998");
    EXPECT_EQ(QpdfObject(file, intents, "['value']['/OutputConditionIdentifier']"), "u:Custom");
    const std::string profile = QpdfObject(file, intents, "['value']['/DestOutputProfile']");
    int status = -1;
    Shell("qpdf --show-object=" + Q(profile.substr(0, profile.find(' '))) +
              " --filtered-stream-data " + Q(file) + " > " + Q(dir / "p.icc"),
          &status);
    EXPECT_EQ(status, 0);
    const std::string checked =
        Shell("/usr/bin/python3 -c " +
                  Q("import io,sys\nfrom PIL import ImageCms\n"
                    "p = ImageCms.ImageCmsProfile(open(sys.argv[1], 'rb'))\n"
                    "ImageCms.buildTransform(p, ImageCms.createProfile('sRGB'), 'RGB', 'RGB')\n"
                    "print(p.profile.xcolor_space.strip(), p.profile.connection_space.strip(), "
                    "p.profile.version)") +
                  " " + Q(dir / "p.icc") + " 2>&1",
              &status);
    EXPECT_EQ(status, 0) << checked;
    EXPECT_EQ(checked, "RGB XYZ 2.1\n");
    EXPECT_EQ(QpdfObject(file, profile, "['stream']['dict']['/N']"), "3");
}

TEST(Protection, PdfaSwitchEdgeCases) {
    struct Case {
        const char* calls;
        const char* header;
        bool pdfa;
        bool lzw;
        const char* pageMode; // "" = none
    } const cases[] = {
        // Without PDF/A page mode 8 is written and raises the version to 1.5.
        {"SetViewerPreferences 40", "%PDF-1.5", false, true, "/PageMode /UseOC"},
        // Any true value switches it on, the LZW exclusion included.
        {"SetPDFa 1\nSetViewerPreferences 16", "%PDF-1.4", true, false, ""},
        // Switched off again: the raised version stays, the rest is off.
        {"SetPDFa -1\nSetPDFa 0\nSetViewerPreferences 8", "%PDF-1.5", false, true,
         "/PageMode /UseOC"},
        // Page mode 2 without outline entries and the other bits survive PDF/A.
        {"SetPDFa -1\nSetViewerPreferences 4", "%PDF-1.4", true, false, "/PageMode /UseThumbs"},
        {"SetPDFa 0", "%PDF-1.3", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        TempDir dir;
        const std::string file = dir / "a.pdf";
        RunScript(dir, "BeginDoc \"" + file + "\"\n" + c.calls +
                           "\nSetCompression 4 4 4\nBeginPage 0\nAddToContent \"0 0 m 10 10 l "
                           "S\"\nEndPage\nEndDoc\n");
        ExpectValidPdf(dir, file);
        const std::string raw = ReadFile(file);
        EXPECT_EQ(raw.substr(0, 8), c.header);
        EXPECT_EQ(raw.find("/OutputIntents") != std::string::npos, c.pdfa);
        EXPECT_EQ(raw.find("pdfaid:part") != std::string::npos, c.pdfa);
        EXPECT_EQ(raw.find("/LZWDecode") != std::string::npos, c.lzw);
        if (*c.pageMode)
            EXPECT_NE(raw.find(c.pageMode), std::string::npos);
        else
            EXPECT_EQ(raw.find("/PageMode"), std::string::npos);
    }
}

} // namespace
