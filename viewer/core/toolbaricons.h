// The 16 x 15 pictures of toolbar 128, drawn in code at 1x and 2x.
#pragma once

#include <QIcon>

namespace tavion {

inline constexpr int kToolbarIconWidth = 16;
inline constexpr int kToolbarIconHeight = 15;

// The picture of a toolbar command; a null icon for a command without one.
QIcon toolbarIcon(int command);

} // namespace tavion
