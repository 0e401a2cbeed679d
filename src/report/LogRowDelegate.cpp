#include "report/LogRowDelegate.h"

#include <QStyleOptionViewItem>

LogRowDelegate::LogRowDelegate(DrawRow draw, QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_draw(std::move(draw)) {}

void LogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    ++m_paintCount;
    m_draw(painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
}

QSize LogRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The width follows the view; only the height counts.
    return {1, RowHeight};
}
