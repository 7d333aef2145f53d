#pragma once
// EAN-13 arithmetic for the stand-in's seeded catalogue: check digits, validation, code building.
#include <QString>
#include <QStringView>

namespace standin {

class Ean13 final
{
public:
    Ean13() = delete;

    // The check digit (0-9) of twelve leading digits, or -1 when the text is not twelve digits.
    static int checkDigit(QStringView twelveDigits);
    // True for thirteen digits whose last one is the check digit of the first twelve.
    static bool isValid(QStringView code);
    // The full thirteen-digit code for twelve leading digits; empty when they are not twelve digits.
    static QString complete(QStringView twelveDigits);
    // The code built from a three-digit prefix and a running number (up to 9 digits, zero-padded).
    static QString fromNumber(QStringView prefix3, qint64 number);
};

} // namespace standin
