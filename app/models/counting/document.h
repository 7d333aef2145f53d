#pragma once
// A goods document: a stock document the server makes from another business record (a sale, a
// purchase order), listing the products expected to move. The client lists, shows and confirms
// documents against a count; it never creates or edits one, so the records are read-only.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct DocumentItem final
{
    qint64 id = 0;
    qint64 documentId = 0;
    qint64 productId = 0;
    QString productName; // at the time of the document; empty when the answer had none
    std::optional<QString> productBarcode;
    double preferQty = 0.0; // expected, in the product's base unit
    std::optional<double> countQty; // none until counted
    QDateTime createdDatetime;
    QDateTime createdAt;

    // Required keys missing, or any value of another kind, throw core::JsonError.
    static DocumentItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // "-" before a count; else counted minus expected with two decimals, "+" before a gain.
    QString differenceDisplay() const;

    friend bool operator==(const DocumentItem &, const DocumentItem &) = default;
};

struct Document final
{
    enum Type : int {
        DeliveryNote = 1,
        GoodsReceipt = 2,
        StockTransfer = 3,
        StockAdjustment = 4,
        TransferOut = 5,
        TransferIn = 6,
    };
    enum Status : int {
        Pending = 1, // only these are offered for a count comparison
        Processed = 2,
        LinkedToCounting = 3,
        Confirmed = 4,
    };

    qint64 id = 0;
    std::optional<QString> documentNumber; // screens fall back to the id
    std::optional<qint64> documentYear;
    int documentType = 0;
    QString documentTypeText; // the server's label, kept but not shown
    QString referenceType;
    qint64 referenceId = 0;
    std::optional<QString> referenceNumber;
    QDateTime createdDatetime;
    qint64 createdBy = 0;
    QString createdByUsername;
    int status = 0;
    QString statusText; // the server's label, kept but not shown
    std::optional<qint64> countingId;
    std::optional<QString> countingName;
    std::optional<QDateTime> mergedAt;
    std::optional<qint64> mergedBy;
    std::optional<QString> mergedByUsername;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QList<DocumentItem>> items; // none when the answer carried no lines
    qint64 totalItems = 0; // as the server counts them

    // Required keys missing, or any value of another kind (an item's too), throw core::JsonError.
    static Document fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // The document's number, else its id.
    QString displayNumber() const;

    // Labels for chips and filters; an unknown code is "ไม่ระบุ".
    static QString typeLabel(int documentType);
    static QString typeFilterLabel(int documentType);
    static QString statusLabel(int status);

    friend bool operator==(const Document &, const Document &) = default;
};
