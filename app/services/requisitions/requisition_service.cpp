/*
 * Turns calls on requisitions into REST requests and their answers into models. Each request logs
 * its start, builds its path and options, waits for the server, and reads the answer inside the
 * same try, so a badly shaped answer is handled like a failed request. Creating and updating share
 * save, which picks the verb, path and log texts; approving and returning share move, which posts
 * to an action path under the record. Parameters are taken by value because a coroutine may resume
 * after the caller's own variables are gone.
 */
#include "services/requisitions/requisition_service.h"

#include "core/json_reader.h"
#include "services/api/answer_shape.h"

namespace {

// The item fields whose numbers have to go out as reals. Qt's JSON writer puts a whole double such
// as 2.0 as 2, so save passes these names to withReals along with the body.
const QSet<QString> kRequisitionReals { QStringLiteral("qty"), QStringLiteral("quantity_per_package") };

} // namespace

RequisitionService::RequisitionService()
    : BaseApiService(QStringLiteral("RequisitionService"))
{
}

QString RequisitionService::requisitionPath(qint64 id)
{
    return QStringLiteral("/requisitions/") + segment(QString::number(id));
}

QJsonObject RequisitionService::requisitionBody(const RequisitionInput &input)
{
    QJsonObject body { { QStringLiteral("type"), input.type },
        { QStringLiteral("created_datetime"), input.createdDatetime }, { QStringLiteral("items"), input.items } };
    // The optional ids are tested for presence, not for value: an id of 0 would be sent, while an
    // absent one leaves its key out of the body rather than sending null. Only the description is
    // also dropped when empty.
    if (input.projectId)
        body.insert(QStringLiteral("project_id"), *input.projectId);
    if (input.description && !input.description->isEmpty())
        body.insert(QStringLiteral("description"), *input.description);
    if (input.workerId)
        body.insert(QStringLiteral("worker_id"), *input.workerId);
    if (input.stockLocationId)
        body.insert(QStringLiteral("stock_location_id"), *input.stockLocationId);
    return body;
}

PaginationResponse<Requisition> RequisitionService::requisitionPage(const ApiResponse &answer, const QString &path)
{
    const QJsonObject data = AnswerShape::dataObject(answer, path);
    // One entry that is not an object fails the whole page, as listOf throws instead of skipping
    // it.
    QList<Requisition> records = listOf<Requisition>(data, QStringLiteral("requisitions"), &Requisition::fromJson);
    const core::JsonReader reader(data, QStringLiteral("Requisitions"));
    return PaginationResponse<Requisition>(
        std::move(records), Pagination::fromJson(reader.requireObject(QStringLiteral("pagination"))));
}

QCoro::Task<PaginationResponse<Requisition>> RequisitionService::getRequisitions(
    int page, int perPage, RequisitionFilters filters) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการเบิกสินค้า"),
            QString(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", per_page: ")
                + QString::number(perPage)));
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        // A text filter that is absent or empty adds nothing to the query, so a cleared form field
        // does not become "status=" with no value. The numeric filters have no such empty state
        // and are sent whenever they are set, 0 included.
        if (filters.status && !filters.status->isEmpty())
            query.append({ QStringLiteral("status"), *filters.status });
        if (filters.type)
            query.append({ QStringLiteral("type"), *filters.type });
        if (filters.createdFrom && !filters.createdFrom->isEmpty())
            query.append({ QStringLiteral("created_from"), *filters.createdFrom });
        if (filters.createdTo && !filters.createdTo->isEmpty())
            query.append({ QStringLiteral("created_to"), *filters.createdTo });
        if (filters.projectId)
            query.append({ QStringLiteral("project_id"), *filters.projectId });
        const QString path = QStringLiteral("/requisitions");
        const ApiResponse answer = co_await get(path, query);
        // This lenient reading serves the log alone. A missing level yields an empty object and at
        // the end a value that is not a number, which prints as empty text; requisitionPage below
        // does the strict reading that decides whether the call succeeds.
        const QJsonValue total
            = answer.object().value(u"data").toObject().value(u"pagination").toObject().value(u"total");
        logSuccess(QStringLiteral("ดึงรายการเบิกสินค้าสำเร็จ"),
            QString(QStringLiteral("total: ") + (total.isDouble() ? QString::number(total.toInteger()) : QString())));
        co_return requisitionPage(answer, path);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการเบิกสินค้า"));
        throw;
    }
}

QCoro::Task<RequisitionDetail> RequisitionService::getRequisitionById(qint64 id) const
{
    try {
        logOperation(
            QStringLiteral("กำลังดึงรายละเอียดการเบิกสินค้า"), QString(QStringLiteral("id: ") + QString::number(id)));
        const QString path = requisitionPath(id);
        const ApiResponse answer = co_await get(path);
        logSuccess(QStringLiteral("ดึงรายละเอียดการเบิกสินค้าสำเร็จ"));
        const QJsonObject data = AnswerShape::dataObject(answer, path);
        const core::JsonReader reader(data, QStringLiteral("Requisition"));
        // The requisition itself is required and its absence fails the call; an answer without
        // "items" gives a detail with an empty list.
        RequisitionDetail detail { Requisition::fromJson(reader.requireObject(QStringLiteral("requisition"))),
            listOf<RequisitionItem>(data, QStringLiteral("items"), &RequisitionItem::fromJson) };
        co_return detail;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายละเอียดการเบิกสินค้า"));
        throw;
    }
}

QCoro::Task<Requisition> RequisitionService::save(
    QString method, qint64 id, RequisitionInput input, QString idempotencyKey) const
{
    // Whatever is not "POST" is treated as a change: it is sent with PUT and needs a real id. This
    // flag also picks the log texts and the operation name given to handleError, so it is set
    // before the try to be visible in the handler.
    const bool creating = method == u"POST";
    try {
        if (creating)
            logOperation(QStringLiteral("กำลังสร้างการเบิกสินค้าใหม่"),
                QString(QStringLiteral("type: ") + QString::number(input.type) + QStringLiteral(", items: ")
                    + QString::number(input.items.size())));
        else
            logOperation(QStringLiteral("กำลังแก้ไขการเบิกสินค้า"), QString(QStringLiteral("id: ") + QString::number(id)));
        const QString path = creating ? QStringLiteral("/requisitions") : requisitionPath(id);
        RequestOptions body = withReals(requisitionBody(input), kRequisitionReals);
        body.idempotencyKey = idempotencyKey;
        // Declared ahead of the branch so that the answers of both verbs go through the same
        // reading below.
        ApiResponse answer;
        if (creating)
            answer = co_await post(path, {}, body);
        else
            answer = co_await put(path, {}, body);
        logSuccess(creating ? QStringLiteral("สร้างการเบิกสินค้าสำเร็จ") : QStringLiteral("แก้ไขการเบิกสินค้าสำเร็จ"));
        const QJsonValue data = AnswerShape::accepted(answer, path).value(u"data");
        QJsonValue record = data;
        // The record may come wrapped or bare. With "data" as {"requisition": {"id": 7}} the inner
        // object is taken; with "data" as {"id": 7} there is no such key and "data" itself is the
        // record.
        if (data.isObject() && data.toObject().contains(u"requisition"))
            record = data.toObject().value(u"requisition");
        // Catches a "data" that is null, missing or a list, and also a "requisition" key that
        // holds no object. Thrown inside the try, it reaches handleError like a network failure.
        if (!record.isObject())
            throw core::JsonError(QStringLiteral("JSON field \"data\": the requisition is not an object"));
        co_return Requisition::fromJson(record.toObject());
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(
            std::current_exception(), creating ? QStringLiteral("สร้างการเบิกสินค้า") : QStringLiteral("แก้ไขการเบิกสินค้า"));
        throw;
    }
}

QCoro::Task<Requisition> RequisitionService::createRequisition(RequisitionInput input, QString idempotencyKey) const
{
    // The 0 only fills the id parameter; save uses the collection's path when creating and does
    // not read it.
    return save(QStringLiteral("POST"), 0, std::move(input), std::move(idempotencyKey));
}

QCoro::Task<Requisition> RequisitionService::updateRequisition(qint64 id, RequisitionInput input) const
{
    // An update takes no idempotency key from its caller, so the empty text is passed on.
    return save(QStringLiteral("PUT"), id, std::move(input), QString());
}

QCoro::Task<void> RequisitionService::deleteRequisition(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังลบการเบิกสินค้า"), QString(QStringLiteral("id: ") + QString::number(id)));
        const QString path = requisitionPath(id);
        // There is no record to hand back, so the value accepted returns is dropped.
        AnswerShape::accepted(co_await del(path), path);
        logSuccess(QStringLiteral("ลบการเบิกสินค้าสำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบการเบิกสินค้า"));
        throw;
    }
}

QCoro::Task<QJsonObject> RequisitionService::move(
    qint64 id, QString action, QString start, QString done, QString name, QString idempotencyKey) const
{
    try {
        logOperation(start, QString(QStringLiteral("id: ") + QString::number(id)));
        // The action becomes the last part of the record's path, so "approve" gives a path ending
        // in "/approve". The path alone tells the server what to do, which is why the post below
        // carries a null JSON value as its body.
        const QString path = requisitionPath(id) + u'/' + action;
        RequestOptions options;
        options.idempotencyKey = idempotencyKey;
        const ApiResponse answer = co_await post(path, QJsonValue(), options);
        logSuccess(done);
        co_return AnswerShape::dataObject(answer, path);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), name);
        throw;
    }
}

QCoro::Task<QJsonObject> RequisitionService::approveRequisition(qint64 id, QString idempotencyKey) const
{
    return move(id, QStringLiteral("approve"), QStringLiteral("กำลังอนุมัติการเบิกสินค้า"),
        QStringLiteral("อนุมัติการเบิกสินค้าสำเร็จ"), QStringLiteral("อนุมัติการเบิกสินค้า"), std::move(idempotencyKey));
}

QCoro::Task<QJsonObject> RequisitionService::returnRequisition(qint64 id, QString idempotencyKey) const
{
    return move(id, QStringLiteral("return"), QStringLiteral("กำลังคืนสินค้า"), QStringLiteral("คืนสินค้าสำเร็จ"),
        QStringLiteral("คืนสินค้า"), std::move(idempotencyKey));
}
