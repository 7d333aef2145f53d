/*
 * Converts the look of the A4 documents between its JSON text and a value, and its theme colour
 * between text and number. Reading reports every problem by an exception that is caught in the
 * same function, so a caller gets either the whole stored configuration or the defaults, never a
 * mixture. The colour stays plain text until themeRgb() is asked, so a bad colour doesn't spoil
 * the other settings.
 */
#include "models/settings/a4_receipt_config.h"

#include "core/console_log.h"

#include <QHashFunctions>
#include <QJsonDocument>

#include <stdexcept>

namespace {

const core::Logger kLog { QStringLiteral("A4ReceiptConfig") };

// The text of `key`, or `fallback` when it is missing or null; throws on any other kind.
QString textOf(const QJsonObject &json, const QString &key, const QString &fallback)
{
    const QJsonValue value = json.value(key);
    // Only a missing or null key takes the fallback; an empty text is a value of its own and is
    // kept.
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw std::runtime_error(QStringLiteral("\"%1\" is not a text").arg(key).toStdString());
    return value.toString();
}

} // namespace

A4ReceiptConfig A4ReceiptConfig::fromJson(const QString &text)
{
    // Made outside the try block because it is also the result after a failure.
    const A4ReceiptConfig defaults;
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw std::runtime_error(parseError.errorString().toStdString());
        // Valid JSON can still be an array, which has no keys to read.
        if (!document.isObject())
            throw std::runtime_error("the text is not a JSON object");
        const QJsonObject json = document.object();
        // Filled apart from the defaults, so a failure halfway leaves no trace: a good
        // "fontFamily" followed by a numeric "footerText" returns the default font too.
        A4ReceiptConfig config;
        config.fontFamily = textOf(json, QStringLiteral("fontFamily"), defaults.fontFamily);
        config.headerText = textOf(json, QStringLiteral("headerText"), defaults.headerText);
        config.termsAndConditions = textOf(json, QStringLiteral("termsAndConditions"), defaults.termsAndConditions);
        config.footerText = textOf(json, QStringLiteral("footerText"), defaults.footerText);
        config.themeColor = textOf(json, QStringLiteral("themeColor"), defaults.themeColor);
        // Only JSON true or false counts; the text "true" or the number 1 is refused and so
        // discards the whole configuration.
        const QJsonValue barcode = json.value(QStringLiteral("showColumnBarcode"));
        if (barcode.isBool())
            config.showColumnBarcode = barcode.toBool();
        else if (!barcode.isUndefined() && !barcode.isNull())
            throw std::runtime_error("\"showColumnBarcode\" is not a flag");
        return config;
    } catch (const std::exception &error) {
        kLog.given(QStringLiteral("Error parsing A4ReceiptConfig JSON: ") + QString::fromUtf8(error.what()));
    }
    return defaults;
}

QJsonObject A4ReceiptConfig::toMap() const
{
    // These keys must stay the same as those read in fromJson(), or a saved value would come back
    // as its default.
    return QJsonObject {
        { QStringLiteral("fontFamily"), fontFamily },
        { QStringLiteral("headerText"), headerText },
        { QStringLiteral("termsAndConditions"), termsAndConditions },
        { QStringLiteral("footerText"), footerText },
        { QStringLiteral("themeColor"), themeColor },
        { QStringLiteral("showColumnBarcode"), showColumnBarcode },
    };
}

QString A4ReceiptConfig::toJson() const
{
    return QString::fromUtf8(QJsonDocument(toMap()).toJson(QJsonDocument::Compact));
}

std::optional<QRgb> A4ReceiptConfig::themeRgb() const
{
    QString digits = themeColor;
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    bool ok = false;
    // A number too large for 64 bits also clears ok and ends as no colour.
    const qulonglong value = digits.toULongLong(&ok, 16);
    // A sign or blank is accepted by the number reader but is no hexadecimal digit.
    if (!ok || digits.isEmpty() || digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-')
        || digits.front().isSpace())
        return std::nullopt;
    // Keeps the lowest 24 bits and sets full opacity: "#1E88E5" gives 0xFF1E88E5, and so does
    // "#801E88E5".
    return QRgb(value & 0xFFFFFFu) | 0xFF000000u;
}

QString A4ReceiptConfig::colorText(const QColor &color)
{
    // The mask removes the alpha byte, and padding to six digits keeps leading zeros: pure blue
    // gives "#0000FF", not "#FF".
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QString A4ReceiptConfig::toString() const
{
    return QStringLiteral("A4ReceiptConfig(fontFamily: ") + fontFamily + QStringLiteral(", headerText: ") + headerText
        + QStringLiteral(", termsAndConditions: ") + termsAndConditions + QStringLiteral(", footerText: ") + footerText
        + QStringLiteral(", themeColor: ") + themeColor + QStringLiteral(", showColumnBarcode: ")
        + (showColumnBarcode ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")");
}

size_t qHash(const A4ReceiptConfig &config, size_t seed)
{
    // Two configurations that differ only in the barcode flag share a hash and are told apart by
    // ==; equal ones still hash alike, as a hash container requires.
    return qHashMulti(
        seed, config.fontFamily, config.headerText, config.termsAndConditions, config.footerText, config.themeColor);
}
