/*
 * Looks up skin pictures as SVG resources, by number or by upper-cased name. `sizeOfKey` records
 * each key's default size in a hash on its first look-up, including keys with no file.
 * `pixmapOfKey` rasterizes a key once per device-pixel ratio and keeps the result in QPixmapCache.
 * `icon` combines the 1x and 2x pixmaps of one id.
 */
#include "ui/skin/SkinCatalog.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

// The resource file is compiled into a static library: register it before the first look-up.
static void initSkinResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this call sits in a
    // global-scope function.
    Q_INIT_RESOURCE(skin);
}

namespace {

QString pathOf(const QString& key)
{
    // The static's initializer runs once, on the first path look-up.
    static const bool registered = (initSkinResources(), true);
    Q_UNUSED(registered);
    // Key "242" gives ":/skin/242.svg".
    return QStringLiteral(":/skin/") + key + QStringLiteral(".svg");
}

QSize sizeOfKey(const QString& key)
{
    // A key without a file is stored with an empty size, so the file is checked only once.
    static QHash<QString, QSize> sizes;
    auto found = sizes.constFind(key);
    if (found != sizes.constEnd())
        return *found;
    QSize size;
    const QString path = pathOf(key);
    if (QFile::exists(path))
        size = QSvgRenderer(path).defaultSize();
    sizes.insert(key, size);
    return size;
}

QPixmap pixmapOfKey(const QString& key, qreal devicePixelRatio)
{
    const QSize logical = sizeOfKey(key);
    // An empty or missing picture returns a null pixmap without touching the pixmap cache.
    if (logical.isEmpty())
        return {};
    // A ratio of zero or less is treated as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Key "242" at ratio 2 gives "skin:242@2", so each ratio has its own cache entry.
    const QString cacheKey = QStringLiteral("skin:%1@%2").arg(key).arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached))
        return cached;

    // A 272 by 502 face at ratio 1.5 becomes 408 by 753 device pixels.
    QPixmap pixmap((QSizeF(logical) * ratio).toSize());
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no target rect, the SVG fills the whole pixmap. The painter ends at the closing
        // brace, before the ratio is set and the pixmap is cached.
        QSvgRenderer(pathOf(key)).render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    // QPixmapCache may evict this entry later; the picture is then rendered again on its next
    // request.
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

QString nameKey(const QString& name)
{
    // A name such as "cmdcallsu" becomes the key "CMDCALLSU".
    return name.toUpper();
}

} // namespace

bool SkinCatalog::has(int id)
{
    return !size(id).isEmpty();
}

QSize SkinCatalog::size(int id)
{
    return sizeOfKey(QString::number(id));
}

QPixmap SkinCatalog::pixmap(int id, qreal devicePixelRatio)
{
    return pixmapOfKey(QString::number(id), devicePixelRatio);
}

bool SkinCatalog::has(const QString& name)
{
    return !size(name).isEmpty();
}

QSize SkinCatalog::size(const QString& name)
{
    // An empty name returns an empty size without a look-up.
    return name.isEmpty() ? QSize() : sizeOfKey(nameKey(name));
}

QPixmap SkinCatalog::pixmap(const QString& name, qreal devicePixelRatio)
{
    return name.isEmpty() ? QPixmap() : pixmapOfKey(nameKey(name), devicePixelRatio);
}

QIcon SkinCatalog::icon(int id)
{
    QIcon result;
    // QIcon ignores null pixmaps, so an unknown id gives an empty icon.
    for (qreal ratio : {1.0, 2.0})
        result.addPixmap(pixmap(id, ratio));
    return result;
}
