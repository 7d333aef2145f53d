/*
 * Turns a picture of a merchant's QR code, or its typed text, into a Reading: the fields, the
 * configuration text, and a message with its tone and duration. read() sends the picture, sorts
 * what goes wrong through transportFailure and otherFailure, checks the answer's fields and lets
 * configTextOf write the text. storedFields goes the other way, from a stored text back to fields.
 * Mae Manee and KShop work from fixed key lists, while Mungmee takes the members the service
 * sends, in their written order. No call leaves state behind for the next one.
 */
#include "services/settings/merchant_qr_import.h"

#include "config/payment_endpoints.h"
#include "core/console_log.h"
#include "services/api/api_failure.h"
#include "services/api/base_api_service.h"
#include "utils/qr_tlv_parser.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

const core::Logger kLog { QStringLiteral("MerchantQrImport") };
using App = MerchantQrImport::App;
using Reading = MerchantQrImport::Reading;
using Tone = Reading::Tone;

// Carries no mark of its own: transportFailure puts the cross or the warning sign in front,
// depending on the app.
const QString kTimeout = QStringLiteral("เชื่อมต่อ Server timeout\nกรุณาตรวจสอบว่า Python server รันอยู่หรือไม่");
// Starts with a blank line because failure() appends it directly to a finished message.
const QString kManual = QStringLiteral("\n\n💡 จะเปิด Manual Input ให้");

// The keys read() copies into the fields, in this order. KShop's AMOUNT is listed here but not in
// configTextOf, so it reaches the fields without entering the stored text. Mungmee's list is empty
// because read() takes its members from the answer itself.
QStringList keptFields(App app)
{
    switch (app) {
    case App::MaeManee:
        return { QStringLiteral("BILLER_ID"), QStringLiteral("SHOP_ID"), QStringLiteral("REFERENCE_ID") };
    case App::KShop:
        return { QStringLiteral("BILLER_ID"), QStringLiteral("SHOP_ID"), QStringLiteral("REFERENCE_2"),
            QStringLiteral("MERCHANT_NAME"), QStringLiteral("TEMPLATE"), QStringLiteral("AMOUNT") };
    case App::Mungmee:
        return {};
    }
    // The switch has no default label, so a compiler can warn when a new app lacks its case; this
    // line serves a value outside the enum.
    return {};
}

// The keys that must hold a text in the answer, or the reading ends with missingRequired. An empty
// text passes. Each key also has to stand in keptFields, because the fields are collected from
// there. For KShop, REFERENCE_2, MERCHANT_NAME and AMOUNT may be null or absent.
QStringList requiredFields(App app)
{
    if (app == App::MaeManee)
        return { QStringLiteral("BILLER_ID"), QStringLiteral("SHOP_ID"), QStringLiteral("REFERENCE_ID") };
    if (app == App::KShop)
        return { QStringLiteral("BILLER_ID"), QStringLiteral("SHOP_ID"), QStringLiteral("TEMPLATE") };
    return {};
}

// The reason given when the service reports no success and sends no text under "error".
QString undecodable(App app)
{
    switch (app) {
    case App::MaeManee:
        return QStringLiteral("ไม่สามารถ decode QR ได้");
    case App::KShop:
        return QStringLiteral("ไม่สามารถ decode KShop QR ได้");
    case App::Mungmee:
        return QStringLiteral("ไม่สามารถ decode Mungmee QR ได้");
    }
    return {};
}

QString successText(App app)
{
    switch (app) {
    case App::MaeManee:
        return QStringLiteral("✅ Extract ข้อมูลจากรูปสำเร็จ");
    case App::KShop:
        return QStringLiteral("✅ Extract ข้อมูล KShop QR สำเร็จ");
    case App::Mungmee:
        return QStringLiteral("✅ Extract ข้อมูล Mungmee QR สำเร็จ");
    }
    return {};
}

// A field value as text: texts as they are, numbers and flags written out, null as absent.
std::optional<QString> asText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    // Seventeen significant digits are enough to read the same double back. The 'g' form drops
    // trailing zeros: 5 becomes "5", while 0.1 becomes "0.10000000000000001".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Objects and arrays are what remains here; they are kept as compact JSON.
    return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
}

// The keys of the top object's members as the text writes them, repeats and all.
QStringList memberKeysAsWritten(const QByteArray &json)
{
    QStringList keys;
    // 1 while the scan stands directly inside the top object; deeper values raise it.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Index of the opening quote of the string being read, needed later to cut the key out.
    qsizetype start = -1;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // A backslash covers exactly the next byte, so in "a\"b" the middle quote does not end
            // the string, and a doubled backslash does not hide the quote after it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                // A key and a text value look alike until the next non-blank byte is seen: only a
                // key is followed by a colon.
                qsizetype j = i + 1;
                while (j < json.size() && QChar::isSpace(uchar(json[j])))
                    ++j;
                if (depth == 1 && j < json.size() && json[j] == ':')
                    keys
                        << QJsonDocument::fromJson("[" + json.mid(start, i - start + 1) + "]").array().at(0).toString();
            }
            // Bytes inside a string stop here, so a brace within a text never changes the depth.
            continue;
        }
        if (c == '"') {
            inString = true;
            start = i;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

// The object's members in the order the text holds them (a QJsonObject sorts its keys): each
// key once, where it first appears, and only keys the object has; any the scan missed follow.
// The values come from walking the object, never from looking a key up in it: Qt's object can
// hold a key (one with replacement characters, say) that its own look-up does not find, and
// such a member would lose its value.
using Members = QList<QPair<QString, QJsonValue>>;
Members membersInOrder(const QByteArray &json, const QJsonObject &object)
{
    QHash<QString, QJsonValue> values;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        values.insert(it.key(), it.value());
    Members members;
    QSet<QString> named;
    // For {"b":1,"a":2,"b":3} the scan gives b, a, b. The second b is dropped through `named`, and
    // the value used is the one the parsed object holds for b.
    for (const QString &key : memberKeysAsWritten(json)) {
        const auto value = values.constFind(key);
        if (value != values.constEnd() && !named.contains(key)) {
            named.insert(key);
            members.append({ key, *value });
        }
    }
    // These members come last, in the object's own sorted order.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (!named.contains(it.key()))
            members.append({ it.key(), it.value() });
    return members;
}

// One JSON value as text ("a" -> "\"a\"", null -> "null").
QString importJsonText(const QJsonValue &value)
{
    // A QJsonDocument has an array or an object at its top, so a single value is wrapped in an
    // array. The compact form adds neither spaces nor a line end, and cutting the first and last
    // byte leaves the value alone.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A JSON object written member by member, so the members keep the given order.
QString objectText(const Members &members)
{
    // The given order holds for the top level; an object nested in a value is still written with
    // Qt's sorted keys. No members give "{}".
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            text += u',';
        text += importJsonText(members[i].first) + u':' + importJsonText(members[i].second);
    }
    return text + u'}';
}

// Builds the text to be stored. For Mungmee it parses the answer again, so numbers and flags keep
// their JSON types instead of the texts in `fields`; for the other apps it uses `fields` alone.
QString configTextOf(App app, const MerchantQrImport::Fields &fields, const QByteArray &answer)
{
    Members members;
    if (app == App::Mungmee) {
        // The answer without "success", in its own order and with its own values.
        for (const auto &member : membersInOrder(answer, QJsonDocument::fromJson(answer).object()))
            if (member.first != u"success")
                members.append(member);
        return objectText(members);
    }
    // storedFields repeats these two lists; a key added here must be added there to be read back.
    const QStringList keys = app == App::MaeManee
        ? QStringList { QStringLiteral("BILLER_ID"), QStringLiteral("SHOP_ID"), QStringLiteral("REFERENCE_ID") }
        : QStringList { QStringLiteral("BILLER_ID"), QStringLiteral("SHOP_ID"), QStringLiteral("REFERENCE_2"),
              QStringLiteral("MERCHANT_NAME"), QStringLiteral("TEMPLATE") };
    for (const QString &key : keys) {
        // Null stays when the field is absent, so the text holds every listed key in the same
        // order whatever the service left out.
        QJsonValue value = QJsonValue::Null;
        for (const auto &[name, v] : fields)
            if (name == key && v)
                value = *v;
        members.append({ key, value });
    }
    return objectText(members);
}

// Every failure of read() except missingRequired is built here, with ok false and no fields. The
// app alone decides openTypedPayload; `withManual` only adds the note about it to the message.
Reading failure(App app, const QString &text, Tone tone, int durationMs, bool withManual)
{
    Reading r;
    r.message = text + (withManual ? kManual : QString());
    r.tone = tone;
    r.durationMs = durationMs;
    r.openTypedPayload = app == App::MaeManee;
    return r;
}

// Chooses the message by kind of failure: timeouts first, then no connection, then the rest.
// Mungmee gets an error shown for 4000 ms; the other two get a warning for 5000 ms, with the
// manual note for Mae Manee.
Reading transportFailure(App app, const ApiFailure &f)
{
    const QString address = PaymentEndpoints::qrExtractBaseUrl() + QStringLiteral("/extract");
    const bool mae = app == App::MaeManee;
    const bool timeout = f.kind() == ApiFailure::Kind::ConnectionTimeout || f.kind() == ApiFailure::Kind::SendTimeout
        || f.kind() == ApiFailure::Kind::ReceiveTimeout;
    kLog.failure(QStringLiteral("Extract request failed: ") + f.message());
    if (timeout) {
        if (app == App::Mungmee)
            return failure(app, QStringLiteral("❌ ") + kTimeout, Tone::Error, 4000, false);
        return failure(app, QStringLiteral("⚠️ ") + kTimeout, Tone::Warning, 5000, mae);
    }
    if (f.kind() == ApiFailure::Kind::ConnectionError) {
        if (app == App::Mungmee)
            return failure(app,
                QStringLiteral("❌ ไม่สามารถเชื่อมต่อ QR Extract API\nกรุณาตรวจสอบว่า Python server รันอยู่หรือไม่\nที่ ") + address,
                Tone::Error, 4000, false);
        return failure(app,
            QStringLiteral("⚠️ ไม่สามารถเชื่อมต่อ Server ได้\nURL: ")
                + address,
            Tone::Warning, 5000, mae);
    }
    if (app == App::Mungmee) {
        QString text;
        // With an answer present, the service's own "error" text is preferred. Without such a
        // text, status 502 reads "Server error: 502".
        if (f.response()) {
            const QJsonValue error = f.response()->object().value(u"error");
            text = error.isString() ? error.toString()
                                    : QStringLiteral("Server error: ") + QString::number(f.response()->statusCode);
        } else {
            text = QStringLiteral("Network error: ") + f.message();
        }
        return failure(app, QStringLiteral("❌ ") + text, Tone::Error, 4000, false);
    }
    return failure(app, QStringLiteral("⚠️ เกิดข้อผิดพลาด: ") + f.message(),
        Tone::Warning, 5000, mae);
}

// For failures outside the HTTP client's kinds: an unexpected status, a body of the wrong shape,
// or a reported lack of success.
Reading otherFailure(App app, const QString &text)
{
    const int duration = app == App::Mungmee ? 3000 : 5000;
    return failure(app, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + text, Tone::Error, duration, app == App::MaeManee);
}

} // namespace

// Follows qrType, so changing a text there changes both the service's query value and the
// setting's name.
QString MerchantQrImport::settingName(App app)
{
    return qrType(app) + QStringLiteral("_config");
}

QString MerchantQrImport::qrType(App app)
{
    switch (app) {
    case App::MaeManee:
        return QStringLiteral("maemanee");
    case App::KShop:
        return QStringLiteral("kshop");
    case App::Mungmee:
        return QStringLiteral("mungmee");
    }
    return {};
}

QString MerchantQrImport::uploadMessage(App app)
{
    switch (app) {
    case App::MaeManee:
        return QStringLiteral("🔄 กำลัง Upload และ Decode QR Code...");
    case App::KShop:
        return QStringLiteral("🔄 กำลัง Upload และ Decode KShop QR Code...");
    case App::Mungmee:
        return QStringLiteral("🔄 กำลัง Upload และ Decode Mungmee QR Code...");
    }
    return {};
}

// `image` is taken by value because the coroutine goes on after the caller's expression has ended;
// it is then moved into the request and must not be used afterwards.
QCoro::Task<Reading> MerchantQrImport::read(App app, QByteArray image)
{
    ApiCall call;
    call.method = QStringLiteral("POST");
    call.baseUrl = PaymentEndpoints::qrExtractBaseUrl();
    call.path = QStringLiteral("/extract");
    call.query = { { QStringLiteral("qr_type"), qrType(app) } };
    call.multipart = { MultipartField::file(
        QStringLiteral("file"), QStringLiteral("qr_image.jpg"), std::move(image), QByteArrayLiteral("image/jpeg")) };
    ApiResponse answer;
    try {
        answer = co_await BaseApiService::transport(call);
    } catch (const ApiFailure &f) {
        co_return transportFailure(app, f);
    } catch (const std::exception &e) {
        co_return otherFailure(app, QString::fromUtf8(e.what()));
    }
    kLog.info(QStringLiteral("Extract answered HTTP ") + QString::number(answer.statusCode));
    // Only 200 with a body counts: 201, or 200 with nothing in it, ends as a failure naming the
    // status.
    if (answer.statusCode != 200 || answer.rawBody.isEmpty())
        co_return otherFailure(
            app, QStringLiteral("Exception: Server response error: ") + QString::number(answer.statusCode));
    if (!answer.isJsonObject())
        co_return otherFailure(app, QStringLiteral("the answer is not a JSON object"));
    const QJsonObject body = answer.object();
    // Compared with the JSON flag true, so a missing member, the number 1 or the text "true" all
    // count as no success.
    if (body.value(u"success") != QJsonValue(true)) {
        const QJsonValue error = body.value(u"error");
        co_return otherFailure(
            app, QStringLiteral("Exception: ") + (error.isString() ? error.toString() : undecodable(app)));
    }

    Fields fields;
    if (app == App::Mungmee) {
        for (const auto &[key, value] : membersInOrder(answer.rawBody, body))
            if (key != u"success")
                fields.append({ key, asText(value) });
    } else {
        for (const QString &key : keptFields(app)) {
            const QJsonValue value = body.value(key);
            // A wrong type is reported for any kept key, before the required keys are looked at.
            // Null and absent both pass and become an empty optional.
            if (!value.isString() && !value.isNull() && !value.isUndefined())
                co_return otherFailure(app, QStringLiteral("\"") + key + QStringLiteral("\" is not a text"));
            fields.append({ key, value.isString() ? std::optional<QString>(value.toString()) : std::nullopt });
        }
        for (const QString &key : requiredFields(app)) {
            if (!body.value(key).isString()) {
                // A fresh Reading, so the fields collected so far are left behind and the message
                // stays empty.
                Reading r;
                r.missingRequired = true;
                co_return r;
            }
        }
    }
    Reading r;
    r.ok = true;
    r.fields = fields;
    // Needs the raw bytes because the parsed object no longer knows the order in which the members
    // were written.
    r.configText = configTextOf(app, fields, answer.rawBody);
    r.message = successText(app);
    r.tone = Tone::Success;
    r.durationMs = 2000;
    co_return r;
}

// Works without the service and finishes at once. A failure here leaves openTypedPayload false, so
// a mistyped text does not ask for another typing by itself.
Reading MerchantQrImport::readTypedPayload(const QString &payload)
{
    const MaeMaNeeExtraction extracted = QRTLVParser::extractMaeMaNeeData(payload);
    Reading r;
    if (!QRTLVParser::isValidMaeMaNeeConfig(extracted)) {
        r.message = QStringLiteral("❌ Extract ไม่สำเร็จ กรุณาเปลี่ยนรูปใหม่");
        r.durationMs = 3000;
        return r;
    }
    r.ok = true;
    // AMOUNT is included here, although read() keeps only the first three for Mae Manee.
    r.fields = { { QStringLiteral("BILLER_ID"), extracted.billerId }, { QStringLiteral("SHOP_ID"), extracted.shopId },
        { QStringLiteral("REFERENCE_ID"), extracted.referenceId }, { QStringLiteral("AMOUNT"), extracted.amount } };
    // Written by the parser, not by configTextOf; storedFields looks for BILLER_ID, SHOP_ID and
    // REFERENCE_ID in it.
    r.configText = QRTLVParser::toJSON(extracted);
    r.message = successText(App::MaeManee);
    r.tone = Tone::Success;
    r.durationMs = 2000;
    return r;
}

std::optional<MerchantQrImport::Fields> MerchantQrImport::storedFields(App app, const QString &configText)
{
    const QByteArray bytes = configText.toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Covers broken JSON and arrays alike. "{}" does pass, and for Mae Manee gives three fields
    // without a value.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Fields fields;
    if (app == App::Mungmee) {
        for (const auto &[key, value] : membersInOrder(bytes, object))
            fields.append({ key, asText(value) });
        return fields;
    }
    const QStringList keys = app == App::MaeManee
        ? QStringList { QStringLiteral("BILLER_ID"), QStringLiteral("SHOP_ID"), QStringLiteral("REFERENCE_ID") }
        : QStringList { QStringLiteral("BILLER_ID"), QStringLiteral("SHOP_ID"), QStringLiteral("REFERENCE_2"),
              QStringLiteral("MERCHANT_NAME"), QStringLiteral("TEMPLATE") };
    // Each listed key gets an entry even when the text lacks it. Unlike read(), numbers are
    // accepted and written out as text.
    for (const QString &key : keys)
        fields.append({ key, asText(object.value(key)) });
    return fields;
}
