/*
 * Shows stock transfers as a column of cards and starts the work behind them: loading, filtering,
 * paging, opening the form and deleting a draft. Requests go to the shared provider as detached
 * tasks, and refresh() redraws the cards when the provider signals a change, so the code that
 * starts a request never edits the cards itself. The coroutines that wait for a dialog or a form
 * hold a QPointer to the screen and test it after waiting, since the screen can be gone by then.
 */
#include "screens/stock/stock_transfer_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "models/stock/stock_transfer.h"
#include "providers/stock/stock_transfer_form_state.h"
#include "providers/stock/stock_transfer_provider.h"
#include "screens/stock/stock_document_list.h"
#include "screens/stock/stock_look.h"
#include "screens/stock/stock_transfer_form_screen.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/charts/report_view_bar.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/question_dialog.h"
#include "widgets/tap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The owner label handed over with each detached task started here.
const QString kTransferOwner = QStringLiteral("StockTransferListScreen");

// The filter values behind the chips, in the order the chips are listed in the constructor; the
// empty one means no filter. A chip added there needs its value at the same place here.
const QList<std::optional<QString>> kTransferStatuses { std::nullopt, QStringLiteral("draft"),
    QStringLiteral("completed") };

} // namespace

// The provider is kept by reference, so it has to outlive the screen.
StockTransferListScreen::StockTransferListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_holder(scope.get<StockTransferProvider>())
{
    setObjectName(QStringLiteral("StockTransferListScreen"));
    const auto create = [this] { core::runDetached(openForm(std::nullopt), kTransferOwner); };
    // The callbacks use m_page, which is set only once makeDocumentList() has returned, so they
    // must not run while the page is being built.
    m_page = std::make_unique<stocklook::DocumentList>(stocklook::makeDocumentList(
        this,
        stocklook::DocumentListTexts { QStringLiteral("รายการโอนสินค้า"), QStringLiteral("transfer"),
            { { QStringLiteral("ทั้งหมด"), std::nullopt }, { QStringLiteral("แบบร่าง"), QStringLiteral("draft") },
                { QStringLiteral("เสร็จสิ้น"), QStringLiteral("completed") } },
            QStringLiteral("swap_horiz"), QStringLiteral("ยังไม่มีรายการโอนสินค้า"), QStringLiteral("สร้างใบโอนใหม่"),
            QStringLiteral("ระบบยังไม่พร้อมใช้งาน"), QStringLiteral("สร้างใบโอนใหม่"), QStringLiteral("สร้างใบโอนใหม่") },
        [this](std::optional<QString> status) {
            // Pressing the chip that is already chosen, such as "draft" while m_chip is "draft",
            // sends no request.
            if (status == m_chip)
                return;
            // The choice is stored before the request because status is moved away below; the chip
            // is marked at once, without waiting for the answer.
            m_chip = status;
            m_page->chips.select(m_chip, kTransferStatuses);
            core::runDetached(m_holder.setStatusFilter(std::move(status)), kTransferOwner);
        },
        [this] { load(); }, create));
    m_page->chips.select(m_chip, kTransferStatuses);
    m_page->rows.scroll->setObjectName(QStringLiteral("scrollArea"));
    connect(m_page->rows.scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &StockTransferListScreen::loadMoreWhenNearEnd);
    // The first load waits for the first show and then one more turn of the event loop. With the
    // screen as its context, the timer call is dropped if the screen is destroyed first.
    reportkit::onFirstShow(this, [this] { QTimer::singleShot(0, this, &StockTransferListScreen::load); });

    // The provider may already hold transfers from before, so the first drawing does not wait for
    // a signal.
    connect(&m_holder, &core::ChangeNotifier::changed, this, &StockTransferListScreen::refresh);
    refresh();
}

// Defined here because the header only forward-declares DocumentList, and the unique_ptr needs the
// full type to delete it.
StockTransferListScreen::~StockTransferListScreen() = default;

void StockTransferListScreen::load()
{
    core::runDetached(m_holder.loadStockTransfers(true), kTransferOwner);
}

// Asks for the next page within 200 pixels of the end: with a maximum of 1000, a value of 800 asks
// and 799 does not. A maximum of 0 means there is nothing to scroll. Each scroll step inside that
// band calls loadNextPage() again.
void StockTransferListScreen::loadMoreWhenNearEnd()
{
    const QScrollBar *bar = m_page->rows.scroll->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - 200)
        core::runDetached(m_holder.loadNextPage(), kTransferOwner);
}

void StockTransferListScreen::refresh()
{
    const bool none = m_holder.transfers().isEmpty();
    // Loading and error count only while there are no cards, so a reload or a failed page leaves
    // the present cards in view.
    m_page->faces.show(m_holder.isLoading() && none, none ? m_holder.error() : std::nullopt, none);
    // Read before the cards are cleared, so the rebuilt list can be put back where the user was.
    const int offset = m_page->rows.scroll->verticalScrollBar()->value();
    listpage::clearLayout(m_page->rows.layout);
    for (const StockTransfer &transfer : m_holder.transfers())
        m_page->rows.layout->addWidget(makeCard(transfer));
    // This row stands for a further page and stays as long as there is one, whether or not a
    // request is running.
    if (m_holder.pagination() && m_holder.pagination()->hasNext()) {
        auto *more = new BusyIndicator(QColor(AppTheme::kPrimary));
        more->setObjectName(QStringLiteral("transferMore"));
        m_page->rows.layout->addWidget(more, 0, Qt::AlignCenter);
    }
    m_page->rows.layout->addStretch(1);
    m_page->rows.scroll->verticalScrollBar()->setValue(offset);
}

// The card is made without a parent; it gets one when refresh() adds it to the rows layout.
QFrame *StockTransferListScreen::makeCard(const StockTransfer &transfer)
{
    // The lambda keeps a copy, because a reference into the provider's list could dangle once that
    // list is replaced.
    auto *card = new TapRow([this, transfer] { core::runDetached(openForm(transfer), kTransferOwner); }, nullptr);
    card->setObjectName(QStringLiteral("transferCard"));
    card->setProperty("transferId", transfer.id);
    QVBoxLayout *column = cardkit::column(card, AppTheme::kGapSmall);
    auto *top = new QHBoxLayout;
    QLabel *number = detailkit::strong(transfer.transferNumber, std::nullopt, card);
    number->setObjectName(QStringLiteral("transferCardNumber"));
    top->addWidget(number, 1);
    QLabel *badge = stocklook::transferBadge(transfer.status, true, card);
    badge->setObjectName(QStringLiteral("transferCardStatus"));
    top->addWidget(badge);
    column->addLayout(top);
    auto *middle = new QHBoxLayout;
    middle->addWidget(stocklook::iconLine(QStringLiteral("calendar_today"),
        StockTransferFormState::dateText(transfer.transferDate), QStringLiteral("transferCardDate"), card));
    middle->addWidget(
        stocklook::iconLine(QStringLiteral("person"), transfer.username, QStringLiteral("transferCardUser"), card));
    middle->addWidget(stocklook::iconLine(QStringLiteral("swap_horiz"),
                          transfer.fromLocationName + QStringLiteral(" → ") + transfer.toLocationName,
                          QStringLiteral("transferCardRoute"), card),
        1);
    column->addLayout(middle);
    auto *bottom = new QHBoxLayout;
    // A count or quantity that is absent is shown as zero.
    QLabel *figures = detailkit::line(QStringLiteral("รายการ: ") + QString::number(transfer.itemCount.value_or(0))
            + QStringLiteral(" | จำนวน: ") + numfmt::formatShortest(transfer.totalQuantity.value_or(0)),
        QStringLiteral("muted"), card);
    figures->setObjectName(QStringLiteral("transferCardFigures"));
    bottom->addWidget(figures, 1);
    if (transfer.isDraft()) {
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("transferCardDelete"));
        remove->setToolTip(QStringLiteral("ลบ"));
        remove->setAutoRaise(true);
        remove->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
        remove->setIcon(
            CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
        connect(remove, &QToolButton::clicked, this,
            [this, transfer] { core::runDetached(confirmDelete(transfer), kTransferOwner); });
        bottom->addWidget(remove);
    }
    column->addLayout(bottom);
    return card;
}

// The transfer is taken by value: a refresh during the question can destroy the card and the
// lambda that started this.
QCoro::Task<void> StockTransferListScreen::confirmDelete(StockTransfer transfer)
{
    const QPointer<StockTransferListScreen> alive(this);
    // Cards offer the delete button for drafts only, but this method is public, so the status is
    // tested here too.
    if (!transfer.isDraft()) {
        stocklook::tell(this, QStringLiteral("ไม่สามารถลบใบโอนที่ยืนยันแล้ว"), false);
        co_return;
    }
    const questionkit::Question question = questionkit::confirmDelete(QStringLiteral("transferDeleteQuestion"),
        QStringLiteral("คุณต้องการลบใบโอนเลขที่ ") + transfer.transferNumber + QStringLiteral(" หรือไม่?"));
    const bool yes = co_await questionkit::ask(this, question);
    if (!alive || !yes)
        co_return;
    const bool deleted = co_await m_holder.deleteStockTransfer(transfer.id);
    if (!alive)
        co_return;
    stocklook::tell(this,
        deleted ? QStringLiteral("ลบใบโอนสำเร็จ") : m_holder.error().value_or(QStringLiteral("เกิดข้อผิดพลาดในการลบ")),
        deleted);
}

QCoro::Task<void> StockTransferListScreen::openForm(std::optional<StockTransfer> transfer)
{
    const QPointer<StockTransferListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    // Built before the push, which moves the transfer away. A new transfer has no id and passes an
    // invalid QVariant.
    const core::RouteSettings route { QStringLiteral("/stock-transfer-form"),
        transfer ? QVariant(transfer->id) : QVariant() };
    // Waits until the form closes. Its result is not looked at: the list is loaded again after a
    // cancel as well.
    co_await nav->pushForResult(new StockTransferFormScreen(m_scope, std::move(transfer)), route);
    if (alive)
        co_await m_holder.loadStockTransfers(true);
}
