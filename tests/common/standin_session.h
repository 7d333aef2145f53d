#pragma once
// Starting the in-process stand-in shop for a test and pointing the REST client at it; shared by
// the tests of every area that talk to the stand-in.
#include "config/local_mode_config.h"
#include "standin_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace standintest {

// Points the REST client at the running shop's API under the shop name.
inline void pointAt(const standin::StandinServer &shop, const QString &shopName)
{
    LocalModeConfig::setLocalMode(shop.apiUrl().toString(), shopName);
}

// Starts the shop and points the REST client at it; false (with the shop's errorString()) when it
// could not start.
inline bool startAndPoint(standin::StandinServer &shop, const QString &shopName)
{
    if (!shop.start())
        return false;
    pointAt(shop, shopName);
    return true;
}

// The first column of the first row `sql` finds in the shop's database (its `?` bound to
// `values` in order); null when there is none.
inline QVariant cell(const standin::StandinServer &shop, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(shop.database());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

// The stored record of the shop's newest sale or refund bill whose number starts with
// `billPrefix` ("INV", "RF"); empty when there is none.
inline QJsonObject lastRecord(const standin::StandinServer &shop, const QString &billPrefix)
{
    const QVariant record
        = cell(shop, QStringLiteral("SELECT record FROM sales WHERE bill_number LIKE ? ORDER BY id DESC LIMIT 1"),
            { QString(billPrefix + u'%') });
    return QJsonDocument::fromJson(record.toString().toUtf8()).object();
}

} // namespace standintest
