// The payment payloads banks' apps read: field layout, amounts, CRC, the parser that reads a
// merchant's own QR code back, and a drawn QR code decoded to its payload.
#include "../api/api_test_support.h"
#include "../common/qr_reader.h"
#include "config/env_config.h"
#include "config/kshop_fixed_fields.h"
#include "core/console_log.h"
#include "models/checkout/qr_payment_content.h"
#include "printing/qr_content_picture.h"
#include "printing/qr_payment_slip_widget.h"
#include "printing/qr_slip_layout.h"
#include "providers/checkout/shop_qr_payment.h"
#include "providers/settings/settings_provider.h"
#include "utils/kshop_qr_generator.h"
#include "utils/maemanee_qr_generator.h"
#include "utils/mungmee_qr_generator.h"
#include "utils/promptpay_payload.h"
#include "utils/qr_code_image.h"
#include "utils/qr_tlv_parser.h"

#include <QDir>
#include <QTemporaryFile>
#include <QTest>

// Checks the text that payment QR codes carry, from single tag-length-value fields up to whole
// payloads, and the way back from text to a merchant's ids. Expected payloads are written out in
// full, and their closing CRC is recomputed through this seam, which forwards to the generator's
// own routine. Later tests feed generated payloads to the parser, or draw them as pictures and
// decode those with a QR reader, so writer and reader check each other. The tests share the
// captured log lines and the environment configuration, so a test that uses either clears it
// first.
template <> struct testseam::Access<KShopQRGenerator>
{
    static QString _calculateCRC16(const QString &text) { return KShopQRGenerator::_calculateCRC16(text); }
};
using Seam = testseam::Access<KShopQRGenerator>;

using namespace Qt::StringLiterals;

namespace {

// Kept at namespace scope because the log sink is a plain function with no access to the test
// object. A test that counts lines must clear it first.
QStringList g_lines;
void capture(const QString &line)
{
    g_lines << line;
}

// One complete set of the K SHOP fields that do not depend on the sale. Fields 51 and 62 are
// themselves runs of tag-length-value: field 62 is 05 09 plus nine digits, then 07 08 plus eight,
// 25 characters in all, hence the 6225 in the expected payload.
KShopFixedFields sampleFixed()
{
    return KShopFixedFields { u"4444444444444444"_s, u"555555555555555"_s, u"9999999999999999999999999999999"_s,
        u"0014A00000067701010106123456021112345678901"_s, u"5812"_s, u"BKK1"_s, u"0509123456789070812345678"_s };
}

// The CRC field closes the text and covers everything before its four digits.
void verifyCrc(const QString &payload)
{
    // A failing check here returns from this helper only, not from the calling test, so the caller
    // has to make this its last step or look at the failure itself. The size check comes first
    // because the slices below need at least the eight closing characters.
    QVERIFY(payload.size() > 8);
    QCOMPARE(payload.mid(payload.size() - 8, 4), u"6304"_s);
    // The tag and length 6304 are part of the summed text; only the four digits themselves are
    // left out.
    QCOMPARE(payload.right(4), Seam::_calculateCRC16(payload.left(payload.size() - 4)));
}

} // namespace

class TstQrPayloads final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The empty row fixes the starting value: with no characters to process, the CRC comes back as
    // FFFF. The first row pins the routine to the usual check string 123456789.
    void fieldWriterAndCrc_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("crc");
        QTest::newRow("check value") << u"123456789"_s << u"29B1"_s;
        QTest::newRow("empty") << QString() << u"FFFF"_s;
        // A Thai character enters with the low 8 bits of its code (ก is U+0E01 -> 0x01).
        QTest::newRow("thai low byte") << u"ก"_s << Seam::_calculateCRC16(QString(QChar(0x01)));
    }
    void fieldWriterAndCrc()
    {
        QFETCH(QString, text);
        QFETCH(QString, crc);
        QCOMPARE(Seam::_calculateCRC16(text), crc);
        // An empty value still writes its tag and a zero length, so a field with nothing in it
        // remains visible to a reader.
        QCOMPARE(KShopQRGenerator::_tlv(u"62"_s, QString()), u"6200"_s);
        QCOMPARE(KShopQRGenerator::_tlv(u"05"_s, u"1234567"_s), u"05071234567"_s);
        // The length counts QString characters, not bytes: the Thai name has 8 characters,
        // combining marks included, but takes 24 bytes in UTF-8. Counting bytes would write 5924
        // and change the payload.
        QCOMPARE(KShopQRGenerator::_tlv(u"59"_s, u"ร้านกาแฟ"_s), u"5908ร้านกาแฟ"_s);
    }

    void payloads_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("expected");
        // The ten-digit phone loses its leading 0 and gains 0066, giving the 13 characters
        // 0066812345678 under subfield 01. Field 29 is then 20 characters for the application id
        // plus 17 for the phone, which is the 37 in its header.
        QTest::newRow("promptpay phone with amount") << PromptPayPayload::generate(u"0812345678"_s,
            150) << u"00020101021129370016A000000677010111011300668123456785406150.005802TH53037646304B16E"_s;
        // Thirteen digits go unchanged into subfield 02 instead of 01. An amount of 0 leaves field
        // 54 out altogether rather than writing 0.00.
        QTest::newRow("promptpay tax id without amount") << PromptPayPayload::generate(
            u"1234567890123"_s, 0) << u"00020101021129370016A000000677010111021312345678901235802TH53037646304EC40"_s;
        // An id of neither 10 nor 13 characters yields an empty string instead of a payload, so a
        // caller has to test for empty before drawing a code.
        QTest::newRow("promptpay other length") << PromptPayPayload::generate(u"12345"_s, 10) << QString();
        QTest::newRow("promptpay empty id") << PromptPayPayload::generate(QString(), 10) << QString();
        // Reference 1 is padded on the left with zeros to 16 characters, which makes field 62
        // exactly 20 long. The country comes before the amount here, while PromptPay writes the
        // amount first; comparing the full text keeps each order fixed.
        QTest::newRow("mae manee short reference")
            << MaeMaNeeQRGenerator::generatePayload(u"010753600031508"_s, u"1"_s, u"014000001512345"_s, 1234.5)
            << u"00020101021230650016A000000677010112011501075360003150802150140000015123450303SCB5802TH54071234.50"
               u"530376462200716000000000000000163048CAB"_s;
        // Without a bill number, reference 2 takes its place in field 62, so R2 appears twice: as
        // subfield 03 of field 30 and as subfield 07 of field 62.
        QTest::newRow("mungmee without bill number")
            << MungmeeQRGenerator::generatePayload(std::nullopt, u"M123"_s, u"R1"_s, u"R2"_s)
            << u"00020101021130400016A0000006770101120104M1230202R10302R253037645802TH62060702R2630405B2"_s;
        // The shop id and reference 2 are each written twice, in fields 30 and 31, under different
        // subfields for the reference (03 and 04). The bill number goes into field 30 only. The
        // sale's values are interleaved with the fixed fields in tag order.
        QTest::newRow("kshop thai merchant name")
            << KShopQRGenerator::generatePayload(u"BILL1"_s, u"ร้านกาแฟ"_s, u"REF2"_s, u"SHOP9"_s, 99.9, sampleFixed())
            << u"000201010211021644444444444444440415555555555555555153199999999999999999999999999999993046"
               u"0016A0000006770101120105BILL10205SHOP90304REF231440016A00000067701011301030040205SHOP90404REF2"
               u"51430014A00000067701010106123456021112345678901520458125303764540599.905802TH5908ร้านกาแฟ"
               u"6004BKK162250509123456789070812345678630407F2"_s;
    }
    void payloads()
    {
        QFETCH(QString, payload);
        QFETCH(QString, expected);
        QCOMPARE(payload, expected);
        // A refused id has an empty payload with no CRC to check, so the helper's size check would
        // fail on it.
        if (!expected.isEmpty())
            verifyCrc(payload);
    }

    void payloadDetails()
    {
        // A long reference is written unpadded, with its own length.
        const QString longRef = u"12345678901234567"_s;
        // Seventeen characters exceed the padded width of 16, and nothing is cut off: the subfield
        // becomes 07 17 plus the reference, 21 characters, so the outer header reads 6221.
        QVERIFY(
            MaeMaNeeQRGenerator::generatePayload(u"b"_s, longRef, u"s"_s, 1).contains(u"622107"_s + u"17"_s + longRef));
        // Empty ids stay empty values.
        QVERIFY(MaeMaNeeQRGenerator::generatePayload(QString(), u"1"_s, QString(), 1)
                    .contains(u"30350016A000000677010112010002000303SCB"_s));
        // Mungmee carries no amount, and the bill number wins over reference 2.
        const QString withBill = MungmeeQRGenerator::generatePayload(u"B77"_s, u"M"_s, u"R1"_s, u"R2"_s);
        // The bill number B77 gives 07 03 B77, seven characters, in the place where the row
        // without a bill number had reference 2.
        QVERIFY(withBill.contains(u"62070703B77"_s));
        // An amount of up to nine characters would begin with 540, the tag 54 and the first digit
        // of its length, so this search finds the field whatever the value.
        QVERIFY(!withBill.contains(u"54"_s + u"0"_s));
        // The same inputs always give the same text; an amount is two decimals, rounded half up.
        QCOMPARE(
            PromptPayPayload::generate(u"0812345678"_s, 2.675), PromptPayPayload::generate(u"0812345678"_s, 2.675));
        // As a double, 2.675 lies slightly below its decimal form, so formatting the binary value
        // directly would give 2.67. The expected 2.68 requires rounding on the decimal value; 5404
        // is the tag and the four characters of 2.68.
        QVERIFY(PromptPayPayload::generate(u"0812345678"_s, 2.675).contains(u"54042.68"_s));
    }

    // Goes through a real file, because the fixed fields are read from whatever the environment
    // configuration last loaded. The reset at the start removes earlier values, and the one at the
    // end keeps the sample fields from reaching later tests.
    void fixedFieldsComeFromTheConfigurationFile()
    {
        EnvConfig::resetForTests();
        QVERIFY(!KShopFixedFields::fromEnv().isComplete());
        QTemporaryFile env;
        QVERIFY(env.open());
        const KShopFixedFields fixed = sampleFixed();
        env.write((u"KSHOP_FIELD_02="_s + fixed.field02 + u"\nKSHOP_FIELD_04="_s + fixed.field04
            + u"\nKSHOP_FIELD_15="_s + fixed.field15 + u"\nKSHOP_FIELD_51="_s + fixed.field51 + u"\nKSHOP_FIELD_52="_s
            + fixed.field52 + u"\nKSHOP_FIELD_60="_s + fixed.field60 + u"\n"_s)
                      .toUtf8());
        // The loader opens the file by name, so text still in this object's buffer would be unseen
        // by it.
        env.flush();
        QVERIFY(EnvConfig::load(env.fileName()));
        QVERIFY(!KShopFixedFields::fromEnv().isComplete()); // field 62 still missing
        // The file is still open and positioned at its end, so this line is appended to the six
        // fields already there. Loading again then completes the set.
        env.write((u"KSHOP_FIELD_62="_s + fixed.field62 + u"\n"_s).toUtf8());
        env.flush();
        QVERIFY(EnvConfig::load(env.fileName()));
        QVERIFY(KShopFixedFields::fromEnv().isComplete());
        QCOMPARE(KShopFixedFields::fromEnv().field62, fixed.field62);
        EnvConfig::resetForTests();
    }

    void parser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields"); // tag=value, in order
        QTest::newRow("empty") << QString() << QStringList {};
        QTest::newRow("three characters") << u"000"_s << QStringList {};
        // After 00 02 01 the rest, abc, is shorter than the four characters of a tag and a length.
        // Parsing stops there and keeps the fields read so far.
        QTest::newRow("short remainder") << u"000201abc"_s << QStringList { u"00=01"_s };
        // Field 54 announces 10 characters but only the three of 1.5 follow. The field is dropped
        // whole instead of being stored cut short.
        QTest::newRow("overrun") << u"00020154101.5"_s << QStringList { u"00=01"_s };
        QTest::newRow("length not a number") << u"0002015x1234"_s << QStringList { u"00=01"_s };
        QTest::newRow("repeated tag keeps last, first place")
            << u"0002AA0102BB0002CC"_s << QStringList { u"00=CC"_s, u"01=BB"_s };
        QTest::newRow("empty value") << u"62000102xy"_s << QStringList { u"62="_s, u"01=xy"_s };
    }
    void parser()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QStringList got;
        for (const auto &[tag, value] : QRTLVParser::parseTLV(text))
            got << tag + u'=' + value;
        QCOMPARE(got, fields);
    }

    // A length of -1 parses as a number, so it is not treated like a truncated field: parseTLV
    // throws. The extraction catches that, logs it and returns what it had gathered, so callers of
    // it see a partial result and no exception.
    void negativeLengthIsARangeError()
    {
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, QRTLVParser::parseTLV(u"00-1x"_s));
        g_lines.clear();
        core::ConsoleLog::setSink(capture);
        // Outermost failure: nothing was set.
        QCOMPARE(QRTLVParser::extractMaeMaNeeData(u"00-1"_s), MaeMaNeeExtraction {});
        // Failure in field 62: the ids of field 30 stay.
        const MaeMaNeeExtraction partial = QRTLVParser::extractMaeMaNeeData(u"30120102AB0202CD620407-1"_s);
        // Removing the sink before the remaining checks matters because a failing check returns at
        // once and would leave capture installed.
        core::ConsoleLog::setSink(nullptr);
        QCOMPARE(partial.billerId, u"AB"_s);
        QCOMPARE(partial.shopId, u"CD"_s);
        QVERIFY(!partial.referenceId);
        // One line for each of the two extractions; the direct parseTLV call ran before the sink
        // was set.
        QCOMPARE(g_lines.size(), 2);
        QVERIFY(g_lines.first().contains(u"Error parsing QR payload: "_s));
    }

    void extraction_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("json");
        const QString generated
            = MaeMaNeeQRGenerator::generatePayload(u"010753600031508"_s, u"42"_s, u"014000001512345"_s, 20);
        // The reference comes back in its padded form, fourteen zeros and 42, not as the 42 that
        // was passed in.
        QTest::newRow("generated payload reads back")
            << generated << true
            << u"{\"BILLER_ID\":\"010753600031508\",\"SHOP_ID\":\"014000001512345\",\"REFERENCE_ID\":\"0000000000000042\"}"_s;
        QTest::newRow("reference from 01") << u"30120102AB0202CD62060102RF"_s << true
                                           << u"{\"BILLER_ID\":\"AB\",\"SHOP_ID\":\"CD\",\"REFERENCE_ID\":\"RF\"}"_s;
        QTest::newRow("07 wins over 01") << u"30120102AB0202CD621201025F07027S"_s << true
                                         << u"{\"BILLER_ID\":\"AB\",\"SHOP_ID\":\"CD\",\"REFERENCE_ID\":\"7S\"}"_s;
        // Field 62 is present, but its subfield 05 is not a source for the reference, so the
        // result lacks one of the three ids and is invalid.
        QTest::newRow("no reference") << u"30120102AB0202CD62060502RF"_s << false
                                      << u"{\"BILLER_ID\":\"AB\",\"SHOP_ID\":\"CD\"}"_s;
        // Validity asks whether the three ids were present, not whether they hold text: 0100, 0200
        // and 0700 each give an empty value that counts.
        QTest::newRow("empty values count") << u"300801000200620407005406100.00"_s << true
                                            << u"{\"BILLER_ID\":\"\",\"SHOP_ID\":\"\",\"REFERENCE_ID\":\"\"}"_s;
        QTest::newRow("empty text") << QString() << false << u"{}"_s;
    }
    void extraction()
    {
        QFETCH(QString, payload);
        QFETCH(bool, valid);
        QFETCH(QString, json);
        const MaeMaNeeExtraction result = QRTLVParser::extractMaeMaNeeData(payload);
        QCOMPARE(QRTLVParser::isValidMaeMaNeeConfig(result), valid);
        QCOMPARE(QRTLVParser::toJSON(result), json);
    }

    // An id that was not set is left out of the JSON instead of being written as empty or null,
    // and a quote inside a value is escaped.
    void withoutShopIdOnlyTheOthersAreWritten()
    {
        MaeMaNeeExtraction result;
        result.billerId = u"AB"_s;
        result.referenceId = u"R\"1"_s;
        QVERIFY(!QRTLVParser::isValidMaeMaNeeConfig(result));
        QCOMPARE(QRTLVParser::toJSON(result), u"{\"BILLER_ID\":\"AB\",\"REFERENCE_ID\":\"R\\\"1\"}"_s);
    }

    void amountIsExtractedButNeverStored()
    {
        const MaeMaNeeExtraction result
            = QRTLVParser::extractMaeMaNeeData(MaeMaNeeQRGenerator::generatePayload(u"B"_s, u"R"_s, u"S"_s, 250));
        QCOMPARE(result.amount, u"250.00"_s);
        QVERIFY(!QRTLVParser::toJSON(result).contains(u"AMOUNT"_s));
    }

    void qrViewContent_data()
    {
        using K = QrPaymentContent::Kind;
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("setup"); // 0 nothing, 1 the shop's configurations, 2 a K SHOP set-up without shop id
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("promptpay mixed case") << u"PromptPay"_s << 1 << int(K::PromptPay) << QString();
        // A missing PromptPay id keeps the PromptPay kind and adds a message, unlike the other
        // modes, where a missing configuration gives the Error kind.
        QTest::newRow("promptpay without id")
            << u"promptpay"_s << 0 << int(K::PromptPay) << u"PromptPay ID must have 10 or 13 character."_s;
        QTest::newRow("mae manee configured") << u"maemanee"_s << 1 << int(K::Code) << QString();
        // No merchant of anyone else's: without the shop's own ids there is no code.
        QTest::newRow("mae manee missing")
            << u"maemanee"_s << 0 << int(K::Error) << u"Mae Manee config not found or invalid"_s;
        QTest::newRow("kshop configured") << u"KShop"_s << 1 << int(K::Code) << QString();
        QTest::newRow("kshop empty shop id")
            << u"kshop"_s << 2 << int(K::Error) << u"KShop config not found or invalid"_s;
        // Setup 3 is setup 1 with the fixed fields left empty: a shop with valid ids of its own
        // still gets no K SHOP code without them.
        QTest::newRow("kshop without fixed fields")
            << u"kshop"_s << 3 << int(K::Error) << u"KShop config not found or invalid"_s;
        QTest::newRow("mungmee missing") << u"mungmee"_s << 0 << int(K::Error)
                                         << u"Mungmee config not found or invalid"_s;
        QTest::newRow("beam before the gateway") << u"beam"_s << 0 << int(K::Loading) << QString();
        QTest::newRow("beam with its QR") << u"beam"_s << 1 << int(K::Code) << QString();
        QTest::newRow("cash") << u"cash"_s << 1 << int(K::Unsupported) << u"QR Mode \"cash\" not yet supported"_s;
    }
    void qrViewContent()
    {
        QFETCH(QString, mode);
        QFETCH(int, setup);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QrPaymentInputs in;
        in.mode = mode;
        in.amount = 500;
        if (setup == 1 || setup == 3) {
            in.promptPayId = u"0812345678"_s;
            in.maeManee = MaeMaNeeConfig(u"010753600031508"_s, u"014000001512345"_s, u"42"_s);
            in.kshop = KShopConfig(u"B"_s, u"S"_s);
            in.mungmee = MungmeeConfig(u"M"_s, u"R1"_s, u"R2"_s);
            in.beamQrCode = u"https://pay/qr/1"_s;
            in.kshopFixed = setup == 1 ? sampleFixed() : KShopFixedFields {};
        } else if (setup == 2) {
            in.kshop = KShopConfig(u"B"_s, QString());
            in.kshopFixed = sampleFixed();
        }
        const QrPaymentContent content = QrPaymentContent::decide(in);
        QCOMPARE(int(content.kind), kind);
        QCOMPARE(content.message, message);
        if (content.kind == QrPaymentContent::Kind::PromptPay) {
            QCOMPARE(content.amountLine, u"Amount 500.00 Baht"_s);
            // With no id the brackets stay empty, giving Account (), so the line is present in
            // both PromptPay rows.
            QCOMPARE(content.accountLine, u"Account ("_s + in.promptPayId.value_or(QString()) + u')');
        }
        // The gateway's text passes into the code unchanged, with no fields or CRC added.
        if (mode == u"beam" && setup == 1)
            QCOMPARE(content.payload, u"https://pay/qr/1"_s);
        // The picture of every state draws (the slip and the screen share it).
        QVERIFY(!QrContentPicture::draw(content, QSize(250, 250), {}).isNull());
    }

    void mungmeeIgnoresTheAmountAndTheSlipReadsBack()
    {
        QrPaymentInputs in;
        in.mode = u"mungmee"_s;
        in.mungmee = MungmeeConfig(u"M"_s, u"R1"_s, u"R2"_s);
        in.amount = 0;
        // The payload made with amount 0 is the reference for the same inputs with amount 500;
        // equal text shows that the amount never enters.
        const QString free = QrPaymentContent::decide(in).payload;
        in.amount = 500;
        QCOMPARE(QrPaymentContent::decide(in).payload, free);
        // The slip's QR box holds the same code, readable.
        in.mode = u"promptpay"_s;
        // The Mungmee configuration stays in the inputs; the mode alone decides which one is used.
        in.promptPayId = u"0812345678"_s;
        in.amount = 1234.5;
        const QrPaymentContent content = QrPaymentContent::decide(in);
        const QImage box = QrPaymentSlipWidget::qrPicture(content);
        QCOMPARE(box.size(), QSize(250, 250));
        // The 250 pixel box is doubled before reading, giving the reader more pixels for each
        // module of the code.
        QCOMPARE(QString::fromStdString(qrtest::readQr(box.scaled(500, 500))), content.payload);
    }

    void slipRendersOnePictureOfTheSlipWidth()
    {
        // A shop without a PromptPay set-up: the slip still prints, its QR box showing the notice.
        SettingsProvider settings;
        const QrPaymentSlipWidget slip(1234.5, QString(), u"PromptPay QR Code"_s);
        const auto pngs = tasktest::run(shopqr::renderSlip(slip, settings, nullptr));
        // The failure has to be ruled out before the value is used below.
        QVERIFY2(!pngs.failure, qPrintable(pngs.failureText()));
        QCOMPARE(pngs.value->size(), 1);
        const QImage picture = QImage::fromData(pngs.value->first());
        QCOMPARE(picture.width(), QrSlipLayout::kWidth);
        // The slip carries more than the QR box, so its height must exceed the box's; the exact
        // height is left open.
        QVERIFY(picture.height() > QrSlipLayout::kQrSize);
    }

    void promptPayPictureDecodesToItsPayload()
    {
        const QString payload = PromptPayPayload::generate(u"0812345678"_s, 1234.5);
        const QImage qr = QrCodeImage::render(payload, QrCodeImage::ErrorCorrection::M);
        QVERIFY(!qr.isNull());
        // Saved as a PNG, scaled as a screen shows it, and read back as a customer's app would.
        QDir().mkpath(QStringLiteral(ORDELO_TEST_OUTPUT_DIR));
        const QString file = QStringLiteral(ORDELO_TEST_OUTPUT_DIR) + u"/promptpay-qr.png"_s;
        // The fast transformation repeats pixels without smoothing, so the edges between dark and
        // light modules stay sharp for the reader.
        QVERIFY(qr.scaled(qr.width() * 6, qr.height() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(file));
        // Loading the saved file, not the picture in memory, brings the PNG writing and reading
        // into the check.
        QCOMPARE(QString::fromStdString(qrtest::readQr(QImage(file))), payload);
        // A Thai merchant name travels as UTF-8.
        const QString thai
            = KShopQRGenerator::generatePayload(u"B"_s, u"ร้านกาแฟ"_s, QString(), u"S"_s, 1, sampleFixed());
        const QImage thaiQr = QrCodeImage::render(thai, QrCodeImage::ErrorCorrection::L);
        QCOMPARE(QString::fromStdString(qrtest::readQr(thaiQr.scaled(thaiQr.size() * 4))), thai);
    }
};

// Pictures and the slip widget need a GUI application object, which this main creates before the
// tests run.
QTEST_MAIN(TstQrPayloads)
#include "tst_qr_payloads.moc"
