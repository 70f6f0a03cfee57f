#pragma once

class QPainter;

// Paints a window's face, the skin picture `picture`, from the top-left corner at the ratio of the
// device painted on, so the face is as sharp on a scaled screen, and in a grab at 200 %, as at 100 %.
void paintFace(QPainter& painter, int picture);
