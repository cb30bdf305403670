// The TCP connections a process holds open towards a port of 127.0.0.1, read from the kernel's
// tables (/proc/<pid>/net/tcp and tcp6) and the process's descriptors: a connection counts while
// one of the process's descriptors is its socket, whatever state the kernel has it in.
#pragma once

#include <sys/types.h>

namespace vorn::test {

// The sockets of `pid` (0: this process) connected to `port` on the loopback address.
int tcpSocketsTo(pid_t pid, int port);

} // namespace vorn::test
