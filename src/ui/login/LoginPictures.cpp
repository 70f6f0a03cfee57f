#include "ui/login/LoginPictures.h"

#include "ui/skin/SkinCatalog.h"

namespace LoginPictures {

QSize backgroundSize()
{
    // Without its background the dialog keeps the size its controls are laid out for.
    const QSize skin = SkinCatalog::size(Background);
    return skin.isEmpty() ? QSize(320, 240) : skin;
}

QPixmap picture(int resource, const QSize& size, qreal devicePixelRatio)
{
    const QPixmap full = SkinCatalog::pixmap(resource, devicePixelRatio);
    if (full.isNull() || full.deviceIndependentSize().toSize() == size)
        return full;
    QPixmap scaled = full.scaled(size * devicePixelRatio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

QIcon icon(int resource)
{
    return SkinCatalog::icon(resource);
}

} // namespace LoginPictures
