#pragma once
// What the product group edit screen decides about its general information: the field messages
// of a save and the map of changed keys sent as the update ("name", "description", "base_price",
// "category_id", only those that changed, in that order). The base price counts as changed when
// it differs by one satang or more, compared in whole satang, so 100.00 -> 100.01 is saved.
#include "models/product_groups/product_group.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace groupedit {

struct Entries
{
    QString name;
    QString description;
    QString basePriceText;
    std::optional<qint64> categoryId; // none: nothing chosen in the dropdown
};

struct FieldErrors
{
    QString name;
    QString category;
    QString basePrice;
    bool any() const { return !name.isEmpty() || !category.isEmpty() || !basePrice.isEmpty(); }
};

FieldErrors validate(const Entries &entries);
// The entries the screen fills from a group: its price with two decimals ("120.00").
Entries entriesOf(const ProductGroup &group);
// Empty when nothing changed.
QJsonObject changes(const ProductGroup &group, const Entries &entries);

// A date as the status card writes it, by whole periods of 24 hours from it to now (truncated
// toward zero): 0 "วันนี้ HH:mm", 1 "เมื่อวาน HH:mm", any other "dd/MM/yyyy HH:mm". The
// clock fields are the time's own (one read in UTC is written in UTC).
QString dateText(const QDateTime &time, const QDateTime &now);

} // namespace groupedit
