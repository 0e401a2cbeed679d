// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A ResultDisplayView that writes down every call, in order, as short texts.

#include "measure/ResultDisplay.h"

#include <QString>
#include <QStringList>

class RecordingDisplayView : public ResultDisplayView {
public:
    void ShowDownloadPicture(int index) override { calls << QStringLiteral("download %1").arg(index); }
    void ResultBarChanged(int width) override { calls << QStringLiteral("bar %1").arg(width); }
    void SetPerformanceCaption(const QString& text) override { calls << QStringLiteral("caption ") + text; }
    void ShowPerformancePicture(int index) override { calls << QStringLiteral("picture %1").arg(index); }
    void SetAdvice(const QString& text) override { calls << QStringLiteral("advice ") + text; }

    // The calls that begin with prefix, in order.
    QStringList only(const QString& prefix) const {
        QStringList found;
        for (const QString& call : calls) {
            if (call.startsWith(prefix)) {
                found << call;
            }
        }
        return found;
    }

    QStringList calls;
};
