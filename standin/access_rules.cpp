#include "access_rules.h"

#include "json_reply.h"
#include "router.h"

#include <QJsonObject>

namespace standin {

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kManager = QStringLiteral("manager");
const QString kSupervisor = QStringLiteral("supervisor");
const QString kCashier = QStringLiteral("cashier");

QHttpServerResponse refusal(const QString &code, const QString &message)
{
    return JsonReply::object(QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error_code"), code },
                                 { QStringLiteral("message"), message }, { QStringLiteral("error"), message } },
        HttpStatus::Forbidden);
}

bool isRead(HttpMethod method)
{
    return method == HttpMethod::Get || method == HttpMethod::Head;
}

// The settings a request names: the one of "/api/settings/:name", or every member of the older
// single-object form's body.
QStringList namedSettings(const RequestContext &context)
{
    if (context.routePattern() == u"/api/settings/:name")
        return { context.param(QStringLiteral("name")) };
    if (context.routePattern() == u"/api/settings/shop" && !isRead(context.method())) {
        const std::optional<QJsonObject> body = context.jsonBody();
        return body ? body->keys() : QStringList {};
    }
    return {};
}

// A settings route's own table decides first; then every setting it names must admit the role.
bool settingsAdmit(const RequestContext &context)
{
    for (const QString &name : namedSettings(context)) {
        const QStringList roles
            = isRead(context.method()) ? AccessRules::settingReaders(name) : AccessRules::settingWriters(name);
        if (!context.hasAnyRole(roles))
            return false;
    }
    return true;
}

std::optional<QHttpServerResponse> check(const RequestContext &context)
{
    // An unknown path goes on to its 404 (the token check has already run).
    if (context.routePattern().isEmpty() || !context.user())
        return std::nullopt;
    const AccessRule *rule = AccessRules::ruleFor(context.routePattern());
    if (!context.user()->active && !(rule && rule->openToInactive))
        return refusal(AccessRules::suspendedCode(), AccessRules::suspendedMessage());
    if (!context.hasAnyRole(AccessRules::rolesFor(context.method(), context.routePattern())) || !settingsAdmit(context))
        return refusal(AccessRules::forbiddenCode(), QStringLiteral("ไม่มีสิทธิ์ทำรายการนี้"));
    return std::nullopt;
}

} // namespace

const QList<AccessRule> &AccessRules::table()
{
    const QStringList all { kAdmin, kManager, kSupervisor, kCashier };
    const QStringList management { kAdmin, kManager };
    const QStringList admin { kAdmin };
    static const QList<AccessRule> rules {
        // Every signed-in user reads their own profile and signs out.
        { QStringLiteral("/api/auth"), all, all, true },
        // The user pages are for administrators; the shift history pages, which every role opens,
        // read the whole list to name the users.
        { QStringLiteral("/api/users"), admin, admin },
        { QStringLiteral("/api/users/all"), all, {} },
        // Every login loads the settings; the settings and service-settings pages change them (the
        // payment and camera settings narrow this further: settingReaders, settingWriters).
        { QStringLiteral("/api/settings"), all, management },
        // The database page is reached from the settings page's administrator-only card.
        { QStringLiteral("/api/database"), {}, admin },
        // The counter reads terminals, payment methods, products and the lists the login caches;
        // their own list pages change them.
        { QStringLiteral("/api/pos-terminals"), all, admin },
        { QStringLiteral("/api/payment-methods"), all, admin },
        { QStringLiteral("/api/products"), all, all },
        { QStringLiteral("/api/categories"), all, management },
        { QStringLiteral("/api/pricelists"), all, management },
        { QStringLiteral("/api/promotions"), all, management },
        // Every role sells at the counter.
        { QStringLiteral("/api/sales"), all, all },
        { QStringLiteral("/api/workers"), all, management },
        { QStringLiteral("/api/product-groups"), all, management },
        // The product list's group tab, open to every role, switches and deletes groups; a group's
        // change, picture and variants are for the group pages of the management.
        { QStringLiteral("/api/product-groups/:id"), all, management, false, all },
        { QStringLiteral("/api/product-groups/:id/activate"), all, all },
        { QStringLiteral("/api/product-groups/:id/disable"), all, all },
        // The group pages read the attributes; the management keeps them.
        { QStringLiteral("/api/attributes"), all, management },
        { QStringLiteral("/api/product-pins"), all, management },
        { QStringLiteral("/api/product-notes"), all, management },
        { QStringLiteral("/api/product-packaging"), all, all },
        { QStringLiteral("/api/stock-locations"), all, management },
        // Count sheets are the management's; transfers between locations the administrators'.
        { QStringLiteral("/api/stock-adjustments"), management, management },
        { QStringLiteral("/api/stock-transfers"), admin, admin },
        // The product import page is for administrators and managers.
        { QStringLiteral("/api/product-import"), management, management },
        // So is the customer import.
        { QStringLiteral("/api/customer-import"), management, management },
        // Every role opens and closes its shift at the counter (the routes check the owner).
        { QStringLiteral("/api/shifts"), all, all },
        // The counter picks and adds customers, and a sale's after-effects move their credit and
        // packages, whoever sells.
        { QStringLiteral("/api/customers"), all, all },
        { QStringLiteral("/api/customer-packages"), all, all },
        // Points are given or taken by hand from the customer detail, which every role opens.
        { QStringLiteral("/api/customers/:id/points/manual"), {}, all },
        // Every role's counter writes the log; the roles of the camera viewer, which shows it
        // beside the pictures, read it.
        { QStringLiteral("/api/dubious-logs"), management, all },
        // The dashboard opens for every role; the close of a shift asks for the low-stock list.
        { QStringLiteral("/api/dashboard"), all, {} },
        // The cost and profit and the purchase expense reports are for the management (a rule on
        // each path: the other sales reports serve every role).
        { QStringLiteral("/api/sales/reports/cost-profit"), management, {} },
        { QStringLiteral("/api/sales/reports/purchase-expense"), management, {} },
        // The sales report serves every role; the payment-method report the management; the
        // terminal and tax reports, as the pages that read them, administrators only.
        { QStringLiteral("/api/sales/reports/summary"), all, {} },
        { QStringLiteral("/api/sales/reports/payment-methods"), management, {} },
        { QStringLiteral("/api/sales/reports/pos-terminals"), admin, {} },
        { QStringLiteral("/api/reports/worker-sales"), management, {} },
        { QStringLiteral("/api/sales/download"), management, {} },
        { QStringLiteral("/api/sales/reports/tax-report"), admin, {} },
        { QStringLiteral("/api/purchase-orders/reports/purchase-tax-report"), admin, {} },
        // The management keeps the suppliers; purchase orders, their confirmation and the goods
        // received on them are the administrators'.
        { QStringLiteral("/api/suppliers"), management, management },
        { QStringLiteral("/api/purchase-orders"), admin, admin },
        // Every role makes quotations at the counter and opens the quotation pages; only the
        // management changes a quotation's state.
        { QStringLiteral("/api/quotations"), all, all },
        { QStringLiteral("/api/quotations/:id/status"), {}, management },
        // Every role follows the credit sales and takes their payments.
        { QStringLiteral("/api/debt-payments"), all, all },
        // The debt detail asks for a sale's goods document, whoever opens it.
        { QStringLiteral("/api/documents/by-sale"), all, {} },
        // Stock counts and their confirmation against the goods documents are the management's.
        { QStringLiteral("/api/documents"), management, management },
        { QStringLiteral("/api/countings"), management, management },
        // The expense pages and the expense report are for the management.
        { QStringLiteral("/api/expenses"), management, management },
        // Bookings and resources are kept by the management; every role's resource timer reads the
        // resources and changes a resource's metadata (the route refuses anything more).
        { QStringLiteral("/api/bookings"), management, management },
        { QStringLiteral("/api/resources"), all, management },
        { QStringLiteral("/api/resources/:id"), all, all, false, management },
        // The bills of materials are kept by the management.
        { QStringLiteral("/api/bom"), management, management },
        // Projects and the requisitions of goods are kept by the management.
        { QStringLiteral("/api/projects"), management, management },
        { QStringLiteral("/api/requisitions"), management, management },
        // Serial numbers are traced by the management; the stand-in takes no changes of them.
        { QStringLiteral("/api/serial-numbers"), management, {} },
        // The management keeps the expiry lots; every role reads the report of those expiring.
        { QStringLiteral("/api/product-expirations"), management, management },
        { QStringLiteral("/api/product-expirations/expiring"), all, {} },
    };
    return rules;
}

bool AccessRules::isPaymentSetting(const QString &name)
{
    static const QStringList names { QStringLiteral("promptpay_config"), QStringLiteral("payment_socket_client_id"),
        QStringLiteral("beam_payment_config"), QStringLiteral("qr_code_mode"), QStringLiteral("maemanee_config"),
        QStringLiteral("kshop_config"), QStringLiteral("mungmee_config") };
    return names.contains(name);
}

QStringList AccessRules::settingReaders(const QString &name)
{
    // The roles of "/cctv-viewer".
    if (name == u"camera_rtsp_url")
        return { kAdmin, kManager };
    return { kAdmin, kManager, kSupervisor, kCashier };
}

QStringList AccessRules::settingWriters(const QString &name)
{
    // The roles of "/payment-integration-settings".
    if (isPaymentSetting(name))
        return { kAdmin };
    return { kAdmin, kManager };
}

const AccessRule *AccessRules::ruleFor(const QString &routePattern)
{
    const QStringList segments = Router::pathSegments(routePattern);
    const AccessRule *best = nullptr;
    qsizetype bestLength = -1;
    for (const AccessRule &rule : table()) {
        const QStringList prefix = Router::pathSegments(rule.prefix);
        if (prefix.size() > bestLength && Router::underPrefix(segments, prefix)) {
            best = &rule;
            bestLength = prefix.size();
        }
    }
    return best;
}

QStringList AccessRules::rolesFor(HttpMethod method, const QString &routePattern)
{
    const AccessRule *rule = ruleFor(routePattern);
    if (!rule)
        return {};
    if (isRead(method))
        return rule->readers;
    if (method == HttpMethod::Delete && rule->removers)
        return *rule->removers;
    return rule->writers;
}

void AccessRules::install(Router &router)
{
    router.addGuard(QStringLiteral("/api"), [](RequestContext &context) { return check(context); });
}

} // namespace standin
