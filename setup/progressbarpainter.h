// The copy dialog's progress bar: the done part green, the rest light grey, the percentage
// centred across the whole bar and drawn into each part on that part's colour.
#pragma once

#include <QRect>

#include <cstdint>

class QPainter;

namespace setup {

void paintProgressBar(QPainter& painter, const QRect& frame, std::uint64_t copied,
                      std::uint64_t total);

} // namespace setup
