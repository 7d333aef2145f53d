#include "route_kit.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace standin {

QHttpServerResponse databaseFailure()
{
    return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("ฐานข้อมูลของเซิร์ฟเวอร์ทำงานผิดพลาด"));
}

QHttpServerResponse databaseFailure(const QString &error)
{
    return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("Database error: ") + error);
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
    return std::round(snapped) / 100;
}

bool finiteNumber(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

QJsonObject recordOf(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QJsonValue textOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

} // namespace standin
