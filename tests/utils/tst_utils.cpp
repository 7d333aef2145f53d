// Number texts and rounding, the JSON text that keeps the decimal point of reals, ISO date reading and writing, and the
// Thai keyboard-layout mapping.
#include "utils/date_time.h"
#include "utils/json_text.h"
#include "utils/number_format.h"
#include "utils/thai_to_english_mapper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Feeds fixed inputs to the numfmt, datetime, jsontext and ThaiToEnglishMapper functions and
// compares what comes back. Qt Test runs initTestCase first and then the slots in their declared
// order; a slot with a _data partner runs once per row of the table that partner fills, fetching
// the columns by name. Rows share no state, so each can fail or be run alone. Two tests hold no
// expected values of their own but compare a fast reading or rounding with a more general one. The
// local-time expectations depend on the zone that initTestCase demands.
class TestUtils final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The _data suffix is what ties a table to its test. Renaming one of the pair without the
    // other leaves QFETCH with no table to read; a slot without a partner, such as writers, runs
    // once.
    void fixedAndRounded_data();
    void fixedAndRounded();
    void roundToGivesPlainZero();
    void numericRoundingAgreesWithText();
    void shortest_data();
    void shortest();
    void jsonText_data();
    void jsonText();
    void groupedAndBaht_data();
    void groupedAndBaht();
    void satang_data();
    void satang();
    void quantity_data();
    void quantity();
    void upTo_data();
    void upTo();

    void parseIso_data();
    void parseIso();
    void quickIsoReadsAsThePattern_data();
    void quickIsoReadsAsThePattern();
    void writers();

    void convert_data();
    void convert();
    void containsThai_data();
    void containsThai();
};

namespace {
// NaN is unequal to everything, itself included, so no row can expect it back. The rows that pass
// it in expect a zero instead.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

// Qt Test skips all the other slots when a check in initTestCase fails, so a machine in another
// zone gives one clear failure instead of many shifted times.
void TestUtils::initTestCase()
{
    // The local-time cases below are written for Bangkok (UTC+7, no daylight saving).
    QCOMPARE(QDateTime(QDate(2026, 6, 1), QTime(12, 0)).offsetFromUtc(), 7 * 3600);
}

// Halves go away from zero, and a value counts as a half by its decimal look. The double nearest
// 2.675 is about 2.67499999999999982, which rounding the exact binary value would turn into 2.67,
// yet 2.68 is expected.
void TestUtils::fixedAndRounded_data()
{
    // The values streamed into a row must match the columns in order and type, so a whole number
    // in a double column needs its point, as in 2.0.
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("rounded");

    QTest::newRow("2.675 binary below half") << 2.675 << 2 << u"2.68"_s << 2.68;
    QTest::newRow("0.125") << 0.125 << 2 << u"0.13"_s << 0.13;
    QTest::newRow("1.005") << 1.005 << 2 << u"1.01"_s << 1.01;
    QTest::newRow("-2.675 away from zero") << -2.675 << 2 << u"-2.68"_s << -2.68;
    // -0.004 rounds away to nothing and must lose its sign; -0.005 in the next row is a half and
    // keeps it as -0.01.
    QTest::newRow("-0.004 is plain zero") << -0.004 << 2 << u"0.00"_s << 0.0;
    QTest::newRow("-0.005 rounds away") << -0.005 << 2 << u"-0.01"_s << -0.01;
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << 2 << u"0.30"_s << 0.3;
    QTest::newRow("carry into whole") << 9.995 << 2 << u"10.00"_s << 10.0;
    QTest::newRow("carry to new digit") << 999.9996 << 3 << u"1000.000"_s << 1000.0;
    // 2.6749999996 lies 4e-10 below the half and still counts as one, while 2.674999 in the next
    // row lies 1e-6 below and rounds down. The tolerance has to stay between these two distances.
    QTest::newRow("snap then half") << 2.6749999996 << 2 << u"2.68"_s << 2.68;
    QTest::newRow("just below snap") << 2.674999 << 2 << u"2.67"_s << 2.67;
    QTest::newRow("zero decimals") << 2.5 << 0 << u"3"_s << 3.0;
    QTest::newRow("zero decimals negative") << -2.5 << 0 << u"-3"_s << -3.0;
    QTest::newRow("three decimals") << 1.0005 << 3 << u"1.001"_s << 1.001;
    QTest::newRow("large amount") << 12345678.905 << 2 << u"12345678.91"_s << 12345678.91;
    QTest::newRow("pads decimals") << 2.0 << 2 << u"2.00"_s << 2.0;
    QTest::newRow("negative zero") << -0.0 << 2 << u"0.00"_s << 0.0;
    // Input that is not finite gives a plain zero, so no "nan" or "inf" reaches a printed amount.
    QTest::newRow("NaN") << kNaN << 2 << u"0.00"_s << 0.0;
    QTest::newRow("infinity") << kInf << 2 << u"0.00"_s << 0.0;
    // A negative count of decimals acts as 0, so this gives the same 3 as the "zero decimals" row.
    QTest::newRow("decimals clamped low") << 2.5 << -3 << u"3"_s << 3.0;
}

// QCOMPARE on doubles allows a small relative error. Both rounding functions are held to the same
// column here, and numericRoundingAgreesWithText checks that they agree to the last bit.
void TestUtils::fixedAndRounded()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(double, rounded);
    QCOMPARE(numfmt::formatFixed(value, decimals), text);
    QCOMPARE(numfmt::roundTo(value, decimals), rounded);
    QCOMPARE(numfmt::roundToText(value, decimals), rounded);
}

// Results are compared with != so that a difference in the last bit counts. One QCOMPARE at the
// end, after the full sweep, shows how widespread a difference is and not just where it first
// appears.
void TestUtils::numericRoundingAgreesWithText()
{
    // The fast path must give what the text path gives on the values a till produces: thousandths,
    // prices times weighed quantities, VAT parts of prices, and their sums.
    int mismatches = 0;
    const auto check = [&mismatches](double v) {
        for (int d = 0; d <= 3; ++d) {
            // The order around && matters: mismatches grows only when the results differ, and the
            // warning stops after the fourth while the counting goes on.
            if (numfmt::roundTo(v, d) != numfmt::roundToText(v, d) && ++mismatches < 5)
                qWarning() << "roundTo differs" << v << d;
        }
        // Multiplying by 100 can land just off a whole number: 1.15 * 100 gives
        // 114.99999999999999, which a plain cast would cut to 114. llround brings it back to 115.
        if (numfmt::toSatang(v) != qint64(std::llround(numfmt::roundToText(v, 2) * 100)) && ++mismatches < 5)
            qWarning() << "toSatang differs" << v;
    };
    // Dividing a whole counter gives the double nearest each thousandth from -20.000 to 20.000;
    // adding 0.001 again and again would let the error build up.
    for (int i = -20000; i <= 20000; ++i)
        check(i / 1000.0);
    // The steps of 7 and 37 keep the run short while varying the last digits: 286 prices from 0.25
    // to 499.00 times 82 weights from 0.001 to 2.998 make 23452 amounts, each checked in three
    // forms.
    for (int price = 1; price <= 2000; price += 7) {
        for (int grams = 1; grams <= 3000; grams += 37) {
            const double amount = price * 0.25 * (grams / 1000.0);
            check(amount);
            check(amount / 1.07);
            check(amount - amount / 1.075);
        }
    }
    QCOMPARE(mismatches, 0);
}

// Comparing values cannot show this, because -0.0 == 0.0 holds; signbit reads the sign itself.
void TestUtils::roundToGivesPlainZero()
{
    // A negative zero would print as "-0" through other formatters.
    QVERIFY(!std::signbit(numfmt::roundTo(-0.004, 2)));
}

// At least one decimal is kept, and the noise of binary sums is dropped: 0.1 + 0.2 is stored as
// 0.30000000000000004 and must come out as 0.3.
void TestUtils::shortest_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 10.0 << u"10.0"_s;
    QTest::newRow("half") << 2.5 << u"2.5"_s;
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << u"0.3"_s;
    QTest::newRow("zero") << 0.0 << u"0.0"_s;
    QTest::newRow("negative zero") << -0.0 << u"0.0"_s;
    QTest::newRow("negative") << -7.25 << u"-7.25"_s;
    QTest::newRow("many digits kept") << 1234.56789 << u"1234.56789"_s;
    // Shortest-form formatting commonly switches to an exponent at this size. Here all 22 digits
    // are expected, then the .0.
    QTest::newRow("large, no exponent") << 1e21 << u"1000000000000000000000.0"_s;
    QTest::newRow("tiny snaps to zero") << -1e-12 << u"0.0"_s;
    QTest::newRow("NaN") << kNaN << u"0.0"_s;
}

void TestUtils::shortest()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(numfmt::formatShortest(value), text);
}

// The minus goes ahead of the currency sign, not between it and the digits.
void TestUtils::groupedAndBaht_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("grouped");
    QTest::addColumn<QString>("baht");

    QTest::newRow("millions") << 1234567.891 << u"1,234,567.89"_s << u"\u0E3F1,234,567.89"_s;
    QTest::newRow("thousand") << 1234.5 << u"1,234.50"_s << u"\u0E3F1,234.50"_s;
    QTest::newRow("negative") << -1234.5 << u"-1,234.50"_s << u"-\u0E3F1,234.50"_s;
    // Rounding comes before grouping: 999.999 becomes 1000.00 and then gains its comma. Grouping
    // the unrounded value would see three whole digits and leave the comma out.
    QTest::newRow("below thousand") << 999.999 << u"1,000.00"_s << u"\u0E3F1,000.00"_s;
    QTest::newRow("hundreds") << 123.0 << u"123.00"_s << u"\u0E3F123.00"_s;
    QTest::newRow("zero") << 0.0 << u"0.00"_s << u"\u0E3F0.00"_s;
    // The sign is judged after rounding too, so an amount that shows as 0.00 has no minus.
    QTest::newRow("tiny negative") << -0.001 << u"0.00"_s << u"\u0E3F0.00"_s;
    QTest::newRow("six digits") << 100000.0 << u"100,000.00"_s << u"\u0E3F100,000.00"_s;
    QTest::newRow("NaN") << kNaN << u"0.00"_s << u"\u0E3F0.00"_s;
}

void TestUtils::groupedAndBaht()
{
    QFETCH(double, value);
    QFETCH(QString, grouped);
    QFETCH(QString, baht);
    QCOMPARE(numfmt::formatGrouped(value), grouped);
    QCOMPARE(numfmt::formatBaht(value), baht);
}

// The half rule matches roundTo: 1.005 * 100 is 100.49999999999999 in doubles, so llround alone
// would give 100 where 101 is expected.
void TestUtils::satang_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("satang");

    QTest::newRow("sum of tenths") << 0.1 + 0.2 << qint64(30);
    QTest::newRow("1.005") << 1.005 << qint64(101);
    QTest::newRow("negative") << -12.345 << qint64(-1235);
    QTest::newRow("whole") << 100.0 << qint64(10000);
    QTest::newRow("NaN") << kNaN << qint64(0);
}

void TestUtils::satang()
{
    QFETCH(double, value);
    QFETCH(qint64, satang);
    QCOMPARE(numfmt::toSatang(value), satang);
    // Amounts that differ by less than half a satang compare equal.
    QCOMPARE(numfmt::toSatang(value + 1e-12), satang);
}

void TestUtils::quantity_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<bool>("isWeight");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 3.0 << false << u"3"_s;
    QTest::newRow("whole by weight") << 3.0 << true << u"3.000"_s;
    QTest::newRow("cut toward zero") << 2.9 << false << u"2"_s;
    QTest::newRow("negative cut toward zero") << -1.5 << false << u"-1"_s;
    QTest::newRow("negative below one") << -0.5 << false << u"0"_s;
    // In doubles this sum is 0.9999999999999999, which a bare cut would turn into 0. The tiny
    // error has to be removed before the cut.
    QTest::newRow("sum just below whole") << 0.7 + 0.2 + 0.1 << false << u"1"_s;
    QTest::newRow("weight pads") << 1.5 << true << u"1.500"_s;
    QTest::newRow("weight rounds down") << 0.1234 << true << u"0.123"_s;
    QTest::newRow("weight rounds half up") << 0.0125 << true << u"0.013"_s;
    QTest::newRow("weight negative") << -2.0005 << true << u"-2.001"_s;
    // 1e12 is past the range of a 32-bit int, so the count needs a wider type on its way to text.
    QTest::newRow("large count") << 1e12 << false << u"1000000000000"_s;
    QTest::newRow("NaN") << kNaN << false << u"0"_s;
    QTest::newRow("NaN by weight") << kNaN << true << u"0.000"_s;
}

void TestUtils::quantity()
{
    QFETCH(double, quantity);
    QFETCH(bool, isWeight);
    QFETCH(QString, text);
    QCOMPARE(numfmt::formatQuantity(quantity, isWeight), text);
}

// Trailing zeros go, and the point with them when nothing follows: 0.9995 rounds to 1.000 and
// prints as 1. This differs from formatFixed, which pads, and from formatShortest, which keeps .0.
void TestUtils::upTo_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("half") << 13.5 << u"13.5"_s;
    QTest::newRow("quarter") << 0.25 << u"0.25"_s;
    QTest::newRow("whole") << 12.0 << u"12"_s;
    QTest::newRow("no grouping, rounded half away") << 1234.5675 << u"1234.568"_s;
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << u"0.3"_s;
    QTest::newRow("rounds to whole") << 0.9995 << u"1"_s;
    QTest::newRow("negative") << -1.5 << u"-1.5"_s;
    QTest::newRow("below the last place") << -0.0004 << u"0"_s;
    QTest::newRow("NaN") << kNaN << u"0"_s;
}

void TestUtils::upTo()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(numfmt::formatUpTo(value, 3), text);
}

// The utc column tells which clock the result is tied to: a Z or a numeric offset comes back as
// UTC, a text without a zone as local time.
void TestUtils::parseIso_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("utc");
    // The instant the text stands for.
    QTest::addColumn<QDateTime>("expected");

    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    // With no time spec given, QDateTime takes the machine's zone, which initTestCase has checked
    // to be UTC+7.
    const auto local = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
    };

    QTest::newRow("Z with T") << u"2026-12-15T03:30:00Z"_s << true << true << utc(2026, 12, 15, 3, 30, 0);
    QTest::newRow("Z with blank") << u"2026-12-15 03:30:00Z"_s << true << true << utc(2026, 12, 15, 3, 30, 0);
    QTest::newRow("fraction 6 digits") << u"2026-12-15T03:30:00.123456Z"_s << true << true
                                       << utc(2026, 12, 15, 3, 30, 0, 123);
    QTest::newRow("fraction 1 digit") << u"2026-12-15T03:30:00.5Z"_s << true << true
                                      << utc(2026, 12, 15, 3, 30, 0, 500);
    // Digits past the millisecond are cut, not rounded: .987654321 gives 987 where rounding would
    // give 988. Nine digits are accepted, and the ten of the "fraction too long" row are refused.
    QTest::newRow("fraction 9 digits") << u"2026-12-15T03:30:00.987654321Z"_s << true << true
                                       << utc(2026, 12, 15, 3, 30, 0, 987);
    QTest::newRow("offset +07:00") << u"2026-12-15T10:30:00+07:00"_s << true << true << utc(2026, 12, 15, 3, 30, 0);
    QTest::newRow("offset +0700") << u"2026-12-15T10:30:00+0700"_s << true << true << utc(2026, 12, 15, 3, 30, 0);
    // A negative offset is added to reach UTC: 22:00 plus 5 hours is 27:00, which is 03:00 on the
    // next day.
    QTest::newRow("offset -05:00 next day")
        << u"2026-12-15T22:00:00-05:00"_s << true << true << utc(2026, 12, 16, 3, 0, 0);
    QTest::newRow("offset hours only") << u"2026-12-15T10:30:00+07"_s << true << true << utc(2026, 12, 15, 3, 30, 0);
    QTest::newRow("no zone is local") << u"2026-12-15T10:30:00"_s << true << false << local(2026, 12, 15, 10, 30, 0);
    QTest::newRow("no zone blank fraction")
        << u"2026-12-15 10:30:00.250"_s << true << false << local(2026, 12, 15, 10, 30, 0, 250);
    QTest::newRow("no seconds") << u"2026-12-15T10:30"_s << true << false << local(2026, 12, 15, 10, 30, 0);
    QTest::newRow("date only is local midnight") << u"2026-12-15"_s << true << false << local(2026, 12, 15, 0, 0, 0);
    QTest::newRow("surrounding blanks") << u"  2026-12-15T03:30:00Z "_s << true << true << utc(2026, 12, 15, 3, 30, 0);

    // From here on the whole text is refused, with no partial result: 30 February does not slide
    // into March, and a good start followed by "abc" does not count.
    QTest::newRow("empty") << QString() << false << false << QDateTime();
    QTest::newRow("garbage") << u"yesterday"_s << false << false << QDateTime();
    QTest::newRow("day out of range") << u"2026-02-30"_s << false << false << QDateTime();
    QTest::newRow("hour out of range") << u"2026-12-15T25:00:00"_s << false << false << QDateTime();
    QTest::newRow("fraction too long") << u"2026-12-15T03:30:00.1234567890Z"_s << false << false << QDateTime();
    QTest::newRow("bad zone") << u"2026-12-15T03:30:00+7"_s << false << false << QDateTime();
    QTest::newRow("trailing text") << u"2026-12-15T03:30:00Zabc"_s << false << false << QDateTime();
    QTest::newRow("slashes") << u"15/12/2026"_s << false << false << QDateTime();
}

void TestUtils::parseIso()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, utc);
    QFETCH(QDateTime, expected);

    const QDateTime parsed = datetime::parseIso(text);
    QCOMPARE(parsed.isValid(), valid);
    // A refused text has no instant, so the comparisons below would mean nothing.
    if (!valid)
        return;
    // A text without a zone is the shop's wall-clock time (the tests' machine keeps it too).
    QCOMPARE(parsed.timeSpec() == Qt::UTC, utc);
    QCOMPARE(parsed.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
}

// The rows carry no expected outcome. They show that the two readers agree, whether both accept or
// both refuse, so a form added to one reader has to be added to the other.
void TestUtils::quickIsoReadsAsThePattern_data()
{
    QTest::addColumn<QString>("text");
    const char *const texts[] = {
        "2026-12-15T03:30:00.000Z",
        "2026-12-15T03:30:00Z",
        "2026-12-15t03:30:00z",
        "2026-12-15 03:30:00",
        "2026-12-15T03:30",
        "2026-12-15",
        "2026-12-15T03:30:00,5Z",
        "2026-12-15T03:30:00.123456789+07:00",
        "2026-12-15T03:30:00 Z",
        "2026-12-15T03:30:00 +07:00",
        "2026-12-15T03:30:00-0530",
        "2026-12-15T03:30:00+07",
        "2024-02-29T23:59:59.999Z",
        "2023-02-29T00:00:00Z",
        "2026-12-15T24:00:00Z",
        "2026-12-15T23:60:00Z",
        "2026-12-15T23:59:60Z",
        "2026-12-15T03:30:00+24:00",
        "2026-12-15T03:30:00+07:60",
        "2026-12-15T03:30:00+07:",
        "2026-12-15T03:30:00+07:0",
        "2026-12-15T03:30:00+7",
        "2026-12-15T03:30:00.Z",
        "2026-12-15T03:30:00.1234567890Z",
        "2026-12-15T03:30.5",
        "2026-12-15T",
        "2026-12-15Z",
        "2026-12-15T03",
        "2026-12-15T03:30:00ZZ",
        "2026-12-15  03:30:00",
        " 2026-12-15T03:30:00Z",
        "2026-12-15T03:30:00Z ",
        "0000-01-01",
        "2026-1-15",
        "20261215",
        "๒๐๒๖-๑๒-๑๕",
        "2026-12-15T03:30:00.๑Z",
        "",
        "T",
    };
    // Two of the texts hold Thai digits, which QChar::isDigit accepts although they are not ASCII,
    // so the source bytes must be decoded as UTF-8. The empty text gets a tag that can be found in
    // the report.
    for (const char *text : texts)
        QTest::newRow(*text ? text : "(empty)") << QString::fromUtf8(text);
}

// The quick reading of the common forms gives what the general pattern gives, as text and as bytes.
void TestUtils::quickIsoReadsAsThePattern()
{
    QFETCH(QString, text);
    const QDateTime expected = datetime::parseIsoByPattern(text);
    // QByteArrayView does not own its bytes, so this variable holds them while parseIso reads.
    const QByteArray utf8 = text.toUtf8();
    for (const QDateTime &parsed : { datetime::parseIso(text), datetime::parseIso(QByteArrayView(utf8)) }) {
        QCOMPARE(parsed.isValid(), expected.isValid());
        if (!expected.isValid())
            continue;
        QCOMPARE(parsed.timeSpec(), expected.timeSpec());
        QCOMPARE(parsed.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }
}

void TestUtils::writers()
{
    // 02:30 on 16 December in UTC is 09:30 on the same day in Bangkok; 20:00 UTC is the next day.
    const QDateTime morning(QDate(2026, 12, 16), QTime(2, 30, 5, 42), Qt::UTC);
    QCOMPARE(datetime::toIsoUtc(morning), u"2026-12-16T02:30:05.042Z"_s);
    // The same instant held as local time gives the same text, so callers need not convert first.
    QCOMPARE(datetime::toIsoUtc(morning.toLocalTime()), u"2026-12-16T02:30:05.042Z"_s);
    QCOMPARE(datetime::toIsoLocal(morning), u"2026-12-16T09:30:05.042"_s);
    const QDateTime evening(QDate(2026, 12, 15), QTime(20, 0), Qt::UTC);
    QCOMPARE(datetime::toDateParam(evening), u"2026-12-16"_s);
    // A bare QDate has no time of day, so no zone shift applies and the date is written as given.
    QCOMPARE(datetime::toDateParam(QDate(2026, 1, 5)), u"2026-01-05"_s);
    QCOMPARE(datetime::formatDate(evening), u"16/12/2026"_s);
    QCOMPARE(datetime::formatTime(evening), u"03:00"_s);
    QCOMPARE(datetime::formatDateTime(evening), u"16/12/2026 03:00"_s);
    // The Buddhist year runs 543 ahead of the common one: 2026 + 543 = 2569.
    QCOMPARE(datetime::buddhistYear(QDate(2026, 12, 15)), 2569);

    // What the writers give reads back as the same instant.
    QCOMPARE(datetime::parseIso(datetime::toIsoUtc(morning)), morning);
    // toIsoLocal writes no zone, so its text gives back this instant only when it is read in the
    // zone it was written in.
    QCOMPARE(datetime::parseIso(datetime::toIsoLocal(morning)).toMSecsSinceEpoch(), morning.toMSecsSinceEpoch());

    // Null dates give an empty text or the year 0, so callers can tell them from real ones.
    QVERIFY(datetime::toIsoUtc(QDateTime()).isEmpty());
    QVERIFY(datetime::toDateParam(QDate()).isEmpty());
    QCOMPARE(datetime::buddhistYear(QDate()), 0);
}

// The marks / and - also sit on the 2 and 3 keys of the Thai layout, so they are converted only
// when the text holds a Thai character. That is why (1/2)-3+4 stays as it is while U+0E45 followed
// by /- becomes 123.
void TestUtils::convert_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Latin code unchanged") << u"ABC-123"_s << u"ABC-123"_s;
    QTest::newRow("Latin marks alone unchanged") << u"(1/2)-3+4"_s << u"(1/2)-3+4"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("keys 1 2 3") << u"\u0E45/-"_s << u"123"_s;
    QTest::newRow("keys q w 3") << u"\u0E46\u0E44-"_s << u"qw3"_s;
    // Thai digits convert by their value and not by their key: U+0E51 is typed with the shifted 2
    // key, yet it becomes 1.
    QTest::newRow("Thai digits") << u"\u0E50\u0E51\u0E52\u0E53\u0E54\u0E55\u0E56\u0E57\u0E58\u0E59"_s
                                 << u"0123456789"_s;
    // A typed - becomes 3 here while U+0E02 becomes a new -. Replacing character after character
    // across the whole text could turn that new - into 3 as well, so each place must be converted
    // once.
    QTest::newRow("number row") << u"\u0E45/-\u0E20\u0E16\u0E38\u0E36\u0E04\u0E15\u0E08\u0E02\u0E0A"_s
                                << u"1234567890-="_s;
    QTest::newRow("home row") << u"\u0E1F\u0E2B\u0E01\u0E14\u0E40\u0E49\u0E48\u0E32\u0E2A\u0E27\u0E07"_s
                              << u"asdfghjkl;'"_s;
    QTest::newRow("bottom row") << u"\u0E1C\u0E1B\u0E41\u0E2D\u0E34\u0E37\u0E17\u0E21\u0E43\u0E1D"_s << u"zxcvbnm,./"_s;
    QTest::newRow("shifted letters") << u"()\u0E09\u0E2E\u0E3A\u0E42\u0E47\u0E4B"_s << u"ZXCVBFHJ"_s;
    QTest::newRow("plus and baht sign") << u"+\u0E3F\u0E46"_s << u"!&q"_s;
    // A Thai character outside the table stays, so the code is still recognisably Thai.
    QTest::newRow("unmapped Thai kept") << u"\u0E0B\u0E45"_s << u"\u0E0B1"_s;
    QTest::newRow("mixed Latin kept") << u"AB\u0E45\u0E52"_s << u"AB12"_s;
}

void TestUtils::convert()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const QString before = typed;
    const QString result = ThaiToEnglishMapper::convert(typed);
    QCOMPARE(result, expected);
    // Each character is replaced by one character or kept, so positions in the text still match
    // after conversion.
    QCOMPARE(result.size(), typed.size());
    QCOMPARE(typed, before);
}

// The ends of the Thai block, U+0E00 and U+0E7F, have no letter assigned but still count, so a
// test for Thai letters would not do in place of the range.
void TestUtils::containsThai_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("thai");

    QTest::newRow("Latin") << u"ABC-123"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("first of block") << u"a\u0E00"_s << true;
    QTest::newRow("last of block") << u"\u0E7F"_s << true;
    QTest::newRow("just after block") << u"\u0E80"_s << false;
    QTest::newRow("just before block") << u"\u0DFF"_s << false;
}

// The question is put through convert: the added - becomes 3 when Thai is found. It goes last so
// that a text ending in 3 itself, such as ABC-123, cannot pass for a converted one.
void TestUtils::containsThai()
{
    QFETCH(QString, text);
    QFETCH(bool, thai);
    // A Thai character anywhere (the whole block counts) turns the typed marks back into keys too.
    QCOMPARE(ThaiToEnglishMapper::convert(text + u'-').endsWith(u'3'), thai);
}

// Qt's own JSON writer prints 10.0 as 10, so the keys whose numbers are reals are passed to the
// writer by name.
void TestUtils::jsonText_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QByteArray>("text");
    // QJsonObject keeps its keys sorted, so the expected text has point before purchase_amount
    // although they are listed the other way round here.
    const QJsonObject row { { u"discount"_s, 10.0 }, { u"purchase_amount"_s, 500 }, { u"point"_s, 2 } };
    QTest::newRow("flagged wholes keep .0, others stay integers")
        << QJsonValue(row) << QByteArray(R"({"discount":10.0,"point":2,"purchase_amount":500.0})");
    QTest::newRow("fractions in their shortest form")
        << QJsonValue(QJsonObject { { u"discount"_s, 12.5 }, { u"qty"_s, 0.1 } })
        << QByteArray(R"({"discount":12.5,"qty":0.1})");
    QTest::newRow("inside lists and nested objects")
        << QJsonValue(QJsonObject {
               { u"conditions"_s, QJsonArray { QJsonObject { { u"qty"_s, 2 }, { u"product_id"_s, 12 } } } },
               { u"period_of_use"_s, 30 } })
        << QByteArray(R"({"conditions":[{"product_id":12,"qty":2.0}],"period_of_use":30})");
    // The numbers in a list follow the key that holds the list, so 1 and 0 under qty both gain .0.
    QTest::newRow("a list of reals under a flagged key")
        << QJsonValue(QJsonObject { { u"qty"_s, QJsonArray { 1, 0 } } }) << QByteArray(R"({"qty":[1.0,0.0]})");
    // Quotes, backslashes and line breaks are escaped, while the Thai letters stay as plain UTF-8
    // bytes.
    QTest::newRow("null, flags and texts escaped")
        << QJsonValue(QJsonObject { { u"a"_s, QJsonValue::Null }, { u"b"_s, true }, { u"c"_s, u"ลด \"10\"\\\n"_s } })
        << QByteArray("{\"a\":null,\"b\":true,\"c\":\"ลด \\\"10\\\"\\\\\\n\"}");
    // This number needs more than 32 bits and must come out with all its digits, without an
    // exponent or a .0.
    QTest::newRow("a large integer unflagged")
        << QJsonValue(QJsonObject { { u"id"_s, 4102444800000LL } }) << QByteArray(R"({"id":4102444800000})");
}

// Rows must hold an object at the top. For any other kind toObject gives an empty object, and the
// reading back would prove nothing.
void TestUtils::jsonText()
{
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, text);
    const QSet<QString> reals { u"discount"_s, u"purchase_amount"_s, u"qty"_s };
    QCOMPARE(jsontext::write(value, reals), text);
    // What it writes reads back as the same value.
    QCOMPARE(QJsonDocument::fromJson(text).object(), value.toObject());
}

// A QCoreApplication is enough, as nothing here opens a window. The moc include below is needed
// because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
