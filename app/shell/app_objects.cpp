/*
 * Builds one static table of the application's shared objects and turns it into factories inside
 * an AppScope. rows() is the single source: table() copies out its names and kinds, missing()
 * picks the rows with no maker, and registerAll() runs the makers. Running a maker registers a
 * factory under the row's name and, in some rows, tells the CacheContext how a wipe reaches that
 * object; the objects themselves are made through the scope. The registered callbacks hold
 * references to the scope and the cache, so both must stay alive while those callbacks can still
 * be called.
 */
#include "shell/app_objects.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/checkout/line_notification_provider.h"
#include "providers/counting/counting_provider.h"
#include "providers/counting/document_provider.h"
#include "providers/customers/customer_import_provider.h"
#include "providers/customers/customer_provider.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/expenses/expense_provider.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/login/auth_provider.h"
#include "providers/notes/product_note_provider.h"
#include "providers/pins/product_pin_provider.h"
#include "providers/pricelists/pricelist_provider.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/product_groups/attribute_provider.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/bom_provider.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_import_provider.h"
#include "providers/products/product_packaging_provider.h"
#include "providers/products/product_provider.h"
#include "providers/projects/project_provider.h"
#include "providers/promotions/promotion_provider.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/purchasing/supplier_provider.h"
#include "providers/reports/payment_method_report_provider.h"
#include "providers/reports/worker_sales_report_provider.h"
#include "providers/requisitions/requisition_provider.h"
#include "providers/sales/sales_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/payment_method_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/connection_error_provider.h"
#include "providers/shifts/shift_provider.h"
#include "providers/stock/product_expiration_provider.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "providers/stock/stock_transfer_provider.h"
#include "providers/terminals/pos_terminal_provider.h"
#include "providers/users/user_provider.h"
#include "providers/workers/worker_provider.h"
#include "services/sales/sale_service.h"
#include "services/shifts/shift_ownership_service.h"
#include "services/shifts/shift_service.h"
#include "services/storage/cache_manager.h"
#include "services/terminals/terminal_service.h"
#include "services/users/user_service.h"
#include "utils/translation_provider.h"

#include <QObject>

#include <functional>

namespace {

using Register = std::function<void(core::AppScope &, CacheContext &)>;

// One line of the table, filled by braces in the order name, kind, make, so a new member in the
// middle would shift the initialisers of the rows. The scope and cache come to make as arguments
// and are not stored, which lets the one table serve whatever pair registerAll is given.
struct Row
{
    const char16_t *name;
    AppObjects::Kind kind;
    Register make; // empty while the object's subsystem is not in this build
};

// Every factory is registered under its table name.
template <typename T>
void add(core::AppScope &scope, const QString &name, std::function<std::unique_ptr<T>(core::AppScope &)> make)
{
    // The factory's name is typed again in the row, apart from the row's own name field, and
    // nothing here compares the two. Keep them the same when adding or renaming a row, or table()
    // would report a name other than the one the scope was given. The callers spell out T, because
    // a lambda or function pointer gives the compiler no std::function to deduce it from.
    scope.registerFactory<T>(name, std::move(make));
}

// Serves where T needs nothing but its default constructor. The scope argument is ignored and is
// there so that makeDefault<T> fits the signature add() expects. A type that needs a link to
// another object or to the cache gets its own lambda, as AuthProvider, SettingsProvider and
// ShiftProvider do.
template <typename T> std::unique_ptr<T> makeDefault(core::AppScope &)
{
    return std::make_unique<T>();
}

// Returns the one table shared by the three public methods. It is a function-local static, so it
// is built on the first call, once even if several threads arrive together. It is const: a row is
// added or taken out by editing the list below, not at run time.
const QList<Row> &rows()
{
    using K = AppObjects::Kind;
    // The order of the rows is the nesting order promised by the header, and registerAll, table
    // and missing walk it from top to bottom. A row for a subsystem that cannot be made yet would
    // have an empty Register in third place; bool(make) is then false and the row still shows up
    // in table().
    static const QList<Row> table = {
        { u"AuthProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &cache) {
                // The factory takes the cache by reference and uses it when the scope calls it,
                // which can be long after registerAll has returned. That is the reason for the
                // rule that the cache outlives the scope's objects.
                add<AuthProvider>(scope, QStringLiteral("AuthProvider"), [&cache](core::AppScope &) {
                    auto auth = std::make_unique<AuthProvider>();
                    auth->setCacheContext(&cache);
                    return auth;
                });
            } },
        { u"UserProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &cache) {
                add<UserProvider>(scope, QStringLiteral("UserProvider"), makeDefault<UserProvider>);
                // The user caches have nothing of their own to clear; the wipe only looks the holder up.
                cache.registerPresence(QStringLiteral("UserProvider"));
            } },
        { u"ProductProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &cache) {
                add<ProductProvider>(scope, QStringLiteral("ProductProvider"), makeDefault<ProductProvider>);
                // The catalogue lives in the device store, which the wipe clears; the holder reads it again.
                cache.registerPresence(QStringLiteral("ProductProvider"));
            } },
        { u"SalesProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<SalesProvider>(scope, QStringLiteral("SalesProvider"), makeDefault<SalesProvider>);
            } },
        { u"CategoryProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<CategoryProvider>(scope, QStringLiteral("CategoryProvider"), makeDefault<CategoryProvider>);
            } },
        { u"CartProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                // This row registers no clearer for the cart. The ShiftProvider row does that
                // under the name CartProvider, so a change to how wipes treat the cart belongs
                // there.
                add<CartProvider>(scope, QStringLiteral("CartProvider"), makeDefault<CartProvider>);
            } },
        { u"TranslationProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                // A new provider starts in Thai.
                add<TranslationProvider>(
                    scope, QStringLiteral("TranslationProvider"), makeDefault<TranslationProvider>);
            } },
        { u"SettingsProvider", K::LinkedHolder,
            [](core::AppScope &scope, CacheContext &) {
                // The lambda captures nothing and takes what it needs from the scope it is called
                // with, s. The order inside is fixed: fetch the translations, make the settings
                // holder, link it once, then connect for later changes. The first explicit link is
                // needed because the connection reacts to changes from now on and not to the state
                // the translations already have.
                add<SettingsProvider>(scope, QStringLiteral("SettingsProvider"), [](core::AppScope &s) {
                    auto &translations = s.get<TranslationProvider>();
                    auto settings = std::make_unique<SettingsProvider>();
                    // The connection needs an address that stays the same after settings is moved
                    // out of this function. raw is that address; it does not own the object. As
                    // raw is also the context object of the connect call, Qt drops the connection
                    // when the settings holder is destroyed, so the lambda is not called for a
                    // dead holder.
                    SettingsProvider *raw = settings.get();
                    raw->setTranslationProvider(&translations);
                    // Linked again whenever the translations change, keeping the same holder.
                    QObject::connect(&translations, &core::ChangeNotifier::changed, raw,
                        [raw, &translations] { raw->setTranslationProvider(&translations); });
                    return settings;
                });
            } },
        { u"LineNotificationProvider", K::LinkedHolder,
            [](core::AppScope &scope, CacheContext &) {
                // Made with the settings holder it follows; the one holder serves the whole run.
                add<LineNotificationProvider>(scope, QStringLiteral("LineNotificationProvider"), [](core::AppScope &s) {
                    // Getting the settings here pulls in a chain: the settings factory gets the
                    // translations in turn. So asking the scope for LineNotificationProvider first
                    // still ends with translations, settings and this holder made in that order.
                    // The settings holder stays the scope's; what is passed is a plain pointer to
                    // it.
                    return std::make_unique<LineNotificationProvider>(&s.get<SettingsProvider>());
                });
            } },
        { u"SupplierProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &cache) {
                add<SupplierProvider>(scope, QStringLiteral("SupplierProvider"), makeDefault<SupplierProvider>);
                // The wipes only look the holder up; a new session reloads its list.
                cache.registerPresence(QStringLiteral("SupplierProvider"));
            } },
        { u"StockLocationProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<StockLocationProvider>(
                    scope, QStringLiteral("StockLocationProvider"), makeDefault<StockLocationProvider>);
            } },
        { u"PurchaseOrderProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &cache) {
                add<PurchaseOrderProvider>(
                    scope, QStringLiteral("PurchaseOrderProvider"), makeDefault<PurchaseOrderProvider>);
                // The wipes only look the holder up.
                cache.registerPresence(QStringLiteral("PurchaseOrderProvider"));
            } },
        { u"StockReportProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<StockReportProvider>(
                    scope, QStringLiteral("StockReportProvider"), makeDefault<StockReportProvider>);
            } },
        { u"StockQuantityProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &cache) {
                // The clearer registered after this calls get with no isCreated test, in contrast
                // to the shift, cart and ownership clearers. A wipe can therefore make this holder
                // on the spot, which is wanted here because clearCache has a stored copy to remove
                // as well.
                add<StockQuantityProvider>(
                    scope, QStringLiteral("StockQuantityProvider"), makeDefault<StockQuantityProvider>);
                // Made when first needed, so the stored copy goes even before anything read it.
                cache.registerClearer(QStringLiteral("StockQuantityProvider"),
                    [&scope] { scope.get<StockQuantityProvider>().clearCache(); });
            } },
        { u"ShiftProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &cache) {
                // Two sources are in play: s is the scope calling the factory and goes into the
                // holder, while cache is captured from the registration. Both are set before the
                // holder is returned, so a clearer or a screen that gets it later finds it fully
                // linked.
                add<ShiftProvider>(scope, QStringLiteral("ShiftProvider"), [&cache](core::AppScope &s) {
                    auto shift = std::make_unique<ShiftProvider>();
                    shift->setContext(&s);
                    shift->setCacheContext(&cache);
                    return shift;
                });
                // The clearer keeps a reference to scope for as long as the cache holds it, so a
                // wipe must not run once the scope is gone.
                cache.registerClearer(QStringLiteral("ShiftProvider"), [&scope] {
                    // Tested first because get makes an object that does not exist yet. Without
                    // the test, a wipe before any use of shifts would create a holder just to have
                    // it emptied.
                    if (scope.isCreated<ShiftProvider>())
                        scope.get<ShiftProvider>().clearShiftData();
                });
                // The shift wipes also empty the cart (a closed shift leaves no sale behind).
                cache.registerClearer(QStringLiteral("CartProvider"), [&scope] {
                    // clearCart returns work that still has to be run, and the clearer has no way
                    // to wait for it, so the work is started detached. A wipe may go on before the
                    // cart is empty; code that needs an empty cart must not take the return of
                    // this clearer as proof.
                    if (scope.isCreated<CartProvider>())
                        core::runDetached(scope.get<CartProvider>().clearCart(), QStringLiteral("CacheManager"));
                });
            } },
        { u"CustomerProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                // The cache parameter is unnamed because this row registers neither a presence nor
                // a clearer; the same holds for the other rows written this way. If such a holder
                // needs an entry for the wipes, name the parameter and register after add(), as
                // the supplier and stock quantity rows do.
                add<CustomerProvider>(scope, QStringLiteral("CustomerProvider"), makeDefault<CustomerProvider>);
            } },
        { u"WorkerProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<WorkerProvider>(scope, QStringLiteral("WorkerProvider"), makeDefault<WorkerProvider>);
            } },
        { u"WorkerSalesReportProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<WorkerSalesReportProvider>(
                    scope, QStringLiteral("WorkerSalesReportProvider"), makeDefault<WorkerSalesReportProvider>);
            } },
        { u"PromotionProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<PromotionProvider>(scope, QStringLiteral("PromotionProvider"), makeDefault<PromotionProvider>);
            } },
        { u"POSTerminalProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &cache) {
                add<POSTerminalProvider>(
                    scope, QStringLiteral("POSTerminalProvider"), makeDefault<POSTerminalProvider>);
                // The wipes only look the holder up; its list survives a logout.
                cache.registerPresence(QStringLiteral("POSTerminalProvider"));
            } },
        { u"PaymentMethodProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<PaymentMethodProvider>(
                    scope, QStringLiteral("PaymentMethodProvider"), makeDefault<PaymentMethodProvider>);
            } },
        { u"PricelistProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<PricelistProvider>(scope, QStringLiteral("PricelistProvider"), makeDefault<PricelistProvider>);
            } },
        { u"PrintSettingsProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<PrintSettingsProvider>(
                    scope, QStringLiteral("PrintSettingsProvider"), makeDefault<PrintSettingsProvider>);
            } },
        { u"PrinterProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<PrinterProvider>(scope, QStringLiteral("PrinterProvider"), makeDefault<PrinterProvider>);
            } },
        { u"StockTransferProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<StockTransferProvider>(
                    scope, QStringLiteral("StockTransferProvider"), makeDefault<StockTransferProvider>);
            } },
        { u"StockAdjustmentProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<StockAdjustmentProvider>(
                    scope, QStringLiteral("StockAdjustmentProvider"), makeDefault<StockAdjustmentProvider>);
            } },
        { u"CountingProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<CountingProvider>(scope, QStringLiteral("CountingProvider"), makeDefault<CountingProvider>);
            } },
        { u"DocumentProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<DocumentProvider>(scope, QStringLiteral("DocumentProvider"), makeDefault<DocumentProvider>);
            } },
        { u"PaymentMethodReportProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<PaymentMethodReportProvider>(
                    scope, QStringLiteral("PaymentMethodReportProvider"), makeDefault<PaymentMethodReportProvider>);
            } },
        { u"ProductExpirationProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<ProductExpirationProvider>(
                    scope, QStringLiteral("ProductExpirationProvider"), makeDefault<ProductExpirationProvider>);
            } },
        { u"ProductImportProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<ProductImportProvider>(
                    scope, QStringLiteral("ProductImportProvider"), makeDefault<ProductImportProvider>);
            } },
        { u"CustomerImportProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<CustomerImportProvider>(
                    scope, QStringLiteral("CustomerImportProvider"), makeDefault<CustomerImportProvider>);
            } },
        { u"ProductNoteProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                // Emptied at logout through the session holder's hook.
                add<ProductNoteProvider>(
                    scope, QStringLiteral("ProductNoteProvider"), makeDefault<ProductNoteProvider>);
            } },
        { u"ProductPinProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<ProductPinProvider>(scope, QStringLiteral("ProductPinProvider"), makeDefault<ProductPinProvider>);
            } },
        { u"LabelPrinterProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                // Loaded again after every build of the root (MyApp::afterRebuild).
                add<LabelPrinterProvider>(
                    scope, QStringLiteral("LabelPrinterProvider"), makeDefault<LabelPrinterProvider>);
            } },
        { u"WeightScaleProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                // Reads the stored setting at creation, so the scale is in use after a restart.
                add<WeightScaleProvider>(
                    scope, QStringLiteral("WeightScaleProvider"), makeDefault<WeightScaleProvider>);
            } },
        { u"BeamQRProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<BeamQRProvider>(scope, QStringLiteral("BeamQRProvider"), makeDefault<BeamQRProvider>);
            } },
        { u"DubiousLogProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<DubiousLogProvider>(scope, QStringLiteral("DubiousLogProvider"), makeDefault<DubiousLogProvider>);
            } },
        { u"ExpenseProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<ExpenseProvider>(scope, QStringLiteral("ExpenseProvider"), makeDefault<ExpenseProvider>);
            } },
        { u"ConnectionErrorProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<ConnectionErrorProvider>(
                    scope, QStringLiteral("ConnectionErrorProvider"), makeDefault<ConnectionErrorProvider>);
            } },
        { u"ProductPackagingProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<ProductPackagingProvider>(
                    scope, QStringLiteral("ProductPackagingProvider"), makeDefault<ProductPackagingProvider>);
            } },
        { u"AttributeProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<AttributeProvider>(scope, QStringLiteral("AttributeProvider"), makeDefault<AttributeProvider>);
            } },
        { u"ProductGroupProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<ProductGroupProvider>(
                    scope, QStringLiteral("ProductGroupProvider"), makeDefault<ProductGroupProvider>);
            } },
        { u"BomProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<BomProvider>(scope, QStringLiteral("BomProvider"), makeDefault<BomProvider>);
            } },
        { u"ProjectProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<ProjectProvider>(scope, QStringLiteral("ProjectProvider"), makeDefault<ProjectProvider>);
            } },
        { u"RequisitionProvider", K::Holder,
            [](core::AppScope &scope, CacheContext &) {
                add<RequisitionProvider>(
                    scope, QStringLiteral("RequisitionProvider"), makeDefault<RequisitionProvider>);
            } },
        { u"ShiftService", K::Service,
            [](core::AppScope &scope, CacheContext &) {
                // From here on the rows are services, not holders. The kind is carried through to
                // table() and has no effect on registration: registerAll treats a Service and a
                // Holder alike.
                add<ShiftService>(scope, QStringLiteral("ShiftService"), makeDefault<ShiftService>);
            } },
        { u"UserService", K::Service,
            [](core::AppScope &scope, CacheContext &) {
                add<UserService>(scope, QStringLiteral("UserService"), makeDefault<UserService>);
            } },
        { u"TerminalService", K::Service,
            [](core::AppScope &scope, CacheContext &) {
                add<TerminalService>(scope, QStringLiteral("TerminalService"), makeDefault<TerminalService>);
            } },
        { u"SaleService", K::Service,
            [](core::AppScope &scope, CacheContext &) {
                add<SaleService>(scope, QStringLiteral("SaleService"), makeDefault<SaleService>);
            } },
        { u"ShiftOwnershipService", K::Service,
            [](core::AppScope &scope, CacheContext &cache) {
                // It builds its own client and its own shift and terminal services.
                add<ShiftOwnershipService>(
                    scope, QStringLiteral("ShiftOwnershipService"), makeDefault<ShiftOwnershipService>);
                // Keeps to the pattern of the shift clearer: with no service made yet, there is
                // nothing to clear and none is made.
                cache.registerClearer(QStringLiteral("ShiftOwnershipService"), [&scope] {
                    if (scope.isCreated<ShiftOwnershipService>())
                        scope.get<ShiftOwnershipService>().clearCache();
                });
            } },
    };
    return table;
}

} // namespace

// Copies the table into entries that the caller owns, with the names as QString, so changing the
// returned list leaves rows() as it was. It needs no scope: it tells what can be registered, not
// what has been made.
QList<AppObjects::Entry> AppObjects::table()
{
    QList<Entry> out;
    // bool(row.make) asks whether the std::function holds a target and does not call it.
    for (const Row &row : rows())
        out.append(Entry { QString::fromUtf16(row.name), row.kind, bool(row.make) });
    return out;
}

// Returns the names for which table() would say built = false, by the same test. With makers in
// place for every row the result is an empty list, not an error, so a caller can check isEmpty().
QStringList AppObjects::missing()
{
    QStringList out;
    for (const Row &row : rows())
        if (!row.make)
            out.append(QString::fromUtf16(row.name));
    return out;
}

// Runs the makers from top to bottom. No object is made here: a maker stores a factory in the
// scope, and names or callbacks in the cache. A factory may therefore ask for an object of a later
// row, provided the whole loop has finished first. Call this before anything asks the scope for
// these objects.
void AppObjects::registerAll(core::AppScope &scope, CacheContext &cache)
{
    // Rows without a maker are passed over, because calling an empty std::function throws
    // std::bad_function_call. Their objects are then not registered at all, and missing() is the
    // way to learn of them.
    for (const Row &row : rows())
        if (row.make)
            row.make(scope, cache);
}
