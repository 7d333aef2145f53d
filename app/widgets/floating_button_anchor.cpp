#include "widgets/floating_button_anchor.h"

#include "theme/app_theme.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace {

constexpr const char *kRoomProperty = "_floatingButtonRoom";

// Whether `area` is content of another scroll area (a row of chips inside a scrolling card column).
bool insideScrolledContent(const QWidget *area, const QWidget *over)
{
    for (const QWidget *p = area->parentWidget(); p && p != over; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    }
    return false;
}

// A scroll area's viewport margins are its own to set; the anchor reaches the bottom one so that
// the list's viewport ends above the button (the style sheet, which may reset a widget's
// contents margins whenever it polishes, leaves these alone). Both accessors are protected, so they
// are reached through member pointers formed in a derived class, which is valid on any scroll
// area; casting the area to this class would not be, as no area is one.
class ViewportBand final : public QAbstractScrollArea
{
public:
    static void keep(QAbstractScrollArea *area, int room)
    {
        const int given = area->property(kRoomProperty).toInt();
        if (given == room)
            return;
        area->setProperty(kRoomProperty, room); // first: the new margins lay the area out again
        const auto getMargins = &ViewportBand::viewportMargins;
        const auto setMargins
            = static_cast<void (QAbstractScrollArea::*)(const QMargins &)>(&ViewportBand::setViewportMargins);
        QMargins margins = (area->*getMargins)();
        margins.setBottom(margins.bottom() - given + room);
        (area->*setMargins)(margins);
    }
};

// A table or tree view sets its own viewport margins (for its headers) whenever it lays itself out,
// so the room under such a view is kept in the layout holding it: the view ends above the button.
void keepViewClear(QAbstractItemView *view, int room)
{
    QLayout *holder = view->parentWidget() ? view->parentWidget()->layout() : nullptr;
    if (!holder)
        return;
    const int given = view->property(kRoomProperty).toInt();
    if (given == room)
        return;
    view->setProperty(kRoomProperty, room);
    QMargins margins = holder->contentsMargins();
    margins.setBottom(margins.bottom() - given + room);
    holder->setContentsMargins(margins);
}

// Ends the viewports of the scrolling lists under the button `button` floats over above it, so no
// card's menu or status chip (a widget, or a row a view paints) is ever under the button, whatever
// the list's scroll position.
void keepListsClear(const QWidget *button, QWidget *over)
{
    const int room = button->height() + 2 * AppTheme::kGapLarge;
    QList<QAbstractScrollArea *> areas = over->findChildren<QAbstractScrollArea *>();
    if (auto *self = qobject_cast<QAbstractScrollArea *>(over))
        areas.prepend(self);
    for (QAbstractScrollArea *area : std::as_const(areas)) {
        // A combo box's list is a view too, in its own pop-up window: only the lists of this window.
        const bool list = qobject_cast<QScrollArea *>(area) || qobject_cast<QAbstractItemView *>(area);
        if (!list || area->window() != over->window() || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
            || insideScrolledContent(area, over))
            continue;
        if (qobject_cast<QTableView *>(area) || qobject_cast<QTreeView *>(area))
            keepViewClear(static_cast<QAbstractItemView *>(area), room);
        else
            ViewportBand::keep(area, room);
    }
}

} // namespace

FloatingButtonAnchor *FloatingButtonAnchor::attach(QWidget *button, QWidget *over)
{
    return new FloatingButtonAnchor(button, over);
}

FloatingButtonAnchor::FloatingButtonAnchor(QWidget *button, QWidget *over)
    : QObject(button)
    , m_button(button)
    , m_over(over)
{
    over->installEventFilter(this);
    button->installEventFilter(this);
    place();
}

void FloatingButtonAnchor::place()
{
    if (!m_button || !m_over || !m_button->parentWidget())
        return;
    const QPoint corner = m_over->mapTo(m_button->parentWidget(), QPoint(m_over->width(), m_over->height()));
    m_button->move(
        corner.x() - m_button->width() - AppTheme::kGapLarge, corner.y() - m_button->height() - AppTheme::kGapLarge);
    m_button->raise();
    keepListsClear(m_button, m_over);
}

bool FloatingButtonAnchor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (watched == m_over || watched == m_button)
            place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
