/*
 * Shows count sheets as cards, with the provider holding the data and this screen holding only the
 * chosen status. Choosing a chip, the first show, refresh or retry, and the closing of a form lead
 * to a provider load with that status. Loads do not touch the cards: the provider's changed signal
 * runs refresh, which redraws the list from what the provider holds at that moment.
 */
#include "screens/stock/stock_adjustment_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "models/stock/stock_adjustment.h"
#include "providers/stock/stock_adjustment_form_state.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "screens/stock/stock_adjustment_form_screen.h"
#include "screens/stock/stock_document_list.h"
#include "screens/stock/stock_look.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/card_kit.h"
#include "widgets/charts/report_view_bar.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/tap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("StockAdjustmentListScreen");

// Same values in the same order as the chip texts handed to makeDocumentList below, so a chip
// added there needs its value here too. The null entry stands for no filter.
const QList<std::optional<QString>> kAdjustmentStatuses { std::nullopt, QStringLiteral("draft"),
    QStringLiteral("confirmed") };

} // namespace

StockAdjustmentListScreen::StockAdjustmentListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_holder(scope.get<StockAdjustmentProvider>())
{
    setObjectName(QStringLiteral("StockAdjustmentListScreen"));
    const auto create = [this] { core::runDetached(openForm(std::nullopt), kOwner); };
    m_page = std::make_unique<stocklook::DocumentList>(stocklook::makeDocumentList(
        this,
        stocklook::DocumentListTexts { QStringLiteral("นับสต็อก"), QStringLiteral("adjustment"),
            { { QStringLiteral("ทั้งหมด"), std::nullopt }, { QStringLiteral("แบบร่าง"), QStringLiteral("draft") },
                { QStringLiteral("ยืนยันแล้ว"), QStringLiteral("confirmed") } },
            QStringLiteral("inventory_2"), QStringLiteral("ไม่มีข้อมูลการนับสต็อก"), QStringLiteral("สร้างใหม่"), {},
            QStringLiteral("สร้างการนับสต็อก"), {} },
        [this](std::optional<QString> status) { chooseStatus(std::move(status)); }, [this] { load(); }, create));
    m_page->chips.select(m_status, kAdjustmentStatuses);
    // The load waits for the first show and then one more turn of the event loop. With this as the
    // timer's context, a screen destroyed before that turn starts no load.
    reportkit::onFirstShow(this, [this] { QTimer::singleShot(0, this, &StockAdjustmentListScreen::load); });

    connect(&m_holder, &core::ChangeNotifier::changed, this, &StockAdjustmentListScreen::refresh);
    refresh();
}

StockAdjustmentListScreen::~StockAdjustmentListScreen() = default;

void StockAdjustmentListScreen::load()
{
    core::runDetached(m_holder.loadAdjustments(m_status), kOwner);
}

void StockAdjustmentListScreen::chooseStatus(std::optional<QString> status)
{
    // Stored before load runs, because load reads m_status.
    m_status = std::move(status);
    m_page->chips.select(m_status, kAdjustmentStatuses);
    load();
}

void StockAdjustmentListScreen::refresh()
{
    m_page->faces.show(m_holder.isLoading(), m_holder.error(), m_holder.adjustments().isEmpty());
    // The old cards go even while loading or after an error, so the early return below leaves no
    // stale rows behind the other faces.
    listpage::clearLayout(m_page->rows.layout);
    if (m_holder.isLoading() || m_holder.error())
        return;
    for (const StockAdjustment &adjustment : m_holder.adjustments())
        m_page->rows.layout->addWidget(makeCard(adjustment));
    m_page->rows.layout->addStretch(1);
}

QFrame *StockAdjustmentListScreen::makeCard(const StockAdjustment &adjustment)
{
    // Copied out because the tap comes long after this call, when the adjustment reference may no
    // longer be valid. A sheet without an id opens the form with nullopt, just as the create
    // buttons do.
    const std::optional<qint64> id = adjustment.id;
    auto *card = new TapRow([this, id] { core::runDetached(openForm(id), kOwner); }, nullptr);
    card->setObjectName(QStringLiteral("adjustmentCard"));
    card->setProperty("adjustmentId", id ? QVariant(*id) : QVariant());
    QVBoxLayout *column = cardkit::column(card, AppTheme::kGapSmall);
    auto *top = new QHBoxLayout;
    QLabel *number = detailkit::strong(adjustment.adjustmentNumber.value_or(QStringLiteral("N/A")), std::nullopt, card);
    number->setObjectName(QStringLiteral("adjustmentCardNumber"));
    top->addWidget(number, 1);
    QLabel *badge = stocklook::adjustmentBadge(adjustment.status, card);
    badge->setObjectName(QStringLiteral("adjustmentCardStatus"));
    top->addWidget(badge);
    column->addLayout(top);
    column->addWidget(stocklook::iconLine(QStringLiteral("location_on"),
        adjustment.locationName.value_or(QStringLiteral("N/A")), QStringLiteral("adjustmentCardLocation"), card));
    column->addWidget(stocklook::iconLine(QStringLiteral("person"),
        adjustment.createdByName.value_or(QStringLiteral("N/A")), QStringLiteral("adjustmentCardCreator"), card));
    column->addWidget(stocklook::iconLine(QStringLiteral("calendar_today"),
        adjustment.adjustmentDate ? datetime::formatDateTime(*adjustment.adjustmentDate) : QStringLiteral("N/A"),
        QStringLiteral("adjustmentCardDate"), card));
    auto *rule = new QFrame(card);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    auto *figures = new QHBoxLayout;
    figures->addWidget(stocklook::figure(QString::number(adjustment.totalItems.value_or(0)), QStringLiteral("รายการ"),
        AppTheme::kPrimary, QStringLiteral("adjustmentCardItems"), card));
    // The signs are fixed text put before the formatted totals: an increase formatted as 5 reads
    // +5, a decrease formatted as 3 reads -3. The difference gets no sign added here.
    figures->addWidget(
        stocklook::figure(QStringLiteral("+") + StockAdjustmentFormState::totalText(adjustment.totalIncrease),
            QStringLiteral("เพิ่ม"), AppTheme::kSuccess, QStringLiteral("adjustmentCardIncrease"), card));
    figures->addWidget(
        stocklook::figure(QStringLiteral("-") + StockAdjustmentFormState::totalText(adjustment.totalDecrease),
            QStringLiteral("ลด"), AppTheme::kDanger, QStringLiteral("adjustmentCardDecrease"), card));
    figures->addWidget(stocklook::figure(StockAdjustmentFormState::totalText(adjustment.totalDifference),
        QStringLiteral("ส่วนต่าง"), AppTheme::kWarning, QStringLiteral("adjustmentCardDifference"), card));
    column->addLayout(figures);
    return card;
}

QCoro::Task<void> StockAdjustmentListScreen::openForm(std::optional<qint64> id)
{
    // The screen can be destroyed while the form is open; the guarded pointer is null then, and
    // m_holder and m_status must not be read.
    const QPointer<StockAdjustmentListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const core::RouteSettings route { QStringLiteral("/stock-adjustment-form"), id ? QVariant(*id) : QVariant() };
    co_await nav->pushForResult(new StockAdjustmentFormScreen(m_scope, id), route);
    // Loads whatever the form returned, as its result is not looked at, and with the status held
    // now, not the one held when the form was opened.
    if (alive)
        co_await m_holder.loadAdjustments(m_status);
}
