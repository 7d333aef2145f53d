#pragma once
// The page stack of the main window: named routes built by the app's route generator, shown one
// at a time in a QStackedWidget. Owned by the main window; pages find it with Navigator::of().
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QStackedWidget;
class QWidget;

namespace core {

// What a route was made for: its name and its arguments (either may be empty).
struct RouteSettings
{
    QString name;
    QVariant arguments;
};

// What the route generator hands back: the page (already wrapped in its guards) and whether the
// page carries the settings it was built for. Error pages carry none, so they have no name.
struct RoutePage
{
    RoutePage(QWidget *page = nullptr)
        : widget(page)
    {
    } // NOLINT: a bare page is the usual answer
    static RoutePage withoutSettings(QWidget *page)
    {
        RoutePage p(page);
        p.carriesSettings = false;
        return p;
    }
    // A page that carries other settings than those it was asked for (an unknown name's page).
    static RoutePage carrying(QWidget *page, RouteSettings settings)
    {
        RoutePage p(page);
        p.carried = std::move(settings);
        return p;
    }

    QWidget *widget = nullptr;
    bool carriesSettings = true;
    std::optional<RouteSettings> carried;
};

using RouteGenerator = std::function<RoutePage(const RouteSettings &)>;
// Tested against the settings of a page on the stack (an unnamed page has an empty name).
using RoutePredicate = std::function<bool(const RouteSettings &)>;

// Tells one awaiting caller that its page left the stack, with the pop result (null when the page
// was removed without a pop). Owned by the awaiting coroutine, never by the navigator.
class RouteResultNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RouteResultNotifier)

public:
    RouteResultNotifier() = default;

    // Records the result and emits finished(); later calls do nothing.
    void finish(const QVariant &result);
    bool isFinished() const { return m_finished; }
    QVariant result() const { return m_result; }

Q_SIGNALS:
    void finished(const QVariant &result);

private:
    bool m_finished = false;
    QVariant m_result;
};

class Navigator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)

public:
    // Works over `stack` (not owned); without one it creates its own, deleted with the navigator
    // unless it has been given a parent widget by then.
    explicit Navigator(QStackedWidget *stack = nullptr, QObject *parent = nullptr);
    ~Navigator() override;

    // The navigator of the stack that shows `widget` (any widget inside a page), or null.
    static Navigator *of(const QWidget *widget);
    static RoutePredicate withName(const QString &name);

    QStackedWidget *stack() const;
    void setRouteGenerator(RouteGenerator generator) { m_generator = std::move(generator); }

    // Each push returns the page it put on top, or null when the generator gave none.
    QWidget *push(QWidget *page, RouteSettings settings = {});
    QWidget *pushNamed(const QString &name, const QVariant &arguments = {});
    // Replaces the top page (the pages below stay).
    QWidget *pushReplacementNamed(const QString &name, const QVariant &arguments = {});
    // Replaces the top page by `page`, a page built outside the route generator.
    QWidget *pushReplacement(QWidget *page, RouteSettings settings);
    // Removes pages from the top while `keep` is false for the top one (all of them when it never
    // holds), then pushes the named route.
    QWidget *pushNamedAndRemoveUntil(const QString &name, const RoutePredicate &keep, const QVariant &arguments = {});
    QWidget *removeAllAndPush(const QString &name, const QVariant &arguments = {});

    // Removes the top page, handing `result` to whoever awaits it. The last page is never popped:
    // returns false and changes nothing.
    bool pop(const QVariant &result = {});
    // Pops while `stop` is false for the top page, never past the last one.
    void popUntil(const RoutePredicate &stop);

    // Pushes the named route and completes with its pop result once it leaves the stack (a null
    // value when it was replaced or removed, or the navigator went away). The push is done before
    // the first suspension, so the page is on top when this returns.
    QCoro::Task<QVariant> pushNamedForResult(QString name, QVariant arguments = {});
    // The same for a page built by the caller (a form opened from a list): pushes it at once and
    // completes with its pop result, or a null value when it was removed without a pop.
    QCoro::Task<QVariant> pushForResult(QWidget *page, RouteSettings settings = {});

    bool canPop() const;
    int depth() const;
    QString currentRouteName() const;
    RouteSettings currentRoute() const;
    QWidget *currentPage() const;
    // The name of the route whose page holds `widget` (the page itself or any widget inside it);
    // empty when no page on the stack holds it.
    QString routeNameOf(const QWidget *widget) const;
    // The page on the stack that holds `widget` (itself or any widget inside it, a dialog opened
    // over it included); null when no page on the stack holds it.
    QWidget *pageHolding(const QWidget *widget) const;
    QStringList routeNames() const; // bottom to top

Q_SIGNALS:
    // The top page changed; `name` is the new top's name (empty for an unnamed page or none).
    void routeChanged(const QString &name);
    // A page left by pop() or popUntil(), with its result.
    void routePopped(const QString &name, const QVariant &result);
    // `page` is leaving the stack for `revealed`, the page shown now: the one beneath after a pop,
    // the one pushed in its place after a replacement or removal (`page` is still alive while
    // this is told).
    void pageLeaving(QWidget *page, QWidget *revealed);

private:
    struct Entry
    {
        QPointer<QWidget> page;
        RouteSettings settings;
        QPointer<RouteResultNotifier> notifier;
    };

    // Asks the generator for a page; null (with a console line) when it gives none.
    QWidget *generate(const RouteSettings &settings, RouteSettings &carried);
    QWidget *pushNamedNotifying(const QString &name, const QVariant &arguments, RouteResultNotifier *notifier);
    // A page built by the caller may be pushed only once (with a console line when `log`).
    bool isOnStack(const QWidget *page, const QString &name, bool log) const;
    // Takes entries off the top while `take` holds for the top one.
    std::vector<Entry> takeWhile(const std::function<bool(const Entry &)> &take);
    std::vector<Entry> takeTop(); // the top entry, if any
    // Puts `page` on top, then releases the entries taken off for it and tells the listeners.
    void placeOnTop(
        QWidget *page, RouteSettings settings, std::vector<Entry> removed, RouteResultNotifier *notifier = nullptr);
    // Completes with the result `notifier` delivers (at once when it already has), then frees it.
    static QCoro::Task<QVariant> resultOf(RouteResultNotifier *notifier);
    void append(QWidget *page, RouteSettings settings, RouteResultNotifier *notifier = nullptr);
    // Releases the page of an entry already taken off the stack and tells its awaiting caller.
    void release(Entry &entry, const QVariant &result);
    void showTop();
    // Drops entries whose page was destroyed behind the navigator's back.
    void purgeDeadPages();
    const Entry *top() const;

    QPointer<QStackedWidget> m_stack;
    bool m_ownsStack = false;
    RouteGenerator m_generator;
    std::vector<Entry> m_entries;
};

// Opens `page` (made by the caller) over the page that holds `from` and completes with its pop
// result. None when `from` has no navigator (the page is deleted unopened) or when `from` was
// destroyed while the page was open: the caller then touches nothing of its own.
QCoro::Task<std::optional<QVariant>> openPage(QWidget *from, QWidget *page, RouteSettings settings = {});

// Runs `task` once the current event has been handled ("after the frame"); never when
// `context` has been destroyed by then.
void afterFrame(QObject *context, std::function<void()> task);

// Runs `task` on a turn of the event loop after the one that handles the events already waiting
// (a timer, not a posted call): a page that makes itself in steps this way lets the window lay out
// and paint in between, and never holds it for the whole of its making. Never when `context` has
// been destroyed by then.
void onLaterTurn(QObject *context, std::function<void()> task);

} // namespace core
