#pragma once

#include <QFont>

// The heavy sans of the number display and the fields' captions, asked for by its one name
// ("ArialBlack": fontconfig gives the nearest bold sans) at a height in pixels.
QFont blackFont(int pixelHeight, bool bold = true);
