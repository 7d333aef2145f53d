/*
 * Shows the purchase order form for a new or an existing order and turns clicks and barcode scans
 * into calls on m_state, which holds the order and its rules. User actions run as detached
 * coroutines that may wait for a dialog or a request, check that the screen still exists, and then
 * change m_state. Its changed signal leads to refresh, which picks the visible page and fills the
 * widgets again. Line cards are rebuilt only when the lines shown differ from those in the order.
 * A successful save closes the page with true, which openOrderForm hands to its caller.
 */
#include "screens/purchasing/purchase_order_form_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/purchasing/supplier_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/counting/counting_look.h"
#include "screens/projects/project_look.h"
#include "screens/purchasing/purchase_order_line_dialogs.h"
#include "screens/requisitions/choice_dialog.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/empty_page.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tag_kit.h"
#include "widgets/tap_row.h"
#include "widgets/toggle_switch.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("PurchaseOrderFormScreen");

// A label with its amount at the right end of the row.
QLabel *orderTotalRow(QVBoxLayout *into, const QString &label, const QString &name, bool strong, QWidget *parent,
    QLabel **labelOut = nullptr)
{
    auto *row = new QHBoxLayout;
    QLabel *caption = detailkit::line(label, strong ? QStringLiteral("strong") : QString(), parent);
    row->addWidget(caption, 1);
    QLabel *amount
        = detailkit::line(QString(), strong ? QStringLiteral("valueStrong") : QStringLiteral("strong"), parent);
    amount->setObjectName(name);
    row->addWidget(amount);
    into->addLayout(row);
    // Callers whose caption changes later ask for the label here; the tax row does, since refresh
    // sets its text.
    if (labelOut)
        *labelOut = caption;
    return amount;
}

} // namespace

// An empty order means a new purchase order, a filled one an edit; m_state takes it over and
// isEdit then decides the title. The widgets are built without order data, which refresh puts in.
PurchaseOrderFormScreen::PurchaseOrderFormScreen(
    core::AppScope &scope, std::optional<PurchaseOrder> order, QWidget *parent)
    : QWidget(parent)
    , m_state(PurchaseOrderFormState::Holders { scope.get<PurchaseOrderProvider>(), scope.get<SupplierProvider>(),
                  scope.get<ProductProvider>(), scope.get<SettingsProvider>(), scope.get<CategoryProvider>() },
          std::move(order))
{
    setObjectName(QStringLiteral("PurchaseOrderFormScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold
        = new PageScaffold(m_state.isEdit() ? QStringLiteral("แก้ไขใบสั่งซื้อ")
                                            : TranslationExtension::tr(QStringLiteral("create_purchase_order")));
    // The wedge wraps the whole scaffold, and its callback is a plain function with no receiver
    // that Qt could disconnect. The QPointer makes a scan that arrives after the screen is gone do
    // nothing.
    m_wedge = new BarcodeKeyboardWidget(
        scaffold,
        [self = QPointer<PurchaseOrderFormScreen>(this)](const QString &code) {
            if (self)
                self->run(self->_handleBarcodeScanned(code));
        },
        this);
    m_wedge->setObjectName(QStringLiteral("wedge"));
    outer->addWidget(m_wedge);
    m_save = scaffold->addAction(QStringLiteral("save"), QStringLiteral("บันทึก"));
    m_save->setObjectName(QStringLiteral("purchaseOrderSaveButton"));
    m_save->setText(QStringLiteral("บันทึก"));
    m_save->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_save, &QToolButton::clicked, this, [this] { run(_savePurchaseOrder()); });
    // Shares the action bar with the save button; refresh shows one or the other.
    m_saving = new BusyIndicator(QColor::fromRgba(AppTheme::kOnPrimary), 20, this);
    scaffold->addActionWidget(m_saving);

    m_pages = new QStackedWidget(scaffold->body());
    // The order of adding sets the indexes refresh uses: 0 is the spinner, 1 the failure page with
    // its retry button, 2 the form itself. A page inserted between them would shift those numbers.
    listpage::addSpinnerPage(m_pages);
    const countinglook::FailurePage failed = countinglook::failurePage(m_pages, QStringLiteral("purchaseOrderForm"));
    m_failure = failed.text;
    m_retry = failed.retry;
    // Retry runs the same load as the first opening, so both end in the same states.
    connect(m_retry, &QPushButton::clicked, this, [this] { run(_initializeData()); });
    m_pages->addWidget(failed.page);

    auto *content = new QWidget(m_pages);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new QFrame(content);
    AppTheme::setVariant(header, QStringLiteral("panel"), QStringLiteral("info"));
    auto *headerColumn = new QVBoxLayout(header);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(detailkit::line(QStringLiteral("เลขที่ใบสั่งซื้อ:"), QStringLiteral("strong"), header));
    m_number = detailkit::line(QString(), QStringLiteral("valueStrong"), header);
    m_number->setObjectName(QStringLiteral("purchaseOrderNumber"));
    numberRow->addWidget(m_number, 1);
    numberRow->addWidget(tagkit::tag(QStringLiteral("พร้อมสแกนบาร์โค้ด"), QStringLiteral("success"), header));
    // Puts the scanner icon just before the tag added last: the row holds three widgets at this
    // point, so the icon goes in at index 2, between the number and the tag.
    numberRow->insertWidget(numberRow->count() - 1,
        detailkit::iconLabel(QStringLiteral("qr_code_scanner"), AppTheme::kIconSize, AppTheme::kSuccess, header));
    headerColumn->addLayout(numberRow);
    auto *boxes = new QHBoxLayout;
    m_supplier = projectlook::pickField(
        QStringLiteral("ซัพพลายเออร์"), QStringLiteral("business"), QStringLiteral("เลือกซัพพลายเออร์"),
        QStringLiteral("purchaseOrderSupplier"), [this] { run(_selectSupplier()); }, header);
    m_date = projectlook::pickField(
        QStringLiteral("วันที่สั่งซื้อ"), QStringLiteral("event"), QString(), QStringLiteral("purchaseOrderDate"),
        [this] { run(_selectOrderDate()); }, header);
    boxes->addWidget(m_supplier.row, 3);
    boxes->addWidget(m_date.row, 2);
    headerColumn->addLayout(boxes);
    column->addWidget(header);

    // Here too the order counts: index 0 is the empty notice and index 1 the scrolling rows, as
    // refresh selects them.
    m_linePages = new QStackedWidget(content);
    m_linePages->addWidget(emptypage::make(QStringLiteral("remove_shopping_cart"), QStringLiteral("ยังไม่มีรายการสินค้า"),
        QStringLiteral("สแกนบาร์โค้ดหรือเพิ่มสินค้าเพื่อเริ่มสร้างใบสั่งซื้อ"), QStringLiteral("purchaseOrderNoLines"), m_linePages)
                               .page);
    listpage::RowsArea rows = listpage::makeRowsArea(m_linePages);
    m_scroll = rows.scroll;
    m_lines = rows.layout;
    rows.rows->setObjectName(QStringLiteral("purchaseLineRows"));
    m_linePages->addWidget(rows.scroll);
    column->addWidget(m_linePages, 1);

    auto *bottom = new QFrame(content);
    AppTheme::setVariant(bottom, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *bottomColumn = new QVBoxLayout(bottom);
    m_add = projectlook::iconButton(QStringLiteral("เพิ่มสินค้าด้วยตนเอง"), QStringLiteral("add_shopping_cart"),
        QStringLiteral("purchaseOrderAddProduct"), bottom);
    connect(m_add, &QPushButton::clicked, this, [this] { run(_addProduct()); });
    bottomColumn->addWidget(m_add);
    m_totals = new QWidget(bottom);
    m_totals->setObjectName(QStringLiteral("purchaseOrderTotals"));
    auto *totals = new QVBoxLayout(m_totals);
    totals->setContentsMargins(0, 0, 0, 0);
    auto *switchRow = new QHBoxLayout;
    auto *switchTexts = new QVBoxLayout;
    switchTexts->addWidget(
        detailkit::line(QStringLiteral("ราคาแยกภาษี (Tax Exclusive)"), QStringLiteral("strong"), m_totals));
    m_taxCaption = detailkit::line(QString(), QStringLiteral("muted"), m_totals);
    m_taxCaption->setObjectName(QStringLiteral("purchaseOrderTaxCaption"));
    switchTexts->addWidget(m_taxCaption);
    switchRow->addLayout(switchTexts, 1);
    m_taxSwitch = new ToggleSwitch(m_totals);
    m_taxSwitch->setObjectName(QStringLiteral("purchaseOrderTaxSwitch"));
    // refresh sets this switch from the order, which can raise toggled again. The comparison stops
    // that echo: when the order is already tax exclusive and refresh switches it on, the values
    // match and nothing is written back.
    connect(m_taxSwitch, &ToggleSwitch::toggled, this, [this](bool on) {
        if (on != m_state.orders().isTaxExclusive())
            m_state.setTaxExclusive(on);
    });
    switchRow->addWidget(m_taxSwitch);
    totals->addLayout(switchRow);
    m_subtotal
        = orderTotalRow(totals, QStringLiteral("ยอดรวมย่อย:"), QStringLiteral("purchaseOrderSubtotal"), false, m_totals);
    // The caption starts blank because it comes from m_state.taxLabel(), so the label is kept for
    // refresh to fill.
    m_tax = orderTotalRow(totals, QString(), QStringLiteral("purchaseOrderTax"), false, m_totals, &m_taxLabel);
    m_taxLabel->setObjectName(QStringLiteral("purchaseOrderTaxLabel"));
    m_total
        = orderTotalRow(totals, QStringLiteral("ยอดรวมทั้งสิ้น:"), QStringLiteral("purchaseOrderTotal"), true, m_totals);
    bottomColumn->addWidget(m_totals);
    column->addWidget(bottom);
    m_pages->addWidget(content);
    scaffold->bodyLayout()->addWidget(m_pages, 1);

    // The handlers change m_state and do not update the widgets themselves; this connection brings
    // the result to the screen. The direct call after it gives the widgets a defined state before
    // the first load reports anything.
    connect(&m_state, &core::ChangeNotifier::changed, this, &PurchaseOrderFormScreen::refresh);
    refresh();
    // The loads start once the first frame is drawn.
    QTimer::singleShot(0, this, [this] { run(_initializeData()); });
}

PurchaseOrderFormScreen::~PurchaseOrderFormScreen() = default;

// Starts a coroutine from a signal handler or callback, which cannot await it. Nothing waits for
// the task, so one that uses the screen after a co_await has to check first that it still exists.
void PurchaseOrderFormScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// The single path from m_state to the widgets. It can run at any stage of loading or saving, so it
// first settles which page applies and fills the form only when that page is the form.
void PurchaseOrderFormScreen::refresh()
{
    const PurchaseOrderProvider &orders = m_state.orders();
    // The provider's loading flag is also set while the form opens, so opening is excluded here;
    // otherwise the save spinner would show during the first load.
    const bool saving = orders.isLoading() && !m_state.isOpening();
    m_save->setVisible(!saving);
    m_save->setEnabled(m_state.canSave());
    m_saving->setVisible(saving);
    // Failure is tested before the spinner conditions, so a failed load shows its text and the
    // retry button even if a loading flag is still set.
    if (m_state.loadFailed()) {
        m_failure->setText(m_state.loadFailure());
        m_pages->setCurrentIndex(1);
        return;
    }
    // Loading counts as a full-page wait only while there is no order number. During a save the
    // number is already there, so the form stays visible and just the action bar shows progress.
    if (m_state.isOpening() || (orders.isLoading() && orders.orderNumber().isEmpty())) {
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentIndex(2);
    m_number->setText(orders.orderNumber());
    const std::optional<Supplier> &supplier = orders.selectedSupplier();
    m_supplier.show(supplier ? supplier->name : QString());
    m_date.show(orders.orderDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Rebuilding throws away the card widgets, so a change of date or supplier should not cause
    // it. m_linesShown covers the first pass, when an empty order would equal the still empty
    // m_shownLines and the rows would not be laid out.
    if (!m_linesShown || !PurchaseOrderFormState::sameCards(m_shownLines, orders.items()))
        rebuildLines();
    const bool hasLines = !orders.items().isEmpty();
    m_linePages->setCurrentIndex(hasLines ? 1 : 0);
    m_totals->setVisible(hasLines);
    m_taxSwitch->setChecked(orders.isTaxExclusive());
    m_taxCaption->setText(
        orders.isTaxExclusive() ? QStringLiteral("ภาษีคิดแยกจากราคา") : QStringLiteral("ราคารวมภาษีแล้ว"));
    m_subtotal->setText(PurchaseOrderFormState::money(orders.subtotal()));
    m_taxLabel->setText(m_state.taxLabel());
    m_tax->setText(PurchaseOrderFormState::money(orders.tax()));
    m_total->setText(PurchaseOrderFormState::money(orders.total()));
    // A new order whose save was not answered is sent again as it was: the form stays as it is.
    const bool changes = m_state.acceptsChanges();
    // Runs after the possible rebuild, so newly made cards get the right state too. Disabling a
    // card also disables the remove button inside it.
    for (QFrame *card : listpage::framesIn(m_lines))
        card->setEnabled(changes);
    m_add->setEnabled(changes);
    m_supplier.row->setEnabled(changes);
    m_date.row->setEnabled(changes);
    m_taxSwitch->setEnabled(changes);
}

// Keeps a copy of the lines it draws, against which refresh compares the next change. Copy and
// cards must be replaced together, or refresh would judge by lines that are not on screen.
void PurchaseOrderFormScreen::rebuildLines()
{
    m_shownLines = m_state.orders().items();
    m_linesShown = true;
    listpage::clearLayout(m_lines);
    for (qsizetype i = 0; i < m_shownLines.size(); ++i)
        m_lines->addWidget(lineCard(i, m_shownLines.at(i), m_lines->parentWidget()));
    // The stretch takes the spare height, so a few cards stay at the top instead of spreading over
    // the area.
    m_lines->addStretch(1);
}

QFrame *PurchaseOrderFormScreen::lineCard(qsizetype index, const PurchaseOrderItem &item, QWidget *parent)
{
    projectlook::Card card = projectlook::tapCard(
        [this, index] { run(_editOrderItem(index)); }, QStringLiteral("purchaseLineCard"), parent);
    auto *top = new QHBoxLayout;
    QLabel *name = detailkit::line(PurchaseOrderFormState::lineTitle(item), QStringLiteral("strong"), card.card);
    name->setObjectName(QStringLiteral("purchaseLineName"));
    name->setWordWrap(true);
    // Limits a wrapped name to two lines plus 2 pixels: with a line spacing of 20 the label is at
    // most 42 pixels high, and a longer name is cut off.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    top->addWidget(name, 1);
    auto *figures = new QVBoxLayout;
    QLabel *cost = detailkit::line(PurchaseOrderFormState::unitCostText(item), QStringLiteral("muted"), card.card);
    cost->setObjectName(QStringLiteral("purchaseLineCost"));
    cost->setAlignment(Qt::AlignRight);
    figures->addWidget(cost);
    QLabel *total = detailkit::line(PurchaseOrderFormState::totalText(item), QStringLiteral("valueStrong"), card.card);
    total->setObjectName(QStringLiteral("purchaseLineTotal"));
    total->setAlignment(Qt::AlignRight);
    figures->addWidget(total);
    top->addLayout(figures);
    top->addWidget(detailkit::iconLabel(QStringLiteral("edit"), AppTheme::kIconSize, AppTheme::kTextHint, card.card), 0,
        Qt::AlignTop);
    auto *remove = new QToolButton(card.card);
    remove->setObjectName(QStringLiteral("purchaseLineRemove"));
    AppTheme::setVariant(remove, QStringLiteral("icon"));
    remove->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kDanger)));
    connect(remove, &QToolButton::clicked, this, [this, index] { _removeOrderItem(index); });
    top->addWidget(remove, 0, Qt::AlignTop);
    card.column->addLayout(top);
    auto *chips = new QHBoxLayout;
    // An empty text means the line has nothing to say about packaging, so no chip is made; the
    // package count below follows the same rule.
    const QString packaging = PurchaseOrderFormState::packagingChip(item);
    if (!packaging.isEmpty()) {
        QLabel *unit = tagkit::tag(packaging, QStringLiteral("warning"), card.card);
        unit->setObjectName(QStringLiteral("purchaseLineUnit"));
        chips->addWidget(unit);
    }
    QLabel *count = tagkit::tag(PurchaseOrderFormState::quantityChip(item), QStringLiteral("primary"), card.card);
    count->setObjectName(QStringLiteral("purchaseLineQuantity"));
    chips->addWidget(count);
    const QString packages = PurchaseOrderFormState::packageCount(item);
    if (!packages.isEmpty()) {
        QLabel *note = detailkit::line(packages, QStringLiteral("muted"), card.card);
        note->setObjectName(QStringLiteral("purchaseLinePackages"));
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        chips->addWidget(note);
    }
    chips->addStretch(1);
    card.column->addLayout(chips);
    return card.card;
}

// Serves both the first load and the retry button. Nothing follows the await, because success and
// failure alike reach the widgets through refresh.
QCoro::Task<void> PurchaseOrderFormScreen::_initializeData()
{
    co_await m_state.open();
}

// Takes the code by value, since the coroutine can be suspended long after the wedge's own string
// is gone. m_state.scan decides what the code means; this method only chooses the message and the
// next step.
QCoro::Task<void> PurchaseOrderFormScreen::_handleBarcodeScanned(QString code)
{
    const PurchaseOrderFormState::Scan scan = m_state.scan(code);
    using Kind = PurchaseOrderFormState::Scan::Kind;
    switch (scan.kind) {
    case Kind::ignored:
        co_return;
    case Kind::packagingCode:
        if (!scan.message.isEmpty())
            core::showSnack(this, scan.message, core::SnackBarHost::Kind::Warning, 4000);
        co_return;
    // A code m_state cannot place is looked up next, and the add-product dialog follows.
    case Kind::unknown:
        co_await _searchProductFromAPI(scan.code);
        co_return;
    // A new line and a raised quantity are treated alike: a short notice if there is one, then a
    // scroll to the end of the list.
    case Kind::added:
    case Kind::increased:
        if (!scan.message.isEmpty())
            core::showSnack(this, scan.message, core::SnackBarHost::Kind::Success, 1000);
        _scrollToBottom();
        co_return;
    }
}

QCoro::Task<void> PurchaseOrderFormScreen::_searchProductFromAPI(QString code)
{
    // The look-up can outlast the screen, so the pointer is taken before the wait and tested
    // before the snack bar or the dialog uses this.
    const QPointer<PurchaseOrderFormScreen> alive(this);
    const PurchaseOrderFormState::LookUp found = co_await m_state.lookUp(code);
    if (!alive)
        co_return;
    // A warning does not end the search: the dialog still opens with the scanned code, and with
    // found data if there is some, so the product can be entered by hand.
    if (!found.warning.isEmpty())
        core::showSnack(this, found.warning, core::SnackBarHost::Kind::Warning, 3000);
    co_await _showAddProductDialog(code, found.found);
}

QCoro::Task<void> PurchaseOrderFormScreen::_showAddProductDialog(
    QString code, std::optional<purchaseorderlines::LookedUp> lookedUp)
{
    // The dialog delivers the product through this callback while it is still open, so the answer
    // of askDialog is not needed. The callback passes the QPointer on by value, which puts it in
    // the coroutine's own frame, independent of the lambda's lifetime.
    const QPointer<PurchaseOrderFormScreen> self(this);
    const purchasing::AddProductDialog::Deliver deliver
        = [self](Product product, double quantity) { return _deliverNewProduct(self, std::move(product), quantity); };
    co_await core::askDialog(
        new purchasing::AddProductDialog(code, lookedUp, m_state.categoryChoices(), deliver, this));
}

// Works without a this pointer and reaches the screen through self, which it tests on entry and
// again after the wait. The outcome goes back to the dialog even when the screen has gone
// meanwhile.
QCoro::Task<PurchaseOrderFormState::FormOutcome> PurchaseOrderFormScreen::_deliverNewProduct(
    QPointer<PurchaseOrderFormScreen> self, Product product, double quantity)
{
    if (!self)
        co_return PurchaseOrderFormState::FormOutcome();
    const PurchaseOrderFormState::FormOutcome outcome
        = co_await self->m_state.createScannedProduct(std::move(product), quantity);
    if (!self)
        co_return outcome;
    // Success scrolls to the end of the list and reports for 2000 ms; a failure that is not a
    // refusal reports for 5000 ms. A refusal shows no snack bar here.
    if (outcome.ok) {
        self->_scrollToBottom();
        if (!outcome.message.isEmpty())
            core::showSnack(self, outcome.message, core::SnackBarHost::Kind::Success, 2000);
    } else if (!outcome.refused) {
        if (!outcome.message.isEmpty())
            core::showSnack(self, outcome.message, core::SnackBarHost::Kind::Error, 5000);
    }
    // A refused product keeps the dialog open with everything typed; the dialog says why.
    co_return outcome;
}

QCoro::Task<void> PurchaseOrderFormScreen::_addProduct()
{
    const QPointer<PurchaseOrderFormScreen> alive(this);
    const std::optional<purchasing::ProductSelectionDialog::Answer> picked
        = co_await core::askDialog(new purchasing::ProductSelectionDialog(m_state.products(), this));
    // Testing the pointer first means a screen that closed under the dialog is left alone,
    // whatever was picked; a cancelled dialog adds nothing.
    if (!alive || !picked)
        co_return;
    m_state.addPicked(picked->product, picked->quantity, picked->unitCost);
    _scrollToBottom();
}

QCoro::Task<void> PurchaseOrderFormScreen::_editOrderItem(qsizetype index)
{
    const QPointer<PurchaseOrderFormScreen> alive(this);
    // The dialog works on this snapshot of the line, and the order changes only through applyEdit.
    // Without input for the index, or while the order accepts no changes, the dialog does not
    // open.
    const std::optional<PurchaseOrderFormState::LineInput> input = m_state.lineInput(index);
    if (!input || !m_state.acceptsChanges())
        co_return;
    const std::optional<PurchaseOrderLineEdit::Saved> saved = co_await core::askDialog(
        new purchasing::EditOrderItemDialog(input->line, input->units, input->baseUnitCost, this));
    if (!alive || !saved)
        co_return;
    m_state.applyEdit(index, *saved);
}

// Changes the state alone; the card goes when the changed signal makes refresh rebuild the rows.
void PurchaseOrderFormScreen::_removeOrderItem(qsizetype index)
{
    m_state.removeLine(index);
}

void PurchaseOrderFormScreen::_scrollToBottom()
{
    // The scroll bar's maximum grows only after the new card has been laid out. Read at once, it
    // would be the old end and the slide would stop short of the new line. Giving this as context
    // drops the timer if the screen is destroyed first.
    QTimer::singleShot(300, this, [this] {
        // The rows can be hidden by then, for example behind the spinner or the empty notice, and
        // there is nothing to scroll.
        if (!m_scroll->isVisible())
            return;
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // With no start value set, the slide begins where the bar stands. The animation belongs to
        // the bar and deletes itself when it stops, so repeated scans do not pile up objects.
        auto *slide = new QPropertyAnimation(bar, "value", bar);
        slide->setDuration(300);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setEndValue(bar->maximum());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

QCoro::Task<void> PurchaseOrderFormScreen::_selectSupplier()
{
    const QPointer<PurchaseOrderFormScreen> alive(this);
    // The dialog answers with a position, not a supplier. The entries are built one for one in the
    // order of this local list, so position 2 in the dialog is choices.at(2), even if the provider
    // loads its suppliers again meanwhile.
    const QList<Supplier> choices = m_state.supplierChoices();
    QList<ChoiceDialog::Entry> entries;
    for (const Supplier &supplier : choices) {
        // A missing contact and an empty one are treated alike, so the prefix does not appear with
        // nothing after it.
        const QString contact = supplier.contactPerson && !supplier.contactPerson->isEmpty()
            ? QStringLiteral("ผู้ติดต่อ: ") + *supplier.contactPerson
            : QString();
        entries.append({ supplier.name, contact, QStringLiteral("business"), {} });
    }
    const ChoiceDialog::Options options { QStringLiteral("เลือกซัพพลายเออร์"), QStringLiteral("purchaseSupplierPicker"),
        QStringLiteral("ไม่พบซัพพลายเออร์"), false };
    const std::optional<qsizetype> picked = co_await core::askDialog(new ChoiceDialog(options, entries, this));
    if (!alive || !picked)
        co_return;
    m_state.setSupplier(choices.at(*picked));
}

QCoro::Task<void> PurchaseOrderFormScreen::_selectOrderDate()
{
    const QPointer<PurchaseOrderFormScreen> alive(this);
    // Limits the choice to 365 days before and after today. Today is read once, so both ends are
    // counted from the same day even around midnight.
    const QDate today = core::Clock::today();
    const std::optional<QDate> day = co_await DatePickerDialog::pick(
        this, m_state.orders().orderDate().date(), today.addDays(-365), today.addDays(365));
    if (!alive || !day)
        co_return;
    m_state.setOrderDate(*day);
}

// Asks canSave again although refresh disables the button, so the rule holds at the moment the
// task runs. A failed save leaves the form open with what was entered.
QCoro::Task<void> PurchaseOrderFormScreen::_savePurchaseOrder()
{
    const QPointer<PurchaseOrderFormScreen> alive(this);
    if (!m_state.canSave())
        co_return;
    const PurchaseOrderFormState::FormOutcome outcome = co_await m_state.save();
    if (!alive)
        co_return;
    if (!outcome.ok) {
        if (!outcome.message.isEmpty())
            core::showSnack(this, outcome.message, core::SnackBarHost::Kind::Error, 4000);
        co_return;
    }
    // The host is found from this screen and given its message before the page is popped, while
    // the screen still has its place in the widget tree.
    core::SnackBarHost *bar = core::SnackBarHost::of(this);
    if (bar)
        bar->show(outcome.message, core::SnackBarHost::Kind::Success);
    // The true given here becomes the page's result, which openOrderForm reads.
    if (core::Navigator *nav = core::Navigator::of(this))
        nav->pop(true);
}

namespace purchasing {

// Opens the form over the page that holds from and waits until it closes. Leaving without a save
// yields no result or one that is not true, and both give false, so a caller can reload just when
// something was saved.
QCoro::Task<bool> openOrderForm(QWidget *from, core::AppScope &scope, std::optional<PurchaseOrder> order)
{
    auto *form = new PurchaseOrderFormScreen(scope, std::move(order));
    const std::optional<QVariant> result = co_await core::openPage(from, form);
    co_return result && result->toBool();
}

} // namespace purchasing
