#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

// Saves what a window shows as PNGs at device-pixel ratios 1 and 2 into the test's working folder
// (NAME@1x.png, NAME@2x.png), for a person to look at. True when both were written.
inline bool saveWindowShots(QWidget& window, const QString& name)
{
    bool saved = true;
    for (int ratio : {1, 2}) {
        QPixmap shot(window.size() * ratio);
        shot.setDevicePixelRatio(ratio);
        shot.fill(Qt::transparent);
        window.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        saved = shot.save(QDir::current().filePath(name + QStringLiteral("@%1x.png").arg(ratio))) && saved;
    }
    return saved;
}
