// Draws the rows of the query dialog's lists as the owner-drawn list boxes did: 16 pixels high,
// coloured by the patient's sex, cells of fixed widths in average character widths.
#pragma once

#include <QStyledItemDelegate>

namespace fendra::dialogs {

// Item roles the delegate reads: the cell texts (QStringList) and the study's sex (QString).
inline constexpr int kCellsRole = Qt::UserRole + 1;
inline constexpr int kSexRole = Qt::UserRole + 2;

class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace fendra::dialogs
