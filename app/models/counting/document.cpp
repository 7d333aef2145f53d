/*
 * Reads goods documents and their lines from the server's JSON, writes them back under the same
 * keys, and produces the texts that screens show for them. Document::fromJson() hands the "items"
 * array to DocumentItem, and Document::toJson() does the reverse line by line. Absent optional
 * values become null on writing, so the set of keys does not depend on the content. The label
 * functions take plain integers, because type and status are stored as the server sent them, known
 * or not.
 */
#include "models/counting/document.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "utils/number_format.h"

#include <QJsonArray>

namespace {

// The common fallback of typeLabel() and statusLabel(), kept in one place so both show the same
// text for an unknown code.
QString unknownLabel()
{
    return QStringLiteral("ไม่ระบุ");
}

} // namespace

DocumentItem DocumentItem::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("document_item"));
    DocumentItem item;
    item.id = reader.requireInt(QStringLiteral("id"));
    item.documentId = reader.requireInt(QStringLiteral("document_id"));
    item.productId = reader.requireInt(QStringLiteral("product_id"));
    item.productName = reader.optString(QStringLiteral("product_name"));
    item.productBarcode = reader.maybeString(QStringLiteral("product_barcode"));
    item.preferQty = reader.optDouble(QStringLiteral("prefer_qty"));
    // Stays optional because "not counted" and "counted as 0" differ: with 5 expected, the first
    // shows "-" and the second "-5.00" in differenceDisplay().
    item.countQty = reader.maybeDouble(QStringLiteral("count_qty"));
    item.createdDatetime = recordjson::requireDateTime(reader, QStringLiteral("created_datetime"));
    item.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    return item;
}

QJsonObject DocumentItem::toJson() const
{
    // Each key read by fromJson() is written here. A field added to one has to be added to the
    // other, or it is lost when a document is stored and read again.
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("document_id"), documentId },
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("product_name"), productName },
        { QStringLiteral("product_barcode"), recordjson::orNull(productBarcode) },
        { QStringLiteral("prefer_qty"), preferQty },
        { QStringLiteral("count_qty"), recordjson::orNull(countQty) },
        { QStringLiteral("created_datetime"), recordjson::dateTimeText(createdDatetime) },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
    };
}

QString DocumentItem::differenceDisplay() const
{
    if (!countQty)
        return QStringLiteral("-");
    // The sign follows the shown two decimals, so a difference that shows as 0.00 carries none
    // (formatFixed already writes a zero without a minus).
    const double difference = *countQty - preferQty;
    // The number is formatted first and only a plus is added by hand; a minus is already part of
    // the text. Counted 12.5 against 10 gives "+2.50", 8 against 10 gives "-2.00", and 10.001
    // against 10 rounds to zero and gives "0.00" without a sign.
    const QString text = numfmt::formatFixed(difference, 2);
    return numfmt::roundTo(difference, 2) > 0.0 ? u'+' + text : text;
}

Document Document::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("document"));
    Document document;
    document.id = reader.requireInt(QStringLiteral("id"));
    document.documentNumber = reader.maybeString(QStringLiteral("document_number"));
    document.documentYear = reader.maybeInt(QStringLiteral("document_year"));
    // Type and status have no fallback here, unlike Counting's status: a document without them is
    // rejected. A number outside the enums is still accepted and ends up with the unknown label.
    document.documentType = static_cast<int>(reader.requireInt(QStringLiteral("document_type")));
    document.documentTypeText = reader.optString(QStringLiteral("document_type_text"));
    document.referenceType = reader.optString(QStringLiteral("reference_type"));
    document.referenceId = reader.requireInt(QStringLiteral("reference_id"));
    document.referenceNumber = reader.maybeString(QStringLiteral("reference_number"));
    document.createdDatetime = recordjson::requireDateTime(reader, QStringLiteral("created_datetime"));
    document.createdBy = reader.requireInt(QStringLiteral("created_by"));
    document.createdByUsername = reader.optString(QStringLiteral("created_by_username"));
    document.status = static_cast<int>(reader.requireInt(QStringLiteral("status")));
    document.statusText = reader.optString(QStringLiteral("status_text"));
    document.countingId = reader.maybeInt(QStringLiteral("counting_id"));
    document.countingName = reader.maybeString(QStringLiteral("counting_name"));
    // The three merge fields are read independently. Nothing here demands that they come together,
    // so code using one must not assume that the others are set.
    document.mergedAt = recordjson::maybeDateTime(reader, QStringLiteral("merged_at"));
    document.mergedBy = reader.maybeInt(QStringLiteral("merged_by"));
    document.mergedByUsername = reader.maybeString(QStringLiteral("merged_by_username"));
    document.createdAt = recordjson::requireDateTime(reader, QStringLiteral("created_at"));
    document.updatedAt = recordjson::requireDateTime(reader, QStringLiteral("updated_at"));
    // Three cases stay apart: no list leaves items none, an empty array gives an empty list, and a
    // filled one gives its lines.
    if (const std::optional<QJsonArray> items = reader.maybeArray(QStringLiteral("items")))
        document.items = recordjson::listOf<DocumentItem>(*items, QStringLiteral("items"));
    // Taken from the answer and not from items, so it can be above zero while items is none.
    document.totalItems = reader.optInt(QStringLiteral("total_items"));
    return document;
}

QJsonObject Document::toJson() const
{
    // Null stands for "no lines were sent" and is replaced below even when the list is empty,
    // which then writes []. Starting from an empty array would blur the two, and fromJson() would
    // read back a list that was never there.
    QJsonValue itemsValue = QJsonValue::Null;
    if (items) {
        QJsonArray lines;
        for (const DocumentItem &item : *items)
            lines.append(item.toJson());
        itemsValue = lines;
    }
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("document_number"), recordjson::orNull(documentNumber) },
        { QStringLiteral("document_year"), recordjson::orNull(documentYear) },
        { QStringLiteral("document_type"), documentType },
        { QStringLiteral("document_type_text"), documentTypeText },
        { QStringLiteral("reference_type"), referenceType },
        { QStringLiteral("reference_id"), referenceId },
        { QStringLiteral("reference_number"), recordjson::orNull(referenceNumber) },
        { QStringLiteral("created_datetime"), recordjson::dateTimeText(createdDatetime) },
        { QStringLiteral("created_by"), createdBy },
        { QStringLiteral("created_by_username"), createdByUsername },
        { QStringLiteral("status"), status },
        { QStringLiteral("status_text"), statusText },
        { QStringLiteral("counting_id"), recordjson::orNull(countingId) },
        { QStringLiteral("counting_name"), recordjson::orNull(countingName) },
        { QStringLiteral("merged_at"), recordjson::dateTimeValue(mergedAt) },
        { QStringLiteral("merged_by"), recordjson::orNull(mergedBy) },
        { QStringLiteral("merged_by_username"), recordjson::orNull(mergedByUsername) },
        { QStringLiteral("created_at"), recordjson::dateTimeText(createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeText(updatedAt) },
        { QStringLiteral("items"), itemsValue },
        { QStringLiteral("total_items"), totalItems },
    };
}

QString Document::displayNumber() const
{
    // Only an absent number falls back to the id: none with id 42 gives "42".
    return documentNumber.value_or(QString::number(id));
}

// The default branch also takes 0, the value documentType has in a Document that was not read from
// JSON.
QString Document::typeLabel(int documentType)
{
    switch (documentType) {
    case DeliveryNote:
        return QStringLiteral("ใบส่งสินค้า");
    case GoodsReceipt:
        return QStringLiteral("ใบรับสินค้า");
    case StockTransfer:
        return QStringLiteral("ใบโอนสต็อก");
    case StockAdjustment:
        return QStringLiteral("ใบปรับสต็อก");
    case TransferOut:
        return QStringLiteral("ใบโอนออก");
    case TransferIn:
        return QStringLiteral("ใบโอนเข้า");
    default:
        return unknownLabel();
    }
}

QString Document::typeFilterLabel(int documentType)
{
    // Only the delivery note has a different text in filters, one that also names the invoice; the
    // other types, and unknown codes, share typeLabel().
    return documentType == DeliveryNote ? QStringLiteral("ใบส่งของ/ใบแจ้งหนี้") : typeLabel(documentType);
}

// These codes are Document's own. Counting::statusLabel() reads the same numbers differently: 4 is
// confirmed here but deleted there, so the two must not be swapped.
QString Document::statusLabel(int status)
{
    switch (status) {
    case Pending:
        return QStringLiteral("รอดำเนินการ");
    case Processed:
        return QStringLiteral("ดำเนินการแล้ว");
    case LinkedToCounting:
        return QStringLiteral("ผูกกับการนับแล้ว");
    case Confirmed:
        return QStringLiteral("ยืนยันแล้ว");
    default:
        return unknownLabel();
    }
}
