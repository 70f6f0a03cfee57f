#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

// Saves what a widget shows at device-pixel ratios 1 and 2, as <name>@1x.png and <name>@2x.png in
// the folder "shots" beside the running test, for a person to look at.
inline QStringList saveWidgetShots(QWidget& widget, const QString& name)
{
    const QString folder = QDir::current().filePath(QStringLiteral("shots"));
    QDir().mkpath(folder);
    QStringList files;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(widget.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        widget.render(&pixmap);
        const QString file = folder + QStringLiteral("/%1@%2x.png").arg(name).arg(int(ratio));
        pixmap.save(file);
        files << file;
    }
    return files;
}
