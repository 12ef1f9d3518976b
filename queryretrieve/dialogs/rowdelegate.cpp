/*
 * Paints one list row from the model's cell list and sex role. It fills the row's colour, draws
 * each cell clipped to its fixed-width slot, then adds the focus frame. sizeHint pins the height.
 */
#include "queryretrieve/dialogs/rowdelegate.h"

#include "queryretrieve/dialogs/rowappearance.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace fendra::dialogs {

namespace {

QFont rowFont() {
    QFont font = QApplication::font();
    // The weight is forced to Normal so rows never take a bold application font.
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    const QStringList cells = index.data(kCellsRole).toStringList();
    const QByteArray sex = index.data(kSexRole).toString().toLatin1();
    const RowColours colours = rowColours(sex.constData(), option.state & QStyle::State_Selected);

    painter->save();
    painter->fillRect(option.rect, colours.background);
    const QFont font = rowFont();
    painter->setFont(font);
    painter->setPen(colours.text);
    const int w = QFontMetrics(font).averageCharWidth();
    // Subtracting 8, half of kRowHeight, starts the text at the top of a 16-pixel band centred in
    // the rect.
    const int top = option.rect.top() + option.rect.height() / 2 - 8;
    int left = option.rect.left() + w;
    for (int i = 0; i < cells.size(); ++i) {
        // A single cell (series or image rows) gets 256 widths; study cells take 30, 30, 25 and
        // 256. With an average width of 7 that gives 210, 210, 175 and 1792 pixels, starting 7
        // pixels in.
        const int width = (cells.size() == 1 ? kSingleCellWidth : kStudyCellWidths[i % 4]) * w;
        const QRect cell(left, top, width, option.rect.bottom() - top + 1);
        // Clipping to the cell within the row keeps long text out of the next cell and the next
        // row.
        painter->setClipRect(cell.intersected(option.rect));
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, cells[i]);
        left += width;
    }
    painter->setClipping(false);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        // The row's own background is passed so the style can draw the focus frame to contrast
        // with it.
        focus.backgroundColor = colours.background;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }
    painter->restore();
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The width comes from the base class; the height is always kRowHeight.
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

} // namespace fendra::dialogs
