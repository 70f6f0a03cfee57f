#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// Every picture the login dialog shows, by the resource number the dialog names it with:
// 322 the background, 324 the Login button (and the picture shown while an attempt runs),
// 242 the close button, 302 the dialog's icon. Drawn at the requested device-pixel ratio so they
// stay sharp at any scaling.
namespace LoginPictures {

enum : int { Background = 322, LoginButton = 324, CloseButton = 242, DialogIcon = 302 };

// The size the background gives the dialog's window.
QSize backgroundSize();

// `hovered` and `pressed` give a button's picture its mouse-over and pressed looks.
QPixmap picture(int resource, const QSize& size, qreal devicePixelRatio, bool hovered = false, bool pressed = false);

QIcon icon(int resource);

} // namespace LoginPictures
