/*
 * Supplies the suppliers resource of the shop server: its column definition, its checks on
 * incoming bodies, its guarded delete and its sample rows. At install the definition goes into the
 * resource registry, and the create, change and delete routes are added around the registry's own
 * handlers. Each route checks first and calls the registry handler only when nothing was refused,
 * so a refused request never reaches that handler. Seeding is separate from the routes and writes
 * straight to the table with SQL.
 */
#include "routes/supplier_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_registry.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace standin {

namespace {

// The column names here must match the table, and the insert in seed() spells out the same eleven
// names, so a renamed or added column has to be changed in both places. The two timestamps are
// marked read-only for the resource; seed() fills them itself.
ResourceDef suppliers()
{
    using F = ColumnFlag;
    ResourceDef def;
    def.path = QStringLiteral("/api/suppliers");
    def.table = QStringLiteral("suppliers");
    def.title = QStringLiteral("ซัพพลายเออร์");
    def.columns = {
        { QStringLiteral("name"), ColumnType::Text, F::Required },
        { QStringLiteral("contact_person"), ColumnType::Text },
        { QStringLiteral("phone"), ColumnType::Text },
        { QStringLiteral("email"), ColumnType::Text },
        { QStringLiteral("address"), ColumnType::Text },
        { QStringLiteral("tax_id"), ColumnType::Text },
        { QStringLiteral("payment_terms"), ColumnType::Text },
        { QStringLiteral("credit_limit"), ColumnType::Real },
        { QStringLiteral("is_active"), ColumnType::Bool },
        { QStringLiteral("created_at"), ColumnType::DateTime, F::ReadOnly },
        { QStringLiteral("updated_at"), ColumnType::DateTime, F::ReadOnly },
    };
    def.searchColumns = { QStringLiteral("name"), QStringLiteral("contact_person"), QStringLiteral("phone") };
    def.filterColumns = { QStringLiteral("is_active") };
    def.orderBy = QStringLiteral("name");
    return def;
}

// The field messages of a supplier body; a create needs a name, a change keeps the stored one when
// the body has none.
QMap<QString, QStringList> supplierErrors(const QJsonObject &body, bool creating)
{
    QMap<QString, QStringList> errors;
    const QJsonValue name = body.value(u"name");
    // On create a missing name reads as undefined, fails isString() and is reported. On a change
    // the check runs only if the key is present, so {"phone": "1"} passes while {"name": null} or
    // a name of blanks is refused.
    if ((creating || body.contains(u"name")) && (!name.isString() || name.toString().trimmed().isEmpty()))
        errors.insert(QStringLiteral("name"), { QStringLiteral("กรุณากรอกชื่อซัพพลายเออร์") });
    const QJsonValue email = body.value(u"email");
    static const QRegularExpression emailShape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    // Email is optional: an absent, null or empty value adds no message.
    if (email.isString() && !email.toString().isEmpty() && !emailShape.match(email.toString()).hasMatch())
        errors.insert(QStringLiteral("email"), { QStringLiteral("รูปแบบอีเมลไม่ถูกต้อง") });
    const QJsonValue limit = body.value(u"credit_limit");
    // Absent and null both pass, and so does 0. A value of -1 is refused, and so is the string
    // "500", because only a JSON number counts.
    if (!limit.isUndefined() && !limit.isNull()
        && (!limit.isDouble() || !std::isfinite(limit.toDouble()) || limit.toDouble() < 0))
        errors.insert(QStringLiteral("credit_limit"), { QStringLiteral("วงเงินเครดิตต้องเป็นตัวเลขไม่ติดลบ") });
    return errors;
}

// Refuses the removal of a supplier that purchase orders still name, listing their numbers.
std::optional<QHttpServerResponse> ordersUsingSupplier(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    // A failed lookup is answered as a database failure instead of "no orders", so the caller
    // stops before the delete.
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT po_number FROM purchase_orders WHERE supplier_id = ? ORDER BY id"), { id }))
        return databaseFailure();
    QStringList numbers;
    while (query.next())
        numbers.append(QStringLiteral("ใบสั่งซื้อ ") + query.value(0).toString());
    // An empty result tells the caller to go on with the delete; any value is a finished reply to
    // send back.
    if (numbers.isEmpty())
        return std::nullopt;
    // Two orders give two labels in the list and a count of 2 for purchase_orders.
    return JsonReply::deleteRefused(QStringLiteral("ไม่สามารถลบซัพพลายเออร์ได้ เนื่องจากมีใบสั่งซื้อที่เกี่ยวข้อง"), numbers,
        QJsonArray { QJsonObject { { QStringLiteral("table"), QStringLiteral("purchase_orders") },
            { QStringLiteral("count"), numbers.size() } } });
}

} // namespace

bool SupplierRoutes::seed(QSqlDatabase &db, const QString &now, QString *error)
{
    struct Seeded
    {
        QString name;
        QString contact;
        QString phone;
        QString email;
        QString address;
        QString taxId;
        QString terms;
        double limit;
        bool active;
    };
    const QList<Seeded> seeded {
        { QStringLiteral("บริษัท ไทยซัพพลาย จำกัด"), QStringLiteral("คุณสมศักดิ์ รักงาน"), QStringLiteral("021234567"),
            QStringLiteral("sales@thaisupply.example"), QStringLiteral("99 ถนนสุขุมวิท แขวงคลองเตย กรุงเทพฯ 10110"),
            QStringLiteral("0105561234567"), QStringLiteral("เครดิต 30 วัน"), 50000, true },
        { QStringLiteral("บริษัท ค้าส่งตัวอย่าง จำกัด"), QStringLiteral("คุณวิภา ส่งไว"), QStringLiteral("0891112222"), QString(),
            QStringLiteral("12 ถนนพหลโยธิน จตุจักร กรุงเทพฯ 10900"), QStringLiteral("0105559876543"),
            QStringLiteral("เงินสด"), 0, true },
        { QStringLiteral("ร้านวัสดุเก่า (เลิกส่ง)"), QString(), QStringLiteral("053111222"), QString(), QString(), QString(),
            QString(), 0, false },
    };
    QSqlQuery query(db);
    // Turns empty text into an invalid QVariant, which Qt SQL binds as NULL, so unset details are
    // not stored as empty strings.
    const auto orNull = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    for (const Seeded &s : seeded) {
        // The values are bound by position and must stay in the order of the column list. The one
        // time passed in fills both created_at and updated_at.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO suppliers (name, contact_person, phone, email, address, tax_id,"
                               " payment_terms, credit_limit, is_active, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { s.name, orNull(s.contact), orNull(s.phone), orNull(s.email), orNull(s.address), orNull(s.taxId),
                    orNull(s.terms), s.limit, s.active ? 1 : 0, now, now })) {
            // The caller may pass a null error pointer when it does not need the reason. The first
            // failure ends the loop, and no transaction is opened here, so undoing rows already
            // inserted is up to the caller.
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

void SupplierRoutes::install(StandinServer &server)
{
    ResourceRegistry &registry = server.resources();
    const ResourceDef &def = registry.add(suppliers());
    Router &router = server.router();
    // The handlers run long after this function returns, so they capture plain pointers and not
    // the local references' names. The registry and its stored definition must stay at the same
    // address for as long as the routes can be called.
    const ResourceDef *shared = &def;
    ResourceRegistry *resources = &registry;
    router.addRoute(HttpMethod::Post, def.path, [shared, resources](const RequestContext &ctx) -> QHttpServerResponse {
        // When there is no JSON body an empty object is checked instead, which on create yields
        // the missing-name message.
        const QMap<QString, QStringList> errors = supplierErrors(ctx.jsonBody().value_or(QJsonObject()), true);
        if (!errors.isEmpty())
            return JsonReply::validationFailed(errors);
        return resources->handleCreate(*shared, ctx);
    });
    const QString one = def.path + QStringLiteral("/:id");
    router.addRoute(HttpMethod::Put, one, [shared, resources](const RequestContext &ctx) -> QHttpServerResponse {
        // Here an empty object passes the checks, so a request without a JSON body goes on to
        // handleUpdate, which decides the answer.
        const QMap<QString, QStringList> errors = supplierErrors(ctx.jsonBody().value_or(QJsonObject()), false);
        if (!errors.isEmpty())
            return JsonReply::validationFailed(errors);
        return resources->handleUpdate(*shared, ctx);
    });
    router.addRoute(HttpMethod::Delete, one, [shared, resources](const RequestContext &ctx) -> QHttpServerResponse {
        QSqlDatabase db = resources->database();
        // The order check has to come before handleDelete, since afterwards the supplier would
        // already be gone. An id that is not a number skips the check and is left to handleDelete.
        if (const std::optional<qint64> id = ctx.intParam(QStringLiteral("id")))
            if (std::optional<QHttpServerResponse> refusal = ordersUsingSupplier(db, *id))
                return std::move(*refusal);
        return resources->handleDelete(*shared, ctx);
    });
}

} // namespace standin
