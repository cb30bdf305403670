// A scratch intake share mapped to X: for the records' tests, with a file outside it that a
// planted link can point at.
#pragma once

#include "platform/file_layer.h"
#include "platform/path_layer.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace vorn::test {

struct RecordsShare {
    TestFolder dir;
    std::filesystem::path intake = dir / "shares/intake";
    std::filesystem::path outside = dir / "private/kept.txt";
    platform::PathLayer paths{dir.path()};
    platform::FileLayer files{paths};
    RecordsShare() {
        std::filesystem::create_directories(intake);
        std::filesystem::create_directories(dir / "private");
        TestFolder::write(outside, "kept");
        TestFolder::write(dir / "VornSERVER_ZIRA_shares.ini",
                          "[Shares]\r\n\\\\srv\\intake=shares/intake\r\n");
        paths.reloadShareTable();
        EXPECT_FALSE(paths.mapNetworkDrive("X:", "\\\\srv\\intake"));
    }
    std::filesystem::path at(const std::string& name) const { return intake / name; }
    void plantLink(const std::string& name) const {
        std::filesystem::create_symlink(outside, at(name));
    }
    void plantFifo(const std::string& name) const {
        ASSERT_EQ(::mkfifo(at(name).c_str(), 0600), 0);
    }
};

} // namespace vorn::test
