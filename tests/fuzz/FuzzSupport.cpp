// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include "platform/LocaleFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Fuzz {

namespace {

std::unique_ptr<QTemporaryDir> scratch;

void removeScratch() {
    // Leave the folder before it goes, so that nothing holds it.
    QDir::setCurrent(QDir::tempPath());
    scratch.reset();
}

} // namespace

void initialize(const char* program) {
    static int argc = 1;
    static char name[256];
    std::snprintf(name, sizeof name, "%s", program);
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives as long as the process
    LocaleFormat::setLocaleForTest(QLocale::c());

    scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorizer-fuzz-XXXXXX"));
    if (!scratch->isValid()) {
        std::fprintf(stderr, "fuzz: cannot make a working folder in %s\n", qPrintable(QDir::tempPath()));
        std::abort();
    }
    std::atexit(removeScratch);
}

QByteArray bytes(const uint8_t* data, size_t size) {
    // Entered with the first input, not at start: libFuzzer reads the inputs named on its command line,
    // relative to the folder it was started in, after the initialisation.
    static const bool entered = QDir::setCurrent(scratch->path());
    if (!entered) {
        std::fprintf(stderr, "fuzz: cannot enter %s\n", qPrintable(scratch->path()));
        std::abort();
    }
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void fail(const char* property, const QByteArray& detail) {
    std::fprintf(stderr, "\n== broken property: %s\n", property);
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", detail.toPercentEncoding(" \"',;:=[]()<>/").constData());
    std::fflush(stderr);
    __builtin_trap();
}

void writeFile(const QString& name, const QByteArray& content) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(name));
        std::abort();
    }
}

QByteArray readFile(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool exists(const QString& name) {
    return QFile::exists(name);
}

void remove(const QString& name) {
    QFile::remove(name);
}

Parts splitAt(const QByteArray& input, char sep) {
    const qsizetype at = input.indexOf(sep);
    if (at < 0)
        return {input, {}};
    return {input.left(at), input.mid(at + 1)};
}

} // namespace Fuzz

// libFuzzer's start-up hook, the same for every target.
extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    Fuzz::initialize((*argv)[0]);
    return 0;
}
