/*
 * Turns an uploaded picture into a small JSON answer: the file from the form is decoded to the
 * text of its QR code, the text is split into tagged fields, and the fields that belong to the
 * asked qr_type are picked out. The same splitter runs on the whole text and again on the values
 * of tags 30 and 62, which are field lists themselves. A picture without a readable code stops
 * before the splitting, and a text lacking tag 00 or 30 is refused before qr_type is looked at.
 */
#define ZX_USE_UTF8 // Result::text() as UTF-8
#include "routes/qr_extract_routes.h"

#include "json_reply.h"
#include "multipart_form.h"
#include "request_context.h"
#include "router.h"

#include <QImage>
#include <ZXing/ReadBarcode.h>

namespace standin {

namespace {

// Tag -> value of one level of a merchant payload; stops at anything malformed.
QHash<QString, QString> fieldsOf(const QString &text)
{
    // A field is two characters of tag, two digits of length and the value: "5303764" is tag 53,
    // length 3, value "764", and pos moves on by 7. When a tag repeats, the later value replaces
    // the earlier one.
    QHash<QString, QString> fields;
    qsizetype pos = 0;
    // A tail under four characters cannot hold a tag and a length. Empty text gives an empty hash,
    // so a missing tag 62 needs no check of its own.
    while (text.size() - pos >= 4) {
        bool ok = false;
        const int length = text.mid(pos + 2, 2).toInt(&ok);
        // mid() would silently shorten a value that runs past the end, so the length is tested
        // first. Fields read before the bad one are kept.
        if (!ok || length < 0 || pos + 4 + length > text.size())
            break;
        fields.insert(text.mid(pos, 2), text.mid(pos + 4, length));
        pos += 4 + length;
    }
    return fields;
}

QJsonValue textOrNull(const QHash<QString, QString> &fields, const QString &tag)
{
    // Null means the tag is missing; a tag sent with length 00 answers an empty string.
    return fields.contains(tag) ? QJsonValue(fields.value(tag)) : QJsonValue(QJsonValue::Null);
}

QString decode(const QByteArray &bytes)
{
    // Bytes that are no picture give a null image, which stays null through the conversion, so one
    // test after it is enough.
    const QImage grey = QImage::fromData(bytes).convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return QString();
    // The view only points into grey's pixels, so grey has to live until the read is done. The row
    // stride is passed because QImage pads rows to four bytes: 101 grey pixels take 104.
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    return QString::fromStdString(ZXing::ReadBarcode(view, hints).text());
}

} // namespace

QJsonObject QrExtractRoutes::answerFor(const QString &qrType, const QString &payload)
{
    const QHash<QString, QString> top = fieldsOf(payload);
    const QHash<QString, QString> billPayment = fieldsOf(top.value(QStringLiteral("30")));
    const QHash<QString, QString> additional = fieldsOf(top.value(QStringLiteral("62")));
    if (!top.contains(QStringLiteral("00")) || !top.contains(QStringLiteral("30")))
        return { { QStringLiteral("success"), false },
            { QStringLiteral("error"), QStringLiteral("ไม่ใช่ QR ของร้านค้า") } };
    if (qrType == u"maemanee") {
        // REFERENCE_ID prefers sub-tag 07 of tag 62 and falls back to 01 only when 07 is missing,
        // not when it is empty.
        return { { QStringLiteral("success"), true },
            { QStringLiteral("BILLER_ID"), textOrNull(billPayment, QStringLiteral("01")) },
            { QStringLiteral("SHOP_ID"), textOrNull(billPayment, QStringLiteral("02")) },
            { QStringLiteral("REFERENCE_ID"),
                additional.contains(QStringLiteral("07")) ? textOrNull(additional, QStringLiteral("07"))
                                                          : textOrNull(additional, QStringLiteral("01")) } };
    }
    if (qrType == u"kshop") {
        // TEMPLATE is the whole decoded text unchanged, and AMOUNT is null for a code that carries
        // no tag 54.
        return { { QStringLiteral("success"), true },
            { QStringLiteral("BILLER_ID"), textOrNull(billPayment, QStringLiteral("01")) },
            { QStringLiteral("SHOP_ID"), textOrNull(billPayment, QStringLiteral("02")) },
            { QStringLiteral("REFERENCE_2"), textOrNull(billPayment, QStringLiteral("03")) },
            { QStringLiteral("MERCHANT_NAME"), textOrNull(top, QStringLiteral("59")) },
            { QStringLiteral("TEMPLATE"), payload },
            { QStringLiteral("AMOUNT"), textOrNull(top, QStringLiteral("54")) } };
    }
    if (qrType == u"mungmee") {
        return { { QStringLiteral("success"), true },
            { QStringLiteral("MERCHANT_ID"), textOrNull(billPayment, QStringLiteral("01")) },
            { QStringLiteral("REFERENCE_1"), textOrNull(billPayment, QStringLiteral("02")) },
            { QStringLiteral("REFERENCE_2"), textOrNull(billPayment, QStringLiteral("03")) },
            { QStringLiteral("BILL_NUMBER"), textOrNull(additional, QStringLiteral("07")) } };
    }
    return { { QStringLiteral("success"), false }, { QStringLiteral("error"), QStringLiteral("ไม่รู้จัก qr_type") } };
}

void QrExtractRoutes::install(Router &router)
{
    router.addRoute(
        HttpMethod::Post, QStringLiteral("/extract"),
        [](const RequestContext &ctx) -> QHttpServerResponse {
            const std::optional<QByteArray> file = multipartFile(ctx, QByteArrayLiteral("file"));
            if (!file)
                return JsonReply::object({ { QStringLiteral("success"), false },
                                             { QStringLiteral("error"), QStringLiteral("ไม่ได้อัปโหลดไฟล์") } },
                    HttpStatus::BadRequest);
            const QString payload = decode(*file);
            if (payload.isEmpty())
                return JsonReply::object({ { QStringLiteral("success"), false } });
            return JsonReply::object(answerFor(ctx.queryValue(QStringLiteral("qr_type")), payload));
        },
        RouteAccess::Public);
}

} // namespace standin
