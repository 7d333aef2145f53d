#pragma once
// Faults of a laid-out window that a person would see: a widget that lies partly outside the
// widget that holds it (cut off, or off the window), a control drawn over another control, a
// control too small to tap, and a label or button too small for its text (cut, not elided: an
// elided text is shortened to fit, so it never reads as too wide; a text below a scroll area's fold counts
// too), a table column that cuts a cell with no tooltip to read it whole, and a scroll bar with nothing
// to scroll, a sideways scroll bar that moves a few pixels, a panel squeezed into a strip that
// scrolls itself, a window's main list squeezed by what stands above it, and a button on the
// window's bottom edge. Content that scrolls under a floating button is the design and not a
// fault, except under a page's floating add button, which covers nothing (no control, nor the rows
// of a view); the snack bar floats by design too.
#include "core/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <QWidget>

namespace layoutcheck {

inline QString describe(const QWidget *w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += u'#' + w->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w); button && !button->text().isEmpty())
        text += QStringLiteral(" \"") + button->text().left(30) + u'"';
    return text;
}

// The scroll area whose viewport holds `w` (the content scrolls, so it may lie outside), if any.
inline const QAbstractScrollArea *scrolledBy(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p)
            return area;
    }
    return nullptr;
}

inline bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// A control that is part of another control (an entry's icon button, a spin box's entry).
inline bool insideControl(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (isControl(p))
            return true;
    return false;
}

// The part of `w` one can see, in `root`'s coordinates: cut by every widget that holds it.
inline QRect visibleRect(const QWidget *w, const QWidget *root)
{
    QRect area(w->mapTo(root, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        area &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
        if (p == root)
            break;
    }
    return area;
}

// Whether any of `w` can be seen or scrolled to: cut by every widget that holds it, except that a
// scroll area's content is not cut by its viewport (what lies below the fold is reached by
// scrolling), only the scroll area itself by what holds it.
inline bool reachable(const QWidget *w, const QWidget *root)
{
    QRect area(QPoint(0, 0), w->size());
    const QWidget *child = w;
    for (const QWidget *p = w->parentWidget(); p && child != root; child = p, p = p->parentWidget()) {
        area.translate(child->pos());
        const auto *scroll = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
        area = scroll && scroll->viewport() == p ? (area.isEmpty() ? QRect() : p->rect()) : area & p->rect();
        if (area.isEmpty())
            return false;
    }
    return !area.isEmpty();
}

// A page's round (or extended) add button floating over its list.
inline bool isFloatingAdd(const QWidget *w)
{
    const QString variant = w->property("variant").toString();
    return qobject_cast<const QPushButton *>(w) && (variant == u"fab" || variant == u"fabExtended");
}

inline bool isFloatingByDesign(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w; p && p != root; p = p->parentWidget())
        if (qobject_cast<const core::SnackBarHost *>(p))
            return true;
    return false;
}

// The fault of a label or push button whose text does not fit it, if any: a line wider than the
// label or button, or wrapped lines taller than the label.
inline QString cutText(const QWidget *w)
{
    constexpr int kSlack = 1; // rounding of fractional text widths
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText || label->height() <= 0)
            return {};
        if (label->wordWrap()) {
            const int need = label->heightForWidth(label->width());
            if (need > label->height() + kSlack)
                return QStringLiteral("%1 \"%2\" needs %3 px of height, has %4")
                    .arg(describe(w), label->text().left(40))
                    .arg(need)
                    .arg(label->height());
            return {};
        }
        // A left-aligned line starts at the label's edge: a first letter whose ink reaches left
        // of where its pen starts (Thai "ว") is cut there, on any of its lines.
        const int start = label->contentsRect().left() + label->margin() + std::max(0, label->indent());
        if ((label->alignment() & Qt::AlignHorizontal_Mask & (Qt::AlignLeft | Qt::AlignLeading))
            && label->pixmap().isNull()) {
            for (const QString &line : label->text().split(u'\n')) {
                const int inkLeft = line.isEmpty() ? 0 : label->fontMetrics().tightBoundingRect(line).left();
                if (start + inkLeft < -kSlack)
                    return QStringLiteral("%1 \"%2\" draws its first letter %3 px left of its edge")
                        .arg(describe(w), line.left(40))
                        .arg(-(start + inkLeft));
            }
        }
        const int need = label->minimumSizeHint().width();
        if (need > label->width() + kSlack)
            return QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                .arg(describe(w), label->text().left(40))
                .arg(need)
                .arg(label->width());
        return {};
    }
    if (const auto *button = qobject_cast<const QPushButton *>(w); button && !button->text().isEmpty()) {
        const int need = button->sizeHint().width();
        if (need > button->width() + kSlack)
            return QStringLiteral("%1 needs %2 px, has %3").arg(describe(w)).arg(need).arg(button->width());
    }
    return {};
}

// The faults of a table whose column cuts a cell's text with no tooltip to read it whole, and of
// a scroll bar shown with nothing to scroll.
inline QStringList scrollFaults(const QWidget *w)
{
    QStringList out;
    if (const auto *bar = qobject_cast<const QScrollBar *>(w); bar && bar->maximum() <= bar->minimum())
        out << QStringLiteral("%1 of %2 is shown with nothing to scroll")
                   .arg(describe(w), bar->parentWidget() ? describe(bar->parentWidget()) : QString());
    const auto *table = qobject_cast<const QTableView *>(w);
    if (!table || !table->model())
        return out;
    constexpr int kRowsLooked = 200;
    const QAbstractItemModel *model = table->model();
    for (int c = 0; c < model->columnCount(table->rootIndex()); ++c) {
        if (table->isColumnHidden(c))
            continue;
        for (int r = 0; r < std::min(kRowsLooked, model->rowCount(table->rootIndex())); ++r) {
            const QModelIndex index = model->index(r, c, table->rootIndex());
            if (table->isRowHidden(r) || table->indexWidget(index)
                || !model->data(index, Qt::ToolTipRole).toString().isEmpty())
                continue;
            const int need = table->sizeHintForIndex(index).width();
            if (need > table->columnWidth(c) + 1) {
                out << QStringLiteral("%1 column %2 cuts \"%3\": needs %4 px, has %5, and no tooltip shows it")
                           .arg(describe(w))
                           .arg(c)
                           .arg(model->data(index).toString().left(30))
                           .arg(need)
                           .arg(table->columnWidth(c));
                break;
            }
        }
    }
    return out;
}

// The faults of a scroll area that shows too little of what it holds: a sideways scroll bar that
// moves only a few pixels (nothing there is wider than the page: a margin or a card's width is),
// and a panel squeezed into a strip that scrolls its own few fields (a form's header) instead of
// standing whole above the list it heads.
inline QStringList squeezeFaults(const QWidget *w)
{
    constexpr int kStraySideways = 32; // about a scroll bar's width and a card's margins
    constexpr int kSqueezedHeight = 160; // two fields' height
    QStringList out;
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w);
    if (!area)
        return out;
    const QScrollBar *sideways = area->horizontalScrollBar();
    if (sideways && sideways->isVisible() && sideways->maximum() > sideways->minimum()
        && sideways->maximum() - sideways->minimum() <= kStraySideways)
        out << QStringLiteral("%1 scrolls sideways by only %2 px: nothing in it is wider than the page")
                   .arg(describe(w))
                   .arg(sideways->maximum() - sideways->minimum());
    const QScrollBar *down = area->verticalScrollBar();
    if (qobject_cast<const QScrollArea *>(w) && down && down->isVisible() && down->maximum() > down->minimum()
        && area->height() < kSqueezedHeight)
        out << QStringLiteral("%1 is squeezed to %2 px and scrolls its own content")
                   .arg(describe(w))
                   .arg(area->height());
    return out;
}

// The fault of a window's main list shorter than its share of the window: the list a page is
// for (the widest list, at least half the window wide) keeps at least 45% of the window's height
// whatever panels stand above it.
inline QStringList shortListFaults(const QWidget *root, const QList<const QListView *> &lists)
{
    constexpr double kListShare = 0.45;
    const QListView *main = nullptr;
    for (const QListView *list : lists) {
        if (list->width() * 2 >= root->width()
            && (!main || list->width() * list->height() > main->width() * main->height()))
            main = list;
    }
    if (!root->isWindow() || qobject_cast<const QDialog *>(root) || !main
        || main->height() >= kListShare * root->height())
        return {};
    return { QStringLiteral("%1 shows %2 px of the window's %3: the list is squeezed")
                 .arg(describe(main))
                 .arg(main->height())
                 .arg(root->height()) };
}

// The faults of a page's floating add button over the rows of a model's view (a table's or
// list's rows paint their buttons, "⋮" and chips, so no widget of theirs is there to be covered):
// the view must end above the button, whatever row lies under it.
inline QStringList coveredRowFaults(const QWidget *root, const QList<const QWidget *> &controls)
{
    QStringList out;
    for (const QWidget *button : controls) {
        if (!isFloatingAdd(button))
            continue;
        const QRect under = visibleRect(button, root);
        for (const QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
            if (!view->isVisibleTo(root) || view->window() != root->window() || !view->model()
                || view->model()->rowCount(view->rootIndex()) == 0)
                continue;
            const QRect overlap = visibleRect(view->viewport(), root) & under;
            if (!overlap.isEmpty())
                out << QStringLiteral("%1 covers the rows of %2 (%3x%4 px)")
                           .arg(describe(button), describe(view))
                           .arg(overlap.width())
                           .arg(overlap.height());
        }
    }
    return out;
}

// Every fault under `root` (its visible descendants), one line each.
inline QStringList faults(const QWidget *root)
{
    QStringList out;
    QList<const QListView *> lists;
    QList<const QWidget *> controls;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (const QWidget *w : all) {
        if (!w->isVisibleTo(root) || w->isWindow() || isFloatingByDesign(w, root))
            continue;
        const QWidget *parent = w->parentWidget();
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent ? parent->parentWidget() : nullptr);
        const bool scrollContent = area && area->viewport() == parent;
        if (!scrollContent && parent && !parent->rect().contains(w->geometry()) && !w->size().isEmpty())
            out << QStringLiteral("%1 lies partly outside %2 (%3,%4 %5x%6 in %7x%8)")
                       .arg(describe(w), describe(parent))
                       .arg(w->x())
                       .arg(w->y())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(parent->width())
                       .arg(parent->height());
        if (isControl(w) && !insideControl(w, root) && !visibleRect(w, root).isEmpty())
            controls << w;
        if (reachable(w, root))
            out << scrollFaults(w) << squeezeFaults(w);
        // A page's list of records: a list view (a table's header and a table's own page are not).
        if (const auto *list = qobject_cast<const QListView *>(w); list && !visibleRect(w, root).isEmpty())
            lists << list;
        // A text below a scroll area's fold is checked too: one scroll shows it.
        if (const QString cut = cutText(w); !cut.isEmpty() && reachable(w, root))
            out << cut + QStringLiteral(" (its text is cut)");
    }
    out << shortListFaults(root, lists);
    for (const QWidget *w : std::as_const(controls)) {
        if (w->height() < AppTheme::kTouchTarget)
            out << QStringLiteral("%1 is %2 px high, too small to tap").arg(describe(w)).arg(w->height());
        // A button drawn on the window's bottom edge reads as cut off (one a scroll area's fold
        // cuts is scrolled to).
        if (root->isWindow() && qobject_cast<const QPushButton *>(w) && !scrolledBy(w)
            && visibleRect(w, root).bottom() >= root->height() - 1)
            out << QStringLiteral("%1 sits on the window's bottom edge").arg(describe(w));
    }
    out << coveredRowFaults(root, controls);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget *a = controls[i];
            const QWidget *b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            // A list's content scrolls under whatever floats over it, but never under a page's
            // floating add button: what it covers there cannot be pressed where it is shown.
            const QAbstractScrollArea *scrollA = scrolledBy(a);
            const QAbstractScrollArea *scrollB = scrolledBy(b);
            if (scrollA != scrollB && !isFloatingAdd(a) && !isFloatingAdd(b)
                && ((scrollA && !scrollA->isAncestorOf(b)) || (scrollB && !scrollB->isAncestorOf(a))))
                continue;
            const QRect overlap = visibleRect(a, root) & visibleRect(b, root);
            if (!overlap.isEmpty())
                out << QStringLiteral("%1 covers %2 (%3x%4 px)")
                           .arg(describe(a), describe(b))
                           .arg(overlap.width())
                           .arg(overlap.height());
        }
    }
    return out;
}

} // namespace layoutcheck
