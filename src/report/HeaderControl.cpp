// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/HeaderControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QStandardItemModel>

#include <algorithm>
#include <vector>

namespace {
// Shows a row of headings with width limits per section, and describes each section to screen
// readers. The texts live in a private item model and the limits in two lists indexed by section.
// setSections fills all of these, so it comes before setSectionLimits, which ignores a section it
// does not know. Each reported resize, by mouse or by code, runs through keepWithinLimits. For
// screen readers, a factory installed with the first heading hands out a HeadingAccessible, which
// makes its SectionAccessible children on demand.
constexpr int DefaultWidth = 70;

// A heading's section as a screen reader sees it: a column header named by its text, whose press
// sorts as a click does. A heading draws its sections itself, so Qt has nothing to show them by.
class SectionAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SectionAccessible(HeaderControl* heading, int section)
        : m_heading(heading)
        , m_section(section) {}

    // Turns false when the heading is destroyed or setSections leaves fewer sections; the methods
    // that read a section's text or place check it first.
    bool isValid() const override { return m_heading && m_section < m_heading->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_heading); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return isValid() && t == QAccessible::Name ? m_heading->sectionText(m_section) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // The position is relative to the viewport, so the viewport does the mapping to the
        // screen. With three sections 70 wide and no scrolling, section 2 gives x 140 and width
        // 70.
        const QRect local(m_heading->sectionViewportPosition(m_section), 0, m_heading->sectionSize(m_section),
                          m_heading->height());
        return QRect(m_heading->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !m_heading || !m_heading->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    // The queued call carries copies of the heading and section, so it does not need this object
    // to exist when it runs. The heading is its receiver, so Qt drops the call if the heading is
    // destroyed first.
    void doAction(const QString& name) override {
        // Later, so that a screen reader's call returns before whatever the sort opens.
        if (name == pressAction() && isValid())
            QMetaObject::invokeMethod(
                m_heading,
                [heading = m_heading, section = m_section] { emit heading->sectionClicked(section); },
                Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<HeaderControl> m_heading;
    int m_section;
};

// Stands for the whole heading and owns the interfaces of its sections through the ids Qt gave
// them, which its destructor hands back.
class HeadingAccessible : public QAccessibleWidget {
public:
    explicit HeadingAccessible(HeaderControl* heading)
        : QAccessibleWidget(heading, QAccessible::Grouping) {}
    ~HeadingAccessible() override {
        for (QAccessible::Id id : m_sections)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return heading()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills the list in order up to the wanted index, so that a position in it is the
        // section's number: asking an empty list for child 2 registers 0, 1 and 2.
        while (int(m_sections.size()) <= index) {
            const int section = int(m_sections.size());
            m_sections.push_back(
                QAccessible::registerAccessibleInterface(new SectionAccessible(heading(), section)));
        }
        return QAccessible::accessibleInterface(m_sections[size_t(index)]);
    }
    // Looks only among children already made; an interface that is not one of them gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < m_sections.size(); ++i)
            if (QAccessible::accessibleInterface(m_sections[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = heading()->viewport()->mapFromGlobal(QPoint(x, y));
        // Only x decides. Beyond the last section logicalIndexAt gives -1, which child() turns
        // into nullptr.
        return child(heading()->logicalIndexAt(local.x()));
    }

private:
    HeaderControl* heading() const { return static_cast<HeaderControl*>(widget()); }
    // Mutable because the const child() adds to it on first request.
    mutable std::vector<QAccessible::Id> m_sections;
};

// The cast fails while only the QHeaderView part of a heading is constructed, which is why the
// constructor below discards an interface made that early.
QAccessibleInterface* headingFactory(const QString&, QObject* object) {
    if (auto* heading = qobject_cast<HeaderControl*>(object))
        return new HeadingAccessible(heading);
    return nullptr;
}

} // namespace

HeaderControl::HeaderControl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_sections(new QStandardItemModel(this)) {
    setModel(m_sections);
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    // The static initialiser runs once for the program, however many headings are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // With a screen reader on, the base class's set-up has already been seen as a plain heading, whose
    // sections nothing tells: that view of it goes, and the next question gets the one above.
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(this);
    if (seen && !dynamic_cast<HeadingAccessible*>(seen))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(seen));
    connect(this, &QHeaderView::sectionResized, this, &HeaderControl::keepWithinLimits);
}

void HeaderControl::setSections(const QStringList& texts) {
    m_sections->clear();
    m_sections->setColumnCount(int(texts.size()));
    m_sections->setHorizontalHeaderLabels(texts);
    // The limits must be in place before the resizing below, because resizeSection leads to
    // keepWithinLimits, which reads them.
    m_minimum = QList<int>(texts.size(), DefaultWidth);
    m_maximum = QList<int>(texts.size(), DefaultWidth);
    // The view's own limits bound every section; ours narrow them per section.
    setMinimumSectionSize(1);
    setMaximumSectionSize(1 << 20);
    for (int i = 0; i < int(texts.size()); ++i) {
        // Fixed stops dragging by the user only; resizeSection still works from code.
        setSectionResizeMode(i, QHeaderView::Fixed);
        resizeSection(i, DefaultWidth);
    }
}

void HeaderControl::setSectionLimits(int section, int minimum, int maximum, int width) {
    if (section < 0 || section >= m_minimum.size())
        return;
    m_minimum[section] = minimum;
    // A maximum below the minimum is raised to it, since std::clamp needs an ordered range: 100
    // and 60 become 100 and 100.
    m_maximum[section] = std::max(minimum, maximum);
    setSectionResizeMode(section, minimum == maximum ? QHeaderView::Fixed : QHeaderView::Interactive);
    resizeSection(section, std::clamp(width, m_minimum[section], m_maximum[section]));
}

QString HeaderControl::sectionText(int section) const {
    return m_sections->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
}

int HeaderControl::sectionMinimum(int section) const {
    return section >= 0 && section < m_minimum.size() ? m_minimum[section] : 0;
}

int HeaderControl::sectionMaximum(int section) const {
    return section >= 0 && section < m_maximum.size() ? m_maximum[section] : 0;
}

void HeaderControl::keepWithinLimits(int section, int, int newSize) {
    if (section < 0 || section >= m_minimum.size())
        return;
    // With limits 40 and 120, a drag to 150 is set back to 120.
    const int kept = std::clamp(newSize, m_minimum[section], m_maximum[section]);
    // The resize this causes comes back here within the limits and stops.
    if (kept != newSize)
        resizeSection(section, kept);
}
