#pragma once
// The REST client of the shop server's "/workers" resource: a page of workers, the active ones,
// and the creation, change and removal of one.
#include "models/workers/worker.h"
#include "services/api/base_api_service.h"

#include <QList>
#include <optional>

class WorkerService final : public BaseApiService
{
public:
    WorkerService();

    // GET "/workers" with "page", "per_page", then "search" only when not empty and "is_active"
    // only when given; the whole body read as a WorkerPage. Failures pass through handleError
    // ("ดึงรายการ workers") and reach the caller.
    QCoro::Task<WorkerPage> getWorkers(int perPage, int page = 1, std::optional<QString> search = std::nullopt,
        std::optional<bool> isActive = std::nullopt) const;
    // The first 100 active workers as the server orders them; failures pass through handleError
    // a second time ("ดึงรายการ Active Workers").
    QCoro::Task<QList<Worker>> getActiveWorkers() const;
    // POST "/workers" {"name", "phone"} (no status); the stored worker from "data"."worker".
    QCoro::Task<Worker> createWorker(QString name, QString phone) const;
    // PUT "/workers/<id>" {"name", "phone", "isActive"}; the stored worker from "data"."worker".
    QCoro::Task<Worker> updateWorker(qint64 workerId, QString name, QString phone, bool isActive) const;
    // DELETE "/workers/<id>"; a refusal is worded from the server's message like any other.
    QCoro::Task<void> deleteWorker(qint64 workerId) const;

private:
    // The worker under "data"."worker" of an accepted answer.
    static Worker storedWorker(const ApiResponse &answer, const QString &path);
};
