// A scratch folder for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace vorn::test {

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The folder as a path text with a closing separator.
    std::string text() const { return path_.string() + "/"; }

    // Writes the bytes, making the parent folders; throws when the file cannot be written.
    static void write(const std::filesystem::path& p, const std::string& bytes);
    // The file's bytes ("" when it does not exist).
    static std::string read(const std::filesystem::path& p);

private:
    std::filesystem::path path_;
};

} // namespace vorn::test
