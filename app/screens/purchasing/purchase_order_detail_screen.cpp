/*
 * Shows one purchase order and runs the steps that can be taken on it: edit, confirm, receive the
 * goods, open its document and print it. PurchaseOrderDetailState holds the order and decides what
 * is offered; its changed signal, and that of the order provider, leads to rebuild(), which draws
 * the cards anew. Each button starts a detached coroutine that asks the user or the state, waits,
 * and reports with a snack bar. As the screen can be closed during a wait, each coroutine checks a
 * QPointer to it before using it again.
 */
#include "screens/purchasing/purchase_order_detail_screen.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "screens/purchasing/goods_receipt_dialog.h"
#include "screens/purchasing/purchase_order_form_screen.h"
#include "screens/purchasing/received_details_dialog.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("PurchaseOrderDetailScreen");

// A label in its grey column 120 pixels wide, then the value.
QWidget *poInfoRow(const QString &label, const QString &value, const QString &valueName, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel *caption = detailkit::line(label + u':', QStringLiteral("muted"), row);
    caption->setFixedWidth(120);
    line->addWidget(caption);
    QLabel *shown = detailkit::plain(value, QString(), row);
    shown->setObjectName(valueName);
    line->addWidget(shown, 1);
    return row;
}

// One amount of the totals card. `isTotal` switches caption and amount together to the heavier
// look of the grand total. The caption's object name is built from the amount's, so "poTotal" gets
// "poTotalLabel".
QWidget *poSummaryRow(const QString &label, double amount, const QString &valueName, bool isTotal, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel *caption = detailkit::line(label, isTotal ? QStringLiteral("title") : QString(), row);
    caption->setObjectName(valueName + QStringLiteral("Label"));
    line->addWidget(caption, 1);
    QLabel *value
        = detailkit::line(numfmt::formatBaht(amount), isTotal ? QStringLiteral("accentTitle") : QString(), row);
    value->setObjectName(valueName);
    line->addWidget(value);
    return row;
}

QLabel *poChip(const QString &text, const QString &tone, QWidget *parent)
{
    QLabel *chip = detailkit::line(text, QString(), parent);
    AppTheme::setVariant(chip, QStringLiteral("chip"), tone);
    return chip;
}

} // namespace

// Builds the fixed parts once: title bar, actions, scroll area and an empty column. The state is a
// child of the screen and works on three providers taken from the scope, while m_scope is kept as
// a reference, so the scope has to outlive the screen.
PurchaseOrderDetailScreen::PurchaseOrderDetailScreen(core::AppScope &scope, PurchaseOrder order, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new PurchaseOrderDetailState(std::move(order),
          PurchaseOrderDetailState::Links { &scope.get<PurchaseOrderProvider>(), &scope.get<StockLocationProvider>(),
              &scope.get<SettingsProvider>() },
          this))
{
    setObjectName(QStringLiteral("PurchaseOrderDetailScreen"));
    m_scaffold = PageScaffold::fill(this, m_state->title());
    listpage::useAppsMenuLook(m_scaffold);
    // Title bar widgets appear in the order they are added, the busy indicator first. All of them
    // are created here whatever the order's status, and rebuildActions() only shows, hides or
    // disables them.
    m_busy = new BusyIndicator(QColor(AppTheme::kOnPrimary), 20, m_scaffold);
    m_busy->setObjectName(QStringLiteral("purchaseOrderBusy"));
    m_scaffold->addActionWidget(m_busy);
    m_edit = m_scaffold->addAction(QStringLiteral("edit"), QStringLiteral("แก้ไขใบสั่งซื้อ"));
    m_edit->setObjectName(QStringLiteral("purchaseOrderEdit"));
    m_confirm = m_scaffold->addAction(QStringLiteral("check_circle"), QStringLiteral("ยืนยันใบสั่งซื้อ"));
    m_confirm->setObjectName(QStringLiteral("purchaseOrderConfirm"));
    m_receive = m_scaffold->addAction(QStringLiteral("inventory"), QStringLiteral("ยืนยันการรับสินค้า"));
    m_receive->setObjectName(QStringLiteral("purchaseOrderReceive"));
    m_document = m_scaffold->addAction(QStringLiteral("description"), QStringLiteral("ดูเอกสาร"));
    m_document->setObjectName(QStringLiteral("purchaseOrderDocument"));
    m_pdf = m_scaffold->addAction(QStringLiteral("picture_as_pdf"), QStringLiteral("สร้าง PDF ใบสั่งซื้อ"));
    m_pdf->setObjectName(QStringLiteral("purchaseOrderPdf"));
    connect(m_edit, &QToolButton::clicked, this, [this] { core::runDetached(_editPurchaseOrder(), kOwner); });
    connect(m_confirm, &QToolButton::clicked, this, [this] { core::runDetached(_confirmPurchaseOrder(), kOwner); });
    connect(m_receive, &QToolButton::clicked, this, [this] { core::runDetached(_confirmReceived(), kOwner); });
    connect(m_document, &QToolButton::clicked, this, [this] { core::runDetached(_navigateToDocument(), kOwner); });
    connect(m_pdf, &QToolButton::clicked, this, [this] { core::runDetached(_generatePurchaseOrderPdf(), kOwner); });

    auto *scroll = new QScrollArea(m_scaffold->body());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // This widget and its column stay for the life of the screen; rebuild() only empties and
    // refills the column.
    m_content = new QWidget(scroll);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(AppTheme::kGapLarge);
    scroll->setWidget(m_content);
    m_scaffold->bodyLayout()->addWidget(scroll, 1);

    // Two sources trigger a redraw: the order's own state, and the provider shared through the
    // scope, whose changes may start on another screen. One action can therefore cause several
    // rebuilds, so rebuild() must be harmless to repeat.
    connect(m_state, &PurchaseOrderDetailState::changed, this, &PurchaseOrderDetailScreen::rebuild);
    connect(
        &scope.get<PurchaseOrderProvider>(), &core::ChangeNotifier::changed, this, &PurchaseOrderDetailScreen::rebuild);
    // Draws the order that was handed in right away, so the page has content before the load has
    // answered.
    rebuild();
    // After the first frame: the product cache, the shop setting, then the order.
    core::afterFrame(this, [this] {
        m_state->loadProductsCache();
        m_state->loadShopSettings();
        core::runDetached(_loadData(), kOwner);
    });
}

// Hiding and disabling mean different things here: an action is hidden when the state does not
// offer it, while receiving and printing stay visible but disabled as long as their own work is
// running, which prevents a second start.
void PurchaseOrderDetailScreen::rebuildActions()
{
    const bool loading = m_state->isLoading();
    m_busy->setVisible(loading);
    m_edit->setVisible(m_state->offersEdit());
    m_confirm->setVisible(m_state->offersConfirm());
    m_receive->setVisible(m_state->offersReceive());
    m_receive->setEnabled(!m_state->isReceiving());
    m_document->setVisible(m_state->offersDocument());
    m_pdf->setVisible(m_state->offersPdf());
    m_pdf->setEnabled(!m_state->isPrinting());
}

// Replaces all cards instead of updating them, so no card may keep anything the user entered, and
// no pointer to a card's widget may be held across a call.
void PurchaseOrderDetailScreen::rebuild()
{
    m_scaffold->setTitle(m_state->title());
    rebuildActions();
    listpage::clearLayout(m_column);
    // The old buttons went with the cleared column. buildCards() sets these again only if the
    // order's state calls for the button or the panel; otherwise they stay null.
    m_receiveButton = nullptr;
    m_detailsButton = nullptr;
    buildCards();
}

// Adds the cards from top to bottom: details, lines, totals, then the receive button and the panel
// of received goods where the state asks for them. The stretch at the end keeps short content at
// the top of the page.
void PurchaseOrderDetailScreen::buildCards()
{
    m_column->addWidget(buildInfoCard(m_content));
    m_column->addWidget(buildLinesCard(m_content));
    m_column->addWidget(buildTotalsCard(m_content));
    if (m_state->showsReceiveButton()) {
        m_receiveButton = new QPushButton(TranslationExtension::tr(QStringLiteral("confirm_received")), m_content);
        m_receiveButton->setObjectName(QStringLiteral("purchaseOrderReceiveButton"));
        AppTheme::setVariant(m_receiveButton, QStringLiteral("success"));
        m_receiveButton->setIcon(QIcon(
            CustomIcons::materialIcon(QStringLiteral("check"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
        // A rebuild during a receipt creates a new button, so it has to take over the disabled
        // state here, as the title bar action does in rebuildActions().
        m_receiveButton->setEnabled(!m_state->isReceiving());
        // The same coroutine as behind the title bar's receive action; its guards against a second
        // form therefore cover both buttons.
        connect(
            m_receiveButton, &QPushButton::clicked, this, [this] { core::runDetached(_confirmReceived(), kOwner); });
        m_column->addWidget(m_receiveButton);
    }
    if (m_state->showsReceivedPanel())
        m_column->addWidget(buildReceivedPanel(m_content));
    m_column->addStretch(1);
}

// The order's heading with its status chip, then one row per known detail. Rows without data are
// left out rather than shown blank.
QWidget *PurchaseOrderDetailScreen::buildInfoCard(QWidget *parent)
{
    const PurchaseOrder &order = m_state->order();
    QVBoxLayout *rows = nullptr;
    QFrame *card = cardkit::card(parent, QStringLiteral("purchaseOrderInfoCard"), &rows);
    auto *heading = new QHBoxLayout;
    heading->addWidget(detailkit::line(QStringLiteral("ข้อมูลใบสั่งซื้อ"), QStringLiteral("title"), card), 1);
    QLabel *chip = poChip(
        PurchaseOrderDetailState::statusLabel(order.status), PurchaseOrderDetailState::statusTone(order.status), card);
    chip->setObjectName(QStringLiteral("purchaseOrderStatus"));
    heading->addWidget(chip);
    rows->addLayout(heading);
    rows->addWidget(poInfoRow(QStringLiteral("เลขที่ใบสั่งซื้อ"), order.orderNumber, QStringLiteral("poNumber"), card));
    rows->addWidget(poInfoRow(QStringLiteral("วันที่สั่งซื้อ"), PurchaseOrderDetailState::dateText(order.orderDate),
        QStringLiteral("poOrderDate"), card));
    // A supplier name is shown as soon as it is present, even if it is empty; phone and address
    // must also be non-empty.
    if (order.supplierName)
        rows->addWidget(
            poInfoRow(QStringLiteral("ซัพพลายเออร์"), *order.supplierName, QStringLiteral("poSupplier"), card));
    if (order.supplierPhone && !order.supplierPhone->isEmpty())
        rows->addWidget(
            poInfoRow(QStringLiteral("เบอร์โทรผู้จำหน่าย"), *order.supplierPhone, QStringLiteral("poSupplierPhone"), card));
    if (order.supplierAddress && !order.supplierAddress->isEmpty())
        rows->addWidget(
            poInfoRow(QStringLiteral("ที่อยู่ผู้จำหน่าย"), *order.supplierAddress, QStringLiteral("poSupplierAddress"), card));
    if (order.receivedDate)
        rows->addWidget(poInfoRow(QStringLiteral("วันที่รับสินค้า"), PurchaseOrderDetailState::dateText(*order.receivedDate),
            QStringLiteral("poReceivedDate"), card));
    return card;
}

// One tile per item, in the order's own sequence, with two rows: what was ordered with its unit
// price, then what was received with the line total. An order without items shows just the
// heading.
QWidget *PurchaseOrderDetailScreen::buildLinesCard(QWidget *parent)
{
    QVBoxLayout *rows = nullptr;
    QFrame *card = cardkit::card(parent, QStringLiteral("purchaseOrderLinesCard"), &rows);
    rows->addWidget(detailkit::line(QStringLiteral("รายการสินค้า"), QStringLiteral("title"), card));
    for (const PurchaseOrderItem &item : m_state->order().items) {
        auto *tile = new QFrame(card);
        tile->setObjectName(QStringLiteral("purchaseOrderLine"));
        AppTheme::setVariant(tile, QStringLiteral("panel"), QStringLiteral("neutral"));
        auto *tileRows = new QVBoxLayout(tile);
        tileRows->addWidget(detailkit::strong(PurchaseOrderDetailState::productName(item), std::nullopt, tile));

        auto *first = new QHBoxLayout;
        const QString chip = PurchaseOrderDetailState::packagingChip(item);
        if (!chip.isEmpty())
            first->addWidget(poChip(chip, QString(), tile));
        QLabel *quantity = detailkit::line(m_state->quantityText(item), QString(), tile);
        quantity->setObjectName(QStringLiteral("purchaseOrderLineQuantity"));
        first->addWidget(quantity);
        // packageCount() is used twice with different quantities, here the ordered one and below
        // the received one. An empty text means there is no package count to show, and the label
        // is skipped.
        const QString packages = PurchaseOrderDetailState::packageCount(item, item.quantity);
        if (!packages.isEmpty())
            first->addWidget(detailkit::line(packages, QStringLiteral("captionItalic"), tile));
        first->addStretch(1);
        first->addWidget(
            detailkit::line(QStringLiteral("ราคาต่อหน่วย: ") + numfmt::formatBaht(item.unitPrice), QString(), tile));
        tileRows->addLayout(first);

        auto *second = new QHBoxLayout;
        const QString received = m_state->receivedText(item);
        // Without a received text the left half of the row stays empty; the stretch after it still
        // pushes the line total to the right edge.
        if (!received.isEmpty()) {
            QLabel *receivedLabel = detailkit::line(received, QStringLiteral("success"), tile);
            receivedLabel->setObjectName(QStringLiteral("purchaseOrderLineReceived"));
            second->addWidget(receivedLabel);
            const QString receivedPackages = PurchaseOrderDetailState::packageCount(item, item.receivedQuantity);
            if (!receivedPackages.isEmpty())
                second->addWidget(detailkit::line(receivedPackages, QStringLiteral("captionItalic"), tile));
        }
        second->addStretch(1);
        second->addWidget(detailkit::line(
            QStringLiteral("รวม: ") + numfmt::formatBaht(item.total), QStringLiteral("accentStrong"), tile));
        tileRows->addLayout(second);
        rows->addWidget(tile);
    }
    return card;
}

// Subtotal, tax and total are shown as the order carries them. Nothing is added up here, so the
// card does not reveal whether they match the lines above.
QWidget *PurchaseOrderDetailScreen::buildTotalsCard(QWidget *parent)
{
    const PurchaseOrder &order = m_state->order();
    QVBoxLayout *rows = nullptr;
    QFrame *card = cardkit::card(parent, QStringLiteral("purchaseOrderTotalsCard"), &rows);
    rows->addWidget(
        poSummaryRow(QStringLiteral("ยอดรวมย่อย"), order.subtotal, QStringLiteral("poSubtotal"), false, card));
    // The caption comes from the state and the amount from the order, so a change in the caption's
    // source does not recompute the tax.
    rows->addWidget(poSummaryRow(m_state->taxLabel(), order.tax, QStringLiteral("poTax"), false, card));
    auto *divider = new QFrame(card);
    AppTheme::setVariant(divider, QStringLiteral("divider"));
    rows->addWidget(divider);
    rows->addWidget(poSummaryRow(QStringLiteral("ยอดรวมทั้งสิ้น"), order.total, QStringLiteral("poTotal"), true, card));
    return card;
}

// The green panel for received goods, with the date if the order has one. It also sets
// m_detailsButton, which rebuild() has cleared just before.
QWidget *PurchaseOrderDetailScreen::buildReceivedPanel(QWidget *parent)
{
    const PurchaseOrder &order = m_state->order();
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("purchaseOrderReceivedPanel"));
    AppTheme::setVariant(panel, QStringLiteral("panel"), QStringLiteral("success"));
    auto *row = new QHBoxLayout(panel);
    row->addWidget(
        detailkit::iconLabel(QStringLiteral("check_circle"), AppTheme::kBarIconSize, AppTheme::kSuccess, panel));
    auto *texts = new QVBoxLayout;
    texts->addWidget(detailkit::strong(QStringLiteral("รับสินค้าเรียบร้อยแล้ว"), AppTheme::kSuccessText, panel));
    if (order.receivedDate)
        texts->addWidget(
            detailkit::line(QStringLiteral("วันที่รับ: ") + PurchaseOrderDetailState::dateText(*order.receivedDate),
                QStringLiteral("success"), panel));
    row->addLayout(texts, 1);
    m_detailsButton = new QPushButton(QStringLiteral("ดูรายละเอียด"), panel);
    m_detailsButton->setObjectName(QStringLiteral("purchaseOrderReceivedDetails"));
    AppTheme::setVariant(m_detailsButton, QStringLiteral("success"));
    m_detailsButton->setIcon(QIcon(
        CustomIcons::materialIcon(QStringLiteral("visibility"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    connect(m_detailsButton, &QPushButton::clicked, this,
        [this] { core::runDetached(_showReceivedDetailsDialog(), kOwner); });
    row->addWidget(m_detailsButton);
    return panel;
}

// Loads the order again and reports only a failure: no value means success, and the new data is
// drawn through the state's changed signal. It is used after the first frame, after a saved edit
// and after a confirmation.
QCoro::Task<void> PurchaseOrderDetailScreen::_loadData()
{
    const QPointer<PurchaseOrderDetailScreen> alive(this);
    const std::optional<QString> failure = co_await m_state->load();
    if (alive && failure)
        core::showSnack(this, *failure, core::SnackBarHost::Kind::Error);
}

QCoro::Task<void> PurchaseOrderDetailScreen::_editPurchaseOrder()
{
    // Checked again at the click, independently of whether the edit action is visible, so an order
    // that is no longer a draft gets an explanation instead of the form.
    if (!m_state->order().isDraft()) {
        core::showSnack(
            this, QStringLiteral("สามารถแก้ไขได้เฉพาะใบสั่งซื้อที่มีสถานะ draft เท่านั้น"), core::SnackBarHost::Kind::Error, 4000);
        co_return;
    }
    const QPointer<PurchaseOrderDetailScreen> alive(this);
    const bool saved = co_await purchasing::openOrderForm(this, m_scope, m_state->order());
    // Only a saved form leads to a reload; leaving it without saving keeps the order as shown.
    if (alive && saved)
        core::runDetached(_loadData(), kOwner);
}

// Asks first, then confirms through the state and reloads. Under the question a panel lists what
// confirming leads to, above all that the order can no longer be edited, so these texts have to
// match what the status change really does.
QCoro::Task<void> PurchaseOrderDetailScreen::_confirmPurchaseOrder()
{
    const QPointer<PurchaseOrderDetailScreen> alive(this);
    questionkit::Question question
        = questionkit::confirmQuestion(QStringLiteral("purchaseOrderConfirmDialog"), QStringLiteral("ยืนยันใบสั่งซื้อ"),
            QStringLiteral("คุณต้องการยืนยันใบสั่งซื้อ ") + m_state->order().orderNumber + QStringLiteral(" หรือไม่?"),
            QStringLiteral("ยืนยัน"));
    question.icon = QStringLiteral("check_circle");
    question.iconColor = QColor(AppTheme::kPrimary);
    question.confirmVariant = QString();
    auto *dialog = new QuestionDialog(question, window());
    auto *after = new QFrame(dialog);
    AppTheme::setVariant(after, QStringLiteral("panel"), QStringLiteral("info"));
    auto *afterRows = new QVBoxLayout(after);
    afterRows->addWidget(detailkit::line(QStringLiteral("การดำเนินการหลังยืนยัน:"), QStringLiteral("accentStrong"), after));
    afterRows->addWidget(
        detailkit::plain(QStringLiteral("• สถานะจะเปลี่ยนเป็น \"ยืนยันแล้ว\""), QStringLiteral("info"), after));
    afterRows->addWidget(detailkit::plain(QStringLiteral("• ไม่สามารถแก้ไขใบสั่งซื้อได้อีก"), QStringLiteral("info"), after));
    afterRows->addWidget(
        detailkit::plain(QStringLiteral("• รอการยืนยันการรับสินค้าจากผู้จำหน่าย"), QStringLiteral("info"), after));
    dialog->contentLayout()->addWidget(after);
    // The dialog is awaited without blocking the event loop, so the screen may be closed while the
    // question is open.
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (!alive || !yes)
        co_return;
    const ThrownOutcome outcome = co_await m_state->confirm();
    // A failure without a message ends silently. A success goes on even if its message is empty,
    // because the order still has to be loaded again.
    if (!alive || (!outcome.ok && outcome.message.isEmpty()))
        co_return;
    if (!outcome.ok) {
        core::showSnack(this, outcome.message, core::SnackBarHost::Kind::Error);
        co_return;
    }
    // Shown before the reload, so the success is told at once, and a load that fails afterwards
    // adds its own error instead of hiding that the confirmation went through.
    core::showSnack(this, outcome.message, core::SnackBarHost::Kind::Success, 4000);
    co_await _loadData();
}

// Looks up the default stock location, opens the receipt form for it and shows the form's success
// message. The form does the sending through m_state, so this method only starts it and reports
// the result.
QCoro::Task<void> PurchaseOrderDetailScreen::_confirmReceived()
{
    // Covers a receipt already on its way, but not the time of the location lookup below, during
    // which a second click still gets past this line.
    if (m_state->isReceiving())
        co_return;
    const QPointer<PurchaseOrderDetailScreen> alive(this);
    const std::optional<StockLocation> location = co_await m_state->defaultLocation();
    if (!alive)
        co_return;
    // The form needs a location to receive into, so without a default one the user is told to set
    // up a stock location first.
    if (!location) {
        core::showSnack(
            this, QStringLiteral("ไม่พบคลังสินค้าหลัก กรุณาตั้งค่าคลังสินค้าก่อน"), core::SnackBarHost::Kind::Error, 4000);
        co_return;
    }
    // Two quick clicks can both reach this point after their lookups. The first has opened its
    // form by then, as a child of this screen, and the search through the window finds it and
    // stops the second.
    if (window()->findChild<GoodsReceiptDialog *>())
        co_return; // one receipt form at a time
    // The state is passed by reference and shared, but order and location are passed by value: the
    // form keeps working on the order as it was when opened, even if this screen reloads it.
    auto *dialog = new GoodsReceiptDialog(*m_state, m_state->order(), *location, this);
    const std::optional<QString> done = co_await core::askDialog(dialog);
    // A form closed without a receipt has no answer and leaves no message.
    if (alive && done)
        core::showSnack(this, *done, core::SnackBarHost::Kind::Success, 3000);
}

// Finds the document belonging to the order and opens its page. There are three outcomes: the
// lookup failed, it worked but there is no document yet, or there is an id to navigate to.
QCoro::Task<void> PurchaseOrderDetailScreen::_navigateToDocument()
{
    const QPointer<PurchaseOrderDetailScreen> alive(this);
    const PurchaseOrderDetailState::DocumentLookup found = co_await m_state->findGoodsDocument();
    if (!alive)
        co_return;
    // Tested before the missing id, so that a failed lookup is not reported as an order without a
    // document.
    if (found.failure) {
        core::showSnack(this, *found.failure, core::SnackBarHost::Kind::Error, 4000);
        co_return;
    }
    if (!found.documentId) {
        core::showSnack(this, QStringLiteral("ยังไม่มีเอกสารสำหรับใบสั่งซื้อนี้"), core::SnackBarHost::Kind::Warning, 4000);
        co_return;
    }
    // Without a navigator around this screen the call ends without any effect.
    if (auto *navigator = core::Navigator::of(this))
        navigator->pushNamed(
            QStringLiteral("/document_detail"), QVariantMap { { QStringLiteral("document_id"), *found.documentId } });
}

QCoro::Task<void> PurchaseOrderDetailScreen::_showReceivedDetailsDialog()
{
    // An order that has no id yet cannot be asked for its receipts, so the method ends before the
    // progress dialog opens.
    if (!m_state->order().id)
        co_return;
    const QPointer<PurchaseOrderDetailScreen> alive(this);
    QDialog *progress = detailkit::openProgress(this, QStringLiteral("receivedDetailsProgress"));
    // The progress dialog may be destroyed before the answer comes, so it is watched separately
    // from the screen.
    const QPointer<QDialog> waiting(progress);
    QList<QJsonObject> rows;
    std::optional<QString> failure;
    // Failures are caught rather than passed on, so that the code after the block runs in both
    // cases and takes the progress dialog away.
    try {
        rows = co_await m_state->receivedDetails();
    } catch (...) {
        // Describes the exception being handled, so it has to be called inside the catch block.
        failure = describeCurrentFailure();
    }
    // Placed before the test for the screen, so the progress dialog goes in each case, whether the
    // call succeeded, failed or outlived the screen.
    if (waiting)
        waiting->deleteLater();
    if (!alive)
        co_return;
    if (failure) {
        core::showSnack(
            this, QStringLiteral("ไม่สามารถดึงข้อมูลการรับสินค้าได้: ") + *failure, core::SnackBarHost::Kind::Error);
        co_return;
    }
    purchasing::openReceivedDetailsDialog(this, m_state->order(), rows);
}

// Creates the PDF and hands it to the save dialog. beginPrint() claims the printing, and the claim
// lasts until the file is saved or given up, not just until the PDF exists, so each way out that
// leaves the screen alive must call endPrint(); otherwise the button stays disabled.
QCoro::Task<void> PurchaseOrderDetailScreen::_generatePurchaseOrderPdf()
{
    if (!m_state->beginPrint())
        co_return;
    const QPointer<PurchaseOrderDetailScreen> alive(this);
    // The save callback can run after this coroutine has finished, and possibly after the screen
    // is gone, so it gets its own watched pointer to the state.
    const QPointer<PurchaseOrderDetailState> state(m_state);
    core::showSnack(this, QStringLiteral("กำลังสร้าง PDF ใบสั่งซื้อ..."), core::SnackBarHost::Kind::Info, 5000);
    QByteArray pdf;
    std::optional<QString> failure;
    try {
        pdf = co_await m_state->pdf(CustomIcons::assetRoot());
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // No endPrint() is needed on this way out: the state is a child of the screen and was
    // destroyed with it.
    if (!alive)
        co_return;
    // Takes away the "creating" message, which would otherwise stand for up to five seconds beside
    // the result or the save dialog.
    core::dismissSnack(this);
    if (failure) {
        core::Logger(kOwner).failure(QStringLiteral("Error generating purchase order PDF: ") + *failure);
        core::showSnack(
            this, QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง PDF: ") + *failure, core::SnackBarHost::Kind::Error, 3000);
        // The save dialog is not reached after a failure, so the claim is released here instead of
        // in its callback.
        m_state->endPrint();
        co_return;
    }
    PdfSaveDialog::save(this, pdf, m_state->pdfFileName(), [alive, state](std::optional<QString> path, QString error) {
        // Released before the screen is tested and whatever the result. A save that ends with
        // neither path nor error shows no message, but printing is possible again.
        if (state)
            state->endPrint();
        if (!alive)
            return;
        // Told as done only when the file was written.
        if (path)
            core::showSnack(alive, QStringLiteral("✅ สร้าง PDF ใบสั่งซื้อสำเร็จ"), core::SnackBarHost::Kind::Success, 2000);
        else if (!error.isEmpty())
            core::showSnack(
                alive, QStringLiteral("❌ เกิดข้อผิดพลาดในการสร้าง PDF: ") + error, core::SnackBarHost::Kind::Error, 3000);
    });
}
