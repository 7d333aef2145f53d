#pragma once
// Answers that many stand-in routes give alike.
#include "json_reply.h"
#include "request_context.h"

#include <QHttpServerResponse>
#include <QJsonObject>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace standin {

class Router;

// 500 when the shop's database failed under a route, with the text the shop server shows.
QHttpServerResponse databaseFailure();
// 500 naming the database's own error ("Database error: ..."), as the settings and database
// routes answer.
QHttpServerResponse databaseFailure(const QString &error);
// {"success":false,"error":message,"error_code":code} with `status`, the refusal form of the
// central directory's and sign-up routes.
QHttpServerResponse codedRefusal(HttpStatus status, const QString &message, const QString &code);

// An amount rounded to satang as the counter rounds: half away from zero, after snapping to 1e-9.
double money(double value);
// A JSON number that is neither infinite nor NaN.
bool finiteNumber(const QJsonValue &value);
// The object a column holding JSON text stores (empty when the text is no object).
QJsonObject recordOf(const QVariant &text);
// A column's text, or JSON null for SQL NULL.
QJsonValue textOrNull(const QVariant &value);
// The stored user of an id as a signed-in request would carry it (the demo seed records its
// history as them); none when there is no such user.
std::optional<AuthUser> storedUser(QSqlDatabase &db, qint64 id);

// A route answered by a function of the shop's database (opened on `connection`) and the request.
using DatabaseHandler = QHttpServerResponse (*)(QSqlDatabase &, const RequestContext &);
void addDatabaseRoute(
    Router &router, const QString &connection, HttpMethod method, const QString &pattern, DatabaseHandler handler);

} // namespace standin
