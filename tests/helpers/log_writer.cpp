// SPDX-License-Identifier: GPL-3.0-or-later
// One more writer of the connection log, as a process of its own, for the tests of many writers:
//   quorizer-log-writer DIR TAG COUNT      appends COUNT lines of site TAG (Seconds 0 .. COUNT - 1)
//   quorizer-log-writer DIR TAG until FILE appends until FILE exists, then prints how many it wrote
// Exit 0; 3 with the error on stderr when an append raises. With QUORIZER_WRITER_DIES_AFTER=N in the
// environment the process writes N bytes of its lines and then kills itself (SIGKILL), as a writer
// killed in the middle of its append.

#include "helpers/WriterRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <csignal>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The bytes left before the kill; negative: no kill.
long bytesToDeath = -1;

} // namespace

// Every write of the log's code comes here (linked with --wrap=write).
extern "C" ssize_t __real_write(int fd, const void* data, size_t size);
extern "C" ssize_t __wrap_write(int fd, const void* data, size_t size) {
    if (bytesToDeath < 0 || size_t(bytesToDeath) >= size) {
        if (bytesToDeath >= 0)
            bytesToDeath -= long(size);
        return __real_write(fd, data, size);
    }
    size_t done = 0;
    while (done < size_t(bytesToDeath)) {
        const ssize_t n =
            __real_write(fd, static_cast<const char*>(data) + done, size_t(bytesToDeath) - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::kill(::getpid(), SIGKILL);
    ::pause();
    return -1;
}

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: quorizer-log-writer DIR TAG COUNT | DIR TAG until FILE\n");
        return 2;
    }
    if (::chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    if (const char* dies = std::getenv("QUORIZER_WRITER_DIES_AFTER"))
        bytesToDeath = std::strtol(dies, nullptr, 10);
    const bool untilFile = argc == 5 && std::strcmp(argv[3], "until") == 0;
    const long count = untilFile ? -1 : std::strtol(argv[3], nullptr, 10);
    long written = 0;
    try {
        for (; untilFile || written < count; ++written) {
            struct stat info;
            if (untilFile && ::stat(argv[4], &info) == 0)
                break;
            writerRecord(argv[2], int(written)).AppendToLog();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
    if (untilFile)
        std::printf("%ld\n", written);
    return 0;
}
