#pragma once
// The REST client of the shop server's "/workers" resource, as far as the session needs it: a
// page of workers and the active ones.
#include "models/worker.h"
#include "services/base_api_service.h"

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
};
