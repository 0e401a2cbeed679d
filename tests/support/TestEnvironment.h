#pragma once

// Points the user's configuration, data and runtime folders of the test process at a private
// temporary folder of its own, so that no test reads or changes the real user's settings or another
// test's.
void isolateUserFolders();
