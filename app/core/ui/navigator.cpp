/*
 * Keeps a history of routes beside a QStackedWidget and shows the topmost live page. Pushes and
 * replacements meet in placeOnTop(), which shows the new page before releasing the old ones; pops
 * uncover the page below first. Each entry can carry a notifier, and releasing or purging the
 * entry finishes it, which is how a coroutine that pushed a page gets its result. Pages may be
 * destroyed from outside, so the navigating calls purge dead entries first and the queries skip
 * them. The click shield at the end filters application mouse events and is armed when the shown
 * page or a dialog changes.
 */
#include "core/ui/navigator.h"

#include "core/console_log.h"
#include "core/ui/click_shield.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace core {

namespace {

// The stack remembers its navigator so that pages can find it without plumbing.
constexpr const char *kNavigatorProperty = "_core_navigator";

const Logger kLog { u"Navigator"_s };

} // namespace

// The first result stands and later calls do nothing. The state is stored before the signal goes
// out, so a caller that starts waiting only afterwards can still read it.
void RouteResultNotifier::finish(const QVariant &result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_result = result;
    Q_EMIT finished(result);
}

Navigator::Navigator(QStackedWidget *stack, QObject *parent)
    : QObject(parent)
    , m_stack(stack)
{
    if (!m_stack) {
        m_stack = new QStackedWidget;
        m_ownsStack = true;
    }
    m_stack->setProperty(kNavigatorProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    // The shield watches presses from now on, so the first click that changes a page is seen.
    if (QCoreApplication::instance())
        ClickShield::instance();
}

Navigator::~Navigator()
{
    // Awaiting callers resume later (their notifiers deliver queued), with no result.
    for (Entry &entry : m_entries) {
        if (entry.notifier)
            entry.notifier->finish(QVariant());
    }
    if (m_stack) {
        m_stack->setProperty(kNavigatorProperty, QVariant());
        // A stack that was given a parent is left for that parent to delete.
        if (m_ownsStack && !m_stack->parentWidget())
            delete m_stack.data();
    }
}

// Climbs from the widget itself to its ancestors and returns the navigator of the nearest stack
// that has one, so with nested navigators the innermost wins. Stacks used for other purposes lack
// the property and are passed over.
Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (!qobject_cast<const QStackedWidget *>(w))
            continue;
        const QVariant value = w->property(kNavigatorProperty);
        if (auto *navigator = qobject_cast<Navigator *>(value.value<QObject *>()))
            return navigator;
    }
    return nullptr;
}

QStackedWidget *Navigator::stack() const
{
    return m_stack;
}

RoutePredicate Navigator::withName(const QString &name)
{
    return [name](const RouteSettings &settings) { return settings.name == name; };
}

QWidget *Navigator::push(QWidget *page, RouteSettings settings)
{
    if (!page || !m_stack)
        return nullptr;
    purgeDeadPages();
    if (isOnStack(page, settings.name, true))
        return nullptr;
    placeOnTop(page, std::move(settings), {});
    return page;
}

QWidget *Navigator::pushNamed(const QString &name, const QVariant &arguments)
{
    return pushNamedNotifying(name, arguments, nullptr);
}

// When the generator gives no page this returns null and leaves the notifier unfinished and still
// the caller's to delete.
QWidget *Navigator::pushNamedNotifying(const QString &name, const QVariant &arguments, RouteResultNotifier *notifier)
{
    RouteSettings carried;
    QWidget *page = generate(RouteSettings { name, arguments }, carried);
    if (!page)
        return nullptr;
    purgeDeadPages();
    placeOnTop(page, std::move(carried), {}, notifier);
    return page;
}

QWidget *Navigator::pushReplacementNamed(const QString &name, const QVariant &arguments)
{
    RouteSettings carried;
    QWidget *page = generate(RouteSettings { name, arguments }, carried);
    if (!page)
        return nullptr;
    purgeDeadPages();
    // The old entry leaves the history here, but its widget stays in the stack until placeOnTop()
    // has shown the new page.
    placeOnTop(page, std::move(carried), takeTop());
    return page;
}

QWidget *Navigator::pushReplacement(QWidget *page, RouteSettings settings)
{
    if (!page || !m_stack)
        return nullptr;
    purgeDeadPages();
    if (isOnStack(page, settings.name, true))
        return nullptr;
    placeOnTop(page, std::move(settings), takeTop());
    return page;
}

// Removes entries from the top down to the first one `keep` accepts. With home, list and detail on
// the stack and `keep` matching home, detail and list go and the new page lands on home. An empty
// `keep` accepts none, so the whole history goes.
QWidget *Navigator::pushNamedAndRemoveUntil(const QString &name, const RoutePredicate &keep, const QVariant &arguments)
{
    RouteSettings carried;
    QWidget *page = generate(RouteSettings { name, arguments }, carried);
    if (!page)
        return nullptr;
    purgeDeadPages();
    placeOnTop(
        page, std::move(carried), takeWhile([&keep](const Entry &top) { return !(keep && keep(top.settings)); }));
    return page;
}

QWidget *Navigator::removeAllAndPush(const QString &name, const QVariant &arguments)
{
    return pushNamedAndRemoveUntil(name, RoutePredicate(), arguments);
}

// Refuses to remove the last page. The entry is taken out before any signal, so listeners already
// see the uncovered page as current, while the leaving page is still a valid widget for
// pageLeaving.
bool Navigator::pop(const QVariant &result)
{
    purgeDeadPages();
    if (m_entries.size() <= 1)
        return false;
    Entry entry = std::move(m_entries.back());
    m_entries.pop_back();
    showTop();
    Q_EMIT pageLeaving(entry.page, currentPage());
    // The waiting caller's result is set here, before routePopped and routeChanged go out.
    release(entry, result);
    Q_EMIT routePopped(entry.settings.name, result);
    Q_EMIT routeChanged(currentRouteName());
    return true;
}

void Navigator::popUntil(const RoutePredicate &stop)
{
    purgeDeadPages();
    // The size is read again for each entry, after the previous one was removed. With A, B and C
    // and no match, C goes at size 3 and B at size 2, and A stays at size 1.
    std::vector<Entry> removed
        = takeWhile([this, &stop](const Entry &top) { return m_entries.size() > 1 && !(stop && stop(top.settings)); });
    if (removed.empty())
        return;
    showTop();
    // Listeners hear of every leaving page, topmost first, before the first one is released.
    for (const Entry &entry : removed)
        Q_EMIT pageLeaving(entry.page, currentPage());
    for (Entry &entry : removed)
        release(entry, QVariant());
    for (const Entry &entry : removed)
        Q_EMIT routePopped(entry.settings.name, QVariant());
    Q_EMIT routeChanged(currentRouteName());
}

QCoro::Task<QVariant> Navigator::pushNamedForResult(QString name, QVariant arguments)
{
    // The notifier belongs to this frame, not to the navigator: it must outlive the navigator
    // to deliver the "no result" of a navigator that went away.
    auto *notifier = new RouteResultNotifier;
    if (!pushNamedNotifying(name, arguments, notifier)) {
        delete notifier;
        co_return QVariant();
    }
    co_return co_await resultOf(notifier);
}

QCoro::Task<QVariant> Navigator::pushForResult(QWidget *page, RouteSettings settings)
{
    if (!page || !m_stack)
        co_return QVariant();
    purgeDeadPages();
    // A page already on the stack is refused with an empty result; it is neither pushed again nor
    // deleted.
    if (isOnStack(page, settings.name, false))
        co_return QVariant();
    auto *notifier = new RouteResultNotifier;
    placeOnTop(page, std::move(settings), {}, notifier);
    co_return co_await resultOf(notifier);
}

QCoro::Task<QVariant> Navigator::resultOf(RouteResultNotifier *notifier)
{
    // The page may already have left the stack while the push notified its listeners.
    QVariant result;
    // A signal emitted before the wait began would never wake this coroutine, so a finished
    // notifier is read directly.
    if (notifier->isFinished())
        result = notifier->result();
    else
        result = co_await qCoro(notifier, &RouteResultNotifier::finished);
    // The coroutine may be running from the notifier's own signal, so the notifier must not be
    // deleted at once.
    notifier->deleteLater();
    co_return result;
}

bool Navigator::isOnStack(const QWidget *page, const QString &name, bool log) const
{
    for (const Entry &entry : m_entries) {
        if (entry.page == page) {
            if (log)
                kLog.warning(u"The page is already on the stack: "_s + name);
            return true;
        }
    }
    return false;
}

// Moves entries out from the top until `take` refuses one or none is left, and returns them
// topmost first. `take` runs before its entry is removed, so it sees the history with that entry
// still on it.
std::vector<Navigator::Entry> Navigator::takeWhile(const std::function<bool(const Entry &)> &take)
{
    std::vector<Entry> removed;
    while (!m_entries.empty() && take(m_entries.back())) {
        removed.push_back(std::move(m_entries.back()));
        m_entries.pop_back();
    }
    return removed;
}

std::vector<Navigator::Entry> Navigator::takeTop()
{
    bool first = true;
    // Gives true for the first entry and false from then on, so one entry is taken, or none from
    // an empty history.
    return takeWhile([&first](const Entry &) { return std::exchange(first, false); });
}

// The order matters: the new page is added and shown while the old ones are still in the stack, so
// removing those never brings another old page into view. Removed routes end with an empty result.
void Navigator::placeOnTop(
    QWidget *page, RouteSettings settings, std::vector<Entry> removed, RouteResultNotifier *notifier)
{
    append(page, std::move(settings), notifier);
    showTop();
    for (Entry &entry : removed) {
        if (entry.page)
            Q_EMIT pageLeaving(entry.page, page);
        release(entry, QVariant());
    }
    Q_EMIT routeChanged(currentRouteName());
}

bool Navigator::canPop() const
{
    return depth() > 1;
}

// Counts live pages only, so it can be lower than the number of entries until the next purge.
int Navigator::depth() const
{
    int count = 0;
    for (const Entry &entry : m_entries) {
        if (entry.page)
            ++count;
    }
    return count;
}

QString Navigator::currentRouteName() const
{
    const Entry *entry = top();
    return entry ? entry->settings.name : QString();
}

RouteSettings Navigator::currentRoute() const
{
    const Entry *entry = top();
    return entry ? entry->settings : RouteSettings();
}

QWidget *Navigator::currentPage() const
{
    const Entry *entry = top();
    return entry ? entry->page.data() : nullptr;
}

// Finds the route of the page that is, or contains, the widget. The climb ends at this navigator's
// stack, so pages of an outer navigator are not considered; a widget outside all pages gives an
// empty name.
QString Navigator::routeNameOf(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        for (const Entry &entry : m_entries) {
            if (entry.page && entry.page.data() == w)
                return entry.settings.name;
        }
        if (w == m_stack)
            break;
    }
    return QString();
}

QWidget *Navigator::pageHolding(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == m_stack)
            break;
        for (const Entry &entry : m_entries) {
            if (entry.page && entry.page.data() == w)
                return entry.page;
        }
    }
    return nullptr;
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const Entry &entry : m_entries) {
        if (entry.page)
            names.append(entry.settings.name);
    }
    return names;
}

QWidget *Navigator::generate(const RouteSettings &settings, RouteSettings &carried)
{
    if (!m_stack)
        return nullptr;
    if (!m_generator) {
        kLog.warning(u"No route generator for "_s + settings.name);
        return nullptr;
    }
    const RoutePage page = m_generator(settings);
    if (!page.widget) {
        kLog.warning(u"The route generator gave no page for "_s + settings.name);
        return nullptr;
    }
    // The entry's settings come from one of three sources: empty ones when the page carries none,
    // the generator's own when it supplies them, and otherwise those requested. In the first case
    // the route has no name, so withName() will not find it by the requested one.
    if (!page.carriesSettings)
        carried = RouteSettings();
    else
        carried = page.carried ? *page.carried : settings;
    return page.widget;
}

void Navigator::append(QWidget *page, RouteSettings settings, RouteResultNotifier *notifier)
{
    m_stack->addWidget(page);
    m_entries.push_back(Entry { page, std::move(settings), notifier });
}

void Navigator::release(Entry &entry, const QVariant &result)
{
    if (QWidget *page = entry.page) {
        // Removing a page from a QStackedWidget neither deletes it nor changes its parent, so
        // hiding and deletion follow explicitly.
        if (m_stack)
            m_stack->removeWidget(page);
        page->hide();
        // Never delete at once: the page's own slot may be what asked for this navigation.
        page->deleteLater();
    }
    if (entry.notifier)
        entry.notifier->finish(result);
}

void Navigator::showTop()
{
    if (QWidget *page = currentPage(); page && m_stack) {
        // Read before the switch. The first page added to an empty stack becomes current by
        // itself, so it does not count as a change and arms nothing.
        const bool changed = m_stack->currentWidget() != page;
        m_stack->setCurrentWidget(page);
        // The click that changed the page must not press the new page with its second half.
        if (changed && m_stack->isVisible())
            ClickShield::instance().arm(m_stack);
    }
}

// Drops entries whose page was destroyed by something other than the navigator. Their waiting
// callers get an empty result, since no pop will come for them.
void Navigator::purgeDeadPages()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->page) {
            ++it;
            continue;
        }
        if (it->notifier)
            it->notifier->finish(QVariant());
        it = m_entries.erase(it);
    }
}

// Skips dead entries, so queries are right even before a purge. The pointer leads into the vector
// and must not be kept across a change to the history.
const Navigator::Entry *Navigator::top() const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->page)
            return &*it;
    }
    return nullptr;
}

// Runs the task from the event loop, and not at all if the context is destroyed first.
void afterFrame(QObject *context, std::function<void()> task)
{
    QTimer::singleShot(0, context, std::move(task));
}

void onLaterTurn(QObject *context, std::function<void()> task)
{
    // QTimer::singleShot(0, ...) would be a posted call, handled in the same turn as the window's
    // own waiting events; a timer object's zero interval is a timer of the loop's.
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [timer, task = std::move(task)] {
        // Scheduled before the task runs, because the task may destroy the context and this timer,
        // its child, along with it.
        timer->deleteLater();
        task();
    });
    timer->start(0);
}

// Takes charge of the page even on failure: without a navigator it is deleted. No value means
// there was no navigator or the opener has gone, so the caller must not touch its widget; a page
// closed without a result gives an empty QVariant instead.
QCoro::Task<std::optional<QVariant>> openPage(QWidget *from, QWidget *page, RouteSettings settings)
{
    const QPointer<QWidget> alive(from);
    Navigator *nav = from ? Navigator::of(from) : nullptr;
    if (!nav) {
        delete page;
        co_return std::nullopt;
    }
    QVariant result = co_await nav->pushForResult(page, std::move(settings));
    if (!alive)
        co_return std::nullopt;
    co_return result;
}

// ClickShield (core/ui/click_shield.h) lives here, beside the navigator that arms it.
ClickShield &ClickShield::instance()
{
    static ClickShield *shield = new ClickShield;
    return *shield;
}

ClickShield::ClickShield()
    : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
}

void ClickShield::arm(QWidget *area)
{
    // Without a recent press this leaves the watch as it was. If the interval were 400 ms, a
    // change 150 ms after the press would arm it and one after 500 ms would not.
    if (!area || !m_pressTime.isValid()
        || m_pressTime.elapsed() > QGuiApplication::styleHints()->mouseDoubleClickInterval())
        return;
    m_area = area;
}

bool ClickShield::isArmed() const
{
    return m_area && m_pressTime.isValid()
        && m_pressTime.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

bool ClickShield::isRepeat(QWidget *receiver, const QPoint &globalPos, quint64 stamp) const
{
    // isAncestorOf() holds only within one window, so a press in a dialog above the area does not
    // count as inside it.
    if (!isArmed() || (receiver != m_area && !m_area->isAncestorOf(receiver)))
        return false;
    // The press's own time decides, as it does for a double click: two presses far apart in the
    // input's time are two clicks, however late the program sees them.
    const auto interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // The first test keeps the unsigned subtraction from wrapping. With a stored stamp of 1000 and
    // an interval of 400, a press at 1300 is a repeat and one at 1500 is not.
    if (stamp < m_pressStamp || stamp - m_pressStamp > interval)
        return false;
    // Horizontal and vertical offsets are added: with a drag distance of 10, moving by 4 and 5
    // still counts as the same place, while 6 and 6 does not.
    return (globalPos - m_pressAt).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
}

// Tracks one press at a time. A press that is no repeat becomes the new reference and passes; a
// repeat starts swallowing, which lasts through the moves until the release.
bool ClickShield::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees events for every kind of object; only those sent
    // to widgets matter here.
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        // The double-click event of a swallowed press goes with it; a new press means the
        // swallowed one's release never came.
        if (m_swallowing && event->type() == QEvent::MouseButtonDblClick)
            return true;
        m_swallowing = false;
        // A press passed on to the widget's parents is the same press, not its repeat.
        if (m_pressTime.isValid() && mouse->timestamp() == m_pressStamp && at == m_pressAt)
            break;
        if (isRepeat(widget, at, mouse->timestamp())) {
            m_swallowing = true;
            // Clearing the area limits the shield to one repeat, so a third quick click goes
            // through.
            m_area.clear();
            return true;
        }
        m_area.clear();
        m_pressAt = at;
        m_pressStamp = mouse->timestamp();
        m_pressTime.start();
        break;
    }
    case QEvent::MouseMove:
        if (m_swallowing)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (m_swallowing) {
            // A release event's buttons() leaves out the button just released, so swallowing goes
            // on while another is still held: with left and right down, releasing left keeps it on
            // and releasing right ends it.
            m_swallowing = static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
            return true;
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // A dialog that opened or closed under the pointer: its own buttons, or what it uncovered.
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isWindow()) {
            QWidget *parent = dialog->parentWidget();
            // An opening dialog is itself the area to protect; a closing one uncovers its parent's
            // window. A dialog without a parent passes null, which arm() ignores.
            arm(event->type() == QEvent::Show ? dialog : (parent ? parent->window() : nullptr));
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace core
