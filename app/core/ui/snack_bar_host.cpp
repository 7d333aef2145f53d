/*
 * Shows short messages in a bar at the bottom of a window, one at a time, and keeps the rest in a
 * first-in, first-out queue. Messages go through enqueue(), and each one leaves through dismiss(),
 * whether by timeout, action button or caller, which then brings up the next. A message may be
 * tied to a page: it is dropped if that page is gone before its turn, unless handOver() has passed
 * it to the page revealed beneath. The bar's position is recomputed from the window's size and the
 * areas to keep clear, driven by an event filter on both.
 */
#include "core/ui/snack_bar_host.h"

#include "core/ui/navigator.h"
#include "theme/app_theme.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace core {

namespace {

constexpr int kMargin = 16; // gap to the window's edges
constexpr int kMaxWidth = 640; // a bar wider than this is hard to read on a wide screen

// The sheet's colour of each kind (the same as background()).
QString toneOf(SnackBarHost::Kind kind)
{
    switch (kind) {
    case SnackBarHost::Kind::Success:
        return QStringLiteral("success");
    case SnackBarHost::Kind::Error:
        return QStringLiteral("error");
    case SnackBarHost::Kind::Warning:
        return QStringLiteral("warning");
    case SnackBarHost::Kind::Info:
        break;
    }
    return QString();
}

} // namespace

SnackBarHost::SnackBarHost(QWidget *window)
    : QWidget(window)
    , m_window(window)
    , m_label(new QLabel(this))
    , m_actionButton(new QPushButton(this))
{
    setObjectName(u"snackBarHost"_s);
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_label->setWordWrap(true);
    // Message text containing markup characters is shown literally.
    m_label->setTextFormat(Qt::PlainText);
    m_actionButton->setFlat(true);
    m_actionButton->setCursor(Qt::PointingHandCursor);
    m_actionButton->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGap, AppTheme::kGap, AppTheme::kGap);
    layout->setSpacing(AppTheme::kGapMedium);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_actionButton, 0);

    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &SnackBarHost::dismiss);
    connect(m_actionButton, &QPushButton::clicked, this, &SnackBarHost::onActionClicked);

    if (m_window)
        m_window->installEventFilter(this);
    // An explicit hide keeps the bar from appearing along with the window when the window is first
    // shown.
    QWidget::hide();
}

SnackBarHost::~SnackBarHost()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

// Searches the window of the widget, then the window owning that one, and so on, so a dialog
// without a bar of its own uses the one of the window it was opened over. Null when the chain ends
// without a bar.
SnackBarHost *SnackBarHost::of(const QWidget *widget)
{
    for (const QWidget *w = widget ? widget->window() : nullptr; w;) {
        if (auto *host = w->findChild<SnackBarHost *>())
            return host;
        const QWidget *owner = w->parentWidget();
        w = owner ? owner->window() : nullptr;
    }
    return nullptr;
}

void showSnack(const QWidget *from, const QString &text, SnackKind kind, int durationMs)
{
    if (SnackBarHost *host = SnackBarHost::of(from))
        host->tell(from, text, kind, durationMs);
}

// Closes only the message on show; the next waiting one, if any, appears at once.
void dismissSnack(const QWidget *from)
{
    if (SnackBarHost *host = SnackBarHost::of(from))
        host->dismiss();
}

void SnackBarHost::show(
    const QString &text, Kind kind, int durationMs, const QString &actionLabel, std::function<void()> action)
{
    enqueue(Message { text, kind, durationMs, actionLabel, std::move(action), nullptr, false });
}

void SnackBarHost::tell(const QWidget *from, const QString &text, Kind kind, int durationMs, const QString &actionLabel,
    std::function<void()> action)
{
    if (!from)
        return;
    Message message { text, kind, durationMs, actionLabel, std::move(action), nullptr, false };
    // A page already off the stack (telling as it closes) speaks for the window: its last words
    // stay whatever happens to it next.
    const Navigator *nav = Navigator::of(from);
    if (const QWidget *page = nav ? nav->pageHolding(from) : nullptr) {
        message.page = page;
        message.forPage = true;
    } else if (!nav) {
        // Without a navigator the message is tied to the whole window of the caller, so it is
        // dropped if that window goes before its turn.
        message.page = from->window();
        message.forPage = true;
    }
    enqueue(std::move(message));
}

void SnackBarHost::enqueue(Message message)
{
    m_waiting.append(std::move(message));
    if (!m_showing)
        showNext();
}

void SnackBarHost::showNext()
{
    while (!m_waiting.isEmpty()) {
        Message next = m_waiting.takeFirst();
        // The flag tells a message whose page has gone from one that never had a page; both have a
        // null page, but only the first is skipped.
        if (next.forPage && !next.page)
            continue; // its page has gone: nobody is there to read it
        showNow(std::move(next));
        return;
    }
}

void SnackBarHost::showNow(Message message)
{
    m_kind = message.kind;
    m_label->setText(message.text);
    AppTheme::setVariant(this, QString(), toneOf(message.kind));
    // An action without a label is dropped, since there would be no button to run it.
    m_action = message.actionLabel.isEmpty() ? std::function<void()>() : std::move(message.action);
    m_actionButton->setText(message.actionLabel);
    m_actionButton->setVisible(!message.actionLabel.isEmpty());

    m_showing = true;
    // The text and button are set by now because the height depends on them, and placing before
    // showing spares a visible jump.
    place();
    QWidget::show();
    raise();
    // A duration of zero or less keeps the message up until it is dismissed.
    if (message.durationMs > 0)
        m_hideTimer.start(message.durationMs);
    else
        m_hideTimer.stop();
    Q_EMIT messageShown(message.text, message.kind);
}

void SnackBarHost::dismiss()
{
    m_hideTimer.stop();
    m_showing = false;
    m_action = {};
    QWidget::hide();
    showNext();
}

void SnackBarHost::follow(const Navigator *navigator)
{
    if (navigator)
        connect(navigator, &Navigator::pageLeaving, this, &SnackBarHost::handOver);
}

// Runs while the leaving page is still alive, so its waiting messages can still be matched by
// pointer. With no page revealed they lose their tie and will be shown regardless. The message
// already on show is not affected.
void SnackBarHost::handOver(const QWidget *page, const QWidget *revealed)
{
    for (Message &message : m_waiting) {
        if (!message.forPage || message.page != page)
            continue;
        message.page = revealed;
        message.forPage = revealed != nullptr;
    }
}

QString SnackBarHost::currentText() const
{
    return m_showing ? m_label->text() : QString();
}

QString SnackBarHost::currentActionLabel() const
{
    return m_showing ? m_actionButton->text() : QString();
}

QColor SnackBarHost::background(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return QColor(AppTheme::kAccentGreen);
    case Kind::Error:
        return QColor(AppTheme::kError);
    case Kind::Warning:
        return QColor(AppTheme::kAccentOrange);
    case Kind::Info:
        break;
    }
    return QColor(AppTheme::kSnackBar);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_showing)
                place();
            break;
        case QEvent::ChildAdded:
            // A child added later would cover the bar.
            if (m_showing && static_cast<QChildEvent *>(event)->child()->isWidgetType()
                && static_cast<QChildEvent *>(event)->child() != this) {
                // Raising waits for the event loop, when the new child has been added, and checks
                // again because the bar may have been dismissed meanwhile.
                QTimer::singleShot(0, this, [this] {
                    if (m_showing)
                        raise();
                });
            }
            break;
        default:
            break;
        }
    }
    if (watched != m_window && m_showing) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place()
{
    if (!m_window)
        return;
    const int available = m_window->width() - 2 * kMargin;
    // A window 1000 wide leaves 968, capped to 640, so x is 180; one 400 wide gives 368 at x 16.
    const int width = qMax(0, qMin(available, kMaxWidth));
    const int height = qMax(heightForWidth(width), sizeHint().height());
    const int x = (m_window->width() - width) / 2;
    const int y = m_window->height() - height - kMargin;
    setGeometry(placeClearOf(QRect(x, qMax(0, y), width, height)));
}

// Registers each area once and drops those already destroyed. A bar on show stays put until the
// next event that places it.
void SnackBarHost::keepClearOf(QWidget *area)
{
    m_keepClear.removeAll(nullptr);
    if (area && !m_keepClear.contains(area)) {
        m_keepClear.append(area);
        // A message shown while the part was hidden (told as its page came back) moves aside
        // once the part is in sight again.
        area->installEventFilter(this);
    }
}

QRect SnackBarHost::placeClearOf(QRect bar) const
{
    constexpr int kNarrowest = 240; // narrower, a message is hard to read: go above instead
    for (const QPointer<QWidget> &area : m_keepClear) {
        // Areas on hidden pages don't count, and mapTo() needs the window to be an ancestor of the
        // area.
        if (!area || !area->isVisible() || !m_window->isAncestorOf(area))
            continue;
        const QRect clear(area->mapTo(m_window, QPoint(0, 0)), area->size());
        if (!bar.intersects(clear))
            continue;
        // Two margins are taken off, one for each side of the bar. In a window 1000 wide with an
        // area from x 700 to the right edge, left is 668 and right is -32, so the bar is 640 wide,
        // centred in the 700 free at x 30.
        const int left = clear.left() - 2 * kMargin;
        const int right = m_window->width() - clear.right() - 1 - 2 * kMargin;
        const int room = qMax(left, right);
        if (room >= kNarrowest) {
            const int width = qMin(room, kMaxWidth);
            // A narrower bar may wrap its text onto more lines, so the height is worked out again.
            const int height = qMax(heightForWidth(width), sizeHint().height());
            const int from = left >= right ? 0 : clear.right() + 1;
            const int span = left >= right ? clear.left() : m_window->width() - from;
            bar = QRect(from + (span - width) / 2, qMax(0, m_window->height() - height - kMargin), width, height);
        } else {
            // Neither side has room, as with an area spanning the window, so the bar sits a margin
            // above it, but never above the window's top edge.
            bar.moveBottom(clear.top() - kMargin);
            bar.moveTop(qMax(0, bar.top()));
        }
    }
    return bar;
}

void SnackBarHost::onActionClicked()
{
    // The action may tell a message of its own; the bar must already be gone by then, and what
    // waited before it comes first.
    std::function<void()> action = std::move(m_action);
    dismiss();
    if (action)
        action();
}

} // namespace core
