#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// Every picture the login dialog shows, by the number the dialog names it with: 322 the
// background, 324 the Login button's face, 242 the close button, 302 the dialog's icon; and the
// sign shown once an attempt was made, a picture of its own: the Login face is dark for the
// button's caption, and without a caption it reads as a plain bar. They come from the skin, drawn
// at the device-pixel ratio asked for.
namespace LoginPictures {

enum : int
{
    Background = 322,
    LoginButton = 324,
    CloseButton = 242,
    DialogIcon = 302
};

// The size the background gives the dialog's window.
QSize backgroundSize();

// The picture scaled to `size`; empty when the skin does not hold it.
QPixmap picture(int resource, const QSize& size, qreal devicePixelRatio);

// The sign that an attempt was made, scaled to `size`.
QPixmap attemptPicture(const QSize& size, qreal devicePixelRatio);

QIcon icon(int resource);

} // namespace LoginPictures
