#pragma once
// The shop-wide look of the A4 documents (receipts, invoices, quotations, debt-payment receipts):
// their font, the title of an ordinary receipt, the terms beside the grand total, the closing
// line, the theme colour and whether the item table has a barcode column. Stored on the shop
// server as the JSON text of the shop setting "a4_config" (lower camel case keys), so every
// terminal prints alike. A value type; every reader falls back to the all-defaults value.
#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <optional>

class A4ReceiptConfig final
{
public:
    static inline const QString kSettingName = QStringLiteral("a4_config");

    QString fontFamily = QStringLiteral("NotoSansThai");
    QString headerText = QStringLiteral("ใบเสร็จรับเงิน/ใบกำกับภาษี");
    QString termsAndConditions = QStringLiteral("ซื้อสินค้าแล้วไม่สามารถคืนเงินได้");
    QString footerText = QStringLiteral("ขอบคุณที่ใช้บริการ");
    QString themeColor = QStringLiteral("#1E88E5");
    bool showColumnBarcode = true;

    // The configuration of the setting's JSON text. A missing or null key takes its default;
    // text that is not a JSON object, or a value of the wrong kind, gives the all-defaults value
    // and the console line "Error parsing A4ReceiptConfig JSON: <error>". Values are kept as they
    // are (no trimming, the colour not checked).
    static A4ReceiptConfig fromJson(const QString &text);
    // Exactly the six keys.
    QJsonObject toMap() const;
    // The compact JSON text of toMap(): what "a4_config" holds.
    QString toJson() const;

    // The theme colour's red, green and blue: the text after its first "#" read as one
    // hexadecimal number, its lowest 24 bits. None when that text is not hexadecimal.
    std::optional<QRgb> themeRgb() const;
    // "#" and six upper-case hexadecimal digits of a colour (its alpha dropped).
    static QString colorText(const QColor &color);

    // "A4ReceiptConfig(fontFamily: …, headerText: …, …, showColumnBarcode: true)".
    QString toString() const;

    friend bool operator==(const A4ReceiptConfig &, const A4ReceiptConfig &) = default;
};

// Combines the five texts; the barcode flag is not part of it.
size_t qHash(const A4ReceiptConfig &config, size_t seed = 0);
