#pragma once

#include <QString>

// The folder of the ring and key sounds for a program in `applicationDir`: "sounds" beside the
// executable in a build tree, else the installed data folder (share/quarn/sounds beside bin/).
QString soundFolderFor(const QString& applicationDir);
