#include "utils/thai_baht_text.h"

#include "utils/number_format.h"

#include <cmath>
#include <limits>
#include <string>

namespace thaitext {

namespace {

const QString kDigits[] = { QString(), QStringLiteral("หนึ่ง"), QStringLiteral("สอง"), QStringLiteral("สาม"),
    QStringLiteral("สี่"), QStringLiteral("ห้า"), QStringLiteral("หก"), QStringLiteral("เจ็ด"), QStringLiteral("แปด"),
    QStringLiteral("เก้า") };
const QString kPlaces[] = { QString(), QStringLiteral("สิบ"), QStringLiteral("ร้อย"), QStringLiteral("พัน"),
    QStringLiteral("หมื่น"), QStringLiteral("แสน") };
const QString kMillion = QStringLiteral("ล้าน");
constexpr quint64 kMillionValue = 1000000;

// Below one million; `afterMore` when digits stand before this group (a lone unit 1 is then
// "เอ็ด", as in หนึ่งล้านเอ็ด).
QString belowMillion(quint64 number, bool afterMore)
{
    const QString digits = QString::number(number);
    const qsizetype length = digits.size();
    QString words;
    for (qsizetype i = 0; i < length; ++i) {
        const int digit = digits.at(i).digitValue();
        const qsizetype place = length - 1 - i;
        if (digit == 0)
            continue;
        if (place == 1 && digit == 1)
            words += kPlaces[1];
        else if (place == 1 && digit == 2)
            words += QStringLiteral("ยี่สิบ");
        else if (place == 0 && digit == 1 && (length >= 2 || afterMore))
            words += QStringLiteral("เอ็ด");
        else
            words += kDigits[digit] + kPlaces[place];
    }
    return words;
}

QString spell(quint64 number, bool afterMore)
{
    if (number < kMillionValue)
        return belowMillion(number, afterMore);
    // The millions are spelled like any number, then "ล้าน", then what is below a million.
    const quint64 millions = number / kMillionValue;
    return spell(millions, afterMore) + kMillion + belowMillion(number % kMillionValue, true);
}

std::string wordlessAmount(double amount)
{
    return "the amount " + QString::number(amount).toStdString() + " cannot be written in Thai words";
}

} // namespace

QString convertToThaiText(qint64 number)
{
    if (number == 0)
        return QStringLiteral("ศูนย์");
    if (number < 0)
        return QStringLiteral("ลบ") + spell(0 - quint64(number), false);
    return spell(quint64(number), false);
}

QString numberToThaiText(double amount)
{
    if (!std::isfinite(amount))
        throw std::runtime_error(wordlessAmount(amount));
    // Whole satang first: 1.995 is 2.00, never one baht and a hundred satang.
    const qint64 satangTotal = numfmt::toSatang(amount);
    // Beyond what whole satang can hold the count is clamped: no words rather than another number's.
    if (satangTotal == std::numeric_limits<qint64>::max() || satangTotal == std::numeric_limits<qint64>::min())
        throw std::runtime_error(wordlessAmount(amount));
    const quint64 magnitude = satangTotal < 0 ? 0 - quint64(satangTotal) : quint64(satangTotal);
    const quint64 baht = magnitude / 100;
    const quint64 satang = magnitude % 100;
    QString words = satangTotal < 0 ? QStringLiteral("ลบ") : QString();
    words += (baht == 0 ? QStringLiteral("ศูนย์") : spell(baht, false)) + QStringLiteral("บาท");
    if (satang < 1)
        return words + QStringLiteral("ถ้วน");
    return words + spell(satang, false) + QStringLiteral("สตางค์");
}

QString documentTotalInWords(double amount)
{
    if (amount < 0)
        throw std::runtime_error(wordlessAmount(amount));
    return numberToThaiText(amount);
}

} // namespace thaitext
