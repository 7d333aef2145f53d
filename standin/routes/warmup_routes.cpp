/*
 * Builds the constant demo lists afresh on each call and cuts a list into one page of an answer.
 * WorkerRoutes::seed copies workers() into the workers table once, so later changes to a worker
 * live in the database and not here. page() expects records already filtered and ordered, as
 * listWorkers hands them over, and takes the slice and the pagination block from one PageRequest,
 * so the two agree.
 */
#include "routes/warmup_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"

#include <QJsonObject>

namespace standin {

namespace {

// The same instant as 2024-01-01T00:00Z, as the server writes times: Bangkok wall-clock, no zone.
const QString kCreated = QStringLiteral("2024-01-01T07:00:00.000");

// The keys and value types match those workerRow in WorkerRoutes reads from the database, so a
// demo worker compares equal to its freshly seeded row.
QJsonObject worker(qint64 id, const QString &name, const QString &phone, bool active)
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("is_active"), active },
        { QStringLiteral("created_at"), kCreated },
        { QStringLiteral("updated_at"), kCreated },
        { QStringLiteral("deleted_at"), QJsonValue::Null },
    };
}

} // namespace

QJsonArray WarmupRoutes::productGroups()
{
    // One array feeds both "values" and "value_count", so the count (2 here) follows the list when
    // a colour is added.
    const QJsonArray colours { QJsonObject {
                                   { QStringLiteral("id"), 1 }, { QStringLiteral("value"), QStringLiteral("ขาว") } },
        QJsonObject { { QStringLiteral("id"), 2 }, { QStringLiteral("value"), QStringLiteral("ดำ") } } };
    return QJsonArray { QJsonObject {
        { QStringLiteral("id"), 1 },
        { QStringLiteral("name"), QStringLiteral("เสื้อยืด") },
        { QStringLiteral("description"), QJsonValue::Null },
        { QStringLiteral("base_price"), 199.0 },
        { QStringLiteral("category_id"), 1 },
        { QStringLiteral("is_active"), true },
        { QStringLiteral("is_variants_generated"), false },
        { QStringLiteral("attributes"),
            QJsonArray { QJsonObject { { QStringLiteral("id"), 1 }, { QStringLiteral("name"), QStringLiteral("สี") },
                { QStringLiteral("display_order"), 0 }, { QStringLiteral("value_count"), colours.size() },
                { QStringLiteral("values"), colours } } } },
    } };
}

QJsonArray WarmupRoutes::productPins()
{
    // Product 2 is pinned twice, once under each type, so "product_id" alone does not identify a
    // pin.
    return QJsonArray {
        QJsonObject { { QStringLiteral("id"), 1 }, { QStringLiteral("product_id"), 1 }, { QStringLiteral("type"), 1 } },
        QJsonObject { { QStringLiteral("id"), 2 }, { QStringLiteral("product_id"), 2 }, { QStringLiteral("type"), 1 } },
        QJsonObject { { QStringLiteral("id"), 3 }, { QStringLiteral("product_id"), 3 }, { QStringLiteral("type"), 1 } },
        QJsonObject { { QStringLiteral("id"), 4 }, { QStringLiteral("product_id"), 2 }, { QStringLiteral("type"), 2 } },
    };
}

QJsonArray WarmupRoutes::workers()
{
    // The third worker is inactive, so both settings of the list's status filter find someone.
    return QJsonArray {
        worker(1, QStringLiteral("สมชาย ใจดี"), QStringLiteral("0810000001"), true),
        worker(2, QStringLiteral("สมหญิง รักงาน"), QStringLiteral("0810000002"), true),
        worker(3, QStringLiteral("ประยุทธ พักงาน"), QStringLiteral("0810000003"), false),
    };
}

QHttpServerResponse WarmupRoutes::page(const RequestContext &context, const QJsonArray &records, const QString &listKey)
{
    const PageRequest request = PageRequest::read(context, 10);
    const qint64 pageNumber = request.page;
    const qint64 perPage = request.perPage;
    const qint64 total = records.size();
    QJsonArray slice;
    // An offset past the end leaves the slice empty and is no error. With offset 20, 10 per page
    // and 25 records, i runs from 20 to 24.
    for (qint64 i = request.offset(); i < total && i < request.offset() + perPage; ++i)
        slice.append(records.at(i));
    // Rounds up: 25 records at 10 per page give (25 + 9) / 10 = 3, and 20 give 2. An empty list
    // still counts as one page, so page 1 exists and has no next.
    const qint64 totalPages = total == 0 ? 1 : (total + perPage - 1) / perPage;
    const QJsonObject pagination { { QStringLiteral("current_page"), pageNumber },
        { QStringLiteral("per_page"), perPage }, { QStringLiteral("total"), total },
        { QStringLiteral("total_pages"), totalPages }, { QStringLiteral("has_next"), pageNumber < totalPages },
        { QStringLiteral("has_previous"), pageNumber > 1 } };
    return JsonReply::success(QJsonObject { { listKey, slice }, { QStringLiteral("pagination"), pagination } });
}

} // namespace standin
