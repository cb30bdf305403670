// The broadcast editor's window over a real text box: a saved message read by unrtf and read back
// with the same formatting, saving without a change, publishing (an identical copy, the question
// before a newer copy, a missing folder, a cancelled description), the case cycle keeping each
// character's format, sizes, toggles and alignment of a selection, the font and colour dialogs,
// and the questions about a modified text.
#include "backoffice/ui/broadcast_editor_dialog.h"

#include "platform/codec.h"
#include "platform/process.h"
#include "shell/shell_fixture.h"

#include <QComboBox>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <filesystem>

using namespace vorn;
using namespace vorn::backoffice;
using namespace vorn::backoffice::ui;
using vorn::test::ExitCalled;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace vorn::backoffice {
void PrintTo(const RichText& t, std::ostream* os) { *os << rtfWrite(t); }
} // namespace vorn::backoffice

namespace {

class Editor {
public:
    explicit Editor(std::vector<std::string> answers) : fx(std::move(answers)) {
        fs::create_directories(fx.dir / "ftp" / "broadcast");
    }
    ShellFixture fx;
    std::string published = fx.dir.text() + "ftp\\broadcast\\";
    fs::path pub = fx.dir / "ftp" / "broadcast";

    std::unique_ptr<BroadcastEditorDialog> open() {
        auto d = std::make_unique<BroadcastEditorDialog>(*fx.services, published, 10, nullptr);
        d->show();
        return d;
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        const std::string t = fx.transcript();
        for (size_t at = 0; at < t.size();) {
            const size_t end = t.find('\n', at);
            out.push_back(platform::utf8ToCp1252(t.substr(at, end - at)));
            at = end == std::string::npos ? t.size() : end + 1;
        }
        return out;
    }
};

platform::ProcessResult tool(std::vector<std::string> argv) {
    platform::ProcessRunner runner;
    platform::ProcessRequest r;
    r.argv = std::move(argv);
    r.captureOutput = true;
    return runner.run(r);
}

TEST(BroadcastEditor, ASavedMessageReadsBackWithItsFormatting) {
    Editor e({"text:255", "text:avviso"});
    RichText written;
    {
        auto d = e.open();
        EXPECT_EQ(d->windowTitle().toStdString(),
                  "Vorn Server ZIRA - Creazione messaggi broadcast");
        d->box().type("Avviso: la consegna è sospesa\r\nper lavori");
        d->box().select(0, 6); // "Avviso"
        d->command("grassetto");
        d->command("ingrandisci");
        d->command("colore");  // red
        d->box().select(8, 2); // "la"
        d->command("corsivo");
        d->command("sottolinea");
        d->command("barrato");
        d->box().select(30, 3); // "per", second paragraph
        d->command("allinea");
        d->command("allinea"); // centred
        EXPECT_TRUE(d->editor().modified);
        written = d->box().content();
        ASSERT_EQ(written.paragraphs.size(), 2u);
        EXPECT_EQ(written.paragraphs[1].align, Alignment::Centre);
        ASSERT_FALSE(written.paragraphs[0].runs.empty());
        EXPECT_TRUE(written.paragraphs[0].runs[0].format.bold);
        EXPECT_EQ(written.paragraphs[0].runs[0].format.size, 12);
        // Saving: the description, then the question of an existing file does not come.
        d->command("salva");
        EXPECT_FALSE(d->editor().modified);
        EXPECT_EQ(d->editor().tag, "avviso");
        EXPECT_EQ(d->cmbOLD->currentText().toStdString(), "avviso");
        EXPECT_EQ(d->editor().cmbOLD, std::vector<std::string>{"avviso"});
    }
    const fs::path file = e.fx.dir / "MSG_A_avviso.broadcast";
    const std::string bytes = TestFolder::read(file);
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "}\r\n");
    EXPECT_EQ(bytes, rtfWrite(written) + "\r\n");
    const auto un = tool({"unrtf", "--text", file.string()});
    ASSERT_TRUE(un.succeeded()) << "unrtf: " << un.text();
    EXPECT_NE(un.text().find("Avviso: la consegna \xE8 sospesa"), std::string::npos) << un.text();
    EXPECT_NE(un.text().find("per lavori"), std::string::npos) << un.text();

    // A fresh window loads it with the same formatting.
    auto d = e.open();
    ASSERT_TRUE(d->chooseMessage("avviso"));
    EXPECT_EQ(d->box().content(), written);
    EXPECT_FALSE(d->editor().modified);
    EXPECT_EQ(d->editor().tag, "avviso");
    // Saved again without a change: no question, the same bytes.
    const auto before = fs::last_write_time(file);
    d->command("salva");
    EXPECT_EQ(TestFolder::read(file), bytes);
    EXPECT_EQ(fs::last_write_time(file), before);
    const auto b = e.boxes();
    EXPECT_EQ(std::count_if(b.begin(), b.end(),
                            [](const std::string& l) {
                                return l.find("Salva Messaggio Broadcast") != std::string::npos;
                            }),
              1);
}

TEST(BroadcastEditor, PublishingMakesAnIdenticalCopy) {
    // The boxes that offer only OK take no answer.
    Editor e({// first publish: not saved, the description, the copy
              "text:servizio",
              // a cancelled description stops it
              "Cancel",
              // a newer copy: asked, No keeps it
              "No",
              // a description that cannot be a file name
              "text:../x"});
    auto d = e.open();
    d->command("pubblica"); // empty text: nothing
    d->box().type("Servizio sospeso lunedì");
    d->command("pubblica");
    const fs::path ours = e.fx.dir / "MSG_A_servizio.broadcast";
    const fs::path copy = e.pub / "MSG_A_servizio.broadcast";
    ASSERT_TRUE(fs::exists(copy));
    int status = -1;
    const auto cmp = tool({"cmp", ours.string(), copy.string()});
    status = cmp.exitCode;
    EXPECT_EQ(status, 0) << cmp.text();
    // The copy has the message's time (to the millisecond).
    EXPECT_LT(std::chrono::abs(fs::last_write_time(copy) - fs::last_write_time(ours)),
              std::chrono::milliseconds(1));
    // Published again unchanged: no question, the same copy.
    d->command("pubblica");
    EXPECT_EQ(TestFolder::read(copy), TestFolder::read(ours));

    // Modified, the description cancelled: no new copy.
    d->box().type(" e martedì");
    d->command("pubblica");
    EXPECT_TRUE(d->editor().modified);
    EXPECT_EQ(TestFolder::read(copy), TestFolder::read(ours));

    // A published copy newer than the message: the question, No leaves it.
    d->box().select(0, 0);
    TestFolder::write(copy, "newer");
    fs::last_write_time(copy, fs::last_write_time(ours) + std::chrono::hours(1));
    d->editor().modified = false;
    d->command("pubblica");
    EXPECT_EQ(TestFolder::read(copy), "newer");

    // A description that would leave the program folder is refused.
    d->editor().modified = true;
    d->command("pubblica");
    EXPECT_FALSE(fs::exists(e.fx.dir.path().parent_path() / "x.broadcast"));
    EXPECT_TRUE(d->editor().modified);

    const auto b = e.boxes();
    const std::string notSaved =
        "Messaggio non salvato | \xC8 necessario salvare il messaggio broadcast\\nper poterlo "
        "pubblicare sui client Vorn Sender\xAE. | OK | OK";
    EXPECT_EQ(std::count(b.begin(), b.end(), notSaved), 3);
    EXPECT_NE(std::find_if(b.begin(), b.end(),
                           [](const std::string& l) {
                               return l.rfind("ATTENZIONE | Il messaggio pubblicato \xE8 pi\xF9 "
                                              "recente di questo:\\nvuoi sostituirlo? | YesNo | No",
                                              0) == 0;
                           }),
              b.end());
    EXPECT_NE(std::find_if(b.begin(), b.end(),
                           [](const std::string& l) {
                               return l.rfind("Salva Messaggio Broadcast | La descrizione", 0) == 0;
                           }),
              b.end());
}

TEST(BroadcastEditor, SavingOverAnExistingMessageAsks) {
    Editor e({"text:avviso", "text:avviso", "No", "text:avviso", "Yes"});
    auto d = e.open();
    d->box().type("primo");
    d->command("salva");
    const fs::path file = e.fx.dir / "MSG_A_avviso.broadcast";
    const std::string first = TestFolder::read(file);
    d->box().type(" secondo");
    d->command("salva"); // No: the file stays, the text stays modified
    EXPECT_EQ(TestFolder::read(file), first);
    EXPECT_TRUE(d->editor().modified);
    d->command("salva"); // Yes: replaced
    EXPECT_FALSE(d->editor().modified);
    EXPECT_EQ(rtfRead(TestFolder::read(file)).plainText(), "primo secondo");
    const auto b = e.boxes();
    EXPECT_EQ(std::count(b.begin(), b.end(),
                         "ATTENZIONE | Il file esiste: vuoi sovrascriverlo? | YesNo | No"),
              1);
    EXPECT_EQ(std::count(b.begin(), b.end(),
                         "ATTENZIONE | Il file esiste: vuoi sovrascriverlo? | YesNo | Yes"),
              1);
}

TEST(BroadcastEditor, PublishingIntoAMissingFolderSaysSo) {
    Editor e({"text:avviso"});
    fs::remove_all(e.pub);
    auto d = e.open();
    d->box().type("x");
    d->command("pubblica");
    EXPECT_TRUE(fs::exists(e.fx.dir / "MSG_A_avviso.broadcast"));
    EXPECT_FALSE(fs::exists(e.pub)); // the editor does not make it
    const auto b = e.boxes();
    EXPECT_EQ(b.back().rfind("Pubblica messaggio broadcast | La cartella dei messaggi broadcast "
                             "non esiste:\\n" +
                                 e.published + " | OK | OK",
                             0),
              0u)
        << b.back();
}

TEST(BroadcastEditor, TheCaseCycleKeepsEachCharactersFormat) {
    Editor e({});
    auto d = e.open();
    d->box().type("posta veloce-prioritaria");
    d->box().select(6, 6); // "veloce" bold
    d->command("grassetto");
    d->box().select(0, 24);
    const char* expected[] = {"POSTA VELOCE-PRIORITARIA", "posta veloce-prioritaria",
                              "Posta Veloce-Prioritaria", "POSTA VELOCE-PRIORITARIA"};
    for (const char* want : expected) {
        d->command("maiuscole");
        EXPECT_EQ(d->box().content().plainText(), want);
        EXPECT_EQ(d->box().selStart(), 0u);
        EXPECT_EQ(d->box().selLength(), 24u);
    }
    const RichText t = d->box().content();
    ASSERT_EQ(t.paragraphs[0].runs.size(), 3u);
    EXPECT_EQ(t.paragraphs[0].runs[1].text, "VELOCE");
    EXPECT_TRUE(t.paragraphs[0].runs[1].format.bold);
    EXPECT_FALSE(t.paragraphs[0].runs[2].format.bold);

    // Nothing selected: from the caret to the end, the selection widened and kept.
    d->box().select(13, 0);
    d->command("maiuscole"); // state "1": lower case
    EXPECT_EQ(d->box().content().plainText(), "POSTA VELOCE-prioritaria");
    EXPECT_EQ(d->box().selStart(), 13u);
    EXPECT_EQ(d->box().selLength(), 11u);
}

TEST(BroadcastEditor, SizesTogglesAlignmentFontAndColour) {
    Editor e({"text:255", "Cancel", "text:Arial;15;1;1;0;1;65280"});
    auto d = e.open();
    d->box().type("grande piccolo misto");
    auto size = [&](size_t start, size_t n) {
        d->box().select(start, n);
        return d->box().selFormat().size;
    };
    d->box().select(0, 6);
    d->command("ingrandisci");
    EXPECT_EQ(size(0, 6), 12);
    // 5 points: smaller would give 4, which is not applied.
    d->box().select(7, 7);
    SelectionFormat five;
    five.size = 5;
    d->box().applyFormat(five);
    d->command("riduci");
    EXPECT_EQ(size(7, 7), 5);
    // A mixed size starts from 10.
    d->box().select(0, 14);
    EXPECT_FALSE(d->box().selFormat().size.has_value());
    d->command("ingrandisci");
    EXPECT_EQ(size(0, 14), 12);

    // A mixed selection gets the attribute; one that has it throughout loses it.
    d->box().select(15, 5);
    d->command("grassetto");
    d->box().select(0, 20);
    d->command("grassetto");
    EXPECT_EQ(d->box().selFormat().bold, true);
    d->command("grassetto");
    EXPECT_EQ(d->box().selFormat().bold, false);
    // Alignment: left, right, centre, left.
    for (Alignment a : {Alignment::Right, Alignment::Centre, Alignment::Left}) {
        d->command("allinea");
        EXPECT_EQ(d->box().selFormat().align, a);
    }

    // Colour: 255 applied; Cancel changes nothing.
    d->box().select(0, 6);
    d->command("colore");
    EXPECT_EQ(d->box().selFormat().colour, 255u);
    d->command("colore");
    EXPECT_EQ(d->box().selFormat().colour, 255u);
    // Font: all seven properties.
    d->command("carattere");
    const SelectionFormat f = d->box().selFormat();
    EXPECT_EQ(f.font, "Arial");
    EXPECT_EQ(f.size, 15);
    EXPECT_EQ(f.bold, true);
    EXPECT_EQ(f.italic, true);
    EXPECT_EQ(f.underline, false);
    EXPECT_EQ(f.strike, true);
    EXPECT_EQ(f.colour, 65280u);
    const auto b = e.boxes();
    EXPECT_EQ(b[2].rfind("Carattere | Carattere | ", 0), 0u) << b[2];

    // Restore: the question, then the default format everywhere.
    Editor r({"Yes"});
    auto d2 = r.open();
    d2->box().type("testo");
    d2->box().select(0, 5);
    d2->command("grassetto");
    d2->command("ripristina");
    d2->box().select(0, 5);
    EXPECT_EQ(d2->box().selFormat().bold, false);
    EXPECT_EQ(d2->box().selFormat().font, "Segoe UI");
    EXPECT_EQ(d2->box().selLength(), 5u);
}

TEST(BroadcastEditor, TheQuestionsAboutAModifiedText) {
    Editor e({"No", "Yes", "No", "No", "Yes", "Yes"});
    TestFolder::write(e.fx.dir / "MSG_A_vecchio.broadcast",
                      rtfWrite({{{Alignment::Left, {{CharFormat{}, "vecchio"}}}}}) + "\r\n");
    TestFolder::write(e.fx.dir / "x.broadcast", "{\\rtf1 corto}\r\n");
    auto d = e.open();
    EXPECT_EQ(d->editor().cmbOLD, (std::vector<std::string>{"vecchio", "x.broadcast"}));
    d->box().type("nuovo testo");
    // Closing a modified text: No keeps the window open.
    EXPECT_FALSE(d->close());
    EXPECT_TRUE(d->isVisible());
    // Opening a saved message: Yes loads it.
    ASSERT_TRUE(d->chooseMessage("vecchio"));
    EXPECT_EQ(d->box().content().plainText(), "vecchio");
    d->box().type("!");
    // A new message: No keeps the text.
    d->command("nuovo");
    EXPECT_EQ(d->box().content().plainText(), "!vecchio");
    // "&Nuovo" of the menu: No keeps it too; Yes empties it and leaves it modified.
    d->command("mnuNUOVO");
    EXPECT_EQ(d->box().content().plainText(), "!vecchio");
    d->command("mnuNUOVO");
    EXPECT_EQ(d->box().textLength(), 0u);
    EXPECT_TRUE(d->editor().modified);
    EXPECT_EQ(d->editor().tag, "vecchio");
    // Closing: Yes closes without saving.
    EXPECT_TRUE(d->close());
    const auto b = e.boxes();
    const std::vector<std::string> want = {
        "Messaggio Broadcast | Il testo del messaggio \xE8 cambiato.\\nVuoi chiudere senza "
        "salvarlo? | YesNo | No",
        "Apri messagio broadcast | Aprire un messaggio esistente?\\n\\nLe modifiche saranno "
        "perse! | YesNo | Yes",
        "Nuovo messagio broadcast | Iniziare con un nuovo messaggio?\\n\\nLe modifiche saranno "
        "perse! | YesNo | No",
        "Nuovo messaggio | Vuoi iniziare con un nuovo messaggio? | YesNo | No",
        "Nuovo messaggio | Vuoi iniziare con un nuovo messaggio? | YesNo | Yes",
        "Messaggio Broadcast | Il testo del messaggio \xE8 cambiato.\\nVuoi chiudere senza "
        "salvarlo? | YesNo | Yes",
    };
    EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + std::min(b.size(), want.size())),
              want);
    // An unmodified window closes without a question.
    auto d3 = e.open();
    EXPECT_TRUE(d3->close());
}

} // namespace
