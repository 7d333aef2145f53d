/*
 * Holds the application's menu as one constant table and derives the full-screen menu and the side
 * drawer from it. Each row names its section, route, roles, pictures and an optional shop-setting
 * condition; the queries filter the rows and turn them into MenuItem values in table order.
 * Section and drawer queries apply the settings but not the roles, so a caller passes their items
 * through visibleTo to narrow them to one user. MenuContextSource stands apart from the table: it
 * asks an installed factory for the current context.
 */
#include "models/shared/menu_item.h"

#include <iterator>

namespace {

// Who may open an entry.
enum Roles : unsigned {
    // Each role is one bit, so a row combines them with "|": M | A is 6. A further role needs the
    // next free bit, 8, and a line in roleNames.
    C = 1u, // "cashier"
    M = 2u, // "manager"
    A = 4u, // "admin"
};

// A shop setting an entry needs to be listed at all.
enum class Condition { None, WorkerMode, CustomerPackages, InstantStockOff };

// Ties the three tables together: kRows files entries under a section, kSections gives it a key
// and an icon, and kDrawerOrder places it in the drawer. A new section needs an entry in kSections
// to show in the full-screen menu and one in kDrawerOrder to show in the drawer.
enum class Section { Sales, Reports, Management, Inventory, ServiceManagement, Settings, UserGuide };

// One catalogue row. A picture with a "/" is an asset path, any other is a Material Design icon
// name. The drawer lists the row unless `inDrawer` is false, with `drawerPicture` in place of
// `picture` when it is set.
struct Row
{
    // The rows below fill these members by position, so changing their order here changes what
    // each value in the table means.
    Section section;
    // A key and not display text; it is copied unchanged into MenuItem::titleKey.
    const char *titleKey;
    const char *route;
    // Bits from Roles; roleNames turns them into the names that MenuItem carries.
    unsigned roles;
    const char *picture;
    // Members from here on have defaults, so most rows stop at the picture. A row that sets a
    // condition must spell out the two members before it, which is why some pass true or kNoDrawer
    // and then nullptr.
    bool inDrawer = true;
    const char *drawerPicture = nullptr;
    // Applies to the full-screen menu and the drawer alike; allItems ignores it.
    Condition condition = Condition::None;
};

// Gives the bare false in a row's sixth place a readable name.
constexpr bool kNoDrawer = false;

// The catalogue, in display order. An entry's roles never exceed those its route admits, so no
// tile leads to the access-denied page.
const Row kRows[] = {
    { Section::Sales, "pos", "/pos", C | M | A, "assets/icons/pos_terminal.png" },
    { Section::Sales, "sales_history", "/sales", C | M | A, "assets/icons/sale.png" },
    { Section::Sales, "shift_history", "/shift-history", M | A, "assets/icons/shift.png" },
    { Section::Sales, "debt_management", "/debts", C | M | A, "assets/icons/invoice.png" },
    { Section::Sales, "debt_payment_history", "/debt-payments", M | A, "assets/icons/paid.png" },
    { Section::Sales, "quotation_management", "/quotations", C | M | A, "assets/icons/quotation.png" },

    { Section::Reports, "dashboard", "/dashboard", M | A, "assets/icons/dashboard.png" },
    { Section::Reports, "sales_report", "/sales-report", M | A, "assets/icons/sale_report.png" },
    { Section::Reports, "pos_terminal_sales_report", "/pos-terminal-sales-report", A,
        "assets/icons/poswise_sale_report.png" },
    { Section::Reports, "cost_profit_report", "/cost-profit-report", M | A, "assets/icons/profit_report.png" },
    { Section::Reports, "purchase_expense_report", "/purchase-expense-report", M | A,
        "assets/icons/purchase_order.png" },
    { Section::Reports, "tax_report", "/tax-report", A, "assets/icons/taxes.png" },
    { Section::Reports, "purchase_tax_report", "/purchase-tax-report", A, "assets/icons/tax.png" },
    { Section::Reports, "payment_method_report", "/payment-method-report", M | A, "example/payment_report.png", true,
        "payments" },
    { Section::Reports, "dubious_log_report", "/dubious-log-report", A, "assets/icons/steal.png" },
    { Section::Reports, "worker_sales_report", "/worker-sales-report", M | A, "example/staff_report.png", true, "badge",
        Condition::WorkerMode },
    { Section::Reports, "expense_report", "/expense-report", M | A, "assets/icons/checkout.png" },
    { Section::Reports, "special_reports", "/special-reports", M | A, "file_download", kNoDrawer },
    { Section::Reports, "customer_package_report", "/customer-package-report", M | A, "card_giftcard", true, nullptr,
        Condition::CustomerPackages },
    { Section::Reports, "project_requisition_report", "/project-requisition-report", M | A,
        "example/project_report.png", kNoDrawer },
    { Section::Reports, "project_items_report", "/project-items-report", M | A, "example/requisition_report.png",
        kNoDrawer },

    { Section::Management, "products", "/products", M | A, "assets/icons/product_management.png" },
    { Section::Management, "product_import", "/product-import", A, "assets/icons/product_excel_import.png" },
    { Section::Management, "customer_import", "/customer-import", A, "assets/icons/customer_excel_import.png" },
    { Section::Management, "attributes", "/attributes", A, "assets/icons/product_variant.png" },
    { Section::Management, "categories", "/categories", M | A, "assets/icons/category.png" },
    { Section::Management, "product_pins", "/product-pins", M | A, "push_pin" },
    { Section::Management, "pricelists", "/pricelists", M | A, "assets/icons/pricelist.png" },
    { Section::Management, "customers", "/customers", C | M | A, "assets/icons/cusomer2.png" },
    { Section::Management, "product_note_management", "/product-note-management", M | A, "assets/icons/note.png" },
    { Section::Management, "workers", "/workers", M | A, "assets/icons/staff.png" },
    { Section::Management, "suppliers", "/suppliers", M | A, "assets/icons/supplier.png" },
    { Section::Management, "promotions", "/promotions", M | A, "assets/icons/promotion.png" },
    { Section::Management, "expenses", "/expenses", M | A, "assets/icons/expense.png" },
    { Section::Management, "projects", "/projects", M | A, "example/project.png", kNoDrawer },
    { Section::Management, "requisitions", "/requisitions", M | A, "example/requisition.png", kNoDrawer },
    { Section::Management, "payment_methods", "/payment-methods", A, "example/payment_method.png", true, "payment" },
    { Section::Management, "manage_terminals", "/terminals", A, "point_of_sale" },
    { Section::Management, "user_management", "/users", A, "people" },

    { Section::Inventory, "stock_report", "/stock-report", M | A, "assets/icons/inventory.png" },
    { Section::Inventory, "product_detail", "/product-detail", M | A, "example/product_detail.png", true,
        "qr_code_scanner" },
    { Section::Inventory, "serial_barcode_print", "/serial-barcode-print", M | A, "example/print_serial.png",
        kNoDrawer },
    { Section::Inventory, "expiration_report", "/expiration-report", M | A, "assets/icons/expired.png" },
    { Section::Inventory, "stock_adjustments", "/stock-adjustments", M | A, "example/count.png", true,
        "assets/icons/stock_count.png" },
    { Section::Inventory, "stock_transfers", "/stock-transfers", A, "swap_horiz" },
    { Section::Inventory, "purchase_orders", "/purchase-orders", A, "assets/icons/procurement.png" },
    { Section::Inventory, "stock_countings", "/countings", M | A, "example/handheld2.png", kNoDrawer, nullptr,
        Condition::InstantStockOff },
    { Section::Inventory, "documents", "/documents", M | A, "assets/icons/stock_count.png", kNoDrawer, nullptr,
        Condition::InstantStockOff },
    { Section::Inventory, "serial_numbers", "/serial-numbers", M | A, "assets/icons/serial_number.png" },
    { Section::Inventory, "expiration_management", "/expiration-management", M | A, "assets/icons/expire_manage.png" },
    { Section::Inventory, "stock_locations", "/stock-locations", A, "assets/icons/inventory1.png" },

    { Section::ServiceManagement, "resource_management", "/resources", A, "business" },
    { Section::ServiceManagement, "booking_management", "/bookings", M | A, "calendar_today" },
    { Section::ServiceManagement, "resource_timeline", "/resource-timeline", M | A, "view_timeline" },
    { Section::ServiceManagement, "resource_monthly_schedule", "/resource-monthly-schedule", M | A,
        "calendar_view_month" },
    { Section::ServiceManagement, "resource_timer", "/resource-timer", C | M | A, "timer" },
    { Section::ServiceManagement, "service_settings", "/service-settings", A, "settings_applications", kNoDrawer },

    { Section::Settings, "settings", "/settings", A, "settings" },
    { Section::Settings, "payment_integration_settings", "/payment-integration-settings", A,
        "example/payment_setting.png", true, "payment" },
    { Section::Settings, "print_settings", "/print-settings", M | A, "assets/icons/receipt_printer.png" },
    { Section::Settings, "a4_receipt_settings", "/a4-receipt-settings", A, "assets/icons/document.png" },
    { Section::Settings, "dotmatrix_settings", "/dotmatrix-settings", A, "assets/icons/dot_matrix.png" },
    { Section::Settings, "label_printer_settings", "/label-printer-settings", A, "assets/icons/barcode_printer.png" },
    { Section::Settings, "weight_scale_settings", "/weight-scale-config", A, "assets/icons/digital_weight_scale.png" },
    { Section::Settings, "weight_barcode_print", "/weight-barcode-print", A, "assets/icons/label_weight_scale.png" },
    { Section::Settings, "cctv_viewer", "/cctv-viewer", A, "assets/icons/cctv.png" },

    { Section::UserGuide, "video_user_guide", "/video-user-guide", C | M | A, "play_circle_outline", kNoDrawer },
};

// Stops the build when a row is added or lost without this number being changed too, so an
// accidental edit of the long table is noticed.
static_assert(std::size(kRows) == 67);

// The full-screen menu's section keys and icons, in its order (the enum's order).
struct SectionInfo
{
    // Lookups compare this value and do not index by it, so the order of kSections decides just
    // the order in which menuSections lists them.
    Section section;
    // Public name of the section: menuSections hands it out and itemsForSection expects it back.
    const char *key;
    const char *icon;
};

const SectionInfo kSections[] = {
    { Section::Sales, "sales_section", "point_of_sale" },
    { Section::Reports, "reports_section", "bar_chart" },
    { Section::Management, "management_section", "inventory" },
    { Section::Inventory, "inventory_section", "warehouse" },
    { Section::ServiceManagement, "service_management_section", "business" },
    { Section::Settings, "settings_section", "settings" },
    { Section::UserGuide, "user_guide_section", "help" },
};

// The drawer shows settings before service management and has no user guide.
const Section kDrawerOrder[] = {
    Section::Sales,
    Section::Reports,
    Section::Management,
    Section::Inventory,
    Section::Settings,
    Section::ServiceManagement,
};

// Must match the route of the "pos" row in kRows, since drawerSections finds that row by this
// text. If the two differ, the drawer no longer offers to open a shift.
const char *kPosRoute = "/pos";

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// Names come out in the fixed order cashier, manager, admin, whatever order the bits were combined
// in: M | A gives "manager", "admin". No bits give an empty list.
QStringList roleNames(unsigned roles)
{
    QStringList names;
    if (roles & C)
        names.append(QStringLiteral("cashier"));
    if (roles & M)
        names.append(QStringLiteral("manager"));
    if (roles & A)
        names.append(QStringLiteral("admin"));
    return names;
}

MenuItem makeItem(const char *route, const char *titleKey, unsigned roles, const char *picture)
{
    MenuItem item;
    item.route = text(route);
    item.titleKey = text(titleKey);
    item.allowedRoles = roleNames(roles);
    const QString pictureText = text(picture);
    // One of the two picture fields is filled and the other keeps its default:
    // "assets/icons/sale.png" goes to iconAsset, "push_pin" to icon.
    if (pictureText.contains(u'/'))
        item.iconAsset = pictureText;
    else
        item.icon = pictureText;
    return item;
}

MenuItem menuItemOf(const Row &row)
{
    return makeItem(row.route, row.titleKey, row.roles, row.picture);
}

MenuItem drawerItemOf(const Row &row)
{
    // The replacement may be of the other kind: payment_method_report has an asset path in the
    // full-screen menu but the icon name "payments" in the drawer. Rows without a replacement look
    // the same in both.
    return makeItem(row.route, row.titleKey, row.roles, row.drawerPicture ? row.drawerPicture : row.picture);
}

// Decides whether the shop's settings allow a row. The switch names each Condition value and has
// no default branch, so a new value needs its own case here.
bool conditionHolds(Condition condition, const MenuSettings &settings)
{
    switch (condition) {
    case Condition::None:
        return true;
    case Condition::WorkerMode:
        return settings.workerMode;
    case Condition::CustomerPackages:
        return settings.cartCheckPromotionProduct;
    case Condition::InstantStockOff:
        // The one inverted test: stock_countings and documents are listed while instant stock mode
        // is off and vanish when it is on.
        return !settings.instantStockMode;
    }
    // Reached just for a value without a case; such a row stays hidden.
    return false;
}

const char *sectionKey(Section section)
{
    for (const SectionInfo &info : kSections) {
        if (info.section == section)
            return info.key;
    }
    // Each section in kDrawerOrder has an entry in kSections, so drawerSections does not get this
    // empty key as the tables stand.
    return "";
}

} // namespace

QList<MenuSectionDescriptor> MenuCatalogue::menuSections()
{
    QList<MenuSectionDescriptor> sections;
    for (const SectionInfo &info : kSections)
        sections.append(MenuSectionDescriptor { text(info.key), text(info.icon) });
    return sections;
}

// Finds the section by its key and collects its rows whose condition holds. An unknown key gives
// an empty list. The drawer flag is not consulted, so special_reports is returned here although
// the drawer leaves it out.
QList<MenuItem> MenuCatalogue::itemsForSection(const QString &key, const MenuSettings &settings)
{
    QList<MenuItem> items;
    for (const SectionInfo &info : kSections) {
        if (key != QLatin1String(info.key))
            continue;
        for (const Row &row : kRows) {
            if (row.section == info.section && conditionHolds(row.condition, settings))
                items.append(menuItemOf(row));
        }
    }
    return items;
}

// Walks kDrawerOrder and, for each section, the whole table, so sections follow the drawer's order
// and entries follow the table's. Roles are not applied here, so entries for every role are
// present in the result.
QList<MenuSection> MenuCatalogue::drawerSections(const MenuSettings &settings, bool shiftOpen)
{
    QList<MenuSection> sections;
    for (const Section section : kDrawerOrder) {
        MenuSection drawerSection { text(sectionKey(section)), {} };
        for (const Row &row : kRows) {
            if (row.section != section || !row.inDrawer || !conditionHolds(row.condition, settings))
                continue;
            // Without an open shift the selling screen's entry becomes the way to open one.
            if (!shiftOpen && qstrcmp(row.route, kPosRoute) == 0)
                drawerSection.items.append(makeItem("/shift-open", "shift_open", C | M | A, "login"));
            else
                drawerSection.items.append(drawerItemOf(row));
        }
        // Added without a check for emptiness, so the result has one element for each section in
        // kDrawerOrder, even if the conditions were to remove all its rows.
        sections.append(drawerSection);
    }
    return sections;
}

// The whole table with the full-screen pictures: conditions, the drawer flag and the shift state
// play no part, so entries switched off by the shop's settings are included.
QList<MenuItem> MenuCatalogue::allItems()
{
    QList<MenuItem> items;
    for (const Row &row : kRows)
        items.append(menuItemOf(row));
    return items;
}

// Leaves the decision to MenuItem::isVisibleTo and copies the accepted items into a new list,
// keeping their order. It works on the items of any of the queries above.
QList<MenuItem> MenuCatalogue::visibleTo(const QList<MenuItem> &items, const QString &role)
{
    QList<MenuItem> visible;
    for (const MenuItem &item : items) {
        if (item.isVisibleTo(role))
            visible.append(item);
    }
    return visible;
}

// An empty role, as with no user, becomes guestRole; any other text passes through without being
// compared with the known role names.
QString MenuCatalogue::menuRole(const QString &userRole)
{
    return userRole.isEmpty() ? guestRole : userRole;
}

MenuContextSource *MenuContextSource::instance()
{
    // Built on the first call, and the language makes that first call safe between threads.
    // Nothing here deletes the object, so the pointer stays good until the process ends.
    static MenuContextSource *source = new MenuContextSource;
    return source;
}

// Replaces the earlier factory. Passing an empty function takes it away, after which current()
// returns a default context again.
void MenuContextSource::setFactory(std::function<MenuContext()> factory)
{
    m_factory = std::move(factory);
}

MenuContext MenuContextSource::current() const
{
    // The factory runs on each call and nothing is cached, so the answer is as fresh as what the
    // factory reads. The test is needed because calling an empty std::function throws
    // std::bad_function_call.
    return m_factory ? m_factory() : MenuContext();
}
