/*
 * Maps a route name to the page shown for it. A static table holds the name, roles, page name,
 * maker, argument check and guard level of each route; generate() finds the row, runs its check,
 * and either returns an error page or wraps the maker in the guards. The guards nest from the
 * outside in as sign-in, role and shift owner, and hand one another factories, so a guarded screen
 * is not built by generate() itself. Checks and makers go in pairs: a maker reads its arguments on
 * the strength of the check that ran before it.
 */
#include "shell/app_routes.h"

#include "core/app_scope.h"
#include "screens/bookings/booking_list_screen.h"
#include "screens/bookings/resource_list_screen.h"
#include "screens/bookings/resource_monthly_schedule_screen.h"
#include "screens/bookings/resource_timeline_screen.h"
#include "screens/bookings/resource_timer_screen.h"
#include "screens/cctv/cctv_viewer_screen.h"
#include "screens/counting/counting_form_screen.h"
#include "screens/counting/counting_list_screen.h"
#include "screens/counting/document_detail_screen.h"
#include "screens/counting/document_list_screen.h"
#include "screens/customers/customer_import_screen.h"
#include "screens/customers/customer_list_screen.h"
#include "screens/customers/customer_package_report_screen.h"
#include "screens/debts/debt_list_screen.h"
#include "screens/debts/debt_payment_list_screen.h"
#include "screens/dotmatrix/dot_matrix_settings_screen.h"
#include "screens/expenses/expense_list_screen.h"
#include "screens/expenses/expense_report_screen.h"
#include "screens/guide/video_user_guide_screen.h"
#include "screens/labels/label_printer_settings_screen.h"
#include "screens/labels/serial_barcode_print_screen.h"
#include "screens/labels/weight_barcode_print_screen.h"
#include "screens/login/login_screen.h"
#include "screens/login/shift_owner_wrapper.h"
#include "screens/notes/product_note_management_screen.h"
#include "screens/pins/product_pin_management_screen.h"
#include "screens/pricelists/pricelist_list_screen.h"
#include "screens/product_groups/attribute_management_screen.h"
#include "screens/product_groups/product_group_edit_screen.h"
#include "screens/product_groups/product_group_form_screen.h"
#include "screens/product_groups/product_group_list_screen.h"
#include "screens/product_groups/product_group_preview_screen.h"
#include "screens/products/bom_management_screen.h"
#include "screens/products/category_list_screen.h"
#include "screens/products/product_detail_screen.h"
#include "screens/products/product_import_screen.h"
#include "screens/products/product_list_screen.h"
#include "screens/projects/project_detail_screen.h"
#include "screens/projects/project_form_screen.h"
#include "screens/projects/project_items_report_screen.h"
#include "screens/projects/project_list_screen.h"
#include "screens/projects/project_requisition_report_screen.h"
#include "screens/promotions/promotion_form_screen.h"
#include "screens/promotions/promotion_list_screen.h"
#include "screens/purchasing/purchase_order_list_screen.h"
#include "screens/purchasing/supplier_list_screen.h"
#include "screens/quotations/quotation_list_screen.h"
#include "screens/reports/cost_profit_report_screen.h"
#include "screens/reports/dashboard_screen.h"
#include "screens/reports/dubious_log_report_screen.h"
#include "screens/reports/payment_method_report_screen.h"
#include "screens/reports/pos_terminal_sales_report_screen.h"
#include "screens/reports/purchase_expense_report_screen.h"
#include "screens/reports/purchase_tax_report_screen.h"
#include "screens/reports/sales_report_screen.h"
#include "screens/reports/special_reports_screen.h"
#include "screens/reports/tax_report_screen.h"
#include "screens/reports/worker_sales_report_screen.h"
#include "screens/requisitions/requisition_detail_screen.h"
#include "screens/requisitions/requisition_form_screen.h"
#include "screens/requisitions/requisition_list_screen.h"
#include "screens/sales/sales_list_screen.h"
#include "screens/selling/pos_screen.h"
#include "screens/settings/a4_receipt_settings_screen.h"
#include "screens/settings/api_parameter_info_screen.h"
#include "screens/settings/payment_integration_settings_screen.h"
#include "screens/settings/payment_method_list_screen.h"
#include "screens/settings/print_settings_screen.h"
#include "screens/settings/service_settings_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/weight_scale_config_screen.h"
#include "screens/shifts/shift_detail_screen.h"
#include "screens/shifts/shift_list_screen.h"
#include "screens/shifts/shift_open_screen.h"
#include "screens/stock/expiration_management_screen.h"
#include "screens/stock/expiration_report_screen.h"
#include "screens/stock/serial_number_list_screen.h"
#include "screens/stock/stock_adjustment_list_screen.h"
#include "screens/stock/stock_location_list_screen.h"
#include "screens/stock/stock_report_screen.h"
#include "screens/stock/stock_transfer_list_screen.h"
#include "screens/terminals/pos_terminal_list_screen.h"
#include "screens/users/user_list_screen.h"
#include "screens/workers/worker_management_screen.h"
#include "shell/route_pages.h"
#include "widgets/wrappers/auth_wrapper.h"
#include "widgets/wrappers/role_wrapper.h"

#include <QJsonObject>
#include <QVariantMap>

#include <cmath>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The role lists used by the rows. A supervisor appears in kAll alone, so as far as this table
// goes supervisor and cashier open the same routes. The lists are filled at program start and
// copied into the table on the first call of routes(); calling that from another file's static
// initialiser could find them still empty.
const QStringList kAll
    = { QStringLiteral("admin"), QStringLiteral("manager"), QStringLiteral("supervisor"), QStringLiteral("cashier") };
const QStringList kManagement = { QStringLiteral("admin"), QStringLiteral("manager") };
const QStringList kAdmin = { QStringLiteral("admin") };

// Builds a route's screen from its arguments (already checked).
using ScreenMaker = std::function<QWidget *(core::AppScope &, const QVariant &)>;
// A failed argument check: the message of the route's error page and whether it has a title bar.
struct ArgumentError
{
    // An ArgumentCheck reports failure by returning one of these and success by returning
    // std::nullopt, so the sense is reversed from a yes-or-no test.
    QString message;
    bool withTitleBar = true;
};
using ArgumentCheck = std::function<std::optional<ArgumentError>(const QVariant &)>;

// How many wrappers guarded() puts round the screen. None is for rows generate() answers itself,
// AuthOnly gives an AuthWrapper, Role adds a RoleWrapper inside it, and RoleAndShiftOwner adds a
// ShiftOwnerWrapper inside that. Rows use Role unless withGuards changes it, so a new route that
// is given no guard still has its role list applied.
enum class Guards { None, AuthOnly, Role, RoleAndShiftOwner };

struct Route
{
    // Compared with the requested name letter by letter, case included; the first equal row wins,
    // so a second row of the same name would not be reached.
    QString name;
    // The screen's class name as text, for table() and missingScreens(). Empty means the row has
    // no screen of its own, which holds for "/" alone, and keeps that row out of the missing list.
    QString screen;
    QStringList roles;
    QString pageName;
    ScreenMaker make; // empty only for the redirect-only "/", which generate() answers itself
    ArgumentCheck check; // empty: no required argument
    Guards guards = Guards::Role;
    bool refreshProfileOnOpen = false;
    // The page name when it depends on the arguments.
    std::function<QString(const QVariant &)> pageNameFor;
};

// True for an argument that carries a value. A default QVariant fails isValid, and a null from
// JSON is held as a null pointer and fails isNull. An empty string, an empty map and the number 0
// count as present.
bool present(const QVariant &v)
{
    return v.isValid() && !v.isNull();
}

// Accepts whole numbers by the type stored in the variant and does not convert from text: 42 and
// 42.0 give 42, while 42.5, "42" and true give std::nullopt. Callers can thus tell a missing or
// malformed id from a real 0, which a bare toLongLong() would hide, as it returns 0 on failure.
std::optional<qint64> wholeNumber(const QVariant &v)
{
    if (!present(v))
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return v.toLongLong();
    // Numbers that went through JSON can arrive as doubles, so an id of 7 may be 7.0 here.
    case QMetaType::Double: {
        const double d = v.toDouble();
        // floor alone would let infinity through, since it equals its own floor; isfinite stops
        // that before the cast.
        if (std::isfinite(d) && d == std::floor(d))
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A map argument as a QVariantMap, whether it came as a map or a JSON object.
std::optional<QVariantMap> mapOf(const QVariant &v)
{
    if (!present(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    if (v.typeId() == QMetaType::QJsonObject)
        return v.toJsonObject().toVariantMap();
    // Anything that is neither form, such as a plain id, is no map. An empty map still comes back
    // as a map, so test the optional and not its size.
    return std::nullopt;
}

// Makes a check for routes whose argument is a bare id. The message is captured by value, because
// the check lives in the static table long after the caller's string has gone.
ArgumentCheck requireWholeNumber(QString message)
{
    return [message](const QVariant &v) -> std::optional<ArgumentError> {
        // Tests whether the optional holds a number, not the number itself, so an id of 0 passes.
        if (wholeNumber(v))
            return std::nullopt;
        return ArgumentError { message };
    };
}

// The weaker check, for the project and requisition routes. Their makers take a record, a map or a
// bare id, so this one asks just that something came and leaves telling the forms apart to the
// maker.
ArgumentCheck requirePresent(QString message)
{
    return [message](const QVariant &v) -> std::optional<ArgumentError> {
        if (present(v))
            return std::nullopt;
        return ArgumentError { message };
    };
}

// The product a BOM belongs to must be of product type 4.
std::optional<ArgumentError> checkBomProduct(const QVariant &v)
{
    const auto map = mapOf(v);
    // An optional compared with 4 is equal when it holds 4 and unequal when empty, so a map
    // without product_type fails just as type 3 does. 4 and 4.0 pass; the text "4" does not.
    if (map && wholeNumber(map->value(QStringLiteral("product_type"))) == 4)
        return std::nullopt;
    return ArgumentError { QStringLiteral("Product Type 4 is required for BOM management") };
}

// The produced product, as the product pages pass it (its cache form); checked to be of type 4.
QWidget *makeBomManagement(core::AppScope &scope, const QVariant &arguments)
{
    Product product;
    try {
        // value_or covers an argument that is no map, though checkBomProduct has ruled that out by
        // the time generate() lets this run. If fromJson throws, the assignment has not happened
        // and product is still in its default state for the catch block to fill.
        product = Product::fromJson(QJsonObject::fromVariantMap(mapOf(arguments).value_or(QVariantMap())));
    } catch (const std::exception &) {
        // The check read the type from the same map; a product whose other fields are unreadable
        // still has its id and name for the page.
        const QVariantMap map = mapOf(arguments).value_or(QVariantMap());
        // 0 stands for an id that is missing or not whole. The type is set to kBom by hand because
        // the check has already established it.
        product.id = wholeNumber(map.value(QStringLiteral("id"))).value_or(0);
        product.name = map.value(QStringLiteral("name")).toString();
        product.productType = Product::kBom;
    }
    return new BomManagementScreen(scope, product);
}

// Both keys must be there: groupId as a whole number and attributes as any value that is not null.
// What the attributes hold is not looked at here, so an empty list passes and makeGroupPreview has
// to cope with odd items.
std::optional<ArgumentError> checkGroupPreview(const QVariant &v)
{
    const auto map = mapOf(v);
    if (map && wholeNumber(map->value(QStringLiteral("groupId"))) && present(map->value(QStringLiteral("attributes"))))
        return std::nullopt;
    return ArgumentError { QStringLiteral("Group ID and Attributes are required") };
}

// Like checkGroupPreview, but for one key, and the error asks for a page without a title bar. A
// map with document_id 12 passes; a bare 12 fails, since the id has to come inside a map.
std::optional<ArgumentError> checkDocument(const QVariant &v)
{
    const auto map = mapOf(v);
    if (map && wholeNumber(map->value(QStringLiteral("document_id"))))
        return std::nullopt;
    return ArgumentError { QStringLiteral("Invalid document ID"), false };
}

// The counting form's argument: a map whose "counting_id" opens a saved counting; without it (or
// without a map) a new count starts.
QWidget *makeCountingForm(core::AppScope &scope, const QVariant &arguments)
{
    std::optional<qint64> id;
    if (const auto map = mapOf(arguments))
        id = wholeNumber(map->value(QStringLiteral("counting_id")));
    return new CountingFormScreen(scope, id);
}

// The document detail's argument, already checked: a map whose "document_id" is a whole number.
QWidget *makeDocumentDetail(core::AppScope &scope, const QVariant &arguments)
{
    const QVariantMap map = mapOf(arguments).value_or(QVariantMap());
    return new DocumentDetailScreen(scope, wholeNumber(map.value(QStringLiteral("document_id"))).value_or(0));
}

// The form's argument: the promotion to edit, as its JSON (a map or JSON object); none creates.
QWidget *makePromotionForm(core::AppScope &scope, const QVariant &arguments)
{
    std::optional<Promotion> promotion;
    if (const auto map = mapOf(arguments)) {
        try {
            promotion = Promotion::fromJson(QJsonObject::fromVariantMap(*map));
        } catch (const std::exception &) {
            promotion.reset(); // not a promotion: the form creates one
        }
    }
    return new PromotionFormScreen(scope, promotion);
}

QWidget *makeGroupEdit(core::AppScope &scope, const QVariant &arguments)
{
    return new ProductGroupEditScreen(scope, wholeNumber(arguments).value_or(0));
}

// The preview's argument: the group id and its attributes, each a map (or JSON object) of
// "attribute_id" and "value_ids".
QWidget *makeGroupPreview(core::AppScope &scope, const QVariant &arguments)
{
    const QVariantMap map = mapOf(arguments).value_or(QVariantMap());
    QList<ProductGroupAttribute> attributes;
    // Example: one attribute with attribute_id 3 and value_ids 11 and 12 gives one
    // ProductGroupAttribute with id 3 and valueIds 11, 12. An item that is no map is not skipped:
    // it becomes id 0 with no values, so the list passed on has as many entries, in the same
    // order, as the one received.
    for (const QVariant &item : map.value(QStringLiteral("attributes")).toList()) {
        const QVariantMap attribute = mapOf(item).value_or(QVariantMap());
        ProductGroupAttribute chosen { wholeNumber(attribute.value(QStringLiteral("attribute_id"))).value_or(0), {} };
        for (const QVariant &id : attribute.value(QStringLiteral("value_ids")).toList())
            chosen.valueIds.append(wholeNumber(id).value_or(0));
        attributes.append(chosen);
    }
    return new ProductGroupPreviewScreen(
        scope, wholeNumber(map.value(QStringLiteral("groupId"))).value_or(0), std::move(attributes));
}

// The project a route was given: the record itself, or its JSON form as a map or object.
std::optional<Project> projectArgument(const QVariant &v)
{
    // The exact type is asked for, so a map or a number is not turned into a Project by some
    // registered conversion; those go on to the code below.
    if (v.canConvert<Project>() && v.typeId() == qMetaTypeId<Project>())
        return v.value<Project>();
    if (const auto map = mapOf(v)) {
        // Only JsonError counts as an unreadable record. An exception of another kind leaves this
        // function, unlike in makePromotionForm, which catches std::exception.
        try {
            return Project::fromJson(QJsonObject::fromVariantMap(*map));
        } catch (const core::JsonError &) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QWidget *makeProjectDetail(core::AppScope &scope, const QVariant &v)
{
    std::optional<Project> project = projectArgument(v);
    if (!project) {
        // An id alone, or a record whose other fields are unreadable: the screen reloads it by id.
        const QVariantMap map = mapOf(v).value_or(QVariantMap());
        project = Project {};
        // Two cases share this line. For a bare 42 the map is empty and v itself is read, giving
        // id 42 and no name. For a map with id 42 and name "Hall" that fromJson refused, both come
        // from the map. With neither, the id is 0 and the screen is still built.
        project->id = wholeNumber(map.isEmpty() ? v : map.value(QStringLiteral("id"))).value_or(0);
        project->name = map.value(QStringLiteral("name")).toString();
    }
    return new ProjectDetailScreen(scope, *project);
}

// The requisition a route was given: the record itself, its JSON form, or an id alone (the
// screen loads it).
QWidget *makeRequisitionDetail(core::AppScope &scope, const QVariant &v)
{
    Requisition requisition;
    if (v.typeId() == qMetaTypeId<Requisition>()) {
        requisition = v.value<Requisition>();
    } else if (const auto map = mapOf(v)) {
        try {
            // When this throws, nothing has been assigned, so the catch sets the id on an
            // untouched default record and the other fields stay at their defaults.
            requisition = Requisition::fromJson(QJsonObject::fromVariantMap(*map));
        } catch (const core::JsonError &) {
            requisition.id = wholeNumber(map->value(QStringLiteral("id"))).value_or(0);
        }
    } else {
        requisition.id = wholeNumber(v).value_or(0);
    }
    return new RequisitionDetailScreen(scope, requisition);
}

// Makes the maker for screens that need just the scope. The second argument is dropped, so
// whatever a caller passes to such a route has no influence on the screen's construction. Calling
// screenOf builds no widget; that happens when the returned lambda is called.
template <typename Screen> ScreenMaker screenOf()
{
    return [](core::AppScope &scope, const QVariant &) -> QWidget * { return new Screen(scope); };
}

// Fills the common part of a row and leaves the rest at its defaults: Role guards, no check, no
// profile refresh. withCheck and withGuards then take the row by value and give back a changed
// copy, which lets a row be written as one nested expression.
Route route(QString name, QString screen, QStringList roles, QString pageName, ScreenMaker make = {})
{
    Route r;
    r.name = std::move(name);
    r.screen = std::move(screen);
    r.roles = std::move(roles);
    r.pageName = std::move(pageName);
    r.make = std::move(make);
    return r;
}

Route withCheck(Route r, ArgumentCheck check)
{
    r.check = std::move(check);
    return r;
}

Route withGuards(Route r, Guards guards)
{
    r.guards = guards;
    return r;
}

const QList<Route> &routes()
{
    // Built once, on first use, by a lambda called on the spot, since two rows have to be changed
    // as variables before they go in and a plain initialiser list has no room for that. References
    // to rows stay good afterwards because the finished list is const.
    static const QList<Route> table = [] {
        QList<Route> t;
        // The first two rows carry None because generate() answers them by name before it gets to
        // guarded(). "/" has neither screen nor maker, as it does nothing but lead to /pos.
        t << withGuards(route(u"/"_s, QString(), {}, QString()), Guards::None)
          << withGuards(route(u"/login"_s, u"LoginScreen"_s, {}, QString(), screenOf<LoginScreen>()), Guards::None)
          << route(u"/products"_s, u"ProductListScreen"_s, kAll, u"Products"_s, screenOf<ProductListScreen>())
          << route(u"/product-import"_s, u"ProductImportScreen"_s, kManagement, u"Product Import"_s,
                 screenOf<ProductImportScreen>())
          << route(u"/customer-import"_s, u"CustomerImportScreen"_s, kManagement, u"Customer Import"_s,
                 screenOf<CustomerImportScreen>())
          << route(u"/product-note-management"_s, u"ProductNoteManagementScreen"_s, kManagement,
                 u"Product Note Management"_s, screenOf<ProductNoteManagementScreen>())
          << route(u"/product-pins"_s, u"ProductPinManagementScreen"_s, kManagement, u"Product Pin Management"_s,
                 screenOf<ProductPinManagementScreen>())
          << route(u"/attributes"_s, u"AttributeManagementScreen"_s, kManagement, u"Attribute Management"_s,
                 screenOf<AttributeManagementScreen>())
          << route(u"/product-groups"_s, u"ProductGroupListScreen"_s, kManagement, u"Product Groups"_s,
                 screenOf<ProductGroupListScreen>())
          << route(u"/product-group-form"_s, u"ProductGroupFormScreen"_s, kManagement, u"Create Product Group"_s,
                 screenOf<ProductGroupFormScreen>())
          << withCheck(route(u"/bom-management"_s, u"BomManagementScreen"_s, kManagement, u"BOM Management"_s,
                           makeBomManagement),
                 checkBomProduct)
          << withCheck(route(u"/product-group-preview"_s, u"ProductGroupPreviewScreen"_s, kManagement,
                           u"Product Group Preview"_s, makeGroupPreview),
                 checkGroupPreview)
          << withCheck(route(u"/product-group-edit"_s, u"ProductGroupEditScreen"_s, kManagement,
                           u"Edit Product Group"_s, makeGroupEdit),
                 requireWholeNumber(u"Group ID is required"_s))
          << route(u"/categories"_s, u"CategoryListScreen"_s, kManagement, u"Categories"_s,
                 screenOf<CategoryListScreen>())
          << route(u"/pricelists"_s, u"PricelistListScreen"_s, kManagement, u"Pricelists"_s,
                 screenOf<PricelistListScreen>())
          << route(u"/payment-methods"_s, u"PaymentMethodListScreen"_s, kAdmin, u"Payment Methods"_s,
                 screenOf<PaymentMethodListScreen>())
          << route(u"/sales"_s, u"SalesListScreen"_s, kAll, u"Sales"_s, screenOf<SalesListScreen>())
          << route(u"/debts"_s, u"DebtListScreen"_s, kAll, u"Debt Management"_s, screenOf<DebtListScreen>())
          << route(u"/debt-payments"_s, u"DebtPaymentListScreen"_s, kAll, u"Debt Payment List"_s,
                 screenOf<DebtPaymentListScreen>())
          << route(u"/quotations"_s, u"QuotationListScreen"_s, kAll, u"Quotation Management"_s,
                 screenOf<QuotationListScreen>())
          << route(u"/dashboard"_s, u"DashboardScreen"_s, kAll, u"Dashboard"_s, screenOf<DashboardScreen>())
          << route(u"/payment-integration-settings"_s, u"PaymentIntegrationSettingsScreen"_s, kAdmin,
                 u"Payment Integration Settings"_s, screenOf<PaymentIntegrationSettingsScreen>())
          << withGuards(route(u"/video-user-guide"_s, u"VideoUserGuideScreen"_s, {}, QString(),
                            screenOf<VideoUserGuideScreen>()),
                 Guards::AuthOnly)
          << route(
                 u"/terminals"_s, u"POSTerminalListScreen"_s, kAdmin, u"Terminals"_s, screenOf<POSTerminalListScreen>())
          << route(
                 u"/suppliers"_s, u"SupplierListScreen"_s, kManagement, u"Suppliers"_s, screenOf<SupplierListScreen>())
          << route(u"/stock-locations"_s, u"StockLocationListScreen"_s, kManagement, u"Stock Locations"_s,
                 screenOf<StockLocationListScreen>())
          << route(u"/customers"_s, u"CustomerListScreen"_s, kAll, u"Customers"_s, screenOf<CustomerListScreen>())
          << route(u"/workers"_s, u"WorkerManagementScreen"_s, kManagement, u"Workers"_s,
                 screenOf<WorkerManagementScreen>());
        {
            Route promotionForm = route(
                u"/promotion-form"_s, u"PromotionFormScreen"_s, kManagement, u"Create Promotion"_s, makePromotionForm);
            // The page name depends on whether an argument came at all: without one it is Create
            // Promotion, with one Edit Promotion. guarded() prefers this function to the fixed
            // pageName.
            promotionForm.pageNameFor
                = [](const QVariant &v) { return present(v) ? u"Edit Promotion"_s : u"Create Promotion"_s; };
            t << route(u"/promotions"_s, u"PromotionListScreen"_s, kManagement, u"Promotions"_s,
                screenOf<PromotionListScreen>())
              << promotionForm;
        }
        t << route(u"/purchase-orders"_s, u"PurchaseOrderListScreen"_s, kAdmin, u"Purchase Orders"_s,
            screenOf<PurchaseOrderListScreen>())
          << route(u"/serial-numbers"_s, u"SerialNumberListScreen"_s, kManagement, u"Serial Number Tracking"_s,
                 screenOf<SerialNumberListScreen>())
          << route(u"/stock-report"_s, u"StockReportScreen"_s, kManagement, u"Stock Report"_s,
                 screenOf<StockReportScreen>())
          << route(u"/product-detail"_s, u"ProductDetailScreen"_s, kManagement, u"Product Detail"_s,
                 screenOf<ProductDetailScreen>())
          << route(u"/serial-barcode-print"_s, u"SerialBarcodePrintScreen"_s, kManagement, u"Serial Barcode Print"_s,
                 screenOf<SerialBarcodePrintScreen>())
          << route(u"/customer-package-report"_s, u"CustomerPackageReportScreen"_s, kAll, u"Customer Package Report"_s,
                 screenOf<CustomerPackageReportScreen>())
          << route(u"/payment-method-report"_s, u"PaymentMethodReportScreen"_s, kManagement, u"Payment Method Report"_s,
                 screenOf<PaymentMethodReportScreen>())
          << route(u"/dubious-log-report"_s, u"DubiousLogReportScreen"_s, kAdmin, u"Dubious Log Report"_s,
                 screenOf<DubiousLogReportScreen>())
          << route(u"/worker-sales-report"_s, u"WorkerSalesReportScreen"_s, kManagement, u"Worker Sales Report"_s,
                 screenOf<WorkerSalesReportScreen>())
          << route(u"/stock-transfers"_s, u"StockTransferListScreen"_s, kAdmin, u"Stock Transfers"_s,
                 screenOf<StockTransferListScreen>())
          << route(u"/stock-adjustments"_s, u"StockAdjustmentListScreen"_s, kManagement, u"Stock Adjustments"_s,
                 screenOf<StockAdjustmentListScreen>())
          << route(u"/countings"_s, u"CountingListScreen"_s, kManagement, u"Stock Countings"_s,
                 screenOf<CountingListScreen>())
          << route(
                 u"/counting_form"_s, u"CountingFormScreen"_s, kManagement, u"Stock Counting Form"_s, makeCountingForm)
          << route(
                 u"/documents"_s, u"DocumentListScreen"_s, kManagement, u"Documents"_s, screenOf<DocumentListScreen>())
          << withCheck(route(u"/document_detail"_s, u"DocumentDetailScreen"_s, kManagement, u"Document Detail"_s,
                           makeDocumentDetail),
                 checkDocument)
          << withGuards(
                 route(u"/shift-open"_s, u"ShiftOpenScreen"_s, kAll, u"Open Shift"_s, screenOf<ShiftOpenScreen>()),
                 Guards::RoleAndShiftOwner)
          << route(u"/shift-history"_s, u"ShiftListScreen"_s, kAll, u"Shift History"_s, screenOf<ShiftListScreen>())
          << withCheck(route(u"/shift-detail"_s, u"ShiftDetailScreen"_s, kAll, u"Shift Detail"_s,
                           [](core::AppScope &scope, const QVariant &id) -> QWidget * {
                               // requireWholeNumber has passed the argument, so toLongLong gives
                               // the exact id here, also when it came as a double such as 15.0.
                               return new ShiftDetailScreen(scope, id.toLongLong());
                           }),
                 requireWholeNumber(u"Shift ID is required"_s))
          << withGuards(
                 route(u"/pos"_s, u"POSScreen"_s, kAll, u"POS"_s, screenOf<POSScreen>()), Guards::RoleAndShiftOwner)
          << route(u"/print-settings"_s, u"PrintSettingsScreen"_s, kManagement, u"Print Settings"_s,
                 screenOf<PrintSettingsScreen>())
          << route(u"/weight-scale-config"_s, u"WeightScaleConfigScreen"_s, kManagement, u"Weight Scale Settings"_s,
                 screenOf<WeightScaleConfigScreen>())
          << route(u"/weight-barcode-print"_s, u"WeightBarcodePrintScreen"_s, kManagement, u"Weight Barcode Print"_s,
                 screenOf<WeightBarcodePrintScreen>())
          << route(u"/label-printer-settings"_s, u"LabelPrinterSettingsScreen"_s, kManagement,
                 u"Label Printer Settings"_s, screenOf<LabelPrinterSettingsScreen>())
          << route(u"/a4-receipt-settings"_s, u"A4ReceiptSettingsScreen"_s, kManagement, u"A4 Receipt Settings"_s,
                 screenOf<A4ReceiptSettingsScreen>())
          << route(u"/dotmatrix-settings"_s, u"DotMatrixSettingsScreen"_s, kManagement, u"Dotmatrix Settings"_s,
                 screenOf<DotMatrixSettingsScreen>())
          << route(
                 u"/cctv-viewer"_s, u"CCTVViewerScreen"_s, kManagement, u"CCTV Viewer"_s, screenOf<CCTVViewerScreen>())
          << route(u"/sales-report"_s, u"SalesReportScreen"_s, kAll, u"Sales Report"_s, screenOf<SalesReportScreen>())
          << route(u"/pos-terminal-sales-report"_s, u"PosTerminalSalesReportScreen"_s, kAdmin,
                 u"POS Terminal Sales Report"_s, screenOf<PosTerminalSalesReportScreen>())
          << route(u"/cost-profit-report"_s, u"CostProfitReportScreen"_s, kManagement, u"Cost & Profit Report"_s,
                 screenOf<CostProfitReportScreen>())
          << route(u"/purchase-expense-report"_s, u"PurchaseExpenseReportScreen"_s, kManagement,
                 u"Purchase Expense Report"_s, screenOf<PurchaseExpenseReportScreen>())
          << route(u"/tax-report"_s, u"TaxReportScreen"_s, kAdmin, u"Tax Report"_s, screenOf<TaxReportScreen>())
          << route(u"/purchase-tax-report"_s, u"PurchaseTaxReportScreen"_s, kAdmin, u"Purchase Tax Report"_s,
                 screenOf<PurchaseTaxReportScreen>())
          << route(u"/expiration-management"_s, u"ExpirationManagementScreen"_s, kManagement,
                 u"Expiration Management"_s, screenOf<ExpirationManagementScreen>())
          << route(u"/expiration-report"_s, u"ExpirationReportScreen"_s, kAll, u"Expiration Report"_s,
                 screenOf<ExpirationReportScreen>())
          << route(u"/expenses"_s, u"ExpenseListScreen"_s, kManagement, u"Expense Management"_s,
                 screenOf<ExpenseListScreen>())
          << route(u"/expense-report"_s, u"ExpenseReportScreen"_s, kManagement, u"Expense Report"_s,
                 screenOf<ExpenseReportScreen>())
          << route(u"/projects"_s, u"ProjectListScreen"_s, kManagement, u"Project Management"_s,
                 screenOf<ProjectListScreen>())
          << withCheck(route(u"/project-detail"_s, u"ProjectDetailScreen"_s, kManagement, u"Project Detail"_s,
                           makeProjectDetail),
                 requirePresent(u"Project is required"_s))
          << route(u"/project-form"_s, u"ProjectFormScreen"_s, kManagement, u"Project Form"_s,
                 [](core::AppScope &scope, const QVariant &) -> QWidget * {
                     // The form is handed no project and the argument is ignored, so this route
                     // cannot open an existing project for change. The requisition form's route
                     // below works the same way.
                     return new ProjectFormScreen(scope, std::nullopt);
                 })
          << route(u"/requisitions"_s, u"RequisitionListScreen"_s, kManagement, u"Requisition Management"_s,
                 screenOf<RequisitionListScreen>())
          << withCheck(route(u"/requisition-detail"_s, u"RequisitionDetailScreen"_s, kManagement,
                           u"Requisition Detail"_s, makeRequisitionDetail),
                 requirePresent(u"Requisition is required"_s))
          << route(u"/requisition-form"_s, u"RequisitionFormScreen"_s, kManagement, u"Requisition Form"_s,
                 [](core::AppScope &scope, const QVariant &) -> QWidget * {
                     return new RequisitionFormScreen(scope, std::nullopt);
                 })
          << route(u"/project-requisition-report"_s, u"ProjectRequisitionReportScreen"_s, kManagement,
                 u"Project Requisition Report"_s, screenOf<ProjectRequisitionReportScreen>())
          << route(u"/project-items-report"_s, u"ProjectItemsReportScreen"_s, kManagement, u"Project Items Report"_s,
                 screenOf<ProjectItemsReportScreen>())
          << route(u"/special-reports"_s, u"SpecialReportsScreen"_s, kManagement, u"Special Reports"_s,
                 screenOf<SpecialReportsScreen>())
          << route(u"/resources"_s, u"ResourceListScreen"_s, kManagement, u"Resource Management"_s,
                 screenOf<ResourceListScreen>())
          << route(u"/bookings"_s, u"BookingListScreen"_s, kManagement, u"Booking Management"_s,
                 screenOf<BookingListScreen>())
          << route(u"/resource-timeline"_s, u"ResourceTimelineScreen"_s, kManagement, u"Resource Timeline"_s,
                 screenOf<ResourceTimelineScreen>())
          << route(u"/resource-timer"_s, u"ResourceTimerScreen"_s, kAll, u"Resource Timer"_s,
                 screenOf<ResourceTimerScreen>())
          << route(u"/resource-monthly-schedule"_s, u"ResourceMonthlyScheduleScreen"_s, kManagement,
                 u"Resource Monthly Schedule"_s, screenOf<ResourceMonthlyScheduleScreen>());
        // The administration of users and shop settings.
        Route settings
            = route(u"/settings"_s, u"SettingsScreen"_s, kManagement, u"Settings"_s, screenOf<SettingsScreen>());
        // Set on the variable before it is appended, because << stores a copy. This is the one row
        // with the flag; guarded() passes it to the AuthWrapper options.
        settings.refreshProfileOnOpen = true;
        t << route(u"/users"_s, u"UserListScreen"_s, kAdmin, u"Users"_s, screenOf<UserListScreen>()) << settings
          << route(u"/api-params"_s, u"ApiParameterInfoScreen"_s, kAdmin, u"API Parameters"_s,
                 screenOf<ApiParameterInfoScreen>())
          << route(u"/service-settings"_s, u"ServiceSettingsScreen"_s, kManagement, u"Service Settings"_s,
                 screenOf<ServiceSettingsScreen>());
        return t;
    }();
    return table;
}

QWidget *guarded(core::AppScope &scope, const Route &r, const QVariant &arguments)
{
    const QString pageName = r.pageNameFor ? r.pageNameFor(arguments) : r.pageName;
    // r and arguments are captured by value since the factory can be called after generate() has
    // returned and its settings are gone. The scope is captured by reference and has to outlive
    // the page. Nothing is built on this line.
    ChildFactory screen = [&scope, r, arguments]() -> QWidget * { return r.make(scope, arguments); };
    AuthWrapper::Options options;
    options.refreshProfileOnOpen = r.refreshProfileOnOpen;
    switch (r.guards) {
    case Guards::None:
        break; // "/" and "/login" are built by generate()
    case Guards::AuthOnly:
        return new AuthWrapper(scope, options, screen);
    case Guards::Role:
        // The wrappers nest through factories: for /products, an AuthWrapper holds the factory of
        // a RoleWrapper, which holds that of ProductListScreen. The order matters, as a role can
        // be judged only once a user is known.
        return new AuthWrapper(scope, options,
            [&scope, r, pageName, screen]() -> QWidget * { return new RoleWrapper(scope, r.roles, pageName, screen); });
    case Guards::RoleAndShiftOwner:
        // /pos goes one level deeper: AuthWrapper, RoleWrapper, ShiftOwnerWrapper, POSScreen. The
        // innermost lambda captures screen by value, so it does not depend on this function's
        // locals when it runs.
        return new AuthWrapper(scope, options, [&scope, r, pageName, screen]() -> QWidget * {
            return new RoleWrapper(scope, r.roles, pageName,
                [&scope, screen]() -> QWidget * { return new ShiftOwnerWrapper(scope, screen); });
        });
    }
    // Reached for None, whose break leaves the switch. A new guard value without a case would end
    // here too, with no page to show.
    return nullptr;
}

// An AuthWrapper with a target and an empty child factory: it has no screen of its own to show.
// generate() uses it for "/" with /pos and for unknown names with /products. The remaining options
// keep their defaults, so requireAuth is not switched off as it is for /login.
AuthWrapper *redirectOnly(core::AppScope &scope, const QString &to)
{
    AuthWrapper::Options options;
    options.redirectTo = to;
    return new AuthWrapper(scope, options, ChildFactory());
}

} // namespace

QList<AppRoutes::Info> AppRoutes::table()
{
    QList<Info> out;
    // The fifth value is true when the row has a maker or names no screen, so "/" passes although
    // its maker is empty. The page name is the fixed one, so /promotion-form is listed as Create
    // Promotion.
    for (const Route &r : routes())
        out.append(Info { r.name, r.roles, r.pageName, r.screen, bool(r.make) || r.screen.isEmpty(),
            r.guards == Guards::RoleAndShiftOwner, r.refreshProfileOnOpen });
    return out;
}

QStringList AppRoutes::missingScreens()
{
    QStringList out;
    // The reverse of the test in table(): no maker, but a screen name. An entry would read, for
    // example, "/pos (POSScreen)" if that row had no maker.
    for (const Route &r : routes())
        if (!r.make && !r.screen.isEmpty())
            out.append(r.name + QStringLiteral(" (") + r.screen + u')');
    return out;
}

// Resolves one request to a page, in a fixed order: "/" and "/login" by name, then the row's
// argument check, then the guards. The name has to match a row exactly, so "/pos/" or "/Pos" falls
// out of the loop and is treated as unknown; its arguments are dropped and the page carries the
// name /404.
core::RoutePage AppRoutes::generate(core::AppScope &scope, const core::RouteSettings &settings)
{
    const QString name = settings.name.isEmpty() ? QStringLiteral("/") : settings.name;
    for (const Route &r : routes()) {
        if (r.name != name)
            continue;
        if (name == u"/")
            return core::RoutePage::carrying(
                redirectOnly(scope, QStringLiteral("/pos")), core::RouteSettings { name, settings.arguments });
        if (name == u"/login") {
            AuthWrapper::Options options;
            // The login screen has to open for someone not signed in yet, so the requirement is
            // switched off here; /pos is the target given for the redirect.
            options.requireAuth = false;
            options.redirectTo = QStringLiteral("/pos");
            const QVariant arguments = settings.arguments;
            return new AuthWrapper(
                scope, options, [&scope, make = r.make, arguments]() { return make(scope, arguments); });
        }
        if (r.check) {
            // Must come before guarded(), because makers rely on it: the ShiftDetailScreen maker,
            // for instance, converts its argument with no test of its own. The error page takes
            // the place of the screen and is returned without route settings.
            if (const auto error = r.check(settings.arguments))
                return core::RoutePage::withoutSettings(route_pages::errorPage(error->message, error->withTitleBar));
        }
        return guarded(scope, r, settings.arguments);
    }
    // Unknown names lead a signed-in user to the product list, anyone else to the login screen.
    return core::RoutePage::carrying(
        redirectOnly(scope, QStringLiteral("/products")), core::RouteSettings { QStringLiteral("/404"), {} });
}
