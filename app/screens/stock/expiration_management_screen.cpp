/*
 * Shows the stored expiry lots as cards and lets the user delete or add lots.
 * ProductExpirationProvider holds the data: _loadData() asks it to load, and its changed signal
 * drives refresh(), which picks one of four faces and rebuilds the cards. Deleting and opening the
 * entry page are coroutines started through run(). They check after waiting that the screen still
 * exists before using it again.
 */
#include "screens/stock/expiration_management_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/stock/product_expiration_provider.h"
#include "screens/stock/create_expiration_screen.h"
#include "screens/stock/expiry_look.h"
#include "screens/stock/stock_page_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kOwner = QStringLiteral("ExpirationManagementScreen");
// These values are page indexes in m_faces, so their order must match the order in which the
// constructor adds the pages: spinner, failure, empty notice, cards.
enum Face { kLoading, kFailed, kEmpty, kCards };
} // namespace

ExpirationManagementScreen::ExpirationManagementScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_lots(scope.get<ProductExpirationProvider>())
{
    setObjectName(QStringLiteral("ExpirationManagementScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("จัดการวันหมดอายุ"));
    listpage::addMenus(m_scaffold, this);
    QToolButton *reload = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("expirationRefresh"));
    connect(reload, &QToolButton::clicked, this, [this] { run(_loadData()); });

    m_faces = new QStackedWidget(m_scaffold->body());
    listpage::addSpinnerPage(m_faces);
    // Filled in by addFailureFace() through the pointer argument, so the connect has to come after
    // that call.
    QPushButton *retry = nullptr;
    m_errorText = stockpage::addFailureFace(
        m_faces, QStringLiteral("เกิดข้อผิดพลาด"), QStringLiteral("expirationError"), QStringLiteral("ลองใหม่"), &retry);
    connect(retry, &QPushButton::clicked, this, [this] { run(_loadData()); });
    stockpage::addNoticeFace(m_faces, QStringLiteral("event_busy"), AppTheme::kTextHint,
        QStringLiteral("ไม่มีบันทึกวันหมดอายุ"), QStringLiteral("expirationEmpty"));
    listpage::RowsArea rows = listpage::makeRowsArea(m_faces);
    m_rows = rows.rows;
    m_rows->setObjectName(QStringLiteral("expirationRows"));
    m_cards = rows.layout;
    m_faces->addWidget(rows.scroll);
    m_scaffold->bodyLayout()->addWidget(m_faces, 1);

    m_create = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("สร้างใหม่"), QStringLiteral("expirationCreateButton"));
    // The button starts the same kind of detached task as reload and delete; the screen does not
    // wait for the entry page here.
    connect(m_create, &QPushButton::clicked, this, [this] { run(_showCreateDialog()); });
    m_anchor = FloatingButtonAnchor::attach(m_create, m_faces);

    // Connected before the first load is started, so no change from that load is missed. The
    // direct refresh() shows what the provider already holds.
    connect(&m_lots, &ProductExpirationProvider::changed, this, &ExpirationManagementScreen::refresh);
    refresh();
    // The load starts after the first frame, leaving the constructor free of waiting.
    core::afterFrame(this, [this] { run(_loadData()); });
}

ExpirationManagementScreen::~ExpirationManagementScreen() = default;

void ExpirationManagementScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// The floating button lies outside the layouts and does not follow a resize by itself, so it is
// placed again once the base class has handled the event.
void ExpirationManagementScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_anchor->place();
}

// Returns no data: the outcome, good or bad, is read from the provider by refresh().
QCoro::Task<void> ExpirationManagementScreen::_loadData()
{
    co_await m_lots.loadAllExpirations();
}

// The order of the tests matters. Loading hides an older error or list, and an error wins over an
// empty list, so a failed load is not shown as "no lots".
void ExpirationManagementScreen::refresh()
{
    if (m_lots.isLoading()) {
        m_faces->setCurrentIndex(kLoading);
    } else if (m_lots.error()) {
        m_errorText->setText(*m_lots.error());
        m_faces->setCurrentIndex(kFailed);
    } else if (m_lots.expirations().isEmpty()) {
        m_faces->setCurrentIndex(kEmpty);
    } else {
        // Cards from the last refresh stay in the layout while another face is shown, so they are
        // cleared before the new ones are added.
        listpage::clearLayout(m_cards);
        for (const ProductExpiration &lot : m_lots.expirations())
            m_cards->addWidget(_buildExpirationCard(lot));
        // Takes up the spare height, so that a few cards stay at the top instead of spreading over
        // the page.
        m_cards->addStretch(1);
        m_faces->setCurrentIndex(kCards);
    }
    m_anchor->place();
}

// The days left are worked out once and decide both the icon's colour and the tag, so the two
// cannot contradict each other. They are as of the moment of building and change only with the
// next refresh.
QFrame *ExpirationManagementScreen::_buildExpirationCard(const ProductExpiration &lot)
{
    const qint64 days = expiry::daysUntil(lot.expirationDate, core::Clock::now());
    const QRgb color = expirylook::colorOf(expiry::bandOf(days));
    listpage::CardRow card = listpage::makeCardRow(m_rows, QStringLiteral("expirationCard"),
        stockpage::circledIcon(QStringLiteral("inventory_2"), color, 48, m_rows), expirylook::productName(lot),
        QStringLiteral("expirationCardName"));
    // Lets a card widget be matched to its lot, as all cards share one object name.
    card.card->setProperty("lotId", lot.id);
    card.texts->addWidget(
        detailkit::plain(QStringLiteral("เลขล็อต: ") + lot.lotNumber, QStringLiteral("muted"), card.card));
    card.texts->addWidget(
        detailkit::plain(QStringLiteral("วันหมดอายุ: ") + lot.expirationDate.toString(QStringLiteral("dd/MM/yyyy")),
            QStringLiteral("muted"), card.card));
    QLabel *tag = stockpage::tag(expirylook::cardTag(days), stockpage::toneOf(color), card.card);
    tag->setObjectName(QStringLiteral("expirationCardTag"));
    card.texts->addWidget(tag, 0, Qt::AlignLeft);
    auto *remove = new QToolButton(card.card);
    AppTheme::setVariant(remove, QStringLiteral("icon"));
    remove->setObjectName(QStringLiteral("expirationDelete"));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("ลบ"));
    remove->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kBarIconSize, QColor(AppTheme::kDanger))));
    // Copied out because lot is a reference into the provider's list, which a reload may replace
    // before the click. An id also stays right when the order changes, which a position would not.
    const qint64 id = lot.id;
    connect(remove, &QToolButton::clicked, this, [this, id] { run(_deleteExpiration(id)); });
    card.row->addWidget(remove, 0, Qt::AlignVCenter);
    return card.card;
}

// Without a navigator nothing happens. The result of the entry page is ignored, so the list is
// reloaded even when the user left without saving.
QCoro::Task<void> ExpirationManagementScreen::_showCreateDialog()
{
    const QPointer<ExpirationManagementScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    // The screen is created without a parent and handed to the navigator. This is also why the
    // scope is kept as a member.
    co_await nav->pushForResult(new CreateExpirationScreen(m_scope));
    if (alive)
        co_await _loadData();
}

QCoro::Task<void> ExpirationManagementScreen::_deleteExpiration(qint64 id)
{
    // Two waits follow, the question and the deletion, and the screen can vanish during either, so
    // the pointer is checked after both.
    const QPointer<ExpirationManagementScreen> alive(this);
    const questionkit::Question question = questionkit::confirmDelete(
        QStringLiteral("expirationDeleteQuestion"), QStringLiteral("คุณต้องการลบบันทึกวันหมดอายุนี้หรือไม่?"));
    const bool yes = co_await questionkit::ask(this, question);
    // Also keeps m_lots from being reached through a destroyed screen in the next step.
    if (!alive || !yes)
        co_return;
    // The card is not removed here; the list on screen changes when the provider emits changed and
    // refresh() runs.
    const bool deleted = co_await m_lots.deleteProductExpiration(id);
    if (!alive)
        co_return;
    if (deleted)
        core::showSnack(this, QStringLiteral("ลบสำเร็จ"), core::SnackKind::Success);
    else
        core::showSnack(this, QStringLiteral("ลบไม่สำเร็จ"), core::SnackKind::Error);
}
