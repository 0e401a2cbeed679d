// SPDX-License-Identifier: GPL-3.0-or-later
// One more writer of the connection log, as a process of its own, for the tests of many writers:
//   quorizer-log-writer DIR TAG COUNT      appends COUNT lines of site TAG (Seconds 0 .. COUNT - 1)
//   quorizer-log-writer DIR TAG until FILE appends until FILE exists, then prints how many it wrote
// Exit 0; 3 with the error on stderr when an append raises.

#include "helpers/WriterRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: quorizer-log-writer DIR TAG COUNT | DIR TAG until FILE\n");
        return 2;
    }
    if (::chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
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
