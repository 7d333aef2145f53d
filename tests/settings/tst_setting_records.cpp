// The JSON-valued settings' records: what each reads from a stored text (defaults, refusals,
// failures), what it writes back, and the masked forms that keep secrets off screens and consoles.
#include "core/json_reader.h"
#include "models/settings/beam_payment_config.h"
#include "models/settings/customer_screen_config.h"
#include "models/settings/kshop_config.h"
#include "models/settings/maemanee_config.h"
#include "models/settings/mungmee_config.h"
#include "models/settings/promptpay_config.h"
#include "models/settings/telegram_config.h"
#include "providers/settings/working_hours.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test slots over the settings records. A slot whose name ends in _data fills a table, and the
// slot of the same name runs once for each row and fetches the columns by name. Most cases parse a
// text, compare the fields, then write the record and parse it again, so that reading and writing
// are held to each other. The records differ in how they take an unreadable text: some give a
// default record, others throw core::JsonError, and both habits are fixed here. The class has no
// fields, so the slots do not depend on each other's order.
class TstSettingRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Cells are streamed by position, so each row must give the text, type, value, validity and
    // display form in the order of the columns.
    void promptPay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("display");

        // Ten characters are shown in groups of 3, 3 and 4.
        QTest::newRow("phone") << u"{\"type\":\"phone\",\"value\":\"0123456789\"}"_s << u"phone"_s << u"0123456789"_s
                               << true << u"012-345-6789"_s;
        // Thirteen digits are shown in groups of 1, 4, 5, 2 and 1.
        QTest::newRow("idcard") << u"{\"type\":\"idcard\",\"value\":\"9876543210987\"}"_s << u"idcard"_s
                                << u"9876543210987"_s << true << u"9-8765-43210-98-7"_s;
        // One digit fewer than the valid row above: the value is kept as read, but the record is
        // invalid and its display form has no dashes.
        QTest::newRow("citizen id, 12 digits") << u"{\"type\":\"citizen_id\",\"value\":\"987654321098\"}"_s
                                               << u"citizen_id"_s << u"987654321098"_s << false << u"987654321098"_s;
        // The dashes go by length, not by content: ten characters with a letter among them are
        // still grouped, though the record is invalid.
        QTest::newRow("phone with a letter") << u"{\"type\":\"phone\",\"value\":\"01234a6789\"}"_s << u"phone"_s
                                             << u"01234a6789"_s << false << u"012-34a-6789"_s;
        QTest::newRow("phone without value")
            << u"{\"type\":\"phone\"}"_s << u"phone"_s << QString() << false << QString();
        QTest::newRow("type missing") << u"{\"value\":\"0123456789\"}"_s << u"phone"_s << u"0123456789"_s << true
                                      << u"012-345-6789"_s;
        QTest::newRow("null type") << u"{\"type\":null,\"value\":\"0123456789\"}"_s << u"phone"_s << u"0123456789"_s
                                   << true << u"012-345-6789"_s;
        // Only a missing or null type becomes phone. Another type is kept as it stands, and makes
        // even a good phone number invalid and ungrouped.
        QTest::newRow("other type") << u"{\"type\":\"email\",\"value\":\"0123456789\"}"_s << u"email"_s
                                    << u"0123456789"_s << false << u"0123456789"_s;
        // A number is not converted to text; the value comes out empty. As phone is also the
        // default type, this row cannot tell whether the type was read or replaced.
        QTest::newRow("value a number") << u"{\"type\":\"phone\",\"value\":123}"_s << u"phone"_s << QString() << false
                                        << QString();
        QTest::newRow("not JSON") << u"0123456789"_s << u"phone"_s << QString() << false << QString();
        QTest::newRow("a list") << u"[]"_s << u"phone"_s << QString() << false << QString();
    }

    void promptPay()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QFETCH(QString, display);

        const PromptPayConfig config = PromptPayConfig::fromJsonString(text);
        QCOMPARE(config.type(), type);
        QCOMPARE(config.value(), value);
        QCOMPARE(config.isValid(), valid);
        QCOMPARE(config.displayValue(), display);
        // The round trip covers the invalid rows too, so writing must neither drop nor correct a
        // bad value.
        QCOMPARE(PromptPayConfig::fromJsonString(config.toJsonString()), config);
    }

    // The rows stand on both sides of the length at which the masks change, between eight and nine
    // characters, for the merchant id and the key alike.
    void beamMasking_data()
    {
        QTest::addColumn<QString>("merchantId");
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QString>("maskedMerchantId");
        QTest::addColumn<QString>("maskedApiKey");

        QTest::newRow("empty") << QString() << QString() << QString() << QString();
        // Four characters kept at each end would already cover all eight of the merchant id, which
        // is shown whole. The key of the same length becomes four stars and shows nothing of
        // itself.
        QTest::newRow("eight characters") << u"M1234567"_s << u"k1234567"_s << u"M1234567"_s << u"****"_s;
        // The merchant id always gets four stars, here for the single hidden character 4. The key
        // gets one star for each hidden character: 9 - 4 = 5, then its last four.
        QTest::newRow("nine characters") << u"M12345678"_s << u"k12345678"_s << u"M123****5678"_s << u"*****5678"_s;
        // The twenty characters are the key's: 20 - 4 = 16 stars. The merchant id has 13, of which
        // the middle five are replaced by four stars.
        QTest::newRow("twenty characters")
            << u"MERCHANT-0001"_s << u"sk_live_ABCDEFGH1234"_s << u"MERC****0001"_s << u"****************1234"_s;
    }

    void beamMasking()
    {
        QFETCH(QString, merchantId);
        QFETCH(QString, apiKey);
        QFETCH(QString, maskedMerchantId);
        QFETCH(QString, maskedApiKey);

        const BeamPaymentConfig config(merchantId, apiKey);
        QCOMPARE(config.maskedMerchantId(), maskedMerchantId);
        QCOMPARE(config.maskedApiKey(), maskedApiKey);
        QCOMPARE(config.isValid(), !merchantId.isEmpty() && !apiKey.isEmpty());
        // An empty text is contained in every text, so without this condition the row with the
        // empty key would fail.
        if (apiKey.size() > 4)
            QVERIFY(!config.toString().contains(apiKey));
    }

    void beamReadsLeniently()
    {
        const BeamPaymentConfig config
            = BeamPaymentConfig::fromJsonString(u"{\"MERCHANT_ID\":\"m-1\",\"API_KEY\":\"key-1\"}"_s);
        QCOMPARE(config, BeamPaymentConfig(u"m-1"_s, u"key-1"_s));
        QCOMPARE(BeamPaymentConfig::fromJsonString(config.toJsonString()), config);
        // A number in place of the text gives the empty record, just as a text that is no JSON
        // does below.
        QCOMPARE(BeamPaymentConfig::fromJsonString(u"{\"MERCHANT_ID\":5}"_s), BeamPaymentConfig());
        QCOMPARE(BeamPaymentConfig::fromJsonString(u"nonsense"_s), BeamPaymentConfig());
    }

    // The three merchant-app records fail with their own prefix on unreadable texts.
    void merchantAppFailures_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prefix");

        QTest::newRow("kshop empty object") << u"kshop"_s << u"{}"_s << u"Invalid KShop config JSON: "_s;
        // BILLER_ID alone is not enough: the SHOP_ID key must be present for the text to be
        // accepted.
        QTest::newRow("kshop without shop id")
            << u"kshop"_s << u"{\"BILLER_ID\":\"b\"}"_s << u"Invalid KShop config JSON: "_s;
        QTest::newRow("kshop not JSON") << u"kshop"_s << u"{"_s << u"Invalid KShop config JSON: "_s;
        QTest::newRow("maemanee number") << u"maemanee"_s << u"{\"BILLER_ID\":1}"_s
                                         << u"Invalid Mae Manee config JSON: "_s;
        QTest::newRow("maemanee list") << u"maemanee"_s << u"[1]"_s << u"Invalid Mae Manee config JSON: "_s;
        QTest::newRow("mungmee bool") << u"mungmee"_s << u"{\"BILL_NUMBER\":true}"_s
                                      << u"Invalid Mungmee config JSON: "_s;
        QTest::newRow("mungmee empty text") << u"mungmee"_s << QString() << u"Invalid Mungmee config JSON: "_s;
    }

    void merchantAppFailures()
    {
        QFETCH(QString, record);
        QFETCH(QString, text);
        QFETCH(QString, prefix);

        try {
            // The last branch takes whatever is neither kshop nor maemanee, so a misspelt record
            // name in a row would run the Mungmee reader.
            if (record == u"kshop")
                KShopConfig::fromJsonString(text);
            else if (record == u"maemanee")
                MaeMaNeeConfig::fromJsonString(text);
            else
                MungmeeConfig::fromJsonString(text);
            // Reached only if the reader did not throw; QFAIL records the failure and leaves the
            // slot.
            QFAIL("the text was accepted");
        } catch (const core::JsonError &e) {
            QVERIFY2(e.message().startsWith(prefix), qPrintable(e.message()));
            // The prefix alone is not enough, some reason must follow it.
            QVERIFY(e.message().size() > prefix.size());
        }
    }

    void merchantAppReads()
    {
        // An empty object, refused by KShop, is a readable Mae Manee record with empty fields. A
        // null field reads as an empty one.
        QCOMPARE(MaeMaNeeConfig::fromJsonString(u"{}"_s), MaeMaNeeConfig());
        QCOMPARE(MaeMaNeeConfig::fromJsonString(u"{\"BILLER_ID\":null,\"SHOP_ID\":\"s\",\"REFERENCE_ID\":\"r\"}"_s),
            MaeMaNeeConfig(QString(), u"s"_s, u"r"_s));

        // An empty SHOP_ID passes the reader, which refuses only a missing one; it is isValid()
        // that turns it down. Callers therefore need both checks.
        const KShopConfig kshop = KShopConfig::fromJsonString(u"{\"BILLER_ID\":\"b\",\"SHOP_ID\":\"\"}"_s);
        QCOMPARE(kshop.reference2(), std::nullopt);
        QVERIFY(!kshop.isValid());
        QVERIFY(!kshop.toJson().contains(u"REFERENCE_2"_s));
        const KShopConfig full(u"b"_s, u"s"_s, u"r2"_s, u"Shop"_s);
        QVERIFY(full.isValid());
        QCOMPARE(KShopConfig::fromJson(full.toJson()), full);

        // An empty bill number is written; an absent one is left out.
        const MungmeeConfig withEmpty(u"m"_s, u"r1"_s, u"r2"_s, QString());
        QVERIFY(withEmpty.toJson().contains(u"BILL_NUMBER"_s));
        QCOMPARE(withEmpty.toJson().value(u"BILL_NUMBER"_s).toString(), QString());
        const MungmeeConfig withoutBill(u"m"_s, u"r1"_s, u"r2"_s);
        QVERIFY(!withoutBill.toJson().contains(u"BILL_NUMBER"_s));
        QVERIFY(withoutBill.isValid());
        QVERIFY(!MungmeeConfig(u"m"_s, QString(), u"r2"_s, u"1"_s).isValid());
        // Empty and absent bill numbers must stay apart in comparison and in the hash. Unequal
        // records may share a hash by the rules of hashing, so the second check asks for more than
        // equality does.
        QVERIFY(withEmpty != withoutBill);
        QVERIFY(qHash(withEmpty) != qHash(withoutBill));
        QCOMPARE(MungmeeConfig::fromJson(withEmpty.toJson()), withEmpty);
    }

    void customerScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("url");

        QTest::newRow("time as text") << u"{\"time\":\"45\",\"type\":\"video\",\"url\":\"/uploads/a.mp4\"}"_s << 45
                                      << u"video"_s << u"/uploads/a.mp4"_s;
        QTest::newRow("time as number") << u"{\"time\":60,\"type\":\"picture\",\"url\":\"/u/p.png\"}"_s << 60
                                        << u"picture"_s << u"/u/p.png"_s;
        // The time must be a whole number: 1.5 is not rounded but replaced by the default of 30.
        QTest::newRow("fractional time") << u"{\"time\":1.5}"_s << 30 << u"picture"_s << QString();
        QTest::newRow("time not a number") << u"{\"time\":\"soon\"}"_s << 30 << u"picture"_s << QString();
        QTest::newRow("all missing") << u"{}"_s << 30 << u"picture"_s << QString();
        // One field of the wrong type drops the whole record: the time of 45 is readable, yet 30
        // comes back.
        QTest::newRow("url not a text") << u"{\"time\":\"45\",\"url\":5}"_s << 30 << u"picture"_s << QString();
        QTest::newRow("not JSON") << u"picture"_s << 30 << u"picture"_s << QString();
    }

    void customerScreen()
    {
        QFETCH(QString, text);
        QFETCH(int, time);
        QFETCH(QString, type);
        QFETCH(QString, url);

        const CustomerScreenConfig config = CustomerScreenConfig::fromJsonString(text);
        QCOMPARE(config.time(), time);
        QCOMPARE(config.type(), type);
        QCOMPARE(config.url(), url);
        // The time travels as a JSON string and reads back the same.
        QVERIFY(config.toJson().value(u"time"_s).isString());
        QCOMPARE(CustomerScreenConfig::fromJsonString(config.toJsonString()), config);
    }

    void telegramMask_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("masked");

        QTest::newRow("empty") << QString() << QString();
        // Up to ten characters nothing of the token is shown, not even its length, as the mask is
        // three stars.
        QTest::newRow("ten characters") << u"1234567890"_s << u"***"_s;
        // From eleven characters on the first ten stay and each further one becomes a star.
        QTest::newRow("eleven characters") << u"1234567890A"_s << u"1234567890*"_s;
        // The digits and the colon make up the ten characters kept; 26 capitals and 10 small
        // letters give the 36 stars.
        QTest::newRow("46 characters") << u"123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij"_s
                                       << (u"123456789:"_s + QString(36, u'*'));
    }

    void telegramMask()
    {
        QFETCH(QString, token);
        QFETCH(QString, masked);

        const TelegramConfig config(token, u"-100"_s);
        QCOMPARE(config.maskedToken(), masked);
        // Only the token is masked in the text form; the chat id appears in full.
        QCOMPARE(config.toString(), u"TelegramConfig(token: "_s + masked + u", chatId: -100)"_s);
    }

    void telegramReads()
    {
        const TelegramConfig config = TelegramConfig::fromJsonString(u"{\"token\":\"1:abc\",\"chat_id\":\"-100\"}"_s);
        QVERIFY(config.isValid());
        QCOMPARE(TelegramConfig::fromJsonString(config.toJsonString()), config);
        QCOMPARE(config.toJson().value(u"chat_id"_s).toString(), u"-100"_s);
        // The token lacks the colon that the valid 1:abc has. The next line shows that an empty
        // chat id is refused as well.
        QVERIFY(!TelegramConfig(u"abc"_s, u"1"_s).isValid());
        QVERIFY(!TelegramConfig(u"1:abc"_s, QString()).isValid());
        QCOMPARE(TelegramConfig::fromJsonString(u"{\"token\":null}"_s), TelegramConfig());
        // The numeric chat id discards the good token along with it.
        QCOMPARE(TelegramConfig::fromJsonString(u"{\"token\":\"1:a\",\"chat_id\":-100}"_s), TelegramConfig());
        QCOMPARE(TelegramConfig::fromJsonString(u"not json"_s), TelegramConfig());
        // fromJson() throws on a field of the wrong type, where fromJsonString() above answered
        // the same mistake with an empty record.
        QVERIFY_THROWS_EXCEPTION(core::JsonError, TelegramConfig::fromJson(QJsonObject { { u"chat_id"_s, 5 } }));
    }

    // The service settings page's reading of the working-hours setting over what it shows: the
    // span only when the text names both ends, the precision and the rounding each when present.
    void workingHoursRead_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("rounding");
        QTest::newRow("none stored") << QString() << u"08:00"_s << u"20:00"_s << 15 << u"half"_s;
        QTest::newRow("whole")
            << u"{\"start\":\"09:30\",\"end\":\"17:45\",\"time_precision\":30,\"time_rounding\":\"up\"}"_s << u"09:30"_s
            << u"17:45"_s << 30 << u"up"_s;
        // Without an end the precision is passed over too: the text says 30, but 15 stays.
        QTest::newRow("no end: nothing read")
            << u"{\"start\":\"09:30\",\"time_precision\":30}"_s << u"08:00"_s << u"20:00"_s << 15 << u"half"_s;
        // Both ends are named, but 9:30 lacks its leading zero. The span falls back as a whole,
        // the readable 17:45 included, while precision and rounding are still taken.
        QTest::newRow("span unreadable, rest read")
            << u"{\"start\":\"9:30\",\"end\":\"17:45\",\"time_precision\":60,\"time_rounding\":\"down\"}"_s
            << u"08:00"_s << u"20:00"_s << 60 << u"down"_s;
        QTest::newRow("span only") << u"{\"start\":\"06:00\",\"end\":\"23:59\"}"_s << u"06:00"_s << u"23:59"_s << 15
                                   << u"half"_s;
    }
    // The second argument of read() supplies what the text does not. The round trip at the end
    // passes odd values there (1:01 to 2:02, precision 1, rounding x), so a field missing from the
    // written text would show up as a difference.
    void workingHoursRead()
    {
        QFETCH(QString, value);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, precision);
        QFETCH(QString, rounding);
        const WorkingHours read = WorkingHours::read(value, WorkingHours());
        QCOMPARE(WorkingHours::timeText(read.start), start);
        QCOMPARE(WorkingHours::timeText(read.end), end);
        QCOMPARE(read.precision, precision);
        QCOMPARE(read.rounding, rounding);
        // What is written reads back the same.
        QCOMPARE(WorkingHours::read(read.settingText(), WorkingHours { { 1, 1 }, { 2, 2 }, 1, u"x"_s }), read);
    }

    void workingHoursWritten()
    {
        const WorkingHours hours { { 7, 5 }, { 19, 0 }, 10, u"down"_s };
        QCOMPARE(hours.settingText(),
            u"{\"start\":\"07:05\",\"end\":\"19:00\",\"time_precision\":10,\"time_rounding\":\"down\"}"_s);
        // parseTime() takes one-digit parts, although read() refuses a span starting at 9:30; the
        // two are not equally strict.
        QCOMPARE(WorkingHours::parseTime(u"7:5"_s), (TimeOfDay { 7, 5 }));
    }
};

// Runs the slots with a core application and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstSettingRecords)
#include "tst_setting_records.moc"
