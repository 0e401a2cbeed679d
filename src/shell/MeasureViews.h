#pragma once

// The run's, the result display's and the monitor's headers, for files that also use Qt's GUI classes.
// QGuiApplication brings Xlib's global typedef Display, which clashes with the result display's
// namespace Display; under another name here it stays the same type.

#define Display QuorizerXlibDisplay
#include <QGuiApplication>
#undef Display

#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"
