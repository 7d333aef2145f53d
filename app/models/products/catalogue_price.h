#pragma once
// The lenient number reader the catalogue records share (the product, its packaging units and its
// price-list prices read their amounts alike).
#include "core/json_reader.h"

#include <QJsonValue>

namespace catalogue {

// A JSON number as it is, a numeric text (blanks around allowed) parsed, anything else (null,
// missing, a flag, a list) 0.
inline double parsePrice(const QJsonValue &value)
{
    return core::JsonReader::toNumberLenient(value).value_or(0.0);
}

} // namespace catalogue
