// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A 127.0.0.1 port that refuses connections for as long as this object lives: a socket bound to it that
// never listens. A port bound and let go again could be taken meanwhile by a test running beside.

#include <QtGlobal>

class ClosedPort {
public:
    ClosedPort(); // throws std::runtime_error when no port can be bound
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};
