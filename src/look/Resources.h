// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Registers the program's compiled-in resources (pictures). The resource data lives in a static
// library, where nothing else pulls it into the program, so every program that shows a picture
// calls this once before its first window; later calls do nothing.
void InitResources();
