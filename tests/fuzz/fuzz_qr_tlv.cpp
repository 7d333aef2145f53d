// The merchant QR code's text split into tag-length-value fields: each field is a piece of the
// text, the fields never add up to more than the text, the split never runs past the end, and the Mae Manee ids picked
// out of any text are written as a JSON object that QJsonDocument reads back to the same ids.
#include "fuzz_support.h"

#include "utils/qr_tlv_parser.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

ORDELO_FUZZ_INIT

namespace {

void checkFields(const QString &text)
{
    QRTLVParser::FieldMap fields;
    try {
        fields = QRTLVParser::parseTLV(text);
    } catch (const std::out_of_range &) {
        return; // a negative length, as the parser says it refuses
    }
    qsizetype used = 0;
    QStringList tags;
    for (const auto &[tag, value] : fields) {
        fuzz::check(tag.size() == 2, "a tag is two characters", tag);
        fuzz::check(!tags.contains(tag), "a tag is listed once", tag);
        tags.append(tag);
        fuzz::check(value.size() <= 99, "a value is at most 99 characters");
        fuzz::check(text.contains(tag) && text.contains(value), "a field is a piece of the text", tag);
        used += 4 + value.size();
    }
    // The kept fields are some of the pieces the text was cut into, which never overlap.
    fuzz::check(used <= text.size(), "the fields fit in the text");
}

void checkExtraction(const QString &payload)
{
    const MaeMaNeeExtraction ids = QRTLVParser::extractMaeMaNeeData(payload);
    const QString json = QRTLVParser::toJSON(ids);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    fuzz::check(error.error == QJsonParseError::NoError && document.isObject(), "the ids are a JSON object", json);
    const QJsonObject object = document.object();
    auto same = [&](const char *key, const std::optional<QString> &id) {
        const QJsonValue value = object.value(QLatin1String(key));
        fuzz::check(id ? value.toString() == *id && value.isString() : value.isUndefined(),
            "the JSON holds each id as picked out", json);
    };
    same("BILLER_ID", ids.billerId);
    same("SHOP_ID", ids.shopId);
    same("REFERENCE_ID", ids.referenceId);
    fuzz::check(QRTLVParser::isValidMaeMaNeeConfig(ids) == (object.size() == 3), "valid means all three ids");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    checkFields(text);
    checkExtraction(text);
    return 0;
}
