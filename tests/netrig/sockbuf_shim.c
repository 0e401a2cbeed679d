// SPDX-License-Identifier: GPL-3.0-or-later
// LD_PRELOAD for vde_switch and wirefilter on the test line: their datagram sockets keep the 208 KiB
// default buffers, which drop bursts at hundreds of Mbit/s. Every socket they make gets 8 MiB (as root,
// past the system's limits).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/socket.h>

int socket(int domain, int type, int protocol) {
    static int (*real)(int, int, int);
    if (!real) {
        real = (int (*)(int, int, int))dlsym(RTLD_NEXT, "socket");
    }
    const int fd = real(domain, type, protocol);
    if (fd >= 0) {
        const int size = 8 * 1024 * 1024;
        setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
    }
    return fd;
}
