// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated registration function where it is used, so it must be used
// outside any namespace.
static void registerQuorizerResources() {
    Q_INIT_RESOURCE(quorizer);
}

void InitResources() {
    static const bool registered = (registerQuorizerResources(), true);
    Q_UNUSED(registered);
}
