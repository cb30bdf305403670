// A platform ListTable as a Qt item model: rows, columns with their headers, tool tips and the
// list's back colour. The model follows the table's changes through its observer.
#pragma once

#include "platform/list_table.h"

#include <QAbstractTableModel>

class QAbstractItemView;

namespace vorn::shell::ui {

class ListTableModel final : public QAbstractTableModel, public platform::ListObserver {
    Q_OBJECT
public:
    ListTableModel(platform::ListTable& table, QObject* parent = nullptr);
    ~ListTableModel() override;

    platform::ListTable& table() { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // ListObserver
    void rowsInserted(size_t first, size_t count) override;
    void rowsRemoved(size_t first, size_t count) override;
    void rowChanged(size_t row) override;
    void selectionChanged(std::optional<size_t> row) override;
    void reset() override;

signals:
    void selectedRowChanged(int row);

private:
    platform::ListTable& table_;
    int columns_ = 0;
};

// A colour in the VB runtime's form (&H00BBGGRR; the high bit marks a system colour).
QColor bgrColor(uint32_t bgr, const QColor& systemDefault);
// Paints a list view's background in a table's back colour (the window colour for the default).
void showBackColor(QAbstractItemView& view, uint32_t bgr);

} // namespace vorn::shell::ui
