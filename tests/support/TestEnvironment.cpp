#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

void isolateUserFolders() {
    std::string base = "/tmp/quorizer-test-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) {
        std::abort();
    }
    for (const char* sub : {"config", "data", "cache", "runtime"}) {
        QDir().mkpath(QString::fromStdString(base + "/" + sub));
    }
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    chmod((base + "/runtime").c_str(), 0700);
}
