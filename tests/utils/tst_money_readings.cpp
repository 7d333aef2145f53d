// Money read from servers and settings: every reader takes decimal text for the number it is,
// never takes "nan" or "inf" for an amount, refuses what it cannot hold rather than reading it as
// another figure, and says so instead of counting it as 0.
#include "models/sales/sale.h"
#include "models/selling/cart_calculation.h"
#include "models/settings/promptpay_config.h"
#include "models/shifts/shift_close_figures.h"
#include "utils/number_format.h"
#include "utils/thai_baht_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kRefused = u"refused"_s;

// One JSON value written as JSON text: "2500.00" with its quotes is text, 2500 a number.
QJsonValue jsonValue(const QString &json)
{
    return QJsonDocument::fromJson(u"["_s.append(json).append(u']').toUtf8()).array().first();
}

// Two decimals; a figure that is no number says so (formatting alone would show it as 0.00).
QString money(double amount)
{
    return std::isfinite(amount) ? numfmt::formatFixed(amount, 2) : u"not a number"_s;
}

// The expected cash of a shift opened with 1,000.00 whose cash method netted `net`.
QString expectedCash(const QString &net)
{
    Shift shift;
    shift.openingBalance = 1000;
    ShiftCloseReports reports;
    reports.paymentsReport = QJsonObject { { u"payments"_s,
        QJsonArray { QJsonObject { { u"method_name"_s, u"เงินสด"_s }, { u"net_amount"_s, jsonValue(net) } } } } };
    return money(ShiftCloseFigures(shift, reports).expectedCash());
}

// The total of a server's calculation whose summary "total" is `total`.
QString calculatedTotal(const QString &total)
{
    const QJsonObject data { { u"items"_s, QJsonArray {} },
        { u"summary"_s, QJsonObject { { u"subtotal"_s, 0 }, { u"tax"_s, 0 }, { u"total"_s, jsonValue(total) } } },
        { u"vat_info"_s, QJsonObject {} } };
    return money(CartCalculation::fromJson(data).summary.total);
}

// The device's own totalling of one line of a price of 10 and `quantity`, and a line of 5.
QString localTotal(const QString &quantity)
{
    CartItem odd;
    odd.price = 10;
    odd.quantity = quantity.toDouble();
    CartItem plain;
    plain.price = 5;
    plain.quantity = 1;
    try {
        return money(CartCalculation::local({ odd, plain }, VatSettings {}).summary.total);
    } catch (const std::exception &) {
        return kRefused;
    }
}

QString promptPayPhone(const QString &value)
{
    return PromptPayConfig(u"phone"_s, value).isValid() ? u"valid"_s : kRefused;
}

QString bahtWords(const QString &amount)
{
    try {
        return thaitext::numberToThaiText(amount.toDouble());
    } catch (const std::runtime_error &) {
        return kRefused;
    }
}

} // namespace

class TstMoneyReadings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readings_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("shift: a number") << u"shift"_s << u"2500"_s << u"3500.00"_s;
        QTest::newRow("shift: decimal text") << u"shift"_s << u"\"2500.00\""_s << u"3500.00"_s;
        QTest::newRow("shift: negative text") << u"shift"_s << u"\" -200 \""_s << u"800.00"_s;
        QTest::newRow("shift: nan text") << u"shift"_s << u"\"nan\""_s << u"1000.00"_s;
        QTest::newRow("shift: inf text") << u"shift"_s << u"\"inf\""_s << u"1000.00"_s;
        QTest::newRow("shift: words") << u"shift"_s << u"\"many\""_s << u"1000.00"_s;

        QTest::newRow("calculation: decimal text") << u"calculation"_s << u"\"150.50\""_s << u"150.50"_s;
        QTest::newRow("calculation: nan text") << u"calculation"_s << u"\"nan\""_s << u"0.00"_s;
        QTest::newRow("calculation: inf text") << u"calculation"_s << u"\"-inf\""_s << u"0.00"_s;
        QTest::newRow("calculation: infinity text") << u"calculation"_s << u"\"Infinity\""_s << u"0.00"_s;

        QTest::newRow("line: plain") << u"line"_s << u"2"_s << u"25.00"_s;
        QTest::newRow("line: nan quantity") << u"line"_s << u"nan"_s << kRefused;
        QTest::newRow("line: infinite quantity") << u"line"_s << u"inf"_s << kRefused;
        QTest::newRow("line: overflowing quantity") << u"line"_s << u"1e308"_s << kRefused;

        QTest::newRow("promptpay: mobile") << u"promptpay"_s << u"0812345678"_s << u"valid"_s;
        QTest::newRow("promptpay: no leading 0") << u"promptpay"_s << u"8123456789"_s << kRefused;
        QTest::newRow("promptpay: nine digits") << u"promptpay"_s << u"081234567"_s << kRefused;

        QTest::newRow("words: an amount") << u"words"_s << u"21.5"_s << u"ยี่สิบเอ็ดบาทห้าสิบสตางค์"_s;
        QTest::newRow("words: a trillion") << u"words"_s << u"1e12"_s << u"หนึ่งล้านล้านบาทถ้วน"_s;
        QTest::newRow("words: beyond the satang range") << u"words"_s << u"1e17"_s << kRefused;
        QTest::newRow("words: far beyond, negative") << u"words"_s << u"-1e300"_s << kRefused;
        QTest::newRow("words: nan") << u"words"_s << u"nan"_s << kRefused;
        QTest::newRow("words: infinity") << u"words"_s << u"inf"_s << kRefused;
    }

    void readings()
    {
        QFETCH(QString, reader);
        QFETCH(QString, input);
        QFETCH(QString, expected);

        QString read;
        if (reader == u"shift")
            read = expectedCash(input);
        else if (reader == u"calculation")
            read = calculatedTotal(input);
        else if (reader == u"line")
            read = localTotal(input);
        else if (reader == u"promptpay")
            read = promptPayPhone(input);
        else
            read = bahtWords(input);
        QCOMPARE(read, expected);
    }
};

QTEST_GUILESS_MAIN(TstMoneyReadings)
#include "tst_money_readings.moc"
