#pragma once

// Paints the rows of the log list through the window's draw handler; every row is 16 pixels high.

#include <QAbstractItemDelegate>

#include <functional>

class LogRowDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 16;

    using DrawRow = std::function<void(QPainter* painter, int row, const QRect& rect, bool selected)>;

    LogRowDelegate(DrawRow draw, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Rows painted so far: a view that repaints more than it shows would be seen here.
    quint64 paintCount() const { return m_paintCount; }

private:
    DrawRow m_draw;
    mutable quint64 m_paintCount = 0;
};
