// SPDX-License-Identifier: GPL-3.0-or-later
// Measures over a test line with real delay: bench/accuracy.sh (network namespaces, as root) prints
//   accuracy.rtt150_500mbit (with _one, _line and _rating), accuracy.bias_15s (with _time) and
//   accuracy.rtt600_20mbit (with _seconds).

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return QProcess::execute(
        QStringLiteral("bash"),
        {QStringLiteral(QUORIZER_SOURCE_DIR "/bench/accuracy.sh"), QStringLiteral(QUORIZER_BINARY_DIR)});
}
