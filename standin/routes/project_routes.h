#pragma once
// The shop server's projects ("/api/projects"), kept in the table "projects", for the
// administrators and managers:
//   GET    "/api/projects" paged ("page", "per_page", "search" on the name, "start_date_from",
//          "start_date_to", "end_date_from", "end_date_to" on the calendar dates), newest first
//   GET    "/api/projects/:id"; POST "/api/projects"; PUT "/api/projects/:id" (a
//          "responsible_worker_id" of 0 clears the worker); DELETE "/api/projects/:id"
// Answers carry the project under "data"."project" with its worker's name.
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace standin {

class StandinServer;

class ProjectRoutes final
{
public:
    ProjectRoutes() = delete;

    static void install(StandinServer &server);
    // The two demo projects of a new shop.
    static bool seed(QSqlDatabase &db, QString *error);
    // One project as the routes answer it; none when the id is unknown.
    static std::optional<QJsonObject> projectOf(QSqlDatabase &db, qint64 id);
    // Its name, for the records that name it; none when the id is unknown.
    static std::optional<QString> nameOf(QSqlDatabase &db, qint64 id);
};

} // namespace standin
