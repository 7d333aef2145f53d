/*
 * Carries a product group's general information to editable text and back, with no state of its
 * own. A group is turned into entries, the edited entries are checked field by field, and the same
 * entries are then compared with the group to give only the keys to send. The comparison reads an
 * unreadable price as 0, so the check has to pass first.
 */
#include "providers/product_groups/product_group_edit_rules.h"

#include "utils/number_format.h"

#include <cmath>

namespace groupedit {

namespace {

// The text as a price; 0 when it does not read.
double priceOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

FieldErrors validate(const Entries &entries)
{
    FieldErrors errors;
    if (entries.name.trimmed().isEmpty())
        errors.name = QStringLiteral("กรุณากรอกชื่อกลุ่มสินค้า");
    if (!entries.categoryId)
        errors.category = QStringLiteral("กรุณาเลือกหมวดหมู่");
    const QString price = entries.basePriceText.trimmed();
    bool ok = false;
    const double value = price.toDouble(&ok);
    // Empty text also fails to parse, so it is tested first to get its own message.
    if (price.isEmpty())
        errors.basePrice = QStringLiteral("กรุณากรอกราคาฐาน");
    else if (!ok || !std::isfinite(value) || value < 0)
        errors.basePrice = QStringLiteral("กรุณากรอกราคาที่ถูกต้อง");
    return errors;
}

Entries entriesOf(const ProductGroup &group)
{
    return Entries { group.name, group.description.value_or(QString()), numfmt::formatFixed(group.basePrice, 2),
        group.categoryId };
}

QJsonObject changes(const ProductGroup &group, const Entries &entries)
{
    QJsonObject out;
    const QString name = entries.name.trimmed();
    if (name != group.name)
        out.insert(QStringLiteral("name"), name);
    const QString description = entries.description.trimmed();
    if (description != group.description.value_or(QString()))
        out.insert(QStringLiteral("description"), description);
    const double price = priceOf(entries.basePriceText);
    // An untouched price of 120 is shown as "120.00", reads back as 120 and is not sent.
    if (numfmt::toSatang(price) != numfmt::toSatang(group.basePrice))
        out.insert(QStringLiteral("base_price"), numfmt::roundTo(price, 2));
    if (entries.categoryId && *entries.categoryId != group.categoryId)
        out.insert(QStringLiteral("category_id"), *entries.categoryId);
    return out;
}

QString dateText(const QDateTime &time, const QDateTime &now)
{
    // Integer division drops the remainder: 30 hours gives 1, 48 hours gives 2, and a time 5 hours
    // ahead gives 0.
    const qint64 days = time.msecsTo(now) / (24LL * 3600 * 1000);
    if (days == 0)
        return QStringLiteral("วันนี้ ") + time.toString(QStringLiteral("HH:mm"));
    if (days == 1)
        return QStringLiteral("เมื่อวาน ") + time.toString(QStringLiteral("HH:mm"));
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace groupedit
