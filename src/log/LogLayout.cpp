// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogLayout.h"

namespace LogLayout {

QByteArray csvHeader() {
    QByteArray header;
    // Exports is indexed by position, not by field order: "timestamp", third under DateTime, comes
    // last, at 10.
    for (const ExportOfField& column : Exports) {
        if (!header.isEmpty())
            header += ',';
        header += column.column->name;
    }
    return header;
}

} // namespace LogLayout
