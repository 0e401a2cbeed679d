// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ClosedPort.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Holds a loopback TCP port that refuses connections: the socket is bound without listening and
// stays open until destruction, keeping the number taken.
ClosedPort::ClosedPort() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 lets the kernel pick a free one, which getsockname reads back.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // Taken before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        // The destructor does not run when the constructor throws.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        throw std::runtime_error("ClosedPort: cannot bind on 127.0.0.1: " + why);
    }
    m_port = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort() {
    ::close(m_fd);
}
