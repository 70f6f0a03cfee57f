// The heavy sans of the number display and the fields' captions.
#include "ui/controls/BlackFont.h"

QFont blackFont(int pixelHeight, bool bold)
{
    QFont font(QStringLiteral("ArialBlack"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}
