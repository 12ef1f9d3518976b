// The rows of one of the query dialog's lists as an item model that asks for a row's texts only
// when the view draws it, so that showing thousands of studies costs no more than a few rows.
#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <functional>

namespace fendra::dialogs {

class RowListModel : public QAbstractListModel {
public:
    struct Source {
        std::function<int()> count;
        std::function<QStringList(int row)> cells; // the row's cells, drawn side by side
        std::function<QString(int row)> sex;       // the patient's sex, which colours the row
    };

    RowListModel(Source source, QObject* parent);
    // The rows changed: the views read them again.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Source source_;
};

} // namespace fendra::dialogs
