/*
 * Connects platform list tables to Qt views in two ways. ListTableModel reads the live table on
 * each request and turns every observer call into the matching Qt signal at once.
 * FollowedListModel answers from its own copy of the rows and renews it as a whole when its timer
 * fires, which suits a fast-growing list. Both register as the table's observer when built and
 * detach when destroyed, so the table must outlive them.
 */
#include "shell/ui/list_model.h"

#include "shell/ui/qt_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QMetaMethod>
#include <QPalette>

namespace vorn::shell::ui {

// Red sits in the lowest byte: 0x003478FF gives red 0xFF, green 0x78 and blue 0x34. With the high
// bit set the value is no mixed colour, and the caller's default is taken.
QColor bgrColor(uint32_t bgr, const QColor& systemDefault) {
    if (bgr & 0x80000000u)
        return systemDefault;
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void showBackColor(QAbstractItemView& view, uint32_t bgr) {
    // The list's back colour is the background of the whole list, empty or not, as a
    // Windows list control paints it; the text takes black or white, whichever reads better.
    QPalette pal = view.palette();
    const QPalette system = QApplication::palette(&view);
    const QColor back = bgr == platform::ListTable::kWindowBackground
                            ? system.color(QPalette::Base)
                            : bgrColor(bgr, system.color(QPalette::Base));
    // The default background keeps the system's text colour. Otherwise lightness decides: navy,
    // about 0.25, gets white text, and yellow, 0.5, gets black.
    const QColor text = bgr == platform::ListTable::kWindowBackground ? system.color(QPalette::Text)
                        : back.lightnessF() < 0.45                    ? QColor(Qt::white)
                                                                      : QColor(Qt::black);
    // All three groups are set, or the list would change colour when its window loses focus or is
    // disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Base, back);
        pal.setColor(g, QPalette::AlternateBase, back);
        pal.setColor(g, QPalette::Text, text);
    }
    view.setPalette(pal);
    view.viewport()->setAutoFillBackground(true);
}

ListTableModel::ListTableModel(platform::ListTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    // At least one column, even for a table that defines none, so that columns_ - 1 is a valid
    // index in rowChanged.
    columns_ = static_cast<int>(std::max<size_t>(1, table_.columns().size()));
    table_.setObserver(this);
}

// Detaches first, so the table does not call a model that is gone.
ListTableModel::~ListTableModel() { table_.setObserver(nullptr); }

int ListTableModel::receiverCount() const {
    int n = 0;
    const QMetaObject* meta = metaObject();
    for (int m = 0; m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        // The leading "2" is what Qt's SIGNAL macro puts before a signature, and receivers()
        // expects it. Counting from method 0 includes the inherited signals, such as dataChanged.
        if (method.methodType() == QMetaMethod::Signal)
            n += receivers(("2" + method.methodSignature()).constData());
    }
    return n;
}

int ListTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.count());
}

int ListTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<size_t>(index.row()) >= table_.count())
        return {};
    const platform::ListRow& r = table_.row(static_cast<size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return qs(r.cell(static_cast<size_t>(index.column())));
    case Qt::ToolTipRole:
        return r.toolTip.empty() ? QVariant() : QVariant(qs(r.toolTip));
    default:
        return {};
    }
}

QVariant ListTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    const auto& cols = table_.columns();
    // A table without columns still reports one, so section 0 can be asked for with no header
    // behind it.
    if (section < 0 || static_cast<size_t>(section) >= cols.size())
        return {};
    return qs(cols[static_cast<size_t>(section)].header);
}

void ListTableModel::rowsInserted(size_t first, size_t count) {
    // Qt wants the last row inclusive: 3 rows from row 5 are 5 to 7. A count of 0 would put the
    // last before the first, so callers must pass at least 1.
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
    endInsertRows();
}

void ListTableModel::rowsRemoved(size_t first, size_t count) {
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
    endRemoveRows();
}

void ListTableModel::rowChanged(size_t row) {
    emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), columns_ - 1));
}

void ListTableModel::selectionChanged(std::optional<size_t> row) {
    // -1 tells the receivers that no row is selected.
    emit selectedRowChanged(row ? static_cast<int>(*row) : -1);
}

void ListTableModel::reset() {
    beginResetModel();
    // The column count is read again only here, so a change of the table's columns must arrive as
    // a reset.
    columns_ = static_cast<int>(std::max<size_t>(1, table_.columns().size()));
    endResetModel();
}

FollowedListModel::FollowedListModel(platform::ListTable& table, int intervalMs, QObject* parent)
    : QAbstractListModel(parent), table_(table), timer_(this) {
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { showNow(); });
    table_.setObserver(this);
    showNow();
}

FollowedListModel::~FollowedListModel() { table_.setObserver(nullptr); }

int FollowedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FollowedListModel::data(const QModelIndex& index, int role) const {
    // Checked against the copy, not the table, which may already have more or fewer rows than the
    // view was told of.
    if (!index.isValid() || index.column() != 0 || static_cast<size_t>(index.row()) >= rows_.size())
        return {};
    const auto& [text, toolTip] = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::ToolTipRole:
        return toolTip.isEmpty() ? QVariant() : QVariant(toolTip);
    default:
        return {};
    }
}

// A running timer is left alone; restarting it would let a steady stream of lines put off the
// display for ever. With an interval of 100 ms, lines at 0, 30 and 90 ms appear together at about
// 100.
void FollowedListModel::changed() {
    if (!timer_.isActive())
        timer_.start();
}

void FollowedListModel::showNow() {
    // Drops a pending tick, whose changes are included in this copy anyway.
    timer_.stop();
    beginResetModel();
    rows_.clear();
    rows_.reserve(table_.count());
    for (const platform::ListRow& r : table_.rows())
        rows_.emplace_back(qs(r.cell(0)), qs(r.toolTip));
    endResetModel();
    // Sent after the reset has ended, so that a receiver scrolling to the last line finds the new
    // rows in place.
    emit shown();
}

} // namespace vorn::shell::ui
