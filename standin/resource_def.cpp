/*
 * Looks up a resource's columns by name and works out the name order in which its fields are read.
 */
#include "resource_def.h"

#include <algorithm>

namespace standin {

const Column *ResourceDef::column(const QString &name) const
{
    for (const Column &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

QList<qsizetype> ResourceDef::sortedColumnOrder() const
{
    QList<qsizetype> order;
    order.reserve(columns.size() + 1);
    // -1 stands for "id", which is not in columns. With columns "name" and "code" the result is 1,
    // -1, 0.
    order.append(-1);
    for (qsizetype i = 0; i < columns.size(); ++i)
        order.append(i);
    const auto keyOf = [this](qsizetype i) { return i < 0 ? QStringLiteral("id") : columns[i].name; };
    std::sort(order.begin(), order.end(), [&keyOf](qsizetype a, qsizetype b) { return keyOf(a) < keyOf(b); });
    return order;
}

} // namespace standin
