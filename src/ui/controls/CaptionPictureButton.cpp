/*
 * Finds a button's pictures from its caption in capitals followed by a state letter. loadPictures
 * checks for the up picture and takes its size. currentPicture picks disabled first, then down,
 * then focused, then up, and falls back to up where a state picture is missing. setText alone does
 * not look the pictures up again; loadPictures has to be called after it.
 */
#include "ui/controls/CaptionPictureButton.h"

#include "ui/skin/SkinCatalog.h"

#include <QPainter>

CaptionPictureButton::CaptionPictureButton(const QString& caption, QWidget* parent) : PictureButton(parent)
{
    setText(caption);
    loadPictures();
}

bool CaptionPictureButton::loadPictures()
{
    // A caption of "Call" looks for "CALLU".
    const QString up = text().toUpper() + QLatin1Char('U');
    m_loaded = SkinCatalog::has(up);
    if (m_loaded)
        takePictureSize(SkinCatalog::size(up));
    update();
    return m_loaded;
}

QString CaptionPictureButton::currentPicture() const
{
    if (!m_loaded)
        return {};
    const QString base = text().toUpper();
    // Disabled wins over pressed, and pressed wins over focused.
    QChar state = QLatin1Char('U');
    if (!isEnabled())
        state = QLatin1Char('X');
    else if (isDown())
        state = QLatin1Char('D');
    else if (hasFocus())
        state = QLatin1Char('F');
    const QString picture = base + state;
    return SkinCatalog::has(picture) ? picture : base + QLatin1Char('U');
}

void CaptionPictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_loaded) {
        paintPlainFace(painter);
        painter.setPen(QColor(0x1f, 0x5f, 0xa8));
        painter.drawText(rect(), Qt::AlignCenter, text());
    } else {
        const QString picture = currentPicture();
        // Without a down picture the up picture moves down a little, so a press is still seen.
        const bool ownDownPicture = picture.endsWith(QLatin1Char('D'));
        paintPicture(painter, isDown() && !ownDownPicture ? QPoint(0, 2) : QPoint(),
                     SkinCatalog::pixmap(picture, painter.device()->devicePixelRatioF()));
    }
    paintFocusMark(painter);
}
