/*
 * Shows the counts as a column of cards with a status filter, and starts, opens or deletes a count
 * from there. Work goes through CountingListState; when the provider behind it reports a change,
 * refresh() throws the cards away and builds new ones. A visit to the counting form is awaited and
 * followed by load(), so the list takes in what was done there. Cards and coroutines carry their
 * own copy of the Counting, because a refresh can remove the card that started an action while
 * that action is still waiting.
 */
#include "screens/counting/counting_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/counting/counting.h"
#include "providers/counting/counting_list_state.h"
#include "providers/counting/counting_provider.h"
#include "screens/counting/counting_look.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tap_row.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantMap>

namespace {

const QString kOwner = QStringLiteral("CountingListScreen");

// Maps a status to the colour tone of its chip. A status value not listed here falls back to
// neutral, so the card can still be drawn.
QString countingTone(int status)
{
    switch (status) {
    case Counting::Draft:
        return QStringLiteral("warning");
    case Counting::Confirmed:
        return QStringLiteral("success");
    case Counting::Attached:
        return QStringLiteral("primary");
    case Counting::Deleted:
        return QStringLiteral("error");
    default:
        return QStringLiteral("neutral");
    }
}

QString countingDateText(const QDateTime &time)
{
    // Prints day first with a 24-hour clock: 5 March 2024, 9:07 in the morning gives "05/03/2024
    // 09:07". The time is not converted to another zone, and an invalid one gives an empty text.
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

CountingListScreen::CountingListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new CountingListState(scope.get<CountingProvider>(), this))
{
    setObjectName(QStringLiteral("CountingListScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("การนับสินค้า"), PageScaffold::Options { true, false });
    QToolButton *menu = m_scaffold->addLeadingAction(QStringLiteral("apps"), QStringLiteral("เมนูทั้งหมด"));
    menu->setObjectName(QStringLiteral("countingListMenuButton"));
    connect(menu, &QToolButton::clicked, this, [this] { FullScreenMenuOverlay::show(this); });
    m_reload = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("โหลดข้อมูลใหม่"));
    m_reload->setObjectName(QStringLiteral("countingReloadButton"));
    connect(m_reload, &QToolButton::clicked, this, [this] { core::runDetached(load(), kOwner); });
    m_filter = m_scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("กรองตามสถานะ"));
    m_filter->setObjectName(QStringLiteral("countingFilterButton"));
    m_filterMenu = new QMenu(m_filter);
    m_filterMenu->setObjectName(QStringLiteral("countingFilterMenu"));
    // An action group is exclusive by default, so one filter entry is ticked at a time.
    auto *group = new QActionGroup(m_filterMenu);
    // An entry without a status stands for no filter. It is also the one ticked at the start.
    const QList<std::pair<QString, std::optional<int>>> entries { { QStringLiteral("ทั้งหมด"), std::nullopt },
        { QStringLiteral("แบบร่าง"), 1 }, { QStringLiteral("ยืนยันแล้ว"), 2 } };
    for (const auto &[label, status] : entries) {
        QAction *action = m_filterMenu->addAction(label);
        action->setCheckable(true);
        action->setChecked(!status);
        // The name carries the status, such as countingFilter_1 or countingFilter_all.
        // chooseStatus() finds the entry to tick by building the same name, so the two places must
        // change together.
        action->setObjectName(
            QStringLiteral("countingFilter_") + (status ? QString::number(*status) : QStringLiteral("all")));
        group->addAction(action);
        // The status is copied into the lambda under its own name, since a structured binding
        // cannot be captured directly in C++17 and the loop variable is gone by the time of the
        // click.
        connect(action, &QAction::triggered, this, [this, status = status] { chooseStatus(status); });
    }
    m_filter->setMenu(m_filterMenu);
    m_filter->setPopupMode(QToolButton::InstantPopup);

    QWidget *body = m_scaffold->body();
    m_list = countinglook::addListBody(m_scaffold, QStringLiteral("countingList"), QStringLiteral("inventory_2"),
        QStringLiteral("ยังไม่มีรายการนับสินค้า\nกดปุ่ม + ด้านล่างเพื่อเริ่มนับใหม่"));
    connect(m_list.faces.retry, &QPushButton::clicked, this, [this] { core::runDetached(load(), kOwner); });
    m_new = new QPushButton(QStringLiteral("เริ่มนับใหม่"), body);
    m_new->setObjectName(QStringLiteral("countingNewButton"));
    m_new->setIcon(CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_new, &QPushButton::clicked, this, [this] { core::runDetached(startNew(), kOwner); });
    m_scaffold->bodyLayout()->addWidget(m_new, 0, Qt::AlignRight);

    connect(&m_state->countings(), &core::ChangeNotifier::changed, this, &CountingListScreen::refresh);
    refresh();
    // The first load waits for the event loop, so it begins after the constructor has returned.
    // The refresh() just before it draws whatever the provider holds already.
    QTimer::singleShot(0, this, [this] { core::runDetached(load(), kOwner); });
}

CountingListScreen::~CountingListScreen() = default;

std::optional<int> CountingListScreen::statusFilter() const
{
    return m_state->statusFilter();
}

// Passes on the state's own task instead of being a coroutine itself, so nothing of this screen is
// used once the load is running.
QCoro::Task<void> CountingListScreen::load()
{
    return m_state->load();
}

// Stores the filter before loading, so that the load and the redraws it causes see the new choice.
// With status 2 the entry named countingFilter_2 is ticked and the others are cleared.
void CountingListScreen::chooseStatus(std::optional<int> status)
{
    m_state->setStatus(status);
    // Setting the tick from code raises toggled but not triggered, and the menu is connected to
    // triggered, so this loop does not call chooseStatus() again.
    for (QAction *action : m_filterMenu->actions())
        action->setChecked(action->objectName()
            == QStringLiteral("countingFilter_") + (status ? QString::number(*status) : QStringLiteral("all")));
    core::runDetached(load(), kOwner);
}

// Rebuilds the column from what the state currently shows. It runs on each change the provider
// reports, so pointers to cards must not be kept between calls.
void CountingListScreen::refresh()
{
    listpage::clearLayout(m_list.rows.layout);
    const QList<Counting> shown = m_state->shown();
    for (const Counting &counting : shown)
        m_list.rows.layout->addWidget(makeCard(counting, m_list.rows.rows));
    // The stretch takes up the spare height, so a few cards stay together at the top instead of
    // spreading over the page.
    m_list.rows.layout->addStretch(1);
    const CountingProvider &holder = m_state->countings();
    // Loading, error and emptiness are handed over together. Emptiness is judged by the list being
    // shown, not by what the provider holds.
    m_list.faces.show(holder.isLoading(), holder.error(), shown.isEmpty());
}

// Builds one card: chip, name and info rows, then the parts that depend on the status. The tap
// handler captures the count by value because it runs long after the reference passed in has
// ended.
QFrame *CountingListScreen::makeCard(const Counting &counting, QWidget *parent)
{
    auto *card = new TapRow([this, counting] { core::runDetached(openCounting(counting), kOwner); }, parent);
    card->setObjectName(QStringLiteral("countingCard"));
    card->setCursor(Qt::PointingHandCursor);
    QVBoxLayout *column = cardkit::column(card, 6);
    auto *top = new QHBoxLayout();
    top->addWidget(countinglook::statusChip(Counting::statusLabel(counting.status), countingTone(counting.status),
        QStringLiteral("countingStatusChip"), card));
    top->addStretch(1);
    column->addLayout(top);
    QLabel *name = detailkit::strong(counting.countingName, std::nullopt, card);
    name->setObjectName(QStringLiteral("countingCardName"));
    column->addWidget(name);
    column->addWidget(countinglook::infoRow(QStringLiteral("list"), QStringLiteral("รายการ:"),
        QString::number(counting.totalItems) + QStringLiteral(" รายการ"), QStringLiteral("countingCardItems"), card));
    column->addWidget(countinglook::infoRow(QStringLiteral("person"), QStringLiteral("ผู้สร้าง:"),
        counting.createdByUsername, QStringLiteral("countingCardCreator"), card));
    column->addWidget(countinglook::infoRow(QStringLiteral("schedule"), QStringLiteral("วันที่:"),
        countingDateText(counting.createdDatetime), QStringLiteral("countingCardDate"), card));
    // Both tests are needed: the document type is optional even for an attached count, and it is
    // dereferenced in the row below.
    if (counting.status == Counting::Attached && counting.attachDocumentType)
        column->addWidget(countinglook::infoRow(QStringLiteral("attach_file"), QStringLiteral("เอกสารที่แนบ:"),
            Counting::attachDocumentTypeLabel(*counting.attachDocumentType), QStringLiteral("countingCardDocument"),
            card));
    // Deleting is offered only for a draft that also passes canDelete(); other cards end after the
    // info rows.
    if (counting.status == Counting::Draft && counting.canDelete()) {
        auto *divider = new QFrame(card);
        AppTheme::setVariant(divider, QStringLiteral("divider"));
        column->addWidget(divider);
        auto *remove = new QPushButton(QStringLiteral("ลบ"), card);
        remove->setObjectName(QStringLiteral("countingDeleteButton"));
        remove->setIcon(
            CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
        AppTheme::setVariant(remove, QStringLiteral("danger-outlined"));
        connect(remove, &QPushButton::clicked, this,
            [this, counting] { core::runDetached(deleteCounting(counting), kOwner); });
        column->addWidget(remove, 0, Qt::AlignRight);
    }
    return card;
}

// Opens the form without a counting_id, which makes it start a new count. The list is loaded again
// when the form is left, however it was left, since no result is looked at.
QCoro::Task<void> CountingListScreen::startNew()
{
    const QPointer<CountingListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const QString route = QStringLiteral("/counting_form");
    co_await nav->pushNamedForResult(route);
    // The screen may have been closed while the form was open, so the guard is tested before any
    // member is used.
    if (alive)
        co_await load();
}

// Picks one of three ways to show a count: the form, the attached document or a plain dialog. The
// count is taken by value so that it survives the wait even when its card has been rebuilt.
QCoro::Task<void> CountingListScreen::openCounting(Counting counting)
{
    const QPointer<CountingListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    const CountingListState::Opening opening = CountingListState::openingOf(counting);
    if (opening == CountingListState::Opening::form && nav) {
        const QString route = QStringLiteral("/counting_form");
        const QVariantMap arguments { { QStringLiteral("counting_id"), counting.id } };
        co_await nav->pushNamedForResult(route, arguments);
        // The form may have changed or saved the count, so the cards are brought up to date on
        // return.
        if (alive)
            co_await load();
        co_return;
    }
    // The document page is pushed without waiting for it, so coming back from there does not load
    // the list again. The id is dereferenced here on the strength of openingOf() having chosen the
    // document way.
    if (opening == CountingListState::Opening::document && nav) {
        nav->pushNamed(QStringLiteral("/document_detail"),
            QVariantMap { { QStringLiteral("document_id"), *counting.attachDocumentId } });
        co_return;
    }
    // Reached when openingOf() names neither page, and also when there is no navigator to push
    // one, so a tap still shows something.
    showDetail(counting);
}

// Shows the count read-only, one line of text per fact. With 12 items the second line reads
// "รายการ: 12 รายการ".
void CountingListScreen::showDetail(const Counting &counting)
{
    const detailkit::DetailFrame frame = detailkit::detailDialog(this, QStringLiteral("countingDetailDialog"), 420, 480,
        QStringLiteral("info"), QStringLiteral("inventory"), counting.countingName);
    for (const QString &text : QStringList { QStringLiteral("สถานะ: ") + Counting::statusLabel(counting.status),
             QStringLiteral("รายการ: ") + QString::number(counting.totalItems) + QStringLiteral(" รายการ"),
             QStringLiteral("ผู้สร้าง: ") + counting.createdByUsername,
             QStringLiteral("วันที่: ") + countingDateText(counting.createdDatetime) })
        frame.rows->addWidget(detailkit::plain(text, QString(), frame.dialog));
    detailkit::showCentred(frame.dialog);
}

// Asks first, naming the count in the question, and goes to the state only after an answer.
// Closing the dialog without one leaves the count alone.
QCoro::Task<void> CountingListScreen::deleteCounting(Counting counting)
{
    const QPointer<CountingListScreen> alive(this);
    questionkit::Question question = questionkit::confirmDelete(QStringLiteral("countingDeleteDialog"),
        QStringLiteral("คุณต้องการลบการนับ \"") + counting.countingName + QStringLiteral("\" หรือไม่?"));
    question.icon = QStringLiteral("delete");
    auto *dialog = new QuestionDialog(question, this);
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (!alive || !yes)
        co_return;
    const Outcome outcome = co_await m_state->deleteCounting(counting.id);
    // Tested a second time because the screen can also go away while the deletion is running, and
    // the snack bar below needs it.
    if (!alive)
        co_return;
    // Success and failure share this one message: the text comes from the outcome and only the
    // kind of snack bar differs.
    core::showSnack(
        this, outcome.message, outcome.ok ? core::SnackBarHost::Kind::Success : core::SnackBarHost::Kind::Error);
}
