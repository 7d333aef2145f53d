#pragma once
// A compact JSON writer of our own for request bodies whose reals must keep their decimal point:
// Qt's writer spells the real 10.0 as 10, which a server that types its fields by their spelling
// reads as an integer. Every number under one of the named keys (at any depth, inside lists
// too) is written as a real: a whole value keeps ".0" (10.0, 0.0), any other in the shortest
// decimal form that reads back to the same value (12.5). Other numbers are written as Qt writes
// them; object keys come in QJsonObject's order.
#include <QByteArray>
#include <QJsonValue>
#include <QSet>
#include <QString>

namespace jsontext {

QByteArray write(const QJsonValue &value, const QSet<QString> &realKeys = {});
// One number as a real: "10.0", "12.5", "-0.25"; a value that is not finite is written 0.0.
QByteArray realText(double value);

} // namespace jsontext
