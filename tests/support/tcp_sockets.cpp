/*
 * Counts a process's connections by joining two views under /proc: the socket inodes its
 * descriptors point to, and the rows of the kernel's TCP tables. The inodes are collected first,
 * then each table is filtered by remote port and by membership in that set. Nothing is kept
 * between calls, so each call takes a fresh reading.
 */
#include "support/tcp_sockets.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace vorn::test {

namespace {

// The socket inodes among the process's descriptors.
std::set<unsigned long> socketInodes(const std::string& proc) {
    std::set<unsigned long> inodes;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(proc + "/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        // A link reads "socket:[48213]"; dropping 8 characters leaves "48213]", and stoul stops at
        // the bracket.
        if (!ec && target.rfind("socket:[", 0) == 0)
            inodes.insert(std::stoul(target.substr(8)));
    }
    return inodes;
}

// Lines of /proc/net/tcp: "sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...", the
// addresses as hexadecimal "address:port".
int countIn(const std::string& table, int port, const std::set<unsigned long>& inodes) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line); // the heading
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string sl, local, remote, state, queues, timer, retransmit, uid, timeout;
        unsigned long inode = 0;
        fields >> sl >> local >> remote >> state >> queues >> timer >> retransmit >> uid >>
            timeout >> inode;
        const size_t colon = remote.rfind(':');
        // The port is hexadecimal: "0100007F:0CEA" gives 0x0CEA, which is 3306.
        if (colon == std::string::npos || std::stoi(remote.substr(colon + 1), nullptr, 16) != port)
            continue;
        // Inode 0 marks a row that no descriptor owns, such as one in TIME_WAIT.
        if (inode != 0 && inodes.count(inode))
            ++count;
    }
    return count;
}

} // namespace

int tcpSocketsTo(pid_t pid, int port) {
    const std::string proc = pid == 0 ? "/proc/self" : "/proc/" + std::to_string(pid);
    const std::set<unsigned long> inodes = socketInodes(proc);
    return countIn(proc + "/net/tcp", port, inodes) + countIn(proc + "/net/tcp6", port, inodes);
}

} // namespace vorn::test
