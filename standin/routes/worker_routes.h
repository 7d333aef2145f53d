#pragma once
// The shop's workers ("/api/workers"), kept in the shop's database: the paged list with its search
// and status filter, creation, change and removal (a removed worker keeps its row with its
// deletion time, so the quotations that name it still show it). A new shop starts with the demo
// workers of WarmupRoutes::workers().
#include <QJsonObject>
#include <QSqlDatabase>
#include <optional>

namespace standin {

class StandinServer;

class WorkerRoutes final
{
public:
    WorkerRoutes() = delete;

    static void install(StandinServer &server);
    // The demo workers, into a table that has none; false when the database refused.
    static bool seed(QSqlDatabase &db);
    // One worker as "/workers" answers it, removed ones included; none when the id is unknown.
    static std::optional<QJsonObject> workerOf(QSqlDatabase &db, qint64 id);
};

} // namespace standin
