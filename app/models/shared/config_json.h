#pragma once
// Decoding the JSON texts that shop settings hold (payment, display and Telegram set-ups) into
// one object, with the parser's own words as the cause when the text is not one.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace configjson {

// The text as one JSON object. Throws core::JsonError naming the cause otherwise.
QJsonObject parseObject(const QString &text);

// "null" for none, else the text: how the console forms of the records show optional fields.
QString describe(const std::optional<QString> &value);

} // namespace configjson
