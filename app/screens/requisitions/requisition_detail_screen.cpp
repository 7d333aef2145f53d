/*
 * Shows one requisition and lets the user act on it, with RequisitionDetailState holding the
 * record and the busy flag. The state's changed signal leads to refresh(), which rebuilds the
 * cards unless the state is busy. Button clicks start coroutines through run(): editing, or an
 * action that is first confirmed in a question. After a saved edit, or an action that succeeded
 * and leaves the page open, the detail is loaded again.
 */
#include "screens/requisitions/requisition_detail_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "models/projects/project.h"
#include "providers/requisitions/requisition_provider.h"
#include "screens/projects/project_look.h"
#include "screens/projects/record_list_frame.h"
#include "screens/requisitions/requisition_form_screen.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/question_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kOwner = QStringLiteral("RequisitionDetailScreen");
} // namespace

// The requisition handed in is drawn first, and the load started last brings the detail. changed
// is connected before that, so signals sent during the load reach refresh().
RequisitionDetailScreen::RequisitionDetailScreen(core::AppScope &scope, Requisition requisition, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<RequisitionProvider>(), std::move(requisition))
{
    setObjectName(QStringLiteral("RequisitionDetailScreen"));
    m_frame = recordlist::makeDetail(this, QStringLiteral("requisition"), QStringLiteral("รายละเอียดการเบิก"));
    connect(m_frame.edit, &QToolButton::clicked, this, [this] { run(_editRequisition()); });
    connect(m_frame.remove, &QToolButton::clicked, this, [this] { run(_act(RequisitionDetailState::Action::remove)); });

    connect(&m_state, &RequisitionDetailState::changed, this, &RequisitionDetailScreen::refresh);
    refresh();
    run(_loadDetail());
}

RequisitionDetailScreen::~RequisitionDetailScreen() = default;

void RequisitionDetailScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// The edit and remove buttons belong to the frame and survive a refresh; they are shown for drafts
// alone and disabled while busy, so no second operation starts from them.
void RequisitionDetailScreen::refresh()
{
    const bool busy = m_state.isBusy();
    const bool draft = m_state.requisition().isDraft();
    m_frame.edit->setVisible(draft);
    m_frame.remove->setVisible(draft);
    m_frame.edit->setEnabled(!busy);
    m_frame.remove->setEnabled(!busy);
    // Called for both states, so it also ends the busy look before the cards are added. While
    // busy, no cards are built.
    m_frame.showBusy(busy);
    if (busy)
        return;
    // The old button belonged to the previous status card. statusCard() sets m_action just for
    // some statuses and then tests it, so a stale pointer would be put on the new card.
    m_action = nullptr;
    m_frame.column->addWidget(statusCard());
    addInfoCard();
    addItemsCard();
    m_frame.column->addStretch(1);
}

QWidget *RequisitionDetailScreen::statusCard()
{
    const Requisition &requisition = m_state.requisition();
    auto *card = new QFrame(m_frame.content);
    card->setObjectName(QStringLiteral("requisitionStatusCard"));
    QVBoxLayout *column = cardkit::column(card, AppTheme::kGap);
    QLabel *status = detailkit::strong(
        projectlook::statusLabel(requisition.status), projectlook::statusColor(requisition.status), card);
    status->setObjectName(QStringLiteral("requisitionStatus"));
    QFont large = status->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    status->setFont(large);
    column->addWidget(status);
    QLabel *type = detailkit::line(projectlook::typeLabel(requisition.type), QStringLiteral("muted"), card);
    type->setObjectName(QStringLiteral("requisitionType"));
    column->addWidget(type);
    // At most one action is offered: approval for a draft, otherwise the return when
    // canBeReturned() allows it. In the remaining cases m_action stays null and no button is
    // added.
    if (requisition.isDraft()) {
        m_action = projectlook::iconButton(QStringLiteral("อนุมัติการเบิก"), QStringLiteral("check"),
            QStringLiteral("requisitionApprove"), card, QStringLiteral("success"));
        connect(m_action, &QPushButton::clicked, this, [this] { run(_act(RequisitionDetailState::Action::approve)); });
    } else if (requisition.canBeReturned()) {
        m_action = projectlook::iconButton(
            QStringLiteral("คืนสินค้า"), QStringLiteral("assignment_return"), QStringLiteral("requisitionReturn"), card);
        connect(m_action, &QPushButton::clicked, this, [this] { run(_act(RequisitionDetailState::Action::giveBack)); });
    }
    if (m_action) {
        m_action->setMinimumHeight(AppTheme::kTouchTarget);
        column->addWidget(m_action);
    }
    return card;
}

void RequisitionDetailScreen::addInfoCard()
{
    const Requisition &requisition = m_state.requisition();
    QFrame *card = nullptr;
    QVBoxLayout *rows = m_frame.addCard(QStringLiteral("requisitionInfoCard"), QStringLiteral("ข้อมูลการเบิก"), &card);
    // An unset text and an empty one both show as a dash, so neither leaves a blank value.
    const auto orDash
        = [](const std::optional<QString> &text) { return text && !text->isEmpty() ? *text : QStringLiteral("-"); };
    const int labelWidth = 180;
    rows->addWidget(detailkit::detailRow(QStringLiteral("โครงการ"), orDash(requisition.projectName),
        QStringLiteral("business"), std::nullopt, card, labelWidth));
    rows->addWidget(detailkit::detailRow(QStringLiteral("รายละเอียด"), orDash(requisition.description),
        QStringLiteral("description"), std::nullopt, card, labelWidth));
    rows->addWidget(
        detailkit::detailRow(QStringLiteral("วันที่เบิก"), projectdates::shownDateTime(requisition.createdDatetime),
            QStringLiteral("event"), std::nullopt, card, labelWidth));
    rows->addWidget(detailkit::detailRow(QStringLiteral("ผู้เบิก"), orDash(requisition.workerName),
        QStringLiteral("person"), std::nullopt, card, labelWidth));
    rows->addWidget(detailkit::detailRow(QStringLiteral("สถานที่เก็บ"), orDash(requisition.stockLocationName),
        QStringLiteral("place"), std::nullopt, card, labelWidth));
}

void RequisitionDetailScreen::addItemsCard()
{
    QFrame *card = nullptr;
    QVBoxLayout *rows = m_frame.addCard(QStringLiteral("requisitionItemsCard"), QStringLiteral("รายการสินค้า"), &card);
    const QList<RequisitionItem> &items = m_state.items();
    if (items.isEmpty()) {
        QLabel *none = detailkit::line(QStringLiteral("ไม่มีรายการสินค้า"), QStringLiteral("muted"), card);
        none->setObjectName(QStringLiteral("requisitionNoItems"));
        rows->addWidget(none);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const RequisitionItem &item = items.at(i);
        // The rule goes between lines: three items get two rules, and none stands before the
        // first.
        if (i > 0)
            rows->addWidget(recordlist::rule(card));
        auto *line = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        // value_or replaces just an unset name: product id 42 then shows as the Thai word for
        // product and #42.
        QLabel *name = detailkit::plain(
            item.productName.value_or(QStringLiteral("สินค้า #") + QString::number(item.productId)), QString(), card);
        name->setObjectName(QStringLiteral("requisitionItemName"));
        left->addWidget(name);
        if (item.barcode && !item.barcode->isEmpty())
            left->addWidget(detailkit::line(QStringLiteral("บาร์โค้ด: ") + *item.barcode, QStringLiteral("muted"), card));
        line->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        QLabel *quantity = detailkit::strong(item.qtyDisplayText(), std::nullopt, card);
        quantity->setObjectName(QStringLiteral("requisitionItemQty"));
        quantity->setAlignment(Qt::AlignRight);
        right->addWidget(quantity);
        // The bracketed total appears only when a quantity per package is set; otherwise the
        // quantity stands alone.
        if (item.quantityPerPackage) {
            QLabel *total = detailkit::line(u'(' + item.totalQtyDisplayText() + u')', QStringLiteral("muted"), card);
            total->setObjectName(QStringLiteral("requisitionItemTotal"));
            total->setAlignment(Qt::AlignRight);
            right->addWidget(total);
        }
        line->addLayout(right);
        rows->addLayout(line);
    }
}

// load() gives a failure text or nullopt. Success needs nothing here, because the state's changed
// signal does the redraw. The QPointer turns null if the screen is destroyed during the wait, and
// then no message is shown.
QCoro::Task<void> RequisitionDetailScreen::_loadDetail()
{
    const QPointer<RequisitionDetailScreen> alive(this);
    const std::optional<QString> failure = co_await m_state.load();
    if (!alive || !failure)
        co_return;
    core::showSnack(this, *failure, core::SnackBarHost::Kind::Error);
}

QCoro::Task<void> RequisitionDetailScreen::_editRequisition()
{
    if (m_state.isBusy() || !m_state.requisition().isDraft())
        co_return;
    const core::RouteSettings settings { QStringLiteral("/requisition-form"), {} };
    QWidget *page = new RequisitionFormScreen(m_scope, m_state.requisition());
    // Leaving the form without saving gives nullopt or false, and the detail shown is kept; a true
    // result reloads it.
    const std::optional<QVariant> saved = co_await core::openPage(this, page, settings);
    if (saved && saved->toBool())
        co_await _loadDetail();
}

// Runs approval, return and removal through one path: check, ask, run, report. The question and
// the action are each followed by a test of alive, since the user may leave the page during either
// wait.
QCoro::Task<void> RequisitionDetailScreen::_act(RequisitionDetailState::Action action)
{
    const QPointer<RequisitionDetailScreen> alive(this);
    if (m_state.isBusy() || !m_state.allows(action))
        co_return;
    using Action = RequisitionDetailState::Action;
    questionkit::Question question;
    question.objectName = QStringLiteral("requisitionQuestion");
    if (action == Action::approve) {
        question.title = QStringLiteral("ยืนยันการอนุมัติ");
        question.text = QStringLiteral("การอนุมัติจะทำการตัดสต็อกสินค้าทันที คุณต้องการดำเนินการต่อหรือไม่?");
        question.confirmLabel = QStringLiteral("อนุมัติ");
        question.confirmVariant = QStringLiteral("success");
    } else if (action == Action::giveBack) {
        question.title = QStringLiteral("ยืนยันการคืนสินค้า");
        question.text = QStringLiteral("การคืนสินค้าจะเพิ่มสต็อกสินค้ากลับคืนเข้าคลัง คุณต้องการดำเนินการต่อหรือไม่?");
        question.confirmLabel = QStringLiteral("คืนสินค้า");
        question.confirmVariant = QString();
    } else {
        // Serves whatever is not approve or giveBack, which on this screen is remove. It keeps
        // Question's own default for confirmVariant, whereas the return sets an empty one.
        question.title = QStringLiteral("ยืนยันการลบ");
        question.text = QStringLiteral("คุณต้องการลบรายการเบิกนี้หรือไม่?");
        question.confirmLabel = QStringLiteral("ลบ");
    }
    const bool confirmed = co_await questionkit::ask(this, question);
    if (!alive || !confirmed)
        co_return;
    const ClosingOutcome outcome = co_await m_state.run(action);
    // An empty message ends the work here: no snack bar, no closing and no reload.
    if (!alive || outcome.message.isEmpty())
        co_return;
    // The bar is looked up before the pop, because the lookup starts from this widget and the pop
    // takes its page away. That way the message can still be shown after the page has closed.
    core::SnackBarHost *bar = core::SnackBarHost::of(this);
    if (outcome.closes)
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
    if (bar)
        bar->show(outcome.message, outcome.ok ? core::SnackBarHost::Kind::Success : core::SnackBarHost::Kind::Error);
    // A closed page needs no reload. After a success that keeps it open, loading again brings the
    // new status, and with it the action that status allows.
    if (outcome.ok && !outcome.closes)
        co_await _loadDetail();
}
