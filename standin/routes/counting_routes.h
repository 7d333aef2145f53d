#pragma once
// The shop server's stock counts ("/api/countings"): listed, read with their lines, created,
// renamed, deleted (marked 4) and their lines added, changed and removed. Only a draft (status 1)
// takes writes; any other answers 409. The goods documents link a count when it is confirmed.
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace standin {

class StandinServer;

class CountingRoutes final
{
public:
    CountingRoutes() = delete;

    static void install(StandinServer &server);
    // A draft counting with two lines and a confirmed one; false (with the reason) on a database
    // failure.
    static bool seed(QSqlDatabase &db, const QString &now, QString *error);
    // The counting as the routes answer it, its lines included when asked; none when missing.
    static std::optional<QJsonObject> countingOf(QSqlDatabase &db, qint64 id, bool withItems);
};

} // namespace standin
