#include "platform/codec.h"
#include "platform/file_layer.h"
#include "platform/folded_names.h"
#include "platform/path_layer.h"
#include "platform/vb_text.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

using namespace vorn::platform;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// What a reading of the folder answers: the least native name that equals `name` (Windows-1252)
// in another letter case, among those the code page can spell.
std::optional<std::string> listed(const fs::path& folder, std::string_view name) {
    std::optional<std::string> best;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string native = e.path().filename().native();
        const std::string text = utf8ToCp1252(native);
        if (cp1252ToUtf8(text) != native || !vb::equalsNoCase(text, name))
            continue;
        if (!best || native < *best)
            best = native;
    }
    return best;
}

void touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << "x"; }

// The names every case asks about (Windows-1252).
const char* const kAsked[] = {
    "DOC.pdf", "doc.TXT",  "CITT\xC0.TXT",  "\xFF.txt", "ab.txt",       "new.TXT", "MOVED.txt",
    "sub",     "gone.txt", "a\xC4\x80.TXT", "other.1",  "Replaced.txt", "LATE.002"};

struct Step {
    const char* what;
    std::function<void(const fs::path&, FileLayer&)> act;
};

// Changes to the folder, made by the server through its file layer and by others behind its
// back, each followed by every look-up.
std::vector<Step> steps() {
    return {
        {"as found", [](const fs::path&, FileLayer&) {}},
        {"others create", [](const fs::path& d, FileLayer&) { touch(d / "New.txt"); }},
        {"others rename",
         [](const fs::path& d, FileLayer&) { fs::rename(d / "New.txt", d / "Moved.txt"); }},
        {"others remove the lesser of a pair",
         [](const fs::path& d, FileLayer&) { fs::remove(d / "AB.txt"); }},
        {"others make a folder",
         [](const fs::path& d, FileLayer&) { fs::create_directory(d / "SUB"); }},
        {"the server writes",
         [](const fs::path&, FileLayer& f) { f.writeAll("X:\\gone.TXT", "g"); }},
        {"the server replaces",
         [](const fs::path&, FileLayer& f) { f.replace("X:\\replaced.TXT", "r"); }},
        {"the server renames",
         [](const fs::path&, FileLayer& f) { f.rename("X:\\GONE.txt", "X:\\other.1"); }},
        {"the server removes",
         [](const fs::path&, FileLayer& f) { f.removeFile("X:\\moved.txt"); }},
        {"the server writes a receipt",
         [](const fs::path&, FileLayer& f) { f.replaceGuarded("X:\\late.002", "2"); }},
        {"others take it over in another case",
         [](const fs::path& d, FileLayer&) {
             fs::remove(d / "late.002");
             touch(d / "LaTe.002");
         }},
    };
}

struct Site {
    TestFolder dir;
    fs::path x = dir / "x";
    Site() {
        fs::create_directories(x);
        for (const char* n : {"Doc.PDF", "doc.txt", "Citt\xC3\xA0.txt", "\xC5\xB8.txt", "ab.txt",
                              "AB.txt", "a\xC4\x80.txt"})
            touch(x / n);
    }
};

} // namespace

// Every look-up answers what a reading of the folder answers, after each change the server
// makes and each one others make behind its back; with change notices the folder is read once.
TEST(FoldedNames, AnswersAsAReadingOfTheFolderWithOneReading) {
    Site s;
    PathLayer paths(s.dir.path());
    paths.bindFixedDrive('X', s.x);
    FileLayer files(paths);
    const FoldedNames& names = paths.foldedNames();
    for (const Step& step : steps()) {
        step.act(s.x, files);
        for (const char* asked : kAsked) {
            // The name as written when it is there, else the folder's name in another case.
            const fs::path exact = s.x / PathLayer::toNative(asked);
            std::error_code ec;
            const auto other = listed(s.x, asked);
            const fs::path expected =
                fs::exists(fs::symlink_status(exact, ec)) || !other ? exact : s.x / *other;
            const auto r = paths.resolve(std::string("X:\\") + asked);
            ASSERT_TRUE(r);
            EXPECT_EQ(*r, expected) << step.what << ": " << asked;
        }
    }
    EXPECT_EQ(names.reads(), 1u);
    EXPECT_EQ(names.watched(), 1u);
}

// Without change notices the names are kept only while the folder's times stay those of a
// settled folder: every answer stays exact, and a folder left alone is not read again.
TEST(FoldedNames, WithoutNoticesTheFolderTimesDecide) {
    Site s;
    FoldedNames names(FoldedNames::Notices::Unused);
    PathLayer paths(s.dir.path());
    paths.bindFixedDrive('X', s.x);
    FileLayer files(paths);
    for (const Step& step : steps()) {
        step.act(s.x, files);
        for (const char* asked : kAsked)
            EXPECT_EQ(names.find(s.x, asked), listed(s.x, asked)) << step.what << ": " << asked;
    }
    EXPECT_EQ(names.watched(), 0u);
    EXPECT_EQ(names.held(), 0u); // changed within the last two seconds: read at each look-up
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const uint64_t before = names.reads();
    for (const char* asked : kAsked)
        EXPECT_EQ(names.find(s.x, asked), listed(s.x, asked)) << asked;
    EXPECT_EQ(names.reads(), before + 1);
    touch(s.x / "Fresh.txt");
    EXPECT_EQ(names.find(s.x, "FRESH.TXT"), "Fresh.txt");
    EXPECT_EQ(names.reads(), before + 2);
}

// A folder replaced at its path, and more changes than the kernel queues notices for: what was
// held is given up and the folder read again, never answered from.
TEST(FoldedNames, AReplacedFolderAndLostNoticesAreReadAgain) {
    Site s;
    FoldedNames names;
    EXPECT_EQ(names.find(s.x, "doc.pdf"), "Doc.PDF");
    fs::rename(s.x, s.dir / "old");
    fs::create_directories(s.x);
    touch(s.x / "DOC.pdf");
    EXPECT_EQ(names.find(s.x, "doc.pdf"), "DOC.pdf");
    EXPECT_EQ(names.find(s.dir / "old", "DOC.PDF"), "Doc.PDF");

    // The kernel's queue holds /proc/sys/fs/inotify/max_queued_events notices.
    size_t limit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    const fs::path flood = s.dir / "flood";
    fs::create_directories(flood);
    EXPECT_FALSE(names.find(flood, "none"));
    const uint64_t before = names.reads();
    for (size_t i = 0; i <= limit; ++i)
        touch(flood / ("f" + std::to_string(i)));
    touch(flood / "Last.txt");
    EXPECT_EQ(names.find(flood, "LAST.TXT"), "Last.txt");
    EXPECT_EQ(names.find(flood, "F0"), "f0");
    EXPECT_GT(names.reads(), before);
    // Every folder held was given up with the lost notices, and is read again when asked.
    EXPECT_EQ(names.find(s.x, "Doc.Pdf"), "DOC.pdf");
}

// At most kMaxFolders folders are held, each with its change notices.
TEST(FoldedNames, HoldsABoundedNumberOfFolders) {
    TestFolder dir;
    FoldedNames names;
    for (size_t i = 0; i < FoldedNames::kMaxFolders + 10; ++i) {
        const fs::path d = dir / ("d" + std::to_string(i));
        fs::create_directories(d);
        touch(d / "Name.txt");
        EXPECT_EQ(names.find(d, "NAME.TXT"), "Name.txt");
    }
    EXPECT_EQ(names.held(), FoldedNames::kMaxFolders);
    EXPECT_EQ(names.watched(), FoldedNames::kMaxFolders);
    EXPECT_FALSE(names.find(dir / "missing", "x"));
}
