// A platform ListTable as a Qt item model: rows, columns with their headers, tool tips and the
// list's back colour. The model follows the table's changes through its observer.
#pragma once

#include "platform/list_table.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QTimer>

#include <utility>
#include <vector>

class QAbstractItemView;

namespace vorn::shell::ui {

class ListTableModel final : public QAbstractTableModel, public platform::ListObserver {
    Q_OBJECT
public:
    ListTableModel(platform::ListTable& table, QObject* parent = nullptr);
    ~ListTableModel() override;

    platform::ListTable& table() { return table_; }
    // How many receivers the model's signals have now, for the checks that nothing piles up on
    // a model as the window goes on showing it.
    int receiverCount() const;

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

// A list that grows at its end by many lines a second (the progress list) as a model of its first
// column: its changes reach the view at most once every `intervalMs`, all at once, and the view
// is then told to show its last line (shown()). Between those the model shows the rows as they
// were last shown, so a line added costs the same however long the list is: no signal, no
// layout of the list and no repaint per line.
class FollowedListModel final : public QAbstractListModel, public platform::ListObserver {
    Q_OBJECT
public:
    FollowedListModel(platform::ListTable& table, int intervalMs, QObject* parent = nullptr);
    ~FollowedListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Shows the table's rows now (the next change waits for the interval again).
    void showNow();

    // ListObserver
    void rowsInserted(size_t, size_t) override { changed(); }
    void rowsRemoved(size_t, size_t) override { changed(); }
    void rowChanged(size_t) override { changed(); }
    void selectionChanged(std::optional<size_t>) override {}
    void reset() override { changed(); }

signals:
    // The rows were shown anew.
    void shown();

private:
    void changed();

    platform::ListTable& table_;
    QTimer timer_;
    std::vector<std::pair<QString, QString>> rows_; // text and tool tip, as last shown
};

// A colour in the VB runtime's form (&H00BBGGRR; the high bit marks a system colour).
QColor bgrColor(uint32_t bgr, const QColor& systemDefault);
// Paints a list view's background in a table's back colour (the window colour for the default).
void showBackColor(QAbstractItemView& view, uint32_t bgr);

} // namespace vorn::shell::ui
