#pragma once
// A stock count saved on the shop's server ("/countings"): its name, status, maker and, per
// product, the counted quantity in the product's base unit. The count still being taken on the
// device is a CountingCache; CountingProvider turns one into the other.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct CountingItem final
{
    qint64 id = 0;
    qint64 productId = 0;
    QString productName;
    std::optional<QString> productBarcode;
    double qty = 0.0; // in the product's base unit

    // "id", "product_id", "counting_id" (integers) and the date texts "created_at" and
    // "created_datetime" (else "created_at") are required; otherwise core::JsonError.
    static CountingItem fromJson(const QJsonObject &json);
    // {"product_id", "qty"}.
    QJsonObject toJson() const;

    friend bool operator==(const CountingItem &, const CountingItem &) = default;
};

struct Counting final
{
    enum Status : int {
        Draft = 1, // still editable
        Confirmed = 2,
        Attached = 3, // linked to a goods document
        Deleted = 4,
    };

    qint64 id = 0;
    QString countingName;
    QDateTime createdDatetime;
    // The counting's own numbering of the document it is attached to (not Document's types).
    std::optional<int> attachDocumentType;
    std::optional<qint64> attachDocumentId;
    int status = Draft;
    QString createdByUsername;
    qint64 totalItems = 0;
    std::optional<QList<CountingItem>> items; // none when the answer carried no list

    // "id" and the date texts "created_at" and "updated_at" are required ("created_datetime"
    // before "created_at" for the date); "created_by" must be an integer when present.
    static Counting fromJson(const QJsonObject &json);
    // "counting_name"; the attached document's type and id only when set.
    QJsonObject toJson() const;

    bool canDelete() const { return status != Attached; }

    static QString statusLabel(int status);
    static QString attachDocumentTypeLabel(int type);

    friend bool operator==(const Counting &, const Counting &) = default;
};
