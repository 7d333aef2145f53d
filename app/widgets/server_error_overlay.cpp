/*
 * Paints a scrim over its parent, takes the input meant for the widgets below and holds two cards,
 * of which one shows at a time. Enough taps on the error card's badge reveal the clear button,
 * which only switches to the confirmation card; confirming there queues the real clear. After a
 * clear the overlay returns to the error card and calls the dismiss action it was given; a failure
 * is logged and also leads back to the error card. An event filter on the parent keeps the
 * overlay's size and its place on top.
 */
#include "widgets/server_error_overlay.h"

#include "core/console_log.h"
#include "icons/custom_icons.h"
#include "providers/login/device_data.h"
#include "services/api/api_exceptions.h"
#include "services/storage/store_error.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace {

const core::Logger kLog { QStringLiteral("ClearCache") };
constexpr int kCardMaxWidth = 400;
constexpr int kServerErrorMargin = 24;
constexpr int kBadgeSize = 64;
constexpr int kBadgeIconSize = 36;

const QColor kServerErrorRed(AppTheme::kDanger);
const QColor kServerErrorOrange(AppTheme::kWarning);

// The card has no parent yet, so the caller must put it in a layout, which takes it over. Its own
// layout is a QVBoxLayout, and both panel builders cast to that type without a check.
QFrame *makeCard(const QString &objectName)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kServerErrorMargin, kServerErrorMargin, kServerErrorMargin, kServerErrorMargin);
    layout->setSpacing(AppTheme::kGapMedium);
    return card;
}

// A centred label in the theme's `variant` that wraps.
QLabel *serverErrorLine(const QString &text, const QString &variant)
{
    auto *label = new QLabel(text);
    AppTheme::setVariant(label, variant);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QLabel *makeTitle(const QString &text)
{
    return serverErrorLine(text, QStringLiteral("title"));
}

QLabel *makeGreyText(const QString &text)
{
    return serverErrorLine(text, QStringLiteral("muted"));
}

} // namespace

// The overlay does not show itself; the caller does, and showEvent() then fits it and takes the
// focus.
ServerErrorOverlay::ServerErrorOverlay(const QString &message, std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent)
    , m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("serverErrorOverlay"));
    setFocusPolicy(Qt::StrongFocus);

    m_errorPanel = buildErrorPanel();
    m_confirmationPanel = buildConfirmationPanel();
    m_confirmationPanel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kServerErrorMargin, kServerErrorMargin, kServerErrorMargin, kServerErrorMargin);
    // Both cards share the layout, but a hidden widget takes no room in it, so the visible one
    // stays centred.
    layout->addWidget(m_errorPanel, 0, Qt::AlignCenter);
    layout->addWidget(m_confirmationPanel, 0, Qt::AlignCenter);

    // Must follow buildErrorPanel(), which creates the label written here; followParent() below
    // likewise needs both panels.
    setMessage(message);
    if (parent)
        parent->installEventFilter(this);
    followParent();
}

QFrame *ServerErrorOverlay::buildErrorPanel()
{
    QFrame *card = makeCard(QStringLiteral("errorPanel"));
    auto *layout = static_cast<QVBoxLayout *>(card->layout());

    // A button rather than a label, so that taps arrive as clicked. It takes no focus, which keeps
    // it out of the Tab order.
    auto *badge = new QToolButton;
    badge->setObjectName(QStringLiteral("serverErrorBadge"));
    badge->setFixedSize(kBadgeSize, kBadgeSize);
    badge->setIcon(QIcon(CustomIcons::materialIcon(QStringLiteral("cloud_off"), kBadgeIconSize, kServerErrorRed)));
    badge->setIconSize(QSize(kBadgeIconSize, kBadgeIconSize));
    badge->setFocusPolicy(Qt::NoFocus);
    connect(badge, &QToolButton::clicked, this, &ServerErrorOverlay::onBadgeTapped);
    layout->addWidget(badge, 0, Qt::AlignHCenter);

    layout->addWidget(makeTitle(QStringLiteral("ไม่สามารถเชื่อมต่อ Server ได้")));
    m_messageLabel = makeGreyText(QString());
    m_messageLabel->setObjectName(QStringLiteral("errorMessageLabel"));
    layout->addWidget(m_messageLabel);

    m_clearCacheButton = new QPushButton(QStringLiteral("Clear Cache"));
    m_clearCacheButton->setObjectName(QStringLiteral("clearCacheButton"));
    m_clearCacheButton->setIcon(QIcon(CustomIcons::materialIcon(
        QStringLiteral("cleaning_services"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    // An explicit hide() lasts when the card is shown again, so switching between the cards does
    // not reveal the button early.
    m_clearCacheButton->hide();
    // Nothing is cleared yet; this only swaps the cards.
    connect(m_clearCacheButton, &QPushButton::clicked, this, [this] { setConfirmationShowing(true); });
    layout->addWidget(m_clearCacheButton);
    return card;
}

QFrame *ServerErrorOverlay::buildConfirmationPanel()
{
    QFrame *card = makeCard(QStringLiteral("confirmationPanel"));
    auto *layout = static_cast<QVBoxLayout *>(card->layout());

    auto *badge = new QLabel;
    badge->setObjectName(QStringLiteral("confirmationBadge"));
    badge->setFixedSize(kBadgeSize, kBadgeSize);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(CustomIcons::materialIcon(QStringLiteral("warning"), kBadgeIconSize, kServerErrorOrange));
    layout->addWidget(badge, 0, Qt::AlignHCenter);

    layout->addWidget(makeTitle(QStringLiteral("ยืนยันการลบข้อมูล")));
    layout->addWidget(makeGreyText(QStringLiteral("การลบ Cache จะทำให้คุณต้อง Login ใหม่")));
    layout->addWidget(makeGreyText(QStringLiteral("และข้อมูลที่บันทึกไว้จะถูกลบทั้งหมด")));

    auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"));
    cancel->setObjectName(QStringLiteral("cancelClearButton"));
    AppTheme::setVariant(cancel, QStringLiteral("secondary"));
    connect(cancel, &QPushButton::clicked, this, [this] { setConfirmationShowing(false); });

    auto *confirm = new QPushButton(QStringLiteral("ยืนยัน"));
    confirm->setObjectName(QStringLiteral("confirmClearButton"));
    AppTheme::setVariant(confirm, QStringLiteral("danger"));
    connect(confirm, &QPushButton::clicked, this, &ServerErrorOverlay::startClear);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::kGapMedium);
    // Equal stretch factors give the two buttons equal shares of the row.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    layout->addLayout(buttons);
    return card;
}

void ServerErrorOverlay::setMessage(const QString &message)
{
    m_messageLabel->setText(message);
}

QString ServerErrorOverlay::message() const
{
    return m_messageLabel->text();
}

// The count rises before the test, so with kTapsToReveal at 8 the eighth tap shows the button.
// Later taps are still counted but change nothing else.
void ServerErrorOverlay::onBadgeTapped()
{
    ++m_tapCount;
    if (m_tapCount >= kTapsToReveal && !m_clearCacheShown) {
        m_clearCacheShown = true;
        m_clearCacheButton->show();
    }
}

// The only place that switches the cards after construction; it sets both from one flag so that
// they never show together.
void ServerErrorOverlay::setConfirmationShowing(bool showing)
{
    m_confirmationShowing = showing;
    m_errorPanel->setVisible(!showing);
    m_confirmationPanel->setVisible(showing);
}

// The zero timer lets the button's click handler return first, so a dismiss action that deletes
// the overlay does not destroy a button still handling its click. The application object is the
// context, because using the overlay would cancel the call along with it.
void ServerErrorOverlay::startClear()
{
    // The clear outlives the overlay if the root removes it meanwhile; only the steps that touch
    // the overlay are skipped then.
    QTimer::singleShot(0, QCoreApplication::instance(), [self = QPointer<ServerErrorOverlay>(this)] {
        try {
            devicedata::clearKeepingLocalMode();
            if (self) {
                // The cards are reset before dismissing, since the overlay may no longer exist
                // afterwards.
                self->setConfirmationShowing(false);
                // The dismiss action may delete the overlay; keep a copy to call.
                const std::function<void()> dismiss = self->m_onDismiss;
                // Calling an empty std::function throws, and the handler below would then log a
                // finished clear as a failure.
                if (dismiss)
                    dismiss();
                kLog.line(core::mark::refresh, QStringLiteral("Cache cleared - redirecting to login"));
            }
        } catch (const std::exception &e) {
            // An exception from the dismiss action lands here too, after the overlay may have
            // gone, so the pointer is tested again.
            kLog.failure(QStringLiteral("Error: ") + describeFailure(e));
            if (self)
                self->setConfirmationShowing(false);
        }
    });
}

void ServerErrorOverlay::followParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    setGeometry(parent->rect());
    // The card is 400 wide where it fits, else the parent's width less both margins, and never
    // negative: a parent 1000 wide gives 400, 300 gives 252, and 40 would give -8 and so gives 0.
    const int cardWidth = qMax(0, qMin(kCardMaxWidth, parent->width() - 2 * kServerErrorMargin));
    m_errorPanel->setFixedWidth(cardWidth);
    m_confirmationPanel->setFixedWidth(cardWidth);
    raise();
}

// A new child goes on top of its siblings and may still be under construction when ChildAdded
// arrives, so raising waits one turn; with the overlay as context, a pending raise is dropped if
// it dies. The base call returns false, so the parent still handles its own events.
bool ServerErrorOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            followParent();
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, &QWidget::raise); // pages added later must stay below
    }
    return QWidget::eventFilter(watched, event);
}

void ServerErrorOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // fromRgba() keeps the alpha of the scrim; QColor's plain constructor from an RGB value would
    // make it opaque.
    painter.fillRect(rect(), QColor::fromRgba(AppTheme::kScrimStrong));
}

// The layer swallows all input so nothing below it can be used.
void ServerErrorOverlay::mousePressEvent(QMouseEvent *event)
{
    // QWidget's default handler ignores a press, and Qt would then offer it to the parent.
    event->accept();
}

void ServerErrorOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ServerErrorOverlay::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

// Also receives keys that a focused button inside the overlay leaves unhandled, and stops them
// from reaching the window.
void ServerErrorOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

bool ServerErrorOverlay::event(QEvent *event)
{
    // Window shortcuts must not fire through the layer either.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting this event tells Qt to deliver the key as an ordinary key press instead of
        // triggering a shortcut. It works while the focus is inside the overlay, which showEvent()
        // and focusNextPrevChild() see to.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Tab moves through the whole window's focus chain and could land on a page below. The move is
// made first, then checked, and the focus comes back to the overlay if it ended outside or
// nowhere. Tab on a button inside passes through here as well, because QWidget hands the request
// up to its parent.
bool ServerErrorOverlay::focusNextPrevChild(bool next)
{
    const bool moved = QWidget::focusNextPrevChild(next);
    QWidget *focused = QApplication::focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused)))
        setFocus(Qt::TabFocusReason);
    return moved;
}

// Taking the focus draws it away from whichever page field had it, so typing no longer reaches
// that field.
void ServerErrorOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followParent();
    setFocus(Qt::OtherFocusReason);
}
