// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ShellRecorder.h"

#include <QtGlobal>

namespace {

// Keeps the one living recorder in a pointer that the constructor sets and the destructor clears.
// record stores each call, then answers it from the queue of its kind, oldest result first.
ShellRecorder* g_active = nullptr;

} // namespace

ShellRecorder::ShellRecorder() {
    if (g_active != nullptr) {
        qFatal("ShellRecorder: a second recorder was created while one lives");
    }
    g_active = this;
}

ShellRecorder::~ShellRecorder() {
    if (g_active == this) {
        g_active = nullptr;
    }
}

ShellRecorder* ShellRecorder::active() {
    return g_active;
}

void ShellRecorder::queueOpenURLResult(bool ok) {
    m_openResults.append(ok);
}
void ShellRecorder::queueStartProgramResult(bool ok) {
    m_startResults.append(ok);
}

bool ShellRecorder::record(const ShellCall& call) {
    m_calls.append(call);
    switch (call.kind) {
    case ShellCall::Kind::OpenURL:
        // A result is taken off only when one is queued, as takeFirst needs a non-empty list.
        return m_openResults.isEmpty() || m_openResults.takeFirst();
    case ShellCall::Kind::StartProgram:
        return m_startResults.isEmpty() || m_startResults.takeFirst();
    case ShellCall::Kind::SendMailTo:
        break;
    }
    return true;
}
