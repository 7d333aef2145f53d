/*
 * Computes, checks and appends EAN-13 check digits. Both ways of building a code go through
 * checkDigit(), whose -1 for bad input becomes an empty string.
 */
#include "ean13.h"

namespace standin {

namespace {

bool allDigits(QStringView text)
{
    for (QChar c : text) {
        // Compared with ASCII digits because QChar::isDigit() would also accept digits of other
        // scripts.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

int Ean13::checkDigit(QStringView twelveDigits)
{
    if (twelveDigits.size() != 12 || !allDigits(twelveDigits))
        return -1;
    // Digits in odd positions (1st, 3rd, ...) weigh 1, even positions weigh 3.
    int sum = 0;
    for (qsizetype i = 0; i < 12; ++i) {
        const int digit = twelveDigits[i].unicode() - u'0';
        sum += (i % 2 == 0) ? digit : 3 * digit;
    }
    // For 123456789012 the sum is 26 + 3 * 22 = 92, so the digit is 8. The outer remainder turns
    // 10 into 0.
    return (10 - sum % 10) % 10;
}

bool Ean13::isValid(QStringView code)
{
    if (code.size() != 13 || !allDigits(code))
        return false;
    return checkDigit(code.first(12)) == code[12].unicode() - u'0';
}

QString Ean13::complete(QStringView twelveDigits)
{
    const int check = checkDigit(twelveDigits);
    if (check < 0)
        return {};
    return twelveDigits.toString() + QChar(u'0' + check);
}

QString Ean13::fromNumber(QStringView prefix3, qint64 number)
{
    if (prefix3.size() != 3 || number < 0 || number > 999'999'999)
        return {};
    // Zero padding keeps the length at twelve: "200" and 42 give 200000000042, completed to
    // 2000000000428.
    return complete(QString(prefix3.toString() + QStringLiteral("%1").arg(number, 9, 10, QChar(u'0'))));
}

} // namespace standin
