/*
 * Adapts a Source's callbacks to a Qt list model. Every data call asks the callbacks anew, so
 * refresh's reset is what makes views see changed rows.
 */
#include "queryretrieve/dialogs/rowlistmodel.h"

#include "queryretrieve/dialogs/rowdelegate.h"

namespace fendra::dialogs {

RowListModel::RowListModel(Source source, QObject* parent)
    : QAbstractListModel(parent), source_(std::move(source)) {}

void RowListModel::refresh() {
    beginResetModel();
    endResetModel();
}

int RowListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : source_.count();
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= source_.count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Views that do not use the delegate get the cells as one space-separated text.
        return source_.cells(index.row()).join(' ');
    case kCellsRole:
        return source_.cells(index.row());
    case kSexRole:
        // A Source without a sex callback yields an empty sex, so its rows take the default
        // colours.
        return source_.sex ? source_.sex(index.row()) : QString();
    default:
        return {};
    }
}

} // namespace fendra::dialogs
