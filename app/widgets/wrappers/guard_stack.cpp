/*
 * Keeps a guard's alternative pages in one stacked layout and delays a guard's redirect until its
 * own page is on top. A widget joins the stack the first time it is shown and stays until discard
 * removes it, so switching back to it needs no rebuild. The two page builders return widgets
 * without a parent, and show gives such a widget to the guard.
 */
#include "widgets/wrappers/guard_stack.h"

#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <memory>

GuardStack::GuardStack(QWidget *owner)
    : m_owner(owner)
    , m_layout(new QStackedLayout(owner))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void GuardStack::show(QWidget *widget)
{
    if (!widget)
        return;
    // Only a widget that is new to the stack is adopted; one shown before is just brought back, so
    // it has a single entry in the layout.
    if (m_layout->indexOf(widget) < 0) {
        widget->setParent(m_owner);
        m_layout->addWidget(widget);
    }
    m_layout->setCurrentWidget(widget);
}

QWidget *GuardStack::current() const
{
    return m_layout->currentWidget();
}

void GuardStack::discard(QPointer<QWidget> &widget)
{
    if (!widget)
        return;
    QWidget *doomed = widget.data();
    // The caller's pointer is cleared now although the widget lives until the event loop deletes
    // it, so the guard can build a replacement in the same call.
    widget.clear();
    m_layout->removeWidget(doomed);
    // Until that deletion the widget is still a child of the owner, so it has to be out of sight.
    doomed->hide();
    doomed->deleteLater();
}

QWidget *buildGuardProgressPage(const QString &objectName)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *indicator = new QProgressBar(page);
    indicator->setObjectName(QStringLiteral("guardProgressIndicator"));
    indicator->setRange(0, 0); // busy: no amount to show
    indicator->setTextVisible(false);
    indicator->setFixedSize(160, 6);
    row->addWidget(indicator);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

GuardPage buildGuardPage(QWidget *page, const QString &barName, int barMargin, int spacing, const GuardIcon &icon)
{
    page->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    GuardPage parts;
    auto *bar = new QWidget(page);
    bar->setObjectName(barName);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(AppTheme::kAppBarHeight);
    parts.barRow = new QHBoxLayout(bar);
    parts.barRow->setContentsMargins(barMargin, 0, barMargin, 0);
    outer->addWidget(bar);

    // Bar and body belong to the page, so the returned struct owns nothing and its pointers last
    // as long as the page.
    parts.body = new QWidget(page);
    parts.column = new QVBoxLayout(parts.body);
    parts.column->setContentsMargins(
        AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge);
    parts.column->setSpacing(spacing);
    parts.column->addStretch(1);
    auto *iconLabel = new QLabel(parts.body);
    iconLabel->setObjectName(icon.objectName);
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setPixmap(CustomIcons::materialIcon(icon.name, icon.size, QColor(icon.color)));
    parts.column->addWidget(iconLabel);
    outer->addWidget(parts.body, 1);
    return parts;
}

namespace {

bool ownPageOnTop(const core::Navigator &navigator, const QWidget *guard)
{
    const QWidget *top = navigator.currentPage();
    return top && (top == guard || top->isAncestorOf(guard));
}

} // namespace

void redirectWhenOwnPageOnTop(QWidget *guard, std::function<void(core::Navigator &)> redirect)
{
    core::Navigator *navigator = guard ? core::Navigator::of(guard) : nullptr;
    if (!navigator)
        return;
    if (ownPageOnTop(*navigator, guard)) {
        redirect(*navigator);
        return;
    }
    // The slot needs its own connection to cut it, but the handle exists only after connect
    // returns, hence the shared holder.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(navigator, &core::Navigator::routeChanged, guard,
        [guard, navigator, connection, redirect = std::move(redirect)](const QString &) {
            if (!ownPageOnTop(*navigator, guard))
                return;
            // Cut before redirecting: the redirect may change the route again, and that signal
            // must not start it a second time.
            QObject::disconnect(*connection);
            redirect(*navigator);
        });
}
