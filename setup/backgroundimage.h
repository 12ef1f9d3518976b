// The installer's full-screen background: a vertical gradient from blue to black with three
// pictures of the suite on it, the first two with pure blue as their transparent colour.
#pragma once

#include <QImage>
#include <QSize>

namespace setup {

// The three pictures as drawn by the program (pure blue where the gradient shows through).
QImage crossSectionPicture();
QImage titlePicture();
QImage makerPicture();

// The whole background for a screen of `size`.
QImage backgroundImage(const QSize& size);

} // namespace setup
