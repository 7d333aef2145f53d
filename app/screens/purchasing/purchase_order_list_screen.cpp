/*
 * Builds the purchase order list page and keeps it in step with m_state. Clicks start coroutines
 * through run(). Those that load or filter work on m_state, whose changed signal brings refresh()
 * to repaint the filter bar, badge, rows and paging from it. Cards are built again only when the
 * list holds another load than the one shown. Coroutines that open a page or dialog keep a
 * QPointer to the screen and test it after the wait, because the screen may be destroyed
 * meanwhile.
 */
#include "screens/purchasing/purchase_order_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/purchasing/supplier_provider.h"
#include "screens/purchasing/purchase_order_card.h"
#include "screens/purchasing/purchase_order_detail_screen.h"
#include "screens/purchasing/purchase_order_filter_dialog.h"
#include "screens/purchasing/purchase_order_form_screen.h"
#include "screens/purchasing/purchasing_look.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/detail_kit.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"
#include "widgets/question_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {
const QString kOwner = QStringLiteral("PurchaseOrderListScreen");
constexpr int kFilterBadge = 16;
} // namespace

// The widgets are made before the first refresh(), which uses them without null checks. m_state is
// built from the two providers the scope hands out.
PurchaseOrderListScreen::PurchaseOrderListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<PurchaseOrderProvider>(), scope.get<SupplierProvider>())
{
    setObjectName(QStringLiteral("PurchaseOrderListScreen"));
    auto *scaffold = PageScaffold::fill(this, TranslationExtension::tr(QStringLiteral("purchase_order_management")));
    listpage::addMenus(scaffold, this);
    m_filterButton = scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("กรองข้อมูล"));
    m_filterButton->setObjectName(QStringLiteral("purchaseOrderFilterButton"));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { run(showFilterDialog()); });
    // The badge is a child of the filter button, so it moves along with it and its position is in
    // the button's own coordinates. Its text stays empty until refresh() paints the count.
    m_filterBadge = purchasinglook::letterBadge(QString(), AppTheme::kDanger, kFilterBadge, m_filterButton);
    m_filterBadge->setObjectName(QStringLiteral("purchaseOrderFilterBadge"));
    QToolButton *reload = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("purchaseOrderRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { run(loadData()); });

    QWidget *body = scaffold->body();
    QVBoxLayout *column = scaffold->bodyLayout();
    m_filterBar = new QFrame(body);
    m_filterBar->setObjectName(QStringLiteral("purchaseOrderFilterBar"));
    AppTheme::setVariant(m_filterBar, QStringLiteral("panel"), QStringLiteral("info"));
    auto *barRow = new QHBoxLayout(m_filterBar);
    barRow->addWidget(
        detailkit::iconLabel(QStringLiteral("filter_list"), AppTheme::kIconSize, AppTheme::kPrimaryDark, m_filterBar));
    m_filterText = detailkit::plain(QString(), QStringLiteral("panel"), m_filterBar);
    AppTheme::setVariant(m_filterText, QStringLiteral("panel"), QStringLiteral("info"));
    m_filterText->setObjectName(QStringLiteral("purchaseOrderFilterText"));
    barRow->addWidget(m_filterText, 1);
    m_clearFilters = new QToolButton(m_filterBar);
    m_clearFilters->setObjectName(QStringLiteral("purchaseOrderClearFilters"));
    m_clearFilters->setToolTip(QStringLiteral("เคลียร์ตัวกรอง"));
    m_clearFilters->setAutoRaise(true);
    m_clearFilters->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    m_clearFilters->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kPrimaryDark)));
    // Clearing means applying default Filters, so it takes the same path as the dialog's answer
    // and loads the page again.
    connect(
        m_clearFilters, &QToolButton::clicked, this, [this] { run(applyFilters(PurchaseOrderListState::Filters {})); });
    barRow->addWidget(m_clearFilters);
    column->addWidget(m_filterBar);

    // The rows area comes first because the state faces are built around its scroll area.
    m_rows = listpage::makeRowsArea(body);
    m_rows.rows->setObjectName(QStringLiteral("purchaseOrderRows"));
    m_faces = listpage::makeStateFaces(body, m_rows.scroll,
        listpage::StateTexts { QStringLiteral("purchaseOrderList"), {}, QStringLiteral("ลองใหม่"),
            QStringLiteral("inventory"), QStringLiteral("ไม่พบใบสั่งซื้อ") });
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { run(loadData()); });
    column->addWidget(m_faces.stack, 1);

    m_paging = new PaginationControls(PaginationControls::Options {}, body);
    m_paging->setObjectName(QStringLiteral("purchaseOrderPaging"));
    listpage::followPaging(m_paging, m_state.list(), this, [this] { run(loadData()); });
    column->addWidget(m_paging);

    // The button belongs to the screen and is never added to the column, so it takes no room
    // there. The anchor ties it to the stack of faces instead.
    m_addButton = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("สร้างใบสั่งซื้อ"), QStringLiteral("purchaseOrderAddButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(createPurchaseOrder()); });
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, m_faces.stack);

    // The direct call paints the starting state, since no changed signal has reached the screen
    // yet.
    connect(&m_state, &PurchaseOrderListState::changed, this, &PurchaseOrderListScreen::refresh);
    refresh();
    // The page and the suppliers load once the first frame is drawn, neither waiting for the other.
    QTimer::singleShot(0, this, [this] {
        run(loadData());
        run(m_state.loadSuppliers());
    });
}

PurchaseOrderListScreen::~PurchaseOrderListScreen() = default;

// Click handlers and timers cannot await, so the task is moved into a detached run under this
// screen's name.
void PurchaseOrderListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void PurchaseOrderListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_addAnchor->place();
    placeFilterBadge();
}

// Uses the larger of the button's width and its size hint, so a button narrower than its hint
// still gets the badge at the hinted edge. A width of 48 puts the 16 pixel badge at x = 32.
void PurchaseOrderListScreen::placeFilterBadge()
{
    // At the button's top right corner, over its icon's edge.
    const int width = qMax(m_filterButton->width(), m_filterButton->sizeHint().width());
    m_filterBadge->move(width - kFilterBadge, 0);
}

// Runs on every change of m_state, so it must be safe to repeat: it sets each widget from the
// state and adds nothing, leaving the cards to the check in fillRows().
void PurchaseOrderListScreen::refresh()
{
    const PagedList<PurchaseOrder> &list = m_state.list();
    const PurchaseOrderListState::Filters &filters = m_state.filters();
    m_filterBar->setVisible(filters.any());
    m_filterText->setText(m_state.filterBarText());
    m_filterBadge->setVisible(filters.any());
    purchasinglook::paintLetter(m_filterBadge, QString::number(filters.activeCount()), AppTheme::kDanger, kFilterBadge);
    placeFilterBadge();
    fillRows();
    m_faces.show(m_state.isBusy(), list.error(), list.isEmpty());
    // Paging is hidden during a load and for an empty list, when there are no pages to turn.
    m_paging->setVisible(!m_state.isBusy() && !list.isEmpty());
    m_paging->setValues(list.page(), list.totalPages(), list.totalRecords(), list.perPage());
    // Showing or hiding the filter bar and the paging changes the room left for the stack, so the
    // add button is placed again.
    m_addAnchor->place();
}

// Returns early when the load is already shown, which keeps the cards through changes such as new
// filters. With m_shownLoad at 3, a load count of 3 leaves them alone and 4 replaces them all. The
// starting value of -1 makes a first count of 0 new as well.
void PurchaseOrderListScreen::fillRows()
{
    if (!purchasinglook::takeNewLoad(m_shownLoad, m_shown, m_state.list()))
        return;
    listpage::clearLayout(m_rows.layout);
    for (const PurchaseOrder &order : m_shown) {
        // Stays an empty function for an order that cannot be cancelled, and the card receives it
        // that way.
        std::function<void()> cancel;
        if (PurchaseOrderListState::canCancel(order))
            cancel = [this, order] { run(cancelPurchaseOrder(order)); };
        // The callbacks hold their own copy of the order, so they do not depend on m_shown, which
        // the next load overwrites.
        m_rows.layout->addWidget(new PurchaseOrderCard(
            order, [this, order] { run(viewPurchaseOrder(order)); }, std::move(cancel), m_rows.rows));
    }
    // The stretch takes the spare height, keeping a short list at the top.
    m_rows.layout->addStretch(1);
}

QCoro::Task<void> PurchaseOrderListScreen::loadData()
{
    co_await m_state.load();
}

// The dialog starts from the filters now set and the suppliers held at that moment. Closing it
// without an answer leaves the filters alone and loads nothing.
QCoro::Task<void> PurchaseOrderListScreen::showFilterDialog()
{
    const QPointer<PurchaseOrderListScreen> alive(this);
    const std::optional<PurchaseOrderListState::Filters> chosen
        = co_await core::askDialog(new PurchaseOrderFilterDialog(m_state.filters(), m_state.suppliers(), this));
    if (!alive || !chosen)
        co_return;
    co_await applyFilters(*chosen);
}

// Takes the filters by value because a coroutine's reference parameter could dangle once it
// suspends. They are set before the load so that it runs with them.
QCoro::Task<void> PurchaseOrderListScreen::applyFilters(PurchaseOrderListState::Filters filters)
{
    m_state.setFilters(std::move(filters));
    co_await loadData();
}

// The form's result is not looked at: the list loads again whether or not an order was saved.
QCoro::Task<void> PurchaseOrderListScreen::createPurchaseOrder()
{
    const QPointer<PurchaseOrderListScreen> alive(this);
    co_await purchasing::openOrderForm(this, m_scope, std::nullopt);
    if (alive)
        co_await loadData();
}

// The order is owned by the coroutine and moved on into the detail page. The reload afterwards
// picks up changes made there.
QCoro::Task<void> PurchaseOrderListScreen::viewPurchaseOrder(PurchaseOrder order)
{
    const QPointer<PurchaseOrderListScreen> alive(this);
    co_await core::openPage(this, new PurchaseOrderDetailScreen(m_scope, std::move(order)));
    if (alive)
        co_await loadData();
}

// Asks first, then cancels through m_state, reports the outcome and reloads only on success. An
// order without an id ends here before the question, as the cancellation needs the id.
QCoro::Task<void> PurchaseOrderListScreen::cancelPurchaseOrder(PurchaseOrder order)
{
    const QPointer<PurchaseOrderListScreen> alive(this);
    if (!order.id)
        co_return;
    questionkit::Question question;
    question.objectName = QStringLiteral("purchaseOrderCancelQuestion");
    question.title = QStringLiteral("ยืนยันการยกเลิก");
    question.text = PurchaseOrderListState::cancelQuestion(order.orderNumber);
    question.cancelLabel = QStringLiteral("ยกเลิก");
    question.confirmLabel = QStringLiteral("ยืนยันการยกเลิก");
    const bool yes = co_await questionkit::ask(this, question);
    // A refusal changes nothing, and a screen gone during the question must not be touched,
    // m_state included.
    if (!yes || !alive)
        co_return;
    const Outcome outcome = co_await m_state.cancelOrder(*order.id);
    // An outcome without a message ends silently, with neither a snack bar nor a reload.
    if (!alive || outcome.message.isEmpty())
        co_return;
    showSnack(this, outcome.message, outcome.ok ? Kind::Success : Kind::Error);
    if (outcome.ok)
        co_await loadData();
}
