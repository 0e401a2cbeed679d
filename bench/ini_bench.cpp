// SPDX-License-Identifier: GPL-3.0-or-later
// The speeds file at scale: 100,000 keys loaded, saved over the file that holds them, and saved into a
// new file.

#include "data/SpeedList.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Saves a generated list of speeds into an empty temporary folder, loads it back and saves it
// again. The order matters: the first save makes the file that the load reads and the second save
// replaces. The figures are printed only once the loaded list has proved equal to the saved one,
// so a load that drops keys is never reported as fast.
constexpr int Keys = 100'000;

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

void report(const char* name, double value, const char* unit) {
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

QList<QByteArray> speeds() {
    QList<QByteArray> list = DefaultSpeeds();
    // Fills up after the default speeds with distinct values in steps of 8: at a size of 20 the
    // next is 9600 + 160 = 9760.
    while (list.size() < Keys)
        list.append(QByteArray::number(9600 + list.size() * 8));
    return list;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TempCwd cwd;
    const QList<QByteArray> list = speeds();

    QElapsedTimer timer;
    timer.start();
    SaveSpeeds(list);
    const double fresh = seconds(timer);

    timer.restart();
    const QList<QByteArray> loaded = LoadSpeeds();
    const double load = seconds(timer);
    if (loaded != list) {
        std::fprintf(stderr, "ini_bench: the loaded list differs from the saved one\n");
        return 1;
    }

    timer.restart();
    SaveSpeeds(loaded);
    const double save = seconds(timer);

    report("ini.load_100k", load, "s");
    report("ini.save_100k", save, "s");
    report("ini.save_100k_new_file", fresh, "s");
    return 0;
}
