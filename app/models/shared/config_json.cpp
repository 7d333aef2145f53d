/*
 * Parses a setting's text into one JSON object or throws core::JsonError, and gives optional texts
 * a printable form.
 */
#include "models/shared/config_json.h"

#include "core/json_reader.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace configjson {

QJsonObject parseObject(const QString &text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw core::JsonError(error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset));
    // Valid JSON may have another top level: "[1]" gets past the parser check and stops here.
    if (!document.isObject())
        throw core::JsonError(QStringLiteral("the text is not a JSON object"));
    return document.object();
}

QString describe(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

} // namespace configjson
