#pragma once
// Splits a merchant QR code's text into its fields and picks out the Mae Manee ids (biller id,
// shop id, reference, amount), written as the JSON text of the "maemanee_config" setting. It never
// checks the CRC or the application ids. Stateless.
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The ids a merchant QR code holds; absent when the code has no such field.
struct MaeMaNeeExtraction final
{
    std::optional<QString> billerId; // "BILLER_ID": field 30, sub-field 01
    std::optional<QString> shopId; // "SHOP_ID": field 30, sub-field 02
    std::optional<QString> referenceId; // "REFERENCE_ID": field 62, sub-field 07, else 01
    std::optional<QString> amount; // "AMOUNT": field 54 (read, never stored)

    friend bool operator==(const MaeMaNeeExtraction &, const MaeMaNeeExtraction &) = default;
};

class QRTLVParser final
{
public:
    QRTLVParser() = delete;

    // Tag -> value in the order tags were first met (a repeated tag keeps its last value). The
    // split stops at a remainder shorter than 4, a length that is not a number, or a value that
    // would run past the end. A negative length throws std::out_of_range.
    using FieldMap = QList<QPair<QString, QString>>;
    static FieldMap parseTLV(const QString &text);
    static std::optional<QString> field(const FieldMap &map, const QString &tag);

    // Never throws: a failure writes "Error parsing QR payload: …" and keeps what was filled.
    static MaeMaNeeExtraction extractMaeMaNeeData(const QString &payload);
    // Biller id, shop id and reference all present (an empty text counts).
    static bool isValidMaeMaNeeConfig(const MaeMaNeeExtraction &result);
    // {"BILLER_ID":…,"SHOP_ID":…,"REFERENCE_ID":…} of the present ones, compact.
    static QString toJSON(const MaeMaNeeExtraction &result);
    static QString _mapToJSON(const QList<QPair<QString, QString>> &members);
};
