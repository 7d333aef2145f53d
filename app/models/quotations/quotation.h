#pragma once
// A priced offer made from the cart and kept by the shop server (Quotation), its lines
// (QuotationItem) and its state (QuotationStatus). The server numbers and totals them; the
// client creates, lists and reads them back. Plain values: each screen owns what it loaded.
//
// Reading is strict: amounts must be JSON numbers, ids whole numbers, texts strings, "customer"
// and "worker" objects and "items" a list of objects; a wrong kind throws core::JsonError. A
// date-time key counts only when it holds a text (which must be ISO-8601); any other value
// reads as none.
#include "models/customers/customer.h"
#include "models/workers/worker.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

enum class QuotationStatus { Draft, Sent, Accepted, Rejected, Expired };

namespace quotationstatus {
// The value whose wire text equals `text` exactly (case counts); Draft for any other text.
QuotationStatus fromString(const QString &text);
QString wireText(QuotationStatus status); // "draft", "sent", …
QString label(QuotationStatus status); // "ฉบับร่าง", "ส่งแล้ว", …
// All five, in their order.
QList<QuotationStatus> all();
} // namespace quotationstatus

struct QuotationItem final
{
    std::optional<qint64> id;
    std::optional<qint64> quotationId;
    qint64 productId = 0; // required
    QString productName;
    double quantity = 0; // packages for a packaging line
    double price = 0; // one unit, or one package for a packaging line
    double taxAmount = 0;
    double total = 0;
    std::optional<qint64> posTerminalId;
    qint64 packagingId = 0; // 0: the product's base unit
    std::optional<QString> packagingName;
    double pricePerPackage = 0;
    double quantityPerPackage = 0;

    static QuotationItem fromJson(const QJsonObject &json);
    // "packaging_id" and "packaging_name" ("" when none) always; the ids only when set.
    QJsonObject toJson() const;

    friend bool operator==(const QuotationItem &, const QuotationItem &) = default;
};

struct Quotation final
{
    std::optional<qint64> id;
    std::optional<QString> quotationNumber;
    double subtotal = 0;
    double tax = 0;
    double total = 0;
    bool hasDiscount = false; // only a JSON true sets it
    QuotationStatus status = QuotationStatus::Draft;
    std::optional<qint64> userId;
    std::optional<qint64> shiftId;
    std::optional<qint64> posTerminalId;
    std::optional<qint64> customerId;
    std::optional<Customer> customer;
    std::optional<qint64> workerId;
    std::optional<Worker> worker;
    std::optional<QString> userName;
    std::optional<QString> notes;
    std::optional<QDateTime> validUntil; // a date alone is local midnight
    std::optional<QDateTime> createdAt;
    QList<QuotationItem> items;

    // Also checks "updated_at" (a text must be ISO-8601) without keeping it.
    static Quotation fromJson(const QJsonObject &json);
    // Never writes "customer", "worker", "user_name" or "created_at"; "valid_until" as a date text.
    QJsonObject toJson() const;
    // The prices no longer hold: now is later than "valid_until". Off without one.
    bool isExpired() const;

    friend bool operator==(const Quotation &, const Quotation &) = default;
};

namespace quotationjson {
// The part before "T" of a time's ISO-8601 form, in the time's own zone: a local time gives its
// local date, a time read with a UTC marker its UTC date ("2026-12-14").
QString dateText(const QDateTime &time);
} // namespace quotationjson
