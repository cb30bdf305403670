/*
 * Gives each object its own uniquely named folder under the system's temporary directory and
 * deletes the tree when the object is destroyed. The static read and write helpers use no object
 * state, so they work on paths outside the folder too.
 */
#include "support/test_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vorn::test {

namespace fs = std::filesystem;

TestFolder::TestFolder() {
    std::string tmpl = (fs::temp_directory_path() / "vorn-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the path is taken from the buffer
    // afterwards.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TestFolder::~TestFolder() {
    // A test may have taken the write permission away to provoke a failure.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TestFolder::write(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
}

std::string TestFolder::read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vorn::test
