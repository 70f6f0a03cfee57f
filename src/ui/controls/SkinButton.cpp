/*
 * A push button drawn from one numbered skin picture with its caption over it or beside it. The
 * pointer-over hooks swap the picture for the control's pair from HoverPictures. paintEvent shifts
 * the picture and caption while pressed, falls back to a plain face with a blue caption when there
 * is no picture, and draws the focus mark last. skinButton sets the font, picture, caption
 * placement and size in one call.
 */
#include "ui/controls/SkinButton.h"

#include "ui/controls/HoverPictures.h"
#include "ui/skin/SkinCatalog.h"

#include <QPainter>

namespace {
const QColor captionRest(181, 181, 181);
const QColor captionLit(255, 255, 255);
} // namespace

SkinButton::SkinButton(QWidget* parent) : SkinButton(QString(), parent) {}

SkinButton::SkinButton(const QString& caption, QWidget* parent) : PictureButton(parent)
{
    setText(caption);
}

void SkinButton::setPicture(int pictureNumber)
{
    m_picture = pictureNumber;
    update();
}

void SkinButton::setCaptionBesidePicture(bool beside)
{
    m_captionBeside = beside;
    update();
}

QColor SkinButton::captionColor() const
{
    // Any one of pointer-over, pressed or focused lights the caption.
    return isHovered() || isDown() || hasFocus() ? captionLit : captionRest;
}

void SkinButton::fitToPicture()
{
    // Reads m_picture, so it must come after setPicture; a picture without a size leaves the
    // geometry as it is.
    takePictureSize(SkinCatalog::size(m_picture));
}

void SkinButton::hoverStarted()
{
    if (const auto pictures = HoverPictures::forControl(controlId()))
        setPicture(pictures->hover);
}

void SkinButton::hoverEnded()
{
    if (const auto pictures = HoverPictures::forControl(controlId()))
        setPicture(pictures->normal);
}

void SkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPoint offset = isDown() ? pressedOffset : QPoint();
    // A picture number of 0 skips the lookup and gives a null pixmap, so the plain face is drawn.
    const QPixmap pixmap =
        m_picture ? skinPixmap(QString::number(m_picture), painter.device()->devicePixelRatioF()) : QPixmap();
    if (pixmap.isNull())
        paintPlainFace(painter);
    else
        paintPicture(painter, offset, pixmap);

    if (!text().isEmpty()) {
        painter.setFont(font());
        // The grey and white caption colours apply only over a picture.
        painter.setPen(pixmap.isNull() ? QColor(0x1f, 0x5f, 0xa8) : captionColor());
        QRect captionArea = rect().translated(offset);
        if (m_captionBeside && !pixmap.isNull())
            captionArea.setLeft(offset.x() + qRound(pixmap.deviceIndependentSize().width()) + 2);
        painter.drawText(captionArea, Qt::AlignCenter, text());
    }
    paintFocusMark(painter);
}

void skinButton(SkinButton& button, int pictureNumber)
{
    // Arial with a cell height of 22 pixels, everything else default.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    button.setFont(font);
    button.setPicture(pictureNumber);
    button.setCaptionBesidePicture(button.controlId() == 1090 || button.controlId() == 1155);
    // Runs after setPicture because it sizes the button from the picture just set.
    button.fitToPicture();
}
