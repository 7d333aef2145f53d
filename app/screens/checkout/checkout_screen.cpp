/*
 * Builds the payment page once, then redraws it from state: taps and typing go to CheckoutState,
 * its changed signal calls refresh, and refresh copies the figures into the widgets and brings
 * methods, presets and payments up to date. Two sets of hooks join the parts: CheckoutState calls
 * back for the shift, the receipt, the debt dialog and the QR flows, while CheckoutQrFlows calls
 * back to confirm the sale or show a QR. Button and QR flows finish a sale through the same
 * confirm, which leaves the page open unless the sale was recorded. Printing and confirming are
 * coroutines that may outlive the page, so they check for it after waiting.
 */
#include "screens/checkout/checkout_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/checkout/checkout_qr_flows.h"
#include "providers/checkout/checkout_receipt.h"
#include "providers/checkout/checkout_state.h"
#include "providers/checkout/line_notification_provider.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/dialogs/debt_payment_dialog.h"
#include "widgets/dialogs/front_qr_code_dialog.h"
#include "widgets/page_scaffold.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("CheckoutScreen");

QString baht(double value)
{
    return numfmt::formatBaht(value);
}

QLabel *checkoutLabel(const QString &text, const QString &variant, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Method names come from data; as plain text, a "<" in one is shown as typed instead of being
    // read as markup.
    l->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(l, variant);
    return l;
}

// Empties the layout but keeps the layout itself, so the rebuild methods can fill it again. It
// handles widgets added directly; the widgets inside a nested layout would stay behind, so callers
// wrap rows in a widget, as rebuildPayments does with its cards.
void checkoutClearLayout(QLayout *layout)
{
    // Hidden at once, deleted later: the button that asked for the rebuild may be among them.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item but not the widget, so the item is freed here while
        // the widget waits for the event loop.
        delete item;
    }
}

core::SnackBarHost::Kind kindOf(CheckoutState::MessageKind kind)
{
    // There is no default branch, so the compiler can warn when a new kind is added; Info leaves
    // the switch for the shared return below.
    switch (kind) {
    case CheckoutState::MessageKind::Success:
        return core::SnackBarHost::Kind::Success;
    case CheckoutState::MessageKind::Error:
        return core::SnackBarHost::Kind::Error;
    case CheckoutState::MessageKind::Warning:
        return core::SnackBarHost::Kind::Warning;
    case CheckoutState::MessageKind::Info:
        break;
    }
    return core::SnackBarHost::Kind::Info;
}

} // namespace

// The order of the steps matters: the state exists before its hooks are set, and buildLayout comes
// before the first refresh, which writes to the widgets without checking them for null.
CheckoutScreen::CheckoutScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_cart(scope.get<CartProvider>())
    , m_state(new CheckoutState(scope.get<CartProvider>(), this))
{
    setObjectName(QStringLiteral("checkoutScreen"));
    CheckoutState::Hooks hooks;
    // Asked at the time of the call, so a shift opened or closed while the page is up counts;
    // nullopt stands for no current shift.
    hooks.currentShiftId = [this]() -> std::optional<qint64> {
        const std::optional<Shift> &shift = m_scope.get<ShiftProvider>().currentShift();
        return shift ? std::optional<qint64>(shift->id) : std::nullopt;
    };
    hooks.printReceipt = [this](Sale sale) { return printAfterSale(std::move(sale)); };
    hooks.payLater = [this](double amount, std::optional<Customer> customer) {
        return DebtPaymentDialog::ask(this, amount, std::move(customer));
    };
    // m_qrFlows is still null at this point. The lambda reads the member when it runs, so the hook
    // must not be called before the assignment further down.
    hooks.startQrFlows = [this](double amount) { m_qrFlows->start(amount); };
    hooks.closeFrontQrDialog = [this] { return closeFrontQr(); };
    m_state->setHooks(std::move(hooks));

    CheckoutQrFlows::Links links;
    links.settings = &scope.get<SettingsProvider>();
    links.cart = &m_cart;
    links.beam = &scope.get<BeamQRProvider>();
    links.line = &scope.get<LineNotificationProvider>();
    CheckoutQrFlows::Hooks qrHooks;
    // A QR flow ends the sale by the same path as the confirm button, so the page closes in both
    // cases and the flow gets the result back.
    qrHooks.confirm = [this] { return confirm(); };
    qrHooks.isShown = [this] { return isVisible(); };
    qrHooks.showFrontQr = [this](double amount) { showFrontQr(amount); };
    qrHooks.sendBeamQrToDisplay
        = [this](const QString &qrCode, double amount) { sendBeamQrToCustomerDisplay(qrCode, amount); };
    m_qrFlows = new CheckoutQrFlows(links, std::move(qrHooks), this);

    buildLayout();
    connect(m_state, &CheckoutState::changed, this, &CheckoutScreen::refresh);
    const auto showMessage = [this](const QString &text, CheckoutState::MessageKind kind, int durationMs) {
        // The host is looked up again for each message; when there is none, the message is
        // dropped.
        if (auto *host = core::SnackBarHost::of(this)) {
            // A notice about the amount must leave the confirm button in sight and in reach.
            host->keepClearOf(m_confirm);
            host->show(text, kindOf(kind), durationMs);
        }
    };
    connect(m_state, &CheckoutState::message, this, showMessage);
    connect(m_qrFlows, &CheckoutQrFlows::message, this, showMessage);
    // Deferred until after construction; the check keeps a method that was selected in the
    // meantime from being replaced by the default.
    core::afterFrame(this, [this] {
        if (!m_state->selectedMethod())
            m_state->setDefaultPaymentMethod();
    });
    // The connection above covers later changes, so the first values are drawn by hand.
    refresh();
}

CheckoutScreen::~CheckoutScreen()
{
    // The dialog belongs to the window, not to this page: it goes with the page.
    closeFrontQr();
    // The flows object is a child, deleted in the base class destructor after this class's own
    // members are gone. Its hooks use those members, so it is stopped while they still exist.
    m_qrFlows->stop();
}

void CheckoutScreen::showFrontQr(double amount)
{
    // Closes the previous dialog first, so the page holds at most one and m_frontQr does not lose
    // track of an open one.
    closeFrontQr();
    m_frontQr = FrontQRCodeDialog::open(this, m_scope, amount);
}

// Returns whether there was a dialog to close, which CheckoutState receives through its hook.
// m_frontQr is a QPointer and turns null when the dialog is deleted elsewhere, so a second call
// simply returns false.
bool CheckoutScreen::closeFrontQr()
{
    if (!m_frontQr)
        return false;
    m_frontQr->reject();
    m_frontQr = nullptr;
    return true;
}

void CheckoutScreen::sendBeamQrToCustomerDisplay(const QString &qrCode, double amount)
{
    // The cart's coroutine may outlive the page, so the condition handed to it holds a QPointer
    // instead of a bare this. It answers false once the page is destroyed or hidden, or the flows
    // have recorded the sale.
    QPointer<CheckoutScreen> self(this);
    core::runDetached(m_cart.sendBeamQRCodeToDisplay(
                          qrCode, amount, [self] { return self && self->isVisible() && !self->m_qrFlows->recorded(); }),
        QStringLiteral("CheckoutScreen"));
}

CheckoutScreen *CheckoutScreen::open(core::AppScope &scope, core::Navigator &navigator)
{
    auto *screen = new CheckoutScreen(scope);
    navigator.push(screen);
    return screen;
}

// Creates the fixed widgets and leaves the changing texts empty for refresh. Methods, presets and
// payments get just an empty container with a layout, which the rebuild methods fill.
void CheckoutScreen::buildLayout()
{
    PageScaffold *page = PageScaffold::fill(this, QStringLiteral("ชำระเงิน"));

    auto *scroll = new QScrollArea(page->body());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    page->bodyLayout()->addWidget(scroll);
    // A QBoxLayout, because resizeEvent switches its direction between side by side and stacked.
    auto *panes = new QBoxLayout(QBoxLayout::LeftToRight, content);
    panes->setContentsMargins(
        AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin);
    panes->setSpacing(AppTheme::kGapLarge);

    auto *leftCard = new QFrame(content);
    AppTheme::setVariant(leftCard, QStringLiteral("card"));
    auto *left = new QVBoxLayout(leftCard);
    left->addWidget(checkoutLabel(QStringLiteral("วิธีการชำระ"), QStringLiteral("title"), leftCard));
    // resizeEvent finds the panes by climbing two parents from this widget, first to leftCard and
    // then to content. Another level of nesting here would break that climb.
    m_methods = new QWidget(leftCard);
    m_methods->setObjectName(QStringLiteral("checkoutMethods"));
    // A layout constructed with a widget installs itself on it, so the pointer need not be kept;
    // rebuildMethods gets it back through layout().
    new QVBoxLayout(m_methods);
    m_methodGroup = new QButtonGroup(this);
    left->addWidget(m_methods);
    left->addStretch();

    auto *right = new QWidget(content);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    auto *summary = new QFrame(right);
    AppTheme::setVariant(summary, QStringLiteral("card"));
    auto *summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addWidget(checkoutLabel(QStringLiteral("ยอดชำระทั้งหมด"), QStringLiteral("subtitle"), summary));
    m_due = checkoutLabel(QString(), QStringLiteral("headline"), summary);
    m_due->setObjectName(QStringLiteral("checkoutDue"));
    summaryLayout->addWidget(m_due);
    m_paidLine = checkoutLabel(QString(), QStringLiteral("muted"), summary);
    m_paidLine->setObjectName(QStringLiteral("checkoutPaid"));
    // Its room is kept while nothing is paid, so the first payment does not move the buttons
    // below it from under the cashier's next tap.
    QSizePolicy paidRoom = m_paidLine->sizePolicy();
    paidRoom.setRetainSizeWhenHidden(true);
    m_paidLine->setSizePolicy(paidRoom);
    summaryLayout->addWidget(m_paidLine);
    rightColumn->addWidget(summary);

    rightColumn->addWidget(checkoutLabel(QStringLiteral("ยอดกดด่วน"), QStringLiteral("section"), right));
    m_presets = new QWidget(right);
    m_presets->setObjectName(QStringLiteral("checkoutPresets"));
    // Must stay a QGridLayout, since rebuildPresets casts it back without a check.
    new QGridLayout(m_presets);
    rightColumn->addWidget(m_presets);

    auto *amountRow = new QHBoxLayout();
    m_amount = new QLineEdit(right);
    m_amount->setObjectName(QStringLiteral("checkoutAmount"));
    m_amount->setPlaceholderText(QStringLiteral("Amount Received (฿)"));
    // Digits, then optionally a point with up to two decimals: "120", "120." and "120.50" are
    // accepted, while "-3", ".5" and "120.505" cannot be typed.
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d+(\\.\\d{0,2})?")), m_amount));
    // textEdited is sent for the user's typing but not for setText, so refresh can write the field
    // without its text coming back here as an edit.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) { m_state->editAmount(text); });
    BarcodeKeyboardWidget::keepKeysFrom(m_amount);
    amountRow->addWidget(m_amount, 1);
    m_addPayment = new QPushButton(QStringLiteral("เพิ่มการชำระ"), right);
    m_addPayment->setObjectName(QStringLiteral("checkoutAddPayment"));
    connect(m_addPayment, &QPushButton::clicked, this, [this] { core::runDetached(m_state->addPayment(), kOwner); });
    amountRow->addWidget(m_addPayment);
    rightColumn->addLayout(amountRow);
    m_amountError = checkoutLabel(QString(), QStringLiteral("error"), right);
    m_amountError->setObjectName(QStringLiteral("checkoutAmountError"));
    m_amountError->hide();
    rightColumn->addWidget(m_amountError);

    m_change = checkoutLabel(QString(), QStringLiteral("success"), right);
    m_change->setObjectName(QStringLiteral("checkoutChange"));
    rightColumn->addWidget(m_change);

    rightColumn->addWidget(checkoutLabel(QStringLiteral("Added Payments"), QStringLiteral("section"), right));
    m_paymentsPanel = new QWidget(right);
    m_paymentsPanel->setObjectName(QStringLiteral("checkoutPayments"));
    new QVBoxLayout(m_paymentsPanel);
    m_paymentsPanel->layout()->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(m_paymentsPanel);
    rightColumn->addStretch();

    m_confirm = new QPushButton(QStringLiteral("ยืนยันการชำระ"), right);
    m_confirm->setObjectName(QStringLiteral("checkoutConfirm"));
    m_confirm->setMinimumHeight(AppTheme::kProminentButtonHeight);
    // The result of confirm is of no use to the button; the QR flows are the ones that read it.
    connect(m_confirm, &QPushButton::clicked, this, [this] { core::runDetached(confirm(), kOwner); });
    rightColumn->addWidget(m_confirm);

    // Stretch factors 3 and 7: of 1000 free pixels the methods get about 300 and the amounts about
    // 700.
    panes->addWidget(leftCard, 3);
    panes->addWidget(right, 7);
}

// Acts when the width crosses kPhoneWidth: 599 is a phone, 600 is not. m_phone starts false, which
// matches the side-by-side direction and the placeholder set in buildLayout, so a wide first size
// needs no work.
void CheckoutScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool phone = event->size().width() < kPhoneWidth;
    if (phone == m_phone)
        return;
    m_phone = phone;
    if (auto *panes = qobject_cast<QBoxLayout *>(m_methods->parentWidget()->parentWidget()->layout()))
        panes->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_amount->setPlaceholderText(phone ? QStringLiteral("Enter Amount (฿)") : QStringLiteral("Amount Received (฿)"));
}

// Runs on every change of the state, also in the middle of typing, so it must leave alone whatever
// the user is touching unless its value really differs.
void CheckoutScreen::refresh()
{
    const double due = m_state->amountDue();
    const double paid = m_state->paid();
    m_due->setText(baht(due));
    m_paidLine->setVisible(paid > 0);
    m_paidLine->setText(
        QStringLiteral("Paid: ") + baht(paid) + QStringLiteral("    Remaining: ") + baht(m_state->remainder()));
    // setText moves the cursor to the end. While the user types, both texts are normally equal and
    // the cursor stays put; a preset or a reset makes them differ and is written.
    if (m_amount->text() != m_state->amountText())
        m_amount->setText(m_state->amountText());
    m_amountError->setVisible(m_state->amountError().has_value());
    m_amountError->setText(m_state->amountError().value_or(QString()));
    // nullopt means there is no change to show; the zero in value_or merely fills the hidden
    // label.
    const std::optional<double> change = m_state->changeAmount();
    m_change->setVisible(change.has_value());
    m_change->setText(QStringLiteral("เงินทอน ") + baht(change.value_or(0)));
    m_addPayment->setVisible(m_state->addButtonShown());
    m_confirm->setEnabled(m_state->canConfirm());
    m_confirm->setText(m_cart.isProcessing() || m_state->isCheckingOut() ? QStringLiteral("กำลังบันทึก…")
                                                                         : QStringLiteral("ยืนยันการชำระ"));
    rebuildMethods();
    // The preset buttons depend on the exact amount alone. m_presetsFor starts at -1, so a first
    // amount of 250 builds them, and they then stay until the amount becomes, say, 150.
    if (m_presetsFor != m_state->exactAmount())
        rebuildPresets();
    rebuildPayments();
}

void CheckoutScreen::rebuildMethods()
{
    QLayout *layout = m_methods->layout();
    const QList<PaymentMethod> &methods = m_cart.paymentMethods();
    const std::optional<PaymentMethod> &selected = m_state->selectedMethod();
    // Rebuilt only when the list changed; otherwise the marks follow the selection.
    if (m_methodGroup->buttons().size() != methods.size() || methods.isEmpty()) {
        // Old buttons live on until the event loop deletes them, so they must leave the group
        // first; otherwise they would still be counted and paired with the new methods. buttons()
        // returns a copy, so removing inside the loop is fine.
        for (QAbstractButton *button : m_methodGroup->buttons())
            m_methodGroup->removeButton(button);
        checkoutClearLayout(layout);
        if (methods.isEmpty())
            layout->addWidget(
                checkoutLabel(QStringLiteral("ไม่มีวิธีการชำระที่สามารถใช้ได้"), QStringLiteral("muted"), m_methods));
        for (const PaymentMethod &method : methods) {
            auto *choice = new QRadioButton(method.name, m_methods);
            // An inactive method stays in the list but cannot be tapped.
            choice->setEnabled(method.isActive);
            choice->setMinimumHeight(AppTheme::kTouchTarget);
            m_methodGroup->addButton(choice);
            layout->addWidget(choice);
            connect(choice, &QRadioButton::clicked, this, [this, method] { m_state->selectMethod(method); });
        }
    }
    const QList<QAbstractButton *> buttons = m_methodGroup->buttons();
    // Button i belongs to method i, because both follow the order of the list. setChecked does not
    // emit clicked, so marking the selection does not call selectMethod again.
    for (qsizetype i = 0; i < buttons.size() && i < methods.size(); ++i)
        buttons[i]->setChecked(selected && selected->id == methods[i].id);
}

void CheckoutScreen::rebuildPresets()
{
    auto *grid = static_cast<QGridLayout *>(m_presets->layout());
    checkoutClearLayout(grid);
    const double exact = m_state->exactAmount();
    // Remembered for the comparison in refresh, which skips this rebuild while the amount stays
    // the same.
    m_presetsFor = exact;
    const QList<double> amounts = m_state->presetAmounts();
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        const double value = amounts[i];
        auto *button = new QPushButton(CheckoutState::presetLabel(value, exact), m_presets);
        AppTheme::setVariant(button, QStringLiteral("secondary"));
        button->setMinimumHeight(AppTheme::kControlHeight);
        connect(button, &QPushButton::clicked, this, [this, value] { m_state->tapPreset(value); });
        // Four buttons to a row: index 5 lands in row 1, column 1.
        grid->addWidget(button, int(i / 4), int(i % 4));
    }
}

void CheckoutScreen::rebuildPayments()
{
    QLayout *layout = m_paymentsPanel->layout();
    checkoutClearLayout(layout);
    const QList<Payment> &payments = m_cart.payments();
    for (qsizetype i = 0; i < payments.size(); ++i) {
        auto *card = new QFrame(m_paymentsPanel);
        AppTheme::setVariant(card, QStringLiteral("card"));
        auto *row = new QHBoxLayout(card);
        row->addWidget(checkoutLabel(payments[i].methodName, QStringLiteral("strong"), card), 1);
        row->addWidget(checkoutLabel(baht(payments[i].amount), QStringLiteral("value"), card));
        auto *remove = new QPushButton(QStringLiteral("ลบ"), card);
        remove->setObjectName(QStringLiteral("checkoutRemovePayment"));
        AppTheme::setVariant(remove, QStringLiteral("danger-outlined"));
        // The button carries the payment's position, which also tells apart two payments by the
        // same method. Positions shift on removal: once row 0 is gone, the former row 1 has to
        // answer as 0, so the rows are rebuilt on each refresh.
        connect(remove, &QPushButton::clicked, this, [this, i] { m_state->removePayment(i); });
        row->addWidget(remove);
        layout->addWidget(card);
    }
}

QCoro::Task<bool> CheckoutScreen::confirm()
{
    // Taken before the wait, since the page may be destroyed while the checkout runs. Afterwards
    // the guard decides whether this may be touched; the result is returned either way.
    auto alive = core::aliveGuard(this);
    const bool recorded = co_await m_state->handleCheckout();
    if (recorded && alive) {
        if (core::Navigator *navigator = core::Navigator::of(this))
            navigator->pop();
    }
    co_return recorded;
}

// The sale is taken by value, so it lives in the coroutine's frame and not with the caller while
// printing waits.
QCoro::Task<void> CheckoutScreen::printAfterSale(Sale sale)
{
    auto alive = core::aliveGuard(this);
    CheckoutReceipt::Links links;
    links.settings = &m_scope.get<SettingsProvider>();
    links.printSettings = &m_scope.get<PrintSettingsProvider>();
    links.printers = &m_scope.get<PrinterProvider>();
    links.shifts = &m_scope.get<ShiftProvider>();
    const SaleReprint::Notice notice
        = co_await CheckoutReceipt::print(std::move(sale), std::move(links), this, core::Clock::now());
    // Showing a notice needs the page, so it is dropped when the page is gone. Kinds other than
    // warning and error show nothing.
    if (!alive)
        co_return;
    // The message lives on the window, so it stays while the checkout closes.
    if (notice.kind == SaleReprint::Notice::Kind::warning)
        core::showSnack(this, notice.text, core::SnackBarHost::Kind::Warning, 5000);
    else if (notice.kind == SaleReprint::Notice::Kind::error)
        core::showSnack(this, notice.text, core::SnackBarHost::Kind::Error, 5000);
}
