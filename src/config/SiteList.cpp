// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/SiteList.h"

#include "data/SiteTable.h"
#include "look/Contrast.h"
#include "platform/AnsiCodec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

// Shows sites as a flat check list whose rows hold only IDs; the record behind a row is fetched
// through a callback whenever it is needed. The delegate reads the model's roles and paints the
// check box, host and location at fixed offsets. A click on a mark goes through setData to the
// second callback, which is expected to change the record, and repaint() then tells the views to
// read the records again. Both callbacks must be set, and the first must return a record for each
// row, because data() dereferences it.
SiteListModel::SiteListModel(RecordOf recordOf, ClickCheck clickCheck, QObject* parent)
    : QAbstractListModel(parent)
    , m_recordOf(std::move(recordOf))
    , m_clickCheck(std::move(clickCheck)) {}

void SiteListModel::clear() {
    // The begin and end calls must enclose the change, so that attached views drop their old
    // indexes and selection.
    beginResetModel();
    m_ids.clear();
    endResetModel();
}

void SiteListModel::addRow(const QByteArray& id) {
    // The new row goes last, so its number is the size before the append. Views must be told that
    // number before the list grows.
    const int row = int(m_ids.size());
    beginInsertRows(QModelIndex(), row, row);
    m_ids.append(id);
    endInsertRows();
}

SiteRecord* SiteListModel::record(int row) const {
    return m_recordOf(row, m_ids.at(row));
}

void SiteListModel::repaint() {
    // An empty list has no last row to name. With three rows the signal covers rows 0 to 2, and
    // since it lists no roles, views treat all of them as changed.
    if (!m_ids.isEmpty()) {
        emit dataChanged(index(0), index(int(m_ids.size()) - 1));
    }
}

int SiteListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant SiteListModel::data(const QModelIndex& index, int role) const {
    // Checked before the record is fetched, so the callback is never asked about a row past the
    // end.
    if (!index.isValid() || index.row() >= m_ids.size()) {
        return {};
    }
    const SiteRecord* site = record(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return Ansi::decode(m_ids.at(index.row()));
    case Qt::AccessibleTextRole:
        return AccessibleText(*site);
    case Qt::CheckStateRole:
        // Only the byte value 1 counts as ticked; any other value shows an empty box.
        return site->Ticked == 1 ? Qt::Checked : Qt::Unchecked;
    case HostRole:
        return Ansi::decode(site->Host.text());
    case LocationRole:
        return Ansi::decode(site->Location.text());
    case RemovedRole:
        return site->Removed == 1;
    default:
        return {};
    }
}

// The list turns a mark over only by telling the dialog; the mark then shows whatever the record says.
bool SiteListModel::setData(const QModelIndex& index, const QVariant&, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_ids.size()) {
        return false;
    }
    // The value offered by the view is ignored, as the callback decides what the record becomes.
    // No dataChanged is emitted here; repaint() does that.
    m_clickCheck(index.row());
    return true;
}

Qt::ItemFlags SiteListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // ItemIsUserCheckable is what makes the base delegate turn a click on the box into a setData
    // call.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QString SiteListModel::AccessibleText(const SiteRecord& site) {
    // A screen reader hears what the row shows, place first, and the size that the row leaves out,
    // never the ID.
    const QString location = Ansi::decode(site.Location.text()).trimmed();
    const QString host = Ansi::decode(site.Host.text()).trimmed();
    const QString size = QLocale::system().formattedDataSize(site.FileSize, 1, QLocale::DataSizeSIFormat);
    // The host stands in when there is no location and is then not repeated at the end. With both,
    // and 1,000,000 bytes in an English locale, the text is "<location>, 1.0 MB, from <host>".
    QString text = location.isEmpty() ? host : location;
    text += QStringLiteral(", %1").arg(size);
    if (!location.isEmpty() && !host.isEmpty()) {
        text += tr(", from %1").arg(host);
    }
    return text;
}

QRect SiteListDelegate::CheckRect(const QStyleOptionViewItem& option) {
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The style derives the box from the option's features, so paint() passes an option already
    // filled by initStyleOption.
    return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget);
}

QRect SiteListDelegate::TextRect(const QStyleOptionViewItem& option) {
    QRect rect = option.rect;
    // right() is the last pixel inside the box, so adding 2 leaves one pixel free: a box ending at
    // 17 puts the text area at 19.
    rect.setLeft(CheckRect(option).right() + 2);
    return rect;
}

void SiteListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();

    const QColor listColour = opt.palette.color(QPalette::Base);
    painter->save();
    // Clears the whole row in the list's colour first. The selection colour later covers only the
    // text area, so the check box keeps the plain background.
    painter->fillRect(opt.rect, listColour);

    QStyleOptionViewItem check = opt;
    check.rect = CheckRect(opt);
    // The focus frame is drawn once, around the text, at the end.
    check.state &= ~QStyle::State_HasFocus;
    check.state |=
        index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QColor background = selected ? QColor(170, 192, 234) : listColour;
    // Black (red for a removed site), or on a dark theme's list the nearest lighter shade that reads.
    const QColor text = Contrast::ReadableOn(
        index.data(SiteListModel::RemovedRole).toBool() ? QColor(Qt::red) : QColor(Qt::black), background);
    const QRect rect = TextRect(opt);
    painter->fillRect(rect, background);

    // Each text on its own background from the top of the row; a host too long for its column is
    // shortened with an ellipsis rather than run into the location.
    painter->setFont(opt.font);
    painter->setPen(text);
    painter->setBackground(background);
    painter->setBackgroundMode(Qt::OpaqueMode);
    // The two text rectangles keep the full width although they start further right, so they reach
    // past the row. The clip cuts off what would be drawn there.
    painter->setClipRect(rect);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    const QRect host(rect.left() + HostLeft, rect.top(), rect.width(), rect.height());
    const QString hostText = HostText(painter->fontMetrics(), index.data(SiteListModel::HostRole).toString());
    painter->drawText(host, flags, hostText);
    const QRect location(rect.left() + LocationLeft, rect.top(), rect.width(), rect.height());
    painter->drawText(location, flags, index.data(SiteListModel::LocationRole).toString());

    if ((opt.state & QStyle::State_HasFocus) != 0) {
        QStyleOptionFocusRect focus;
        focus.initFrom(widget);
        focus.rect = rect;
        focus.backgroundColor = background;
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

QSize SiteListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is fixed whatever the font; the width is the one the view offers.
    return QSize(option.rect.width(), RowHeight);
}

QString SiteListDelegate::HostText(const QFontMetrics& metrics, const QString& host) {
    // The column is 140 - 2 = 138 pixels wide, less 4 as a gap before the location, which leaves
    // 134 for the host.
    return metrics.elidedText(host, Qt::ElideRight, LocationLeft - HostLeft - 4);
}

bool SiteListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString host = index.data(SiteListModel::HostRole).toString();
    // Elided text equals the original exactly when it fits, so this agrees with paint() as long as
    // both use the same font. Hiding the tip removes one left over from a row with a longer host.
    if (HostText(QFontMetrics(option.font), host) == host) {
        QToolTip::hideText();
        return true;
    }
    // The tip belongs to this row's rectangle and disappears when the mouse leaves it.
    QToolTip::showText(event->globalPos(), host, view->viewport(), option.rect);
    return true;
}
