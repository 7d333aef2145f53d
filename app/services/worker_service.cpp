/*
 * Fetches workers page by page from the server and offers the active ones as a plain list.
 * getActiveWorkers makes no request of its own but awaits getWorkers, so it shares that method's
 * query, parsing and logging. Failures are given to handleError in each method they pass through.
 */
#include "services/worker_service.h"

#include "services/answer_shape.h"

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
        // An empty search text is treated like none, so a cleared search box lists everyone.
        if (search && !search->isEmpty())
            query.append({ QStringLiteral("search"), *search });
        if (isActive)
            query.append({ QStringLiteral("is_active"), *isActive });
        const QString path = QStringLiteral("/workers");
        const ApiResponse answer = co_await get(path, query);
        const QJsonObject body = AnswerShape::accepted(answer, path);
        const QJsonValue total = body.value(u"data").toObject().value(u"pagination").toObject().value(u"total");
        // From here on page means the result and hides the page number, so code needing the number
        // must stay above.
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
        // Asks for one page only: with 130 active workers, 100 are returned.
        const WorkerPage page = co_await getWorkers(100, 1, std::nullopt, true);
        co_return page.workers;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
