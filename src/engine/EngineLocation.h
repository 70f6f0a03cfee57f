#pragma once

#include <QString>

// Where the phone in `applicationDir` finds its engine library: Quarn.so beside the executable (a
// build tree), else the installed private library folder (lib/quarn beside bin/). The path is always
// absolute, so the loader never searches the current folder or the system's library path.
QString engineLibraryFor(const QString& applicationDir);
