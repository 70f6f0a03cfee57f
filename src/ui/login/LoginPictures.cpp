/*
 * Turns skin pictures into pixmaps of the size the login controls need. Each getter fetches from
 * SkinCatalog at the requested device-pixel ratio, and scaledTo stretches the result to the
 * widget's logical size. For example, a 60x20 label at ratio 2.0 gets a 120x40 pixmap marked with
 * ratio 2.0, which paints as 60x20.
 */
#include "ui/login/LoginPictures.h"

#include "ui/skin/SkinCatalog.h"

namespace LoginPictures {

QSize backgroundSize()
{
    // Without its background the dialog keeps the size its controls are laid out for.
    const QSize skin = SkinCatalog::size(Background);
    // An empty skin size, meaning the skin has no background, falls back to 320x240.
    return skin.isEmpty() ? QSize(320, 240) : skin;
}

namespace {

QPixmap scaledTo(const QPixmap& full, const QSize& size, qreal devicePixelRatio)
{
    // A null pixmap has nothing to scale, and one already at the logical size is returned
    // untouched.
    if (full.isNull() || full.deviceIndependentSize().toSize() == size)
        return full;
    // The aspect ratio is ignored, so the picture is stretched to fill the whole size.
    QPixmap scaled = full.scaled(size * devicePixelRatio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

} // namespace

QPixmap picture(int resource, const QSize& size, qreal devicePixelRatio)
{
    return scaledTo(SkinCatalog::pixmap(resource, devicePixelRatio), size, devicePixelRatio);
}

QPixmap attemptPicture(const QSize& size, qreal devicePixelRatio)
{
    return scaledTo(SkinCatalog::pixmap(QStringLiteral("LOGINATTEMPTED"), devicePixelRatio), size,
                    devicePixelRatio);
}

QIcon icon(int resource)
{
    return SkinCatalog::icon(resource);
}

} // namespace LoginPictures
