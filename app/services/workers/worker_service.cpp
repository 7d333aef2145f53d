/*
 * Lists, creates, changes and deletes workers over HTTP, turning the answers into Worker records.
 * The reading side is getWorkers, on which getActiveWorkers is built; the writing side sends a
 * small JSON body and reads the stored record back through storedWorker. Each method logs its
 * start and success, and its catch block runs rethrowIfOwnerGone before handleError. Nothing is
 * cached, so a list fetched earlier does not reflect a later write.
 */
#include "services/workers/worker_service.h"

#include "core/json_reader.h"
#include "services/api/answer_shape.h"

WorkerService::WorkerService()
    : BaseApiService(QStringLiteral("WorkerService"))
{
}

QCoro::Task<WorkerPage> WorkerService::getWorkers(
    int perPage, int page, std::optional<QString> search, std::optional<bool> isActive) const
{
    const QString op = QStringLiteral("ดึงรายการ workers");
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ workers"),
            QString(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", perPage: ")
                + QString::number(perPage) + QStringLiteral(", search: ") + search.value_or(QString())));
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        // A search that is given but empty is left out of the query, while the start line above
        // logs it as empty either way.
        if (search && !search->isEmpty())
            query.append({ QStringLiteral("search"), *search });
        if (isActive)
            query.append({ QStringLiteral("is_active"), *isActive });
        const QString path = QStringLiteral("/workers");
        const ApiResponse answer = co_await get(path, query);
        const QJsonObject body = AnswerShape::accepted(answer, path);
        // Read for the log line only. Each toObject() turns a missing level into an empty object,
        // so a body without pagination logs an empty total here and is left to
        // WorkerPage::fromJson to judge.
        const QJsonValue total = body.value(u"data").toObject().value(u"pagination").toObject().value(u"total");
        // Hides the page number parameter from here on; the query and the log line that use the
        // number come before it.
        WorkerPage page = WorkerPage::fromJson(body);
        logSuccess(QStringLiteral("ดึงรายการ workers สำเร็จ"),
            QString(QStringLiteral("total: ") + (total.isDouble() ? QString::number(total.toInteger()) : QString())));
        co_return page;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QList<Worker>> WorkerService::getActiveWorkers() const
{
    const QString op = QStringLiteral("ดึงรายการ Active Workers");
    try {
        // One request for page 1 with 100 entries; later pages are not followed. A failure inside
        // has already been through getWorkers' own catch block when it arrives here.
        const WorkerPage page = co_await getWorkers(100, 1, std::nullopt, true);
        co_return page.workers;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// Unwraps two levels, "data" and then "worker", so it expects {"data": {"worker": {...}}}. Both
// writers call it inside their try blocks, so an answer of another shape is handled like a failed
// request.
Worker WorkerService::storedWorker(const ApiResponse &answer, const QString &path)
{
    const QJsonObject data = AnswerShape::dataObject(answer, path);
    const core::JsonReader reader(data, QStringLiteral("Worker"));
    return Worker::fromJson(reader.requireObject(QStringLiteral("worker")));
}

QCoro::Task<Worker> WorkerService::createWorker(QString name, QString phone) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้าง Worker"),
            QString(QStringLiteral("name: ") + name + QStringLiteral(", phone: ") + phone));
        const QString path = QStringLiteral("/workers");
        const QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("phone"), phone } };
        const ApiResponse answer = co_await post(path, body);
        const Worker stored = storedWorker(answer, path);
        // The ID comes from the stored record, since a new worker has none until the server
        // answers.
        logSuccess(QStringLiteral("สร้าง Worker สำเร็จ"), QString(QStringLiteral("ID: ") + QString::number(stored.id)));
        co_return stored;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้าง Worker"));
        throw;
    }
}

QCoro::Task<Worker> WorkerService::updateWorker(qint64 workerId, QString name, QString phone, bool isActive) const
{
    const QString id = QString::number(workerId);
    try {
        logOperation(QStringLiteral("กำลังแก้ไข Worker"),
            QString(
                QStringLiteral("ID: ") + id + QStringLiteral(", name: ") + name + QStringLiteral(", phone: ") + phone));
        const QString path = QStringLiteral("/workers/") + segment(id);
        // Name, phone and status are sent together on each update, so a caller changing one must
        // pass the current values of the others. The body key is "isActive", unlike the
        // "is_active" query key in getWorkers.
        const QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("phone"), phone },
            { QStringLiteral("isActive"), isActive } };
        const ApiResponse answer = co_await put(path, body);
        const Worker stored = storedWorker(answer, path);
        logSuccess(QStringLiteral("แก้ไข Worker สำเร็จ"), QString(QStringLiteral("ID: ") + id));
        co_return stored;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("แก้ไข Worker"));
        throw;
    }
}

QCoro::Task<void> WorkerService::deleteWorker(qint64 workerId) const
{
    const QString id = QString::number(workerId);
    try {
        logOperation(QStringLiteral("กำลังลบ Worker"), QString(QStringLiteral("ID: ") + id));
        const QString path = QStringLiteral("/workers/") + segment(id);
        // The delete is awaited within the argument, so a failed call throws before the check
        // runs; the accepted body is not used.
        AnswerShape::accepted(co_await del(path), path);
        logSuccess(QStringLiteral("ลบ Worker สำเร็จ"), QString(QStringLiteral("ID: ") + id));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบ Worker"));
        throw;
    }
}
