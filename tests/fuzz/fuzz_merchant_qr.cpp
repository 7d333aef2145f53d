// A merchant app's stored configuration text read back into its fields: for Mungmee (whose
// fields are the answer's own, in the text's order) each member of the object is named once and
// no field names a member the object lacks; every field holds the value QJsonDocument reads. A
// typed Mae Manee payload is taken exactly when its three ids are there, kept as their JSON.
#include "fuzz_support.h"

#include "services/settings/merchant_qr_import.h"
#include "utils/qr_tlv_parser.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

ORDELO_FUZZ_INIT

namespace {

using App = MerchantQrImport::App;

void checkStored(App app, const QString &text)
{
    const std::optional<MerchantQrImport::Fields> fields = MerchantQrImport::storedFields(app, text);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    fuzz::check(fields.has_value() == document.isObject(), "a configuration is read exactly when it is an object");
    if (!fields)
        return;
    // The members as walking the object gives them: Qt's own look-up misses some long keys of
    // replacement characters that the object holds.
    QHash<QString, QJsonValue> object;
    const QJsonObject parsed = document.object();
    for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it)
        object.insert(it.key(), it.value());
    QSet<QString> named;
    for (const auto &[key, value] : *fields) {
        fuzz::check(!named.contains(key), "a field is named once", key);
        named.insert(key);
        const QJsonValue member = object.value(key, QJsonValue::Undefined);
        if (member.isString())
            fuzz::check(value == member.toString(), "a text field holds the member's text", key);
        else if (member.isNull() || member.isUndefined())
            fuzz::check(!value.has_value(), "a missing or null member is an absent field", key);
        else
            fuzz::check(value.has_value(), "a number, flag, list or object member is written out", key);
        if (app == App::Mungmee)
            fuzz::check(object.contains(key), "a field names a member of the object", key);
    }
    if (app == App::Mungmee)
        fuzz::check(named.size() == object.size(), "every member of the object is a field");
}

void checkTyped(const QString &payload)
{
    const MerchantQrImport::Reading reading = MerchantQrImport::readTypedPayload(payload);
    const MaeMaNeeExtraction ids = QRTLVParser::extractMaeMaNeeData(payload);
    fuzz::check(reading.ok == QRTLVParser::isValidMaeMaNeeConfig(ids), "a payload is taken when its ids are there");
    if (reading.ok)
        fuzz::check(reading.configText == QRTLVParser::toJSON(ids), "a taken payload keeps its ids");
    else
        fuzz::check(reading.configText.isEmpty() && reading.fields.isEmpty(), "a refused payload keeps nothing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    checkStored(App::Mungmee, text);
    checkStored(App::MaeManee, text);
    checkStored(App::KShop, text);
    checkTyped(text);
    return 0;
}
