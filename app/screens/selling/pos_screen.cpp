/*
 * Builds the selling counter and joins scanning, the product grid, the cart panel and the tools to
 * the shared providers. Products that are tapped, picked as a variant or found by search go
 * through onProductTap to the scan state, which can call back for messages, serial numbers, a
 * weight or a new product. Start-up runs in later turns: loads, held bills, then a sale left
 * pending. The counter's own messages pass through one queue, where m_shown marks the message in
 * sight and m_messageTimer brings the next. Provider signals redraw the bar and the category
 * picker.
 */
#include "screens/selling/pos_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/pins/product_pin_provider.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/sales/sale_reprint.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "screens/checkout/checkout_screen.h"
#include "screens/selling/auto_product_creation_dialog.h"
#include "screens/selling/cart_panel.h"
#include "screens/selling/counter_body.h"
#include "screens/selling/customer_display_button.h"
#include "screens/selling/product_grid.h"
#include "screens/selling/product_grid_model.h"
#include "screens/selling/product_group_variant_dialog.h"
#include "screens/selling/product_search_dialog.h"
#include "screens/selling/serial_number_input.h"
#include "screens/selling/special_tool_panel.h"
#include "screens/selling/stock_view_dialog.h"
#include "screens/selling/weight_dialog.h"
#include "screens/shifts/shift_summary_screen.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const core::Logger kLog { QStringLiteral("POSScreen") };
using Kind = core::SnackBarHost::Kind;
// How long a message about a sale an earlier run left pending stays.
constexpr int kPendingMessageMs = 8000;
// How long the notice stays that a points redemption was taken back.
constexpr int kPointsDroppedMs = 4000;

// Starts a task nobody waits for, under this screen's name. A task started this way may outlive
// the screen, so it has to guard its own use of it after a wait.
void detached(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), QStringLiteral("POSScreen"));
}

} // namespace

// Makes the widgets first and connects the provider signals that redraw them afterwards, so no
// redraw can meet a null button or picker. The slow work is left to the later turns at the end.
POSScreen::POSScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_cart(scope.get<CartProvider>())
    , m_products(scope.get<ProductProvider>())
    , m_categoryProvider(scope.get<CategoryProvider>())
    , m_settings(scope.get<SettingsProvider>())
    , m_pins(scope.get<ProductPinProvider>())
    , m_shifts(scope.get<ShiftProvider>())
    , m_scan(new CounterScanState(*this, m_cart, m_products, scope.get<WeightScaleProvider>(), this))
{
    setObjectName(QStringLiteral("posScreen"));
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        // The shown message must be cleared before asking for the next. _showNext returns early on
        // an empty queue, and a message still marked as shown would make _enqueue hold back
        // whatever comes later.
        m_shown.reset();
        _showNext();
    });
    connect(&m_cart, &core::ChangeNotifier::changed, this, &POSScreen::_dropCartMessages);
    // The cart's orange messages go through the counter's queue, clear of the total and the pay
    // button: the automatic promotions' hints and a points redemption taken back.
    connect(&m_cart, &CartProvider::promotionHints, this, [this](const QString &text) {
        _enqueueOnce({ text, int(Kind::Warning), CartUiContext::kPromotionHintMs });
    });
    connect(&m_cart, &CartProvider::pointsRedemptionDropped, this, [this](const QString &text) {
        _enqueueOnce({ text, int(Kind::Warning), kPointsDroppedMs });
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold
        = new PageScaffold(TranslationExtension::tr(QStringLiteral("pos")), PageScaffold::Options { false, false });
    // Codes from the reader go to scanInOrder, unlike onBarcodeScanned, which waits for a single
    // scan. The wedge is wrapped around the whole scaffold.
    m_wedge = new BarcodeKeyboardWidget(
        scaffold, [this](const QString &code) { m_scan->scanInOrder(code); }, this);
    m_wedge->setObjectName(QStringLiteral("wedge"));
    outer->addWidget(m_wedge);

    QToolButton *menu = scaffold->addLeadingAction(QStringLiteral("menu"), QStringLiteral("เมนูทั้งหมด"));
    connect(menu, &QToolButton::clicked, this, [this] { FullScreenMenuOverlay::show(this); });
    m_displayButton = scaffold->addAction(QStringLiteral("tv_off"), QStringLiteral("ไม่พบจอที่สอง"));
    m_displayButton->setObjectName(QStringLiteral("customerDisplayButton"));
    new CustomerDisplayButton(m_displayButton, m_cart, [this](const QString &text) { showSuccessMessage(text); });
    // Made without text or icon; _rebuildBar writes the caption, which depends on the tax setting
    // and the width.
    m_vatBadge = scaffold->addAction(QString(), QString());
    m_vatBadge->setObjectName(QStringLiteral("vatBadge"));
    m_vatBadge->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_vatBadge->setFocusPolicy(Qt::NoFocus);
    m_stockButton = listpage::addBarButton(scaffold, QStringLiteral("inventory_2"), QStringLiteral("ดูสต็อกสินค้า"),
        QStringLiteral("stockViewButton"), this, [this] { StockViewDialog::show(m_scope, this); });
    m_closeShift = listpage::addBarButton(scaffold, QStringLiteral("logout"),
        TranslationExtension::tr(QStringLiteral("close_shift")), QStringLiteral("closeShiftButton"), this, [this] {
            // Looked at again on the click, because the button's visibility dates from the last
            // redraw of the bar.
            if (!m_shifts.currentShift()) {
                showErrorMessage(QStringLiteral("ไม่พบข้อมูลกะที่เปิดอยู่"));
                return;
            }
            ShiftSummaryScreen::openForCurrentShift(m_scope, this);
        });
    m_scannerSign = scaffold->addAction(QStringLiteral("qr_code_scanner"), QString());
    m_scannerSign->setObjectName(QStringLiteral("scannerReadySign"));
    m_scannerSign->setText(QStringLiteral("พร้อมสแกน"));
    m_scannerSign->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_scannerSign->setFocusPolicy(Qt::NoFocus);

    QWidget *body = scaffold->body();
    QVBoxLayout *bodyLayout = scaffold->bodyLayout();
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QWidget(body);
    strip->setFixedHeight(60);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(AppTheme::kGap, AppTheme::kGap, AppTheme::kGap, AppTheme::kGap);
    m_categories = new QComboBox(strip);
    m_categories->setObjectName(QStringLiteral("categoryPicker"));
    m_search = new QLineEdit(strip);
    m_search->setObjectName(QStringLiteral("productSearchField"));
    m_search->setPlaceholderText(TranslationExtension::tr(QStringLiteral("placeholder_search_products")));
    m_search->setClearButtonEnabled(true);
    auto *searchButton = new QPushButton(QStringLiteral("ค้นหาสินค้า"), strip);
    searchButton->setObjectName(QStringLiteral("openProductSearch"));
    stripLayout->addWidget(m_categories, 3);
    stripLayout->addWidget(m_search, 3);
    stripLayout->addWidget(searchButton, 1);
    stripLayout->addStretch(3);
    bodyLayout->addWidget(strip);
    // Each change of the text goes to the product provider at once, so the filter follows the
    // typing without a button.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_products.setSearchQuery(text); });
    connect(searchButton, &QPushButton::clicked, this, &POSScreen::openProductSearch);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // _rebuildCategories can select an entry without setting the filter again. The item data tells
    // the entries apart: no value clears the filters, -1 stands for the favourites and another
    // number is a category id. An id that is no longer in the list changes nothing.
    connect(m_categories, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_categories->itemData(index);
        if (!value.isValid() || value.isNull()) {
            m_products.clearAllFilters();
        } else if (value.toLongLong() == -1) {
            m_products.setFavoriteFilter(m_pins.filledPins());
        } else {
            for (const Category &c : m_categoryProvider.categories())
                if (c.id == value.toLongLong()) {
                    m_products.setSelectedCategory(c);
                    break;
                }
        }
    });

    m_model = new ProductGridModel(m_products, &m_cart, &m_settings, &scope.get<StockQuantityProvider>(), this);
    m_grid = new ProductGrid(
        m_model, [this](const Product &p) { onProductTap(p); }, body);
    m_grid->setGroupTap([this](const ProductGroup &group) {
        // A variant picked in the dialog goes the same way as a tap on a single product.
        ProductGroupVariantDialog::openFor(
            group, *m_model, [this](const Product &p) { onProductTap(p); }, m_grid);
    });
    m_cartPanel = new CartPanel(
        scope, [this] { onCheckout(); }, body);
    // The tool column is made after the grid, the cart and the scanner, in a step of its own (see
    // below); its holder keeps its place meanwhile.
    auto *toolHolder = new QWidget(body);
    auto *toolLayout = new QVBoxLayout(toolHolder);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    m_body = new CounterBody(m_grid, m_cartPanel, toolHolder, body);
    bodyLayout->addWidget(m_body, 1);

    // Settings and shifts decide what the bar shows. The picker listens to the products as well as
    // the categories, because the filter it has to display lives in the product provider.
    connect(&m_settings, &core::ChangeNotifier::changed, this, &POSScreen::_rebuildBar);
    connect(&m_shifts, &core::ChangeNotifier::changed, this, &POSScreen::_rebuildBar);
    connect(&m_categoryProvider, &core::ChangeNotifier::changed, this, &POSScreen::_rebuildCategories);
    connect(&m_products, &core::ChangeNotifier::changed, this, &POSScreen::_rebuildCategories);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Coming back to the application prices the cart again; other changes of state are
        // ignored.
        if (state == Qt::ApplicationActive)
            detached(_recalculateCartIfNeeded());
    });
    // The signals report later changes only, so both are drawn once here from what the providers
    // hold already.
    _rebuildBar();
    _rebuildCategories();

    // The counter opens in steps, each on a later turn than the one before, so that the window
    // lays itself out and paints between them and no one step holds it long: the start-up (each
    // part without waiting for the one before), then the tool column.
    core::onLaterTurn(this, [this, toolHolder, toolLayout] {
        // loadData has to be started first. A QCoro task runs at once up to its first wait, and
        // that part hands the cart its settings and its UI context, which are then in place when
        // the two tasks below reach the cart.
        detached(loadData());
        detached(_initializeHeldBills());
        detached(_recalculateCartIfNeeded());
        core::onLaterTurn(this, [this, toolHolder, toolLayout] {
            // m_tools stays unset until this turn, so code that can run earlier must not count on
            // the panel.
            m_tools = new SpecialToolPanel(m_scope, toolHolder);
            toolLayout->addWidget(m_tools);
        });
    });
}

POSScreen::~POSScreen() = default;

// Works the whole bar out afresh from the settings, the shift and the width, and keeps nothing
// from the last time, so it can be called as often as needed.
void POSScreen::_rebuildBar()
{
    const bool narrow = isNarrow();
    const bool includes = m_settings.priceIncludesTax();
    m_vatBadge->setText(narrow ? (includes ? QStringLiteral("VAT In") : QStringLiteral("VAT Ex"))
                               : TranslationExtension::tr(includes ? QStringLiteral("price_includes_tax")
                                                                   : QStringLiteral("price_excludes_tax")));
    const auto &shift = m_shifts.currentShift();
    // Hidden both when there is no shift and when the current one is closed already.
    m_closeShift->setVisible(shift && shift->isOpen());
    m_displayButton->setVisible(!narrow);
    m_stockButton->setVisible(!narrow);
    m_scannerSign->setVisible(!narrow);
}

// Fills the picker anew and then selects the entry that matches the product provider's filter. The
// provider is the source here: the selection is derived from it and not written back.
void POSScreen::_rebuildCategories()
{
    // A nested call made while the list is being filled ends here, so entries are not cleared or
    // doubled halfway.
    if (m_updatingCategories)
        return;
    m_updatingCategories = true;
    m_categories->clear();
    // The order is fixed, since the code below relies on the favourites at index 0 and all
    // categories at 1; the categories start at 2. The -1 is stored as qint64 to match the value
    // read back when an entry is chosen.
    m_categories->addItem(TranslationExtension::tr(QStringLiteral("favorite_products")), qint64(-1));
    m_categories->addItem(TranslationExtension::tr(QStringLiteral("all_categories")), QVariant());
    for (const Category &c : m_categoryProvider.categories())
        m_categories->addItem(c.name, c.id);
    // Starts from all categories. If the selected category has left the list, findData gives -1
    // and max(1, -1) falls back to 1; the first category is found at 2 and max(1, 2) keeps it.
    int current = 1;
    if (m_products.filterMode() == u"favorites")
        current = 0;
    else if (m_products.filterMode() == u"category" && m_products.selectedCategory())
        current = std::max(1, m_categories->findData(m_products.selectedCategory()->id));
    m_categories->setCurrentIndex(current);
    m_updatingCategories = false;
}

// The width decides which buttons and which caption fit, so the bar is worked out again at the new
// size.
void POSScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _rebuildBar();
}

void POSScreen::showEvent(QShowEvent *event)
{
    // Done on showing and not in the constructor, where the screen may not yet stand in the window
    // that holds the message host.
    QWidget::showEvent(event);
    // Every message shown over the counter, its own or one a tool tells (a customer picked), leaves
    // the total and the pay button in sight.
    if (auto *bar = core::SnackBarHost::of(this))
        bar->keepClearOf(m_cartPanel);
}

// Hands the cart what it needs from this screen, loads products, categories, payment methods and
// pins, and then applies the first filter. The part up to the first wait runs within the caller's
// turn.
QCoro::Task<void> POSScreen::loadData()
{
    QPointer<POSScreen> self(this);
    ProductProvider &products = m_products;
    ProductPinProvider &pins = m_pins;
    // The cart's stock check reads the counter's stock on hand, and its refusals show here.
    CartUiContext context;
    context.owner = this;
    context.stockQuantities = &m_scope.get<StockQuantityProvider>();
    // The context's callbacks hold a guarded pointer because the cart belongs to the scope and may
    // keep them after the screen has gone; the error is then dropped quietly.
    context.showError = [self](const QString &text, int durationMs) {
        if (auto *bar = self ? core::SnackBarHost::of(self) : nullptr)
            bar->show(text, Kind::Error, durationMs);
    };
    // The promotions' lines and hints name the products this screen has loaded.
    context.productName = [self](qint64 id) -> std::optional<QString> {
        // Gives no name when the screen is gone, when the product is not among the loaded ones or
        // when its name is empty, and the caller has to cope with that.
        if (!self)
            return std::nullopt;
        for (const Product &product : self->m_products.products()) {
            if (product.id == id && !product.name.isEmpty())
                return product.name;
        }
        return std::nullopt;
    };
    m_cart.setSettingsProvider(&m_settings);
    m_cart.setUiContext(context);
    // The four loads are started before the first is awaited, so they can overlap instead of
    // queueing. Between the waits only local tasks are used, so one check of the screen after the
    // last is enough.
    auto productsLoad = products.loadProducts();
    auto categoriesLoad = m_categoryProvider.loadCategories();
    auto paymentsLoad = m_cart.loadPaymentMethods();
    auto pinsLoad = pins.loadPins();
    co_await std::move(productsLoad);
    co_await std::move(categoriesLoad);
    co_await std::move(paymentsLoad);
    co_await std::move(pinsLoad);
    if (!self)
        co_return;
    // The counter opens on the favourites. This waits for the pins, since filledPins would
    // otherwise give what was there before the load.
    products.setFavoriteFilter(pins.filledPins());
    // A cart brought back from the last run was priced before the products came: its automatic
    // lines are made again now, so they name their products rather than their ids.
    if (!m_cart.items().isEmpty()) {
        QCoro::Task<void> pricing = m_cart.recalculateCartImmediate(true);
        co_await std::move(pricing);
    }
}

// Loads the held bills and then settles a pending sale. A failed load is caught and logged, so it
// does not keep the pending sale from being looked at.
QCoro::Task<void> POSScreen::_initializeHeldBills()
{
    QPointer<POSScreen> self(this);
    try {
        co_await m_cart.initializeHeldBills();
        kLog.given(QStringLiteral("✅ Held bills initialized in POS screen"));
    } catch (const std::exception &e) {
        kLog.given(QStringLiteral("❌ Failed to initialize held bills: ") + QString::fromUtf8(e.what()));
    }
    // A sale left pending by an earlier run is settled before this counter takes a new one (a
    // cart that comes back may be parked among the held bills, so they are loaded first).
    if (self)
        co_await _resolvePendingSale();
}

// Settles the sale first, then the kept cart, then billed time, and reports the results only at
// the end. The order matters because the outcome of the sale decides whether the kept cart may
// come back. The screen is checked after each wait, since the cart is reached through its member.
QCoro::Task<void> POSScreen::_resolvePendingSale()
{
    QPointer<POSScreen> self(this);
    // A sale kept from a shift that closed meanwhile goes into the shift open now.
    const std::optional<Shift> shift = m_shifts.currentShift();
    // Without a shift, or with one that is closed, no id is passed on.
    const std::optional<qint64> openShift = shift && shift->isOpen() ? std::optional<qint64>(shift->id) : std::nullopt;
    const CartProvider::PendingOutcome outcome = co_await m_cart.resolvePendingSale(openShift);
    if (!self)
        co_return;
    // The cart rung up before a kill or restart comes back, unless a pending sale settled it.
    int restored = 0;
    // With no pending sale the kept cart is restored. With another outcome it is forgotten, as
    // bringing it back too could put the same goods before the cashier twice.
    if (outcome == CartProvider::PendingOutcome::None)
        restored = co_await m_cart.restoreKeptCart();
    else
        m_cart.forgetKeptCart();
    if (!self)
        co_return;
    // A timer's billed time that no cart, held bill or pending sale holds comes back, once.
    restored += co_await m_cart.restoreBilledTime(m_products);
    if (!self)
        co_return;
    auto *bar = self ? core::SnackBarHost::of(self) : nullptr;
    if (!bar)
        co_return;
    // What an earlier sale's after-effect became when sent again: refused ones are for the
    // cashier to follow up (those still awaiting go again by themselves).
    if (!m_cart.keptAfterEffectsRefused().isEmpty())
        self->_enqueue({ QStringLiteral("บันทึกการขายแล้ว แต่ขั้นตอนต่อไปนี้ไม่สำเร็จ: ")
                + m_cart.keptAfterEffectsRefused().join(QStringLiteral(", ")),
            int(Kind::Error), kPendingMessageMs });
    // Queued after the refused steps and before the outcome of the sale, so the messages follow
    // one another in that order. Nothing restored means no message.
    if (restored > 0)
        self->_enqueue({ QStringLiteral("กู้คืนตะกร้าที่ค้างไว้ ") + QString::number(restored) + QStringLiteral(" รายการ"),
            int(Kind::Info), kPendingMessageMs });
    // Through the counter's queue, for a while, beside the total and the pay button.
    if (outcome == CartProvider::PendingOutcome::Restored) {
        Message payAgain { QStringLiteral("การขายครั้งก่อนไม่ได้ถูกบันทึก นำรายการกลับมาแล้ว กรุณาชำระเงินอีกครั้ง"),
            int(Kind::Warning), kPendingMessageMs };
        // The message is tied to the cart only if the cart has items. When the sale came back
        // among the held bills the cart is empty, and _dropCartMessages would remove a tied
        // message at the next change of the cart, before it could be read.
        payAgain.untilCartPaid = !m_cart.items().isEmpty();
        self->_enqueue(std::move(payAgain));
    } else if (outcome == CartProvider::PendingOutcome::Unresolved) {
        self->_enqueue({ m_cart.errorMessage().value_or(QString()), int(Kind::Error), kPendingMessageMs });
    } else if (outcome == CartProvider::PendingOutcome::Recorded && m_cart.recoveredSale()) {
        // Needs the recovered sale as well as the outcome, because both the bill number and the
        // print action are taken from it. A sale without a bill number leaves that part of the
        // text empty.
        Message recorded { QStringLiteral("การขายครั้งก่อนถูกบันทึกแล้ว: ")
                + m_cart.recoveredSale()->billNumber.value_or(QString()),
            int(Kind::Success), kPendingMessageMs };
        recorded.actionLabel = QStringLiteral("พิมพ์ใบเสร็จ");
        // The action is copied along with the message and may be pressed late, so it holds a
        // guarded pointer and does nothing once the screen has gone.
        recorded.action = [self] {
            if (self)
                self->_printRecoveredSale();
        };
        self->_enqueue(std::move(recorded));
    }
}

// Runs on each change of the cart and acts when the cart is empty, whether it was paid or cleared.
// Messages marked untilCartPaid then have no purpose and are removed, both waiting and shown;
// other messages keep their place.
void POSScreen::_dropCartMessages()
{
    if (!m_cart.items().isEmpty())
        return;
    m_queue.removeIf([](const Message &message) { return message.untilCartPaid; });
    if (m_shown && m_shown->untilCartPaid) {
        m_shown.reset();
        m_messageTimer.stop();
        // The old message is dismissed before the next is shown; the other way round, the
        // dismissal would take away the new one.
        core::dismissSnack(this);
        _showNext();
    }
}

// Prints the receipt of a sale recovered at start-up, once. The sale is copied out before it is
// forgotten, and a second press finds no sale and ends at the check.
void POSScreen::_printRecoveredSale()
{
    const std::optional<Sale> sale = m_cart.recoveredSale();
    if (!sale)
        return;
    m_cart.forgetRecoveredSale();
    // The lambda captures nothing and takes what it needs as parameters. Parameters are copied
    // into the coroutine's frame, while captures would live in the lambda object, which is
    // destroyed at the end of this statement with the printing still under way. The guarded
    // pointers become null if their objects go meanwhile.
    detached([](QPointer<POSScreen> self, Sale recovered, QPointer<PrintSettingsProvider> printSettings,
                 QPointer<PrinterProvider> printers, QPointer<SettingsProvider> shop) -> QCoro::Task<void> {
        const SaleReprint::Notice notice = co_await SaleReprint::printReceipt(
            std::move(recovered), printSettings, printers, shop, core::Clock::now());
        auto *bar = self ? core::SnackBarHost::of(self) : nullptr;
        // A notice of kind none is not shown; kinds other than success appear as errors.
        if (bar && notice.kind != SaleReprint::Notice::Kind::none)
            bar->show(notice.text, notice.kind == SaleReprint::Notice::Kind::success ? Kind::Success : Kind::Error);
    }(this, *sale, &m_scope.get<PrintSettingsProvider>(), &m_scope.get<PrinterProvider>(), &m_settings));
}

// An empty cart ends the task without a wait, so it can be started freely, as happens at start-up
// and whenever the application becomes active.
QCoro::Task<void> POSScreen::_recalculateCartIfNeeded()
{
    if (!m_cart.items().isEmpty())
        co_await m_cart.recalculateCartImmediate();
}

// The common way in for a product the cashier chose by hand; the scan state decides what has to be
// asked before it goes into the cart.
void POSScreen::onProductTap(const Product &product)
{
    m_scan->choose(product);
}

// Lets the cashier through to the checkout only after three checks: the cart has items, the cart
// itself does not refuse, and the serial numbers are complete. The first that fails tells its
// reason and ends the call, so one obstacle is shown at a time.
void POSScreen::onCheckout()
{
    if (m_cart.items().isEmpty()) {
        core::showSnack(this, TranslationExtension::tr(QStringLiteral("message_on_checkout")));
        return;
    }
    if (const std::optional<QString> refusal = m_cart.checkoutRefusal()) {
        core::showSnack(this, *refusal, core::SnackBarHost::Kind::Error);
        return;
    }
    // The list holds the lines still to be completed, which the notice shows one below the other.
    // An empty list lets the checkout go on.
    const QStringList missing = CounterScanState::incompleteSerialLines(m_cart.items());
    if (!missing.isEmpty()) {
        questionkit::Question notice;
        notice.objectName = QStringLiteral("serialIncompleteDialog");
        notice.iconColor = QColor(AppTheme::kWarning);
        notice.title = QStringLiteral("ข้อมูล Serial Number ไม่ครบถ้วน");
        notice.text = QStringLiteral("กรุณากรอก Serial Number ให้ครบถ้วนสำหรับสินค้าต่อไปนี้:\n\n") + missing.join(u'\n')
            + QStringLiteral("\n\nกรุณาแก้ไขรายการในตะกร้าก่อนชำระเงิน");
        notice.cancelLabel = QString();
        notice.confirmLabel = QStringLiteral("ตกลง");
        notice.confirmVariant = QString();
        (new QuestionDialog(notice, this))->open();
        return;
    }
    if (core::Navigator *navigator = core::Navigator::of(this))
        CheckoutScreen::open(m_scope, *navigator);
}

// Finishes when the scan state has dealt with the code, so a caller can wait for the result of one
// scan.
QCoro::Task<void> POSScreen::onBarcodeScanned(QString code)
{
    co_await m_scan->scan(std::move(code));
}

void POSScreen::openProductSearch()
{
    auto *dialog = new ProductSearchDialog(ProductSearchDialog::Offer::Counter, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog does not block, so the choice arrives by signal. It is read inside the handler,
    // while the dialog still exists, and an acceptance without a choice adds nothing.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (dialog->chosen())
            onProductTap(*dialog->chosen());
    });
    dialog->open();
}

// ---- Messages ----

void POSScreen::_enqueue(Message message)
{
    // Appends first and starts showing only when nothing is in sight. With A shown, B and C wait
    // and follow as the timer runs out; with nothing shown, the new message is taken from the
    // queue again at once.
    m_queue.append(std::move(message));
    if (!m_shown)
        _showNext();
}

void POSScreen::_enqueueOnce(Message message)
{
    // A pass after each scan repeats its hints: one in sight or waiting is enough.
    const auto same = [&message](const Message &other) { return other.text == message.text; };
    // Messages count as the same when their texts match, whatever their kind or duration. Once a
    // message has left the screen and the queue, the same text may come again.
    if ((m_shown && same(*m_shown)) || std::any_of(m_queue.cbegin(), m_queue.cend(), same))
        return;
    _enqueue(std::move(message));
}

// Moves the oldest waiting message into m_shown and starts its time. Callers must have made sure
// that the previous one is finished, since it is overwritten here.
void POSScreen::_showNext()
{
    if (m_queue.isEmpty())
        return;
    m_shown = m_queue.takeFirst();
    if (auto *bar = core::SnackBarHost::of(this)) {
        // A message after each scan must leave the total and the pay button in sight.
        bar->keepClearOf(m_cartPanel);
        bar->show(m_shown->text, Kind(m_shown->kind), m_shown->durationMs, m_shown->actionLabel, m_shown->action);
    }
    // Started even when there was no host to show the message on, so the queue moves on and does
    // not get stuck.
    m_messageTimer.start(m_shown->durationMs);
}

// Gives the text the queue holds as shown, and an empty string between messages. Messages sent
// straight to the snack bar, such as those of the checkout checks, are not reported.
QString POSScreen::currentMessage() const
{
    return m_shown ? m_shown->text : QString();
}

// Like the warning and error calls below, this joins the queue and does not push aside the message
// in sight. Success stays 2 seconds, the other two 3.
void POSScreen::showSuccessMessage(const QString &text)
{
    _enqueue({ text, int(Kind::Success), 2000 });
}

void POSScreen::showWarningMessage(const QString &text)
{
    _enqueue({ text, int(Kind::Warning), 3000 });
}

void POSScreen::showErrorMessage(const QString &text)
{
    _enqueue({ text, int(Kind::Error), 3000 });
}

void POSScreen::showLoadingMessage()
{
    // The 10 seconds are an upper limit for a search; clearMessages ends the message sooner.
    _enqueue({ QStringLiteral("กำลังค้นหาสินค้า..."), int(Kind::Info), 10000 });
}

// Drops the waiting messages along with the shown one. The timer is stopped too, so a later
// message is not cut short by time left over from this one.
void POSScreen::clearMessages()
{
    m_queue.clear();
    m_shown.reset();
    m_messageTimer.stop();
    core::dismissSnack(this);
}

void POSScreen::feedback(ScanFeedback kind)
{
    // A desktop counter has no haptics; the alert sound stands for the failure pulse.
    if (kind == ScanFeedback::Failure)
        QApplication::beep();
}

// ---- Dialogs ----

QCoro::Task<std::optional<QStringList>> POSScreen::askSerialNumbers(Product product)
{
    // The screen may go while the dialog is open; the caller then gets nothing, even if serial
    // numbers were entered.
    const QPointer<POSScreen> self(this);
    std::optional<QStringList> serials = co_await ::showSerialNumberInputDialog(this, product.name, 1);
    if (!self)
        co_return std::nullopt;
    co_return serials;
}

QCoro::Task<std::optional<double>> POSScreen::askWeight(Product product)
{
    // Opens the weighing dialog without blocking and waits for its end. A dialog that is not
    // accepted leaves the weight empty, and so does a screen that went away meanwhile.
    auto alive = core::aliveGuard(this);
    QPointer<WeightDialog> dialog = new WeightDialog(m_scope.get<WeightScaleProvider>(), product.name, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    std::optional<double> weight;
    // The weight is fetched on acceptance because the dialog deletes itself on closing and may not
    // be there after the wait. The local variable is kept in the coroutine's frame while it waits,
    // so the handler can write to it.
    connect(dialog, &QDialog::accepted, this, [&weight, d = dialog.data()] { weight = d->result(); });
    co_await core::dialogEnd(dialog);
    if (!alive)
        co_return std::nullopt;
    co_return weight;
}

QCoro::Task<std::optional<Product>> POSScreen::askNewProduct(
    QString code, std::optional<QString> suggestedName, std::optional<double> suggestedPrice, bool known)
{
    // Works like askWeight: the new product is copied out on acceptance, before the dialog is
    // deleted, and a cancelled dialog gives nothing. After the wait only the local copy is used
    // and no member of the screen is read.
    QPointer<AutoProductCreationDialog> dialog
        = new AutoProductCreationDialog(m_products, code, suggestedName, suggestedPrice, known, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    std::optional<Product> created;
    connect(dialog, &QDialog::accepted, this, [&created, d = dialog.data()] { created = d->createdProduct(); });
    co_await core::dialogEnd(dialog);
    co_return created;
}
