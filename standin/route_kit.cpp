/*
 * Gives route handlers their shared pieces: ready-made error replies, rounding and checking of
 * numbers, and readers that turn stored values into JSON or a user. addDatabaseRoute links a plain
 * handler function to the Router and looks up the named database connection for each request. The
 * helpers hold no state of their own.
 */
#include "route_kit.h"

#include "request_context.h"
#include "router.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <cmath>

namespace standin {

QHttpServerResponse databaseFailure()
{
    return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("ฐานข้อมูลของเซิร์ฟเวอร์ทำงานผิดพลาด"));
}

QHttpServerResponse databaseFailure(const QString &error)
{
    return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("ฐานข้อมูลผิดพลาด: ") + error);
}

QHttpServerResponse codedRefusal(HttpStatus status, const QString &message, const QString &code)
{
    return JsonReply::object(QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), message },
                                 { QStringLiteral("error_code"), code } },
        status);
}

double money(double value)
{
    // The counter's rule: the decimal the value stands for (snapped to 1e-9, so 1.005 is 1.005
    // and not 1.00499…), half away from zero.
    const double snapped = std::round(value * 1e9) / 1e7;
    // For 1.005 the snapped value is 1005000000 / 1e7 = 100.5, which rounds to 101 and gives 1.01.
    // std::round takes halves away from zero, so -1.005 gives -1.01.
    return std::round(snapped) / 100;
}

bool finiteNumber(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

QJsonObject recordOf(const QVariant &text)
{
    // Text that does not parse gives a null document, whose object() is empty, so a caller cannot
    // tell bad text from a stored {}.
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QJsonValue textOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

std::optional<AuthUser> storedUser(QSqlDatabase &db, qint64 id)
{
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("SELECT username, role, shop_name, default_pos_terminal_id, is_active FROM users WHERE id = ?"));
    query.addBindValue(id);
    // A failed query and an unknown id give the same empty result.
    if (!query.exec() || !query.next())
        return std::nullopt;
    // Columns are read by position, so the SELECT list and these indexes must change together. A
    // NULL terminal stays none instead of becoming 0, and an inactive user is returned with that
    // state, not filtered out.
    return AuthUser { id, query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
        query.value(3).isNull() ? std::nullopt : std::optional<qint64>(query.value(3).toLongLong()),
        query.value(4).toInt() != 0 };
}

void addDatabaseRoute(
    Router &router, const QString &connection, HttpMethod method, const QString &pattern, DatabaseHandler handler)
{
    router.addRoute(method, pattern, [connection, handler](const RequestContext &ctx) -> QHttpServerResponse {
        // With false, Qt does not try to open a closed connection here; the handler gets it in its
        // current state.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        return handler(db, ctx);
    });
}

} // namespace standin
