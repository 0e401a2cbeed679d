// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Desktop notifications over the session bus (org.freedesktop.Notifications).

#include <QString>

namespace Cli {

inline constexpr char NotifyAppName[] = "Quorizer";

// Sends one notification; false with the reason when no session bus or no notification service
// answered.
bool sendNotification(const QString& summary, const QString& body, QString& error);

} // namespace Cli
