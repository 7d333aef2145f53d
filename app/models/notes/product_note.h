#pragma once
// A preset order note ("ไม่หวาน"), as "/product-notes" answers it and the notes cache keeps it.
#include <QDateTime>
#include <QJsonObject>
#include <QString>

struct ProductNote final
{
    qint64 id = 0;
    QString noteMessage;
    qint64 sequence = 0; // display order: smaller first, equal numbers by id
    QDateTime createdAt;
    QDateTime updatedAt;

    // All five keys required with their kinds; throws core::JsonError otherwise.
    static ProductNote fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toString() const;

    friend bool operator==(const ProductNote &a, const ProductNote &b) { return a.id == b.id; }
};
