/*
 * Builds the tool column once and then keeps it in step with the cart, the shift and the settings,
 * through one refresh method for each. A button press calls a provider or opens a dialog; the
 * panel doesn't redraw itself at that point but waits for the provider's changed signal. Actions
 * that wait for something run as detached coroutines, and those that use the panel after the wait
 * first check that it still exists. Discount cards are deleted and rebuilt from the cart's list,
 * so removing one is put off until its own click is over.
 */
#include "screens/selling/special_tool_panel.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "screens/quotations/create_quotation_dialog.h"
#include "screens/selling/discount_dialog.h"
#include "screens/selling/held_bills_screen.h"
#include "screens/selling/open_drawer_dialog.h"
#include "screens/selling/pricelist_selector.h"
#include "screens/selling/worker_selection.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/customer_selection_dropdown_new.h"
#include "widgets/dialogs/point_redemption_dialog.h"
#include "widgets/drawer_cash_dialog.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/shift_widgets.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Its class name is also passed along with each detached task started in this panel.
const core::Logger kLog { QStringLiteral("SpecialToolPanel") };
using Kind = core::SnackBarHost::Kind;

// Gives the tool buttons one height and icon colour. The caller adds the click and, where wanted,
// a variant; the parent owns the button.
QPushButton *toolButton(const QString &text, const QString &icon, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedHeight(AppTheme::kControlHeight);
    button->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    return button;
}

} // namespace

SpecialToolPanel::SpecialToolPanel(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_cart(scope.get<CartProvider>())
    , m_shifts(scope.get<ShiftProvider>())
    , m_settings(scope.get<SettingsProvider>())
{
    // The scope and the three providers are held as references, so they must outlive the panel.
    setObjectName(QStringLiteral("toolColumn"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::kGap, AppTheme::kGap, AppTheme::kGap, AppTheme::kGap);

    // ---- The upper half: the sale's choices and actions, scrolling when they do not fit.
    const PageScaffold::Column upperColumn = PageScaffold::scrollingColumn(this);
    QWidget *upper = upperColumn.content;
    m_upper = upperColumn.layout;
    m_upper->setContentsMargins(0, 0, 0, 0);
    m_upper->setSpacing(AppTheme::kGap);
    m_upper->addWidget(shiftui::label(QStringLiteral("เครื่องมือ"), QStringLiteral("title"), upper));
    // Also serves as the anchor for the worker dropdown, which refreshSettings() inserts directly
    // below it.
    m_choices = new QWidget(upper);
    auto *choiceRow = new QHBoxLayout(m_choices);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    m_pricelists = new PricelistSelector(scope, m_choices);
    // The stretch factors 6 and 4 give the customer choice roughly three fifths of the row and the
    // price list the rest.
    choiceRow->addWidget(new CustomerSelectionDropdownNew(scope, m_choices), 6);
    choiceRow->addWidget(m_pricelists, 4);
    m_upper->addWidget(m_choices);

    auto *grid = new QGridLayout;
    grid->setSpacing(AppTheme::kGap);
    m_hold = toolButton(TranslationExtension::tr(QStringLiteral("hold_bill")), QStringLiteral("pause_circle"),
        QStringLiteral("holdBillButton"), upper);
    AppTheme::setVariant(m_hold, QStringLiteral("warning"));
    // A clicked signal can't await a coroutine, so the task is started detached and runs on after
    // the handler returns.
    connect(m_hold, &QPushButton::clicked, this, [this] { core::runDetached(_holdCurrentBill(), kLog.className()); });
    m_heldBills = toolButton(TranslationExtension::tr(QStringLiteral("held_bills")), QStringLiteral("bookmark"),
        QStringLiteral("heldBillsButton"), upper);
    connect(m_heldBills, &QPushButton::clicked, this, &SpecialToolPanel::_navigateToHeldBills);
    // The badge is a child of the button and in no layout, so placeBadge() has to set its size and
    // position.
    m_badge = new QLabel(m_heldBills);
    m_badge->setObjectName(QStringLiteral("heldBillsBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(20, 20);
    AppTheme::setVariant(m_badge, QStringLiteral("badge"), QStringLiteral("error"));
    // The grid decides the button's width, so the badge must be moved again at each resize;
    // eventFilter() does that.
    m_heldBills->installEventFilter(this);
    m_clear = toolButton(TranslationExtension::tr(QStringLiteral("clear_cart")), QStringLiteral("delete_sweep"),
        QStringLiteral("clearCartButton"), upper);
    AppTheme::setVariant(m_clear, QStringLiteral("danger"));
    connect(
        m_clear, &QPushButton::clicked, this, [this] { core::runDetached(_showClearCartDialog(), kLog.className()); });
    m_points = toolButton(QStringLiteral("ใช้แต้ม"), QStringLiteral("stars"), QStringLiteral("pointsButton"), upper);
    connect(m_points, &QPushButton::clicked, this, &SpecialToolPanel::_showPointRedemptionDialog);
    m_money
        = toolButton(QStringLiteral("จัดการเงิน"), QStringLiteral("payments"), QStringLiteral("drawerCashButton"), upper);
    connect(m_money, &QPushButton::clicked, this, &SpecialToolPanel::_showDrawerCashDialog);
    m_drawer
        = toolButton(QStringLiteral("เปิดลิ้นชัก"), QStringLiteral("inbox"), QStringLiteral("openDrawerButton"), upper);
    connect(m_drawer, &QPushButton::clicked, this, &SpecialToolPanel::_showOpenDrawerDialog);
    grid->addWidget(m_hold, 0, 0);
    grid->addWidget(m_heldBills, 0, 1);
    grid->addWidget(m_clear, 1, 0);
    grid->addWidget(m_points, 1, 1);
    grid->addWidget(m_money, 2, 0);
    grid->addWidget(m_drawer, 2, 1);
    // Equal stretch keeps the two columns equally wide where the texts allow it, whatever the
    // length of the translated labels.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    m_upper->addLayout(grid);
    m_quotation = toolButton(QStringLiteral("สร้างใบเสนอราคา"), QStringLiteral("request_quote"),
        QStringLiteral("createQuotationButton"), upper);
    connect(m_quotation, &QPushButton::clicked, this,
        [this] { core::runDetached(_showCreateQuotationDialog(), kLog.className()); });
    m_upper->addWidget(m_quotation);
    // Takes up the spare height, so the controls stay together at the top.
    m_upper->addStretch(1);
    // This half and the discount half below are both added with stretch 1, so they share the free
    // height equally.
    column->addWidget(upperColumn.scroll, 1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setVariant(divider, QStringLiteral("divider"));
    column->addWidget(divider);

    // ---- The lower half: the sale's discounts.
    auto *lower = new QWidget(this);
    auto *lowerColumn = new QVBoxLayout(lower);
    lowerColumn->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    header->addWidget(shiftui::label(QStringLiteral("ส่วนลดและโปรโมชั่น"), QStringLiteral("strong"), lower), 1);
    m_discount = toolButton(
        QStringLiteral("เพิ่มส่วนลด"), QStringLiteral("local_offer"), QStringLiteral("addDiscountButton"), lower);
    AppTheme::setVariant(m_discount, QStringLiteral("success"));
    connect(m_discount, &QPushButton::clicked, this, &SpecialToolPanel::_showDiscountDialog);
    header->addWidget(m_discount);
    lowerColumn->addLayout(header);
    auto *listScroll = new QScrollArea(lower);
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    auto *listInner = new QWidget(listScroll);
    m_discountList = new QVBoxLayout(listInner);
    m_discountList->setContentsMargins(0, 0, 0, 0);
    m_noDiscounts = new QWidget(listInner);
    m_noDiscounts->setObjectName(QStringLiteral("noDiscounts"));
    auto *emptyColumn = new QVBoxLayout(m_noDiscounts);
    auto *offer = new QLabel(m_noDiscounts);
    offer->setAlignment(Qt::AlignCenter);
    offer->setPixmap(CustomIcons::materialIcon(QStringLiteral("local_offer"), 40, QColor(AppTheme::kTextHint)));
    emptyColumn->addWidget(offer);
    auto *none = shiftui::label(QStringLiteral("ยังไม่มีส่วนลด"), QStringLiteral("muted"), m_noDiscounts);
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    // The notice goes in first and stays there even while hidden; rebuildDiscounts() counts on it
    // when placing cards between it and the stretch that follows.
    m_discountList->addWidget(m_noDiscounts);
    m_discountList->addStretch(1);
    listScroll->setWidget(listInner);
    lowerColumn->addWidget(listScroll, 1);
    column->addWidget(lower, 1);

    // The signals report only later changes, so each refresh is also called once here to show the
    // present state. That must follow the creation of all the widgets, since the refresh methods
    // use them unchecked.
    connect(&m_cart, &core::ChangeNotifier::changed, this, &SpecialToolPanel::refreshCart);
    connect(&m_shifts, &core::ChangeNotifier::changed, this, &SpecialToolPanel::refreshShift);
    connect(&m_settings, &core::ChangeNotifier::changed, this, &SpecialToolPanel::refreshSettings);
    refreshCart();
    refreshShift();
    refreshSettings();
}

void SpecialToolPanel::refreshCart()
{
    // Holding, clearing, discounting and quoting all act on the bill's lines, so an empty cart
    // disables the four buttons.
    const bool hasLines = !m_cart.items().isEmpty();
    m_hold->setEnabled(hasLines);
    m_clear->setEnabled(hasLines);
    m_discount->setEnabled(hasLines);
    m_quotation->setEnabled(hasLines);
    // Points follow the customer alone: a chosen customer may redeem before anything is scanned.
    m_points->setEnabled(m_cart.selectedCustomer().has_value());
    const bool held = m_cart.hasHeldBills();
    m_heldBills->setIcon(
        CustomIcons::materialIcon(held ? QStringLiteral("bookmark") : QStringLiteral("bookmark_border"),
            AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    AppTheme::setVariant(m_heldBills, held ? QString() : QStringLiteral("secondary"));
    // The text is set before placeBadge(), because the badge's width is worked out from it.
    m_badge->setText(QString::number(m_cart.heldBillsCount()));
    m_badge->setVisible(held);
    placeBadge();
    // Called on each cart change, including those that leave the discounts alone; the method
    // itself decides whether the cards need rebuilding.
    rebuildDiscounts();
}

// Puts the badge in the button's top right corner. On a button 150 pixels wide, a badge 26 pixels
// wide lands at x = 124. A longer number widens the badge to the left, while its right edge stays
// on the button's edge.
void SpecialToolPanel::placeBadge()
{
    m_badge->adjustSize();
    // Never smaller than 20 by 20, so that a single digit doesn't make a thin badge.
    m_badge->resize(std::max(20, m_badge->width()), std::max(20, m_badge->height()));
    m_badge->move(m_heldBills->width() - m_badge->width(), 0);
    m_badge->raise();
}

bool SpecialToolPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_heldBills && event->type() == QEvent::Resize)
        placeBadge();
    // The event is only observed: passing it on to the base class lets the button still handle its
    // own resize.
    return QWidget::eventFilter(watched, event);
}

// Managing the drawer's cash and opening the drawer both need an open shift, and without one
// neither button can be pressed.
void SpecialToolPanel::refreshShift()
{
    const bool shift = m_shifts.currentShift().has_value();
    m_money->setEnabled(shift);
    m_drawer->setEnabled(shift);
}

void SpecialToolPanel::refreshSettings()
{
    // Quotations are offered only where the shop turned them on, written exactly "enabled".
    m_quotation->setVisible(m_settings.getSettingValue(QStringLiteral("use_quotation")) == QStringLiteral("enabled"));
    const bool workerMode = m_settings.workerMode();
    // The pointer records whether the dropdown exists, so repeated settings changes with the same
    // mode neither add a second one nor recreate the one shown.
    if (workerMode && !m_worker) {
        m_worker = new WorkerSelectionDropdown(m_scope, m_choices->parentWidget());
        // The position is looked up rather than fixed, which puts the dropdown between the choices
        // and the button grid even if items are added above.
        m_upper->insertWidget(m_upper->indexOf(m_choices) + 1, m_worker);
    } else if (!workerMode && m_worker) {
        // Deleting the widget also takes it out of the layout. The pointer must be cleared as
        // well, or the next switch to worker mode would find it set and create nothing.
        delete m_worker;
        m_worker = nullptr;
    }
}

// Compares what the cards show with the cart's discounts and rebuilds all of them on any
// difference in text, amount, order or number. Removing one of two identical discounts still
// counts, because the list gets shorter.
void SpecialToolPanel::rebuildDiscounts()
{
    const QList<Discount> &discounts = m_cart.discounts();
    QList<std::pair<QString, double>> shown;
    for (const Discount &discount : discounts)
        shown.append({ discount.description, discount.amount });
    // With no discounts at the start both lists are empty and this returns at once; the notice is
    // then visible simply because it was never hidden.
    if (shown == m_shownDiscounts && m_discountCards.size() == discounts.size())
        return;
    m_shownDiscounts = shown;
    // The cards go immediately, not through deleteLater(), so this must not run inside a click on
    // one of them; removeDiscountAt() sees to that.
    for (QWidget *card : std::as_const(m_discountCards))
        delete card;
    m_discountCards.clear();
    m_noDiscounts->setVisible(discounts.isEmpty());
    QWidget *inner = m_noDiscounts->parentWidget();
    for (qsizetype i = 0; i < discounts.size(); ++i) {
        auto *card = new QFrame(inner);
        card->setObjectName(QStringLiteral("discountCard"));
        AppTheme::setVariant(card, QStringLiteral("card"));
        auto *row = new QHBoxLayout(card);
        auto *badge = new QLabel(card);
        badge->setPixmap(
            CustomIcons::materialIcon(QStringLiteral("discount"), AppTheme::kBarIconSize, QColor(AppTheme::kSuccess)));
        row->addWidget(badge);
        auto *texts = new QVBoxLayout;
        auto *title = shiftui::label(discounts.at(i).description, QStringLiteral("strong"), card);
        title->setObjectName(QStringLiteral("discountTitle"));
        texts->addWidget(title);
        auto *amount = shiftui::label(
            QStringLiteral("฿") + numfmt::formatGrouped(discounts.at(i).amount, 2), QStringLiteral("caption"), card);
        amount->setObjectName(QStringLiteral("discountAmount"));
        texts->addWidget(amount);
        row->addLayout(texts, 1);
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("removeDiscountButton"));
        remove->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
        remove->setIcon(
            CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
        // The index is fixed when the card is made. It stays right because a change in the list
        // rebuilds the cards and so renews their indexes.
        connect(remove, &QToolButton::clicked, this, [this, i] { removeDiscountAt(i); });
        row->addWidget(remove);
        // Slot 0 belongs to the notice, so discount 0 goes to slot 1 and discount 2 to slot 3, all
        // ahead of the closing stretch.
        m_discountList->insertWidget(int(i) + 1, card);
        m_discountCards.append(card);
    }
}

// Removing a discount makes the cart signal a change, which leads through refreshCart() to the
// deletion of all the cards. Done directly, that would destroy the clicked button while its signal
// is still being delivered.
void SpecialToolPanel::removeDiscountAt(qsizetype index)
{
    // The cart notifies, and the list is rebuilt after the click has been handled.
    core::afterFrame(this, [this, index] { m_cart.removeDiscount(index); });
}

QCoro::Task<void> SpecialToolPanel::_holdCurrentBill()
{
    // The panel may be closed while the cart is working, so the pointer is checked before the
    // message is shown on it.
    const QPointer<SpecialToolPanel> self(this);
    CartProvider &cart = m_cart;
    const bool held = co_await cart.holdCurrentBill();
    if (!self)
        co_return;
    if (held)
        core::showSnack(this, TranslationExtension::tr(QStringLiteral("bill_held_success")), Kind::Success, 2000);
    else
        core::showSnack(this, cart.errorMessage().value_or(QStringLiteral("Error occurred")), Kind::Error, 3000);
}

void SpecialToolPanel::_navigateToHeldBills()
{
    // Without a navigator above the panel no screen is created and the press does nothing.
    if (core::Navigator *navigator = core::Navigator::of(this))
        navigator->push(new HeldBillsScreen(m_scope));
}

QCoro::Task<void> SpecialToolPanel::_showClearCartDialog()
{
    questionkit::Question question;
    question.objectName = QStringLiteral("clearCartDialog");
    question.title = TranslationExtension::tr(QStringLiteral("clear_cart_title"));
    question.text = TranslationExtension::tr(QStringLiteral("clear_cart_confirm"));
    question.cancelLabel = TranslationExtension::tr(QStringLiteral("cancel"));
    question.confirmLabel = TranslationExtension::tr(QStringLiteral("clear"));
    // The panel is the dialog's parent, so closing the panel takes the dialog with it; the wait
    // below can therefore end with the panel gone.
    auto *dialog = new QuestionDialog(question, this);
    const QPointer<SpecialToolPanel> self(this);
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (!self || !yes)
        co_return;
    // Counted before clearing starts, as the cart may be empty afterwards and the log entry would
    // then be left out. The cart can also have emptied while the question was open, in which case
    // nothing is logged.
    const qsizetype lines = m_cart.items().size();
    // Not awaited, so the log entry doesn't wait for the clearing to finish.
    core::runDetached(m_cart.clearCartByHand(), kLog.className());
    if (lines >= 1)
        core::runDetached(_logClearedBill(), kLog.className());
}

QCoro::Task<void> SpecialToolPanel::_logClearedBill()
{
    // Holders of the application: the record goes out even if the panel is gone by then.
    DubiousLogProvider &logs = m_scope.get<DubiousLogProvider>();
    const SettingsProvider *settings = &m_settings;
    // Clearing needs lines in the cart but no open shift, so the entry may carry no shift id. The
    // id is read before the wait, and nothing of the panel is used after it.
    const std::optional<qint64> shiftId
        = m_shifts.currentShift() ? std::optional<qint64>(m_shifts.currentShift()->id) : std::nullopt;
    co_await logs.logIfEnabled(settings, QStringLiteral("กดล้างบิล"), QStringLiteral("clear_bill_items"), shiftId,
        std::nullopt, std::nullopt, QStringLiteral("Failed to log clear cart: "));
}

// Uses nothing of the panel after the wait, so it needs no check that the panel still exists.
QCoro::Task<void> SpecialToolPanel::_showCreateQuotationDialog()
{
    // The dialog clears the cart itself once the quotation is created.
    co_await CreateQuotationDialog::open(m_scope, this);
}

void SpecialToolPanel::_showPointRedemptionDialog()
{
    PointRedemptionDialog::open(this, m_scope);
}

void SpecialToolPanel::_showDrawerCashDialog()
{
    DrawerCashDialog::show(m_scope, this);
}

void SpecialToolPanel::_showOpenDrawerDialog()
{
    OpenDrawerDialog::show(m_scope, this);
}

// The dialog gets the cart and hands nothing back here; a discount it adds appears as a card once
// the cart signals the change.
void SpecialToolPanel::_showDiscountDialog()
{
    DiscountDialog::show(m_cart, this);
}
