// The label scale's datagrams byte for byte (a product record and key pages worked out by hand
// from the layout), the TIS-620 mapping, the refusals, the key file, and whole transfers to the
// stand-in scale, which decodes and checks what it gets; two transfers at once keep both codes.
#include "api_test_support.h"

#include "../common/scale_receiver.h"
#include "devices/label_scale_receiver.h"
#include "services/products/label_scale_upload.h"
#include "services/products/scale_service.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The scale service's datagram builders, reached through its test access.
template <> struct testseam::Access<ScaleService>
{
    static QByteArray _buildNamePayload(qint64 priceHundredths, int code, const QString &name)
    {
        return ScaleService::_buildNamePayload(priceHundredths, code, name);
    }
    // The codes must come in ascending order, as the parameter name says; the lists passed in this
    // suite are sorted already. Keys are grouped into pages of 84, and a page without keys is not
    // built.
    static QList<QByteArray> _buildKeyPayloads(const QList<int> &sortedCodes)
    {
        return ScaleService::_buildKeyPayloads(sortedCodes);
    }
    static QByteArray _encodeTis620(const QString &text) { return ScaleService::_encodeTis620(text); }
    // Works on the record in place: the sum of bytes 0 to 258 goes into bytes 259 and 260, low
    // byte first, so 2111 = 0x083F is stored as 3F 08.
    static void _writeChecksum(QByteArray &record) { ScaleService::_writeChecksum(record); }
};
using Seam = testseam::Access<ScaleService>;

using namespace Qt::StringLiterals;
using standin::LabelScaleDatagram;
using tasktest::run;

namespace {

// 261 bytes of zeros with the given bytes written at their offsets (hex text).
QByteArray record(const QList<std::pair<int, const char *>> &parts)
{
    QByteArray bytes(261, '\0');
    for (const auto &[offset, hex] : parts) {
        const QByteArray part = QByteArray::fromHex(hex);
        // The replaced stretch is as long as the new part, so the record keeps its 261 bytes and
        // later offsets stay right. A part that ran past the end would make it longer.
        bytes.replace(offset, part.size(), part);
    }
    return bytes;
}

// Cuts out the three bytes of one key slot. Slot 0 would be the page's own three leading bytes
// (02, page number, 03), so key slots count from 1: slot 1 is bytes 3 to 5 and slot 84 is bytes
// 252 to 254.
QByteArray slot(const QByteArray &page, int number)
{
    return page.mid(3 * number, 3);
}

} // namespace

// Two kinds of test share this class. Some compare built records with bytes worked out by hand,
// others send through a ScaleService to the receiver and look at what arrived and at the key file.
// The temporary folder lives for the whole run, so init() has to clear what one row left in it.
class TstLabelScale final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_documents;
    std::unique_ptr<standin::LabelScaleReceiver> m_scale;
    // Handed to startReceiver() in init() to be filled in, so it holds no usable address while a
    // _data function runs.
    QString m_address;

    // Gives the key file's text, or an empty string when it cannot be opened. A missing file and
    // an empty one therefore look alike here, while a file holding no codes reads as "[]". The
    // service object is made only to learn the path.
    QString readMap() const
    {
        QFile file(ScaleService(m_documents.path()).mapFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Replaces the whole key file. The QFile closes when it goes out of scope, so the text is on
    // disk before a transfer started afterwards reads it.
    void writeMap(const QByteArray &text) const
    {
        QFile file(ScaleService(m_documents.path()).mapFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of its data. Without the
    // removal, codes saved by one row would turn up in the next one's file and pages; with a new
    // receiver the list of received datagrams starts empty.
    void init()
    {
        QFile::remove(ScaleService(m_documents.path()).mapFilePath());
        m_scale = scaletest::startReceiver(&m_address);
        QVERIFY(m_scale);
    }
    void cleanup() { m_scale.reset(); }

    void productRecordByHand()
    {
        // "AB ไก่", key 85, 45.50 baht: the name in TIS-620 (ไ E4, ก A1, ไม้เอก E8) and 30 spaces,
        // the key as 00 00 85 twice, whole baht 00 45; the sum of bytes 0 to 258 is 2111 = 0x083F.
        QByteArray expected = record({ { 0, "0B0000" }, { 3, "414220E4A1E8" }, { 39, "000085" }, { 45, "11" },
            { 47, "0045" }, { 50, "04" }, { 64, "000085" }, { 259, "3F08" } });
        // The name field is bytes 3 to 38, 36 bytes in all. Six are taken by the encoded name, so
        // the padding runs from byte 9 for 30 bytes, as spaces and not zeros.
        expected.replace(9, 30, QByteArray(30, ' '));
        QCOMPARE(Seam::_buildNamePayload(4550, 85, u"AB ไก่"_s).toHex(' '), expected.toHex(' '));
        // The header has 13 fixed bytes and takes no arguments, so it is the same for each
        // transfer, unlike the 261-byte records that follow it.
        QCOMPARE(ScaleService::headerPacket(), QByteArray::fromHex("AA4C42312E3030AA00AB400040"));
    }

    void keyPagesByHand()
    {
        // Keys 1, 2 and 85: page F8 with slots 1 and 2 (sum 2+248+3+1+2 = 256), then page F9 with
        // slot 1 (sum 2+249+3+0x85 = 387 = 0x0183).
        const QList<QByteArray> pages = Seam::_buildKeyPayloads({ 1, 2, 85 });
        // Only pages that hold a key are made: 1 and 2 share the first page, 85 opens the second,
        // and nothing is built for page FA.
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0).toHex(), record({ { 0, "02F803000001000002" }, { 259, "0001" } }).toHex());
        QCOMPARE(pages.at(1).toHex(), record({ { 0, "02F903000085" }, { 259, "8301" } }).toHex());
    }

    // The rows sit on the page borders. They fit page = 0xF8 + (code - 1) / 84 and slot = (code -
    // 1) % 84 + 1: for 100, 99 / 84 is 1 and the remainder 15, so page F9, slot 16; for 224, 223 /
    // 84 is 2 and the remainder 55, so page FA, slot 56.
    void keySlots_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("first key") << 1 << 0xF8 << 1 << QByteArray::fromHex("000001");
        QTest::newRow("last of F8") << 84 << 0xF8 << 84 << QByteArray::fromHex("000084");
        QTest::newRow("100 in F9") << 100 << 0xF9 << 16 << QByteArray::fromHex("000100");
        QTest::newRow("first of FA") << 169 << 0xFA << 1 << QByteArray::fromHex("000169");
        QTest::newRow("224 in FA") << 224 << 0xFA << 56 << QByteArray::fromHex("000224");
    }
    void keySlots()
    {
        QFETCH(int, code);
        QFETCH(int, page);
        QFETCH(int, slot);
        QFETCH(QByteArray, bytes);
        const QList<QByteArray> pages = Seam::_buildKeyPayloads({ code });
        QCOMPARE(pages.size(), 1);
        // Both sides go through quint8 because char may be signed: the byte F8 would then read as
        // -8 and not equal the int 248.
        QCOMPARE(quint8(pages.at(0).at(1)), quint8(page));
        // The leading :: is needed, since QFETCH has just declared a local int named slot that
        // hides the helper function.
        QCOMPARE(::slot(pages.at(0), slot).toHex(), bytes.toHex());
        // Page FA has 56 keys: its slots 57 to 84 stay empty, and every page is read back whole.
        const LabelScaleDatagram decoded = LabelScaleDatagram::decode(pages.at(0));
        QVERIFY2(decoded.isValid(), qPrintable(decoded.problem));
        QCOMPARE(decoded.keys, QList<int> { code });
    }

    // Thai characters map by a fixed distance, U+0E00 + n to A0 + n, so U+0E01 gives A1 and U+0E5B
    // gives FB. What has no place in the table becomes one space for each character, which keeps
    // the count of bytes equal to the count of characters.
    void tis620_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << u"Ab1 -"_s << QByteArray("Ab1 -");
        QTest::newRow("first and last consonant block") << u"\u0E01\u0E3A"_s << QByteArray::fromHex("A1DA");
        QTest::newRow("baht sign and last sign") << u"\u0E3F\u0E5B"_s << QByteArray::fromHex("DFFB");
        QTest::newRow("Thai digits") << u"๑๙"_s << QByteArray::fromHex("F1F9");
        QTest::newRow("unassigned Thai code points") << u"\u0E3B\u0E5C"_s << QByteArray("  ");
        QTest::newRow("no-break space and accents") << u"\u00A0é"_s << QByteArray("  ");
        // The emoji is a surrogate pair, two QChars in UTF-16, and must still give one space;
        // encoding QChar by QChar would give two and shift the rest of the name.
        QTest::newRow("emoji is one character") << u"a😀b"_s << QByteArray("a b");
    }
    void tis620()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Seam::_encodeTis620(text).toHex(' '), bytes.toHex(' '));
    }

    void nameAndPriceFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("hundredths");
        QTest::addColumn<QByteArray>("nameBytes");
        QTest::addColumn<QByteArray>("price");
        // Forty characters of one byte each against a field of 36, so the last four have to go
        // without touching the key that starts at byte 39.
        const QString longName = QString(40, u'ก');
        // The satang are dropped, not rounded: 1299 hundredths is 12.99 baht and the field holds
        // 0012, where rounding would give 0013.
        QTest::newRow("long name cut, 12.99")
            << longName << qint64(1299) << QByteArray(36, char(0xA1)) << QByteArray::fromHex("0012");
        QTest::newRow("short name padded, 1234")
            << u"X"_s << qint64(123400) << (QByteArray("X") + QByteArray(35, ' ')) << QByteArray::fromHex("1234");
        // 9,999.99 baht is the most that fits, because the price field has two BCD bytes, four
        // digits, for whole baht: 999999 / 100 = 9999.
        QTest::newRow("largest price") << u""_s << qint64(999999) << QByteArray(36, ' ') << QByteArray::fromHex("9999");
        QTest::newRow("free") << u""_s << qint64(0) << QByteArray(36, ' ') << QByteArray::fromHex("0000");
    }
    void nameAndPriceFields()
    {
        QFETCH(QString, name);
        QFETCH(qint64, hundredths);
        QFETCH(QByteArray, nameBytes);
        QFETCH(QByteArray, price);
        const QByteArray bytes = Seam::_buildNamePayload(hundredths, 7, name);
        QCOMPARE(bytes.mid(3, 36).toHex(' '), nameBytes.toHex(' '));
        QCOMPARE(bytes.mid(47, 2).toHex(), price.toHex());
        // Decoding the record as well covers what the two field comparisons leave out, such as the
        // checksum and the BCD digits elsewhere in it.
        QVERIFY(LabelScaleDatagram::decode(bytes).isValid());
    }

    // Each row has one bad value and keeps the others good (code 5, 1.00 baht, the local address),
    // so the message can only come from the value under test.
    void refusalsSendNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("hundredths");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an address") << u"scale.local"_s << 5 << qint64(100) << u"Invalid IP address: scale.local"_s;
        // Sending does not trim the address, though isScaleAvailable() accepts spaces around one.
        // The message shows two spaces in a row: its own and the address's first.
        QTest::newRow("spaces around") << u" 127.0.0.1 "_s << 5 << qint64(100) << u"Invalid IP address:  127.0.0.1 "_s;
        QTest::newRow("code 0") << u"127.0.0.1"_s << 0 << qint64(100)
                                << u"Product code must be between 1 and 224, got: 0"_s;
        QTest::newRow("code 225") << u"127.0.0.1"_s << 225 << qint64(100)
                                  << u"Product code must be between 1 and 224, got: 225"_s;
        QTest::newRow("10,000 baht") << u"127.0.0.1"_s << 5 << qint64(1000000)
                                     << u"Price must be between 0 and 9,999.99 baht, got: 10000.00"_s;
        QTest::newRow("below zero") << u"127.0.0.1"_s << 5 << qint64(-1)
                                    << u"Price must be between 0 and 9,999.99 baht, got: -0.01"_s;
    }
    void refusalsSendNothing()
    {
        QFETCH(QString, address);
        QFETCH(int, code);
        QFETCH(qint64, hundredths);
        QFETCH(QString, message);
        const auto out = run(ScaleService(m_documents.path()).sendProductToScale(hundredths, code, u"x"_s, address));
        QVERIFY(out.done);
        QCOMPARE(out.failureText(), message);
        // init() removed the key file, so finding none shows that the refusal came before the code
        // was recorded.
        QVERIFY(!QFile::exists(ScaleService(m_documents.path()).mapFilePath()));
    }

    void availabilityAndCodes()
    {
        QVERIFY(ScaleService::isScaleAvailable(u" 192.168.1.50 "_s));
        QVERIFY(!ScaleService::isScaleAvailable(u" 0.0.0.0 "_s));
        QVERIFY(!ScaleService::isScaleAvailable(u"  "_s));
        QVERIFY(!ScaleService::isScaleAvailable(std::nullopt));
        QCOMPARE(ScaleService::extractProductCodeFromBarcode(u"00015"_s), std::optional<int>(15));
        QCOMPARE(ScaleService::extractProductCodeFromBarcode(u"00224"_s), std::optional<int>(224));
        // The signed and spaced texts would get through QString::toInt, so they show that the
        // barcode is matched by its form and not just converted to a number.
        for (const QString &none : { u"00225"_s, u"00000"_s, u"ABC12"_s, u""_s, u"-5"_s, u"+5"_s, u" 5"_s })
            QCOMPARE(ScaleService::extractProductCodeFromBarcode(none), std::nullopt);
    }

    // The end of a product save: only a weighed product with a key-code barcode goes to a
    // configured scale; everything else is skipped quietly or ends in the orange warning.
    void savedProductToTheScale_data()
    {
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("address"); // "-" for none; "scale" for the test's receiver
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("datagrams");
        const QString refused = u"คำเตือน: บาร์โค้ด \"00225\" ไม่สามารถส่งไปเครื่องชั่งได้ (ต้องเป็นเลข 5 หลัก 00001-00224)"_s;
        // Three datagrams: the header, the product and one key page. The key file starts out
        // absent, so 85 is the only key and only page F9 is sent.
        QTest::newRow("weighed, key 85") << true << u"00085"_s << u"scale"_s << QString() << 3;
        QTest::newRow("not weighed") << false << u"00085"_s << u"scale"_s << QString() << 0;
        QTest::newRow("no scale set") << true << u"00085"_s << u"-"_s << QString() << 0;
        QTest::newRow("scale turned off") << true << u"00085"_s << u" 0.0.0.0 "_s << QString() << 0;
        QTest::newRow("no barcode") << true << QString() << u"scale"_s << QString() << 0;
        QTest::newRow("beyond the last key") << true << u"00225"_s << u"scale"_s << refused << 0;
        QTest::newRow("address not an IP")
            << true << u"00085"_s << u"scale.local"_s
            << u"คำเตือน: ไม่สามารถส่งข้อมูลไปเครื่องชั่งได้: Invalid IP address: scale.local"_s << 0;
    }
    void savedProductToTheScale()
    {
        QFETCH(bool, weighed);
        QFETCH(QString, barcode);
        QFETCH(QString, address);
        QFETCH(QString, warning);
        QFETCH(int, datagrams);
        Product record;
        record.name = u"หมูสับ"_s;
        record.price = 45.5;
        record.isWeight = weighed;
        if (!barcode.isEmpty())
            record.barcode = barcode;
        // The word "scale" is swapped for the real address here, because Qt Test runs the _data
        // function before init() has started this row's receiver.
        const std::optional<QString> to
            = address == u"-"_s ? std::nullopt : std::optional<QString>(address == u"scale"_s ? m_address : address);
        const ScaleService scale(m_documents.path());
        const auto out = run(sendSavedProductToScale(record, to, scale));
        // A refused transfer is not a failure of this task: the warning comes back as its value,
        // so the save that precedes it is not reported as failed.
        QVERIFY2(out.done && !out.failure, qPrintable(out.failureText()));
        // The value is an optional inside an optional: the outer one says the task gave a result,
        // the inner one whether there is a warning. value_or flattens them, so "no warning"
        // compares as an empty text.
        const std::optional<LabelScaleWarning> shown = out.value.value_or(std::nullopt);
        QCOMPARE(shown ? shown->text : QString(), warning);
        if (datagrams == 0) {
            QVERIFY(m_scale->received().isEmpty());
            return;
        }
        // The task can finish before the receiver has read its socket, so the check keeps the
        // event loop turning until the datagrams are in, for ten seconds at most.
        QTRY_COMPARE_WITH_TIMEOUT(m_scale->received().size(), qsizetype(datagrams), 10000);
        const LabelScaleDatagram product = m_scale->received().at(1);
        QVERIFY2(product.isValid(), qPrintable(product.describe()));
        QCOMPARE(product.code, 85);
        QCOMPARE(product.priceBaht, 45);
        QCOMPARE(product.name, u"หมูสับ"_s);
    }

    void transferReachesTheScale()
    {
        // The codes already on file lie on page F8 and the new one on F9, so the transfer takes
        // four datagrams and shows that the older keys are sent again along with the new one.
        writeMap("[1,2]");
        ScaleService service(m_documents.path());
        const auto out = run(service.sendProductToScale(4550, 85, u"หมูสับ"_s, m_address));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(readMap(), u"[1,2,85]"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_scale->received().size(), 4, 10000);
        const QList<LabelScaleDatagram> got = m_scale->received();
        for (const LabelScaleDatagram &d : got)
            QVERIFY2(d.isValid(), qPrintable(d.describe()));
        QCOMPARE(got.at(0).kind, LabelScaleDatagram::Kind::Header);
        QCOMPARE(got.at(1).kind, LabelScaleDatagram::Kind::Product);
        QCOMPARE(got.at(1).name, u"หมูสับ"_s);
        QCOMPARE(got.at(1).code, 85);
        QCOMPARE(got.at(1).priceBaht, 45);
        QCOMPARE(got.at(2).page, 0xF8);
        QCOMPARE(got.at(2).keys, (QList<int> { 1, 2 }));
        QCOMPARE(got.at(3).page, 0xF9);
        QCOMPARE(got.at(3).keys, QList<int> { 85 });
    }

    void firstTransferCreatesTheKeyFile()
    {
        const auto out = run(ScaleService(m_documents.path()).sendProductToScale(100, 3, u"x"_s, m_address));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(readMap(), u"[3]"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_scale->received().size(), 3, 10000);
    }

    void transfersAtOnceKeepEveryCode()
    {
        ScaleService service(m_documents.path());
        // Both tasks are started before either is finished, on one service. If they read the key
        // file at the same time, each would add its code to an empty list and the later write
        // would lose the other's.
        auto first = tasktest::start(service.sendProductToScale(100, 3, u"a"_s, m_address));
        auto second = tasktest::start(service.sendProductToScale(200, 170, u"b"_s, m_address));
        QVERIFY(tasktest::finish(first));
        QVERIFY(tasktest::finish(second));
        QVERIFY(first->value && second->value);
        QCOMPARE(readMap(), u"[3,170]"_s);
        // The first transfer's datagrams all come before the second's, whose pages hold both.
        QTRY_COMPARE_WITH_TIMEOUT(m_scale->received().size(), 3 + 4, 10000);
        // Datagrams 0 to 2 are the first transfer (header, product, page F8). 3 to 6 are the
        // second: header, product, page F8 with key 3 and page FA with key 170.
        const QList<LabelScaleDatagram> got = m_scale->received();
        QCOMPARE(got.at(1).code, 3);
        QCOMPARE(got.at(3).kind, LabelScaleDatagram::Kind::Header);
        QCOMPARE(got.at(4).code, 170);
        QCOMPARE(got.at(5).keys, QList<int> { 3 });
        QCOMPARE(got.at(6).keys, QList<int> { 170 });
    }

    // What cannot be read counts as an empty list and does not stop the transfer. Codes are not
    // salvaged from a broken list: "[1,2" leaves only the 5 being sent.
    void keyFileReading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("afterSendingFive");
        QTest::newRow("not JSON") << QByteArray("[1,2") << u"[5]"_s;
        QTest::newRow("white space") << QByteArray(" \n ") << u"[5]"_s;
        QTest::newRow("one number") << QByteArray("7") << u"[5,7]"_s;
        // The text "9" is taken as the number 9, "x" and true are dropped, and the 5 already there
        // is not entered twice. The result is sorted.
        QTest::newRow("texts and others") << QByteArray("[\"9\",\"x\",true,5,300]") << u"[5,9,300]"_s;
    }
    void keyFileReading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, afterSendingFive);
        writeMap(content);
        const auto out = run(ScaleService(m_documents.path()).sendProductToScale(100, 5, u"x"_s, m_address));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        // A code outside 1 to 224 stays in the file but is on no page.
        QCOMPARE(readMap(), afterSendingFive);
    }

    void keyFileFromProducts()
    {
        ScaleService service(m_documents.path());
        // Only two codes come out of these six entries. 16 is left out because is_weight is 1 and
        // not true, the second 15 is a repeat, 8850001 is no key code, and the last entry is no
        // object. A barcode stored as the number 4 counts like a text.
        const QJsonArray json { QJsonObject { { u"is_weight"_s, true }, { u"barcode"_s, u"00015"_s } },
            QJsonObject { { u"is_weight"_s, 1 }, { u"barcode"_s, u"00016"_s } },
            QJsonObject { { u"is_weight"_s, true }, { u"barcode"_s, u"00015"_s } },
            QJsonObject { { u"is_weight"_s, true }, { u"barcode"_s, u"8850001"_s } },
            QJsonObject { { u"is_weight"_s, true }, { u"barcode"_s, 4 } }, u"not a product"_s };
        QCOMPARE(run(service.updateMapFileFromProducts(json)).value, std::optional<int>(2));
        QCOMPARE(readMap(), u"[4,15]"_s);
        Product weighed;
        weighed.isWeight = true;
        weighed.barcode = u"00200"_s;
        Product plain;
        plain.barcode = u"00001"_s;
        // The new list replaces the file and is not merged into it, so 4 and 15 are gone. The
        // product left at the default isWeight is skipped although 00001 is a valid key code.
        QCOMPARE(
            run(service.updateMapFileFromProducts(QList<Product> { plain, weighed })).value, std::optional<int>(1));
        QCOMPARE(readMap(), u"[200]"_s);
        // With no weighed product the file is still written, as an empty list, so old keys do not
        // linger.
        QCOMPARE(run(service.updateMapFileFromProducts(QList<Product> { plain })).value, std::optional<int>(0));
        QCOMPARE(readMap(), u"[]"_s);
    }

    void receiverFindsDamage()
    {
        QByteArray bytes = Seam::_buildNamePayload(100, 5, u"x"_s);
        // Byte 10 is padding after the one-letter name. Raising it from 20 to 21 leaves a readable
        // record whose sum is one too high, so only the checksum can give it away.
        bytes[10] = char(bytes.at(10) + 1);
        QCOMPARE(LabelScaleDatagram::decode(bytes).problem, u"checksum mismatch"_s);
        QByteArray notBcd = Seam::_buildNamePayload(100, 5, u"x"_s);
        // Byte 41 is the last byte of the key at 39 to 41, and 64 + 2 is the same byte of its
        // second copy. Both get the same bad value, so the two copies still agree.
        notBcd[41] = char(0x0A);
        notBcd[64 + 2] = char(0x0A);
        // The sum is made right again after the change; otherwise the record would be reported as
        // a checksum mismatch and the BCD check would not be seen.
        Seam::_writeChecksum(notBcd);
        QCOMPARE(LabelScaleDatagram::decode(notBcd).problem, u"a BCD byte holds a half that is no digit"_s);
        // Twelve bytes is neither the header's 13 nor a record's 261, so the length alone rules it
        // out.
        QVERIFY(!LabelScaleDatagram::decode(QByteArray(12, '\0')).isValid());
    }
};

QTEST_GUILESS_MAIN(TstLabelScale)
#include "tst_label_scale.moc"
