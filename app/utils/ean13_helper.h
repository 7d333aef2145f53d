#pragma once
// The 13-digit weight barcode of a weighed item's price label (prefix, the last five digits of
// the product's barcode, the weight in whole grams, the EAN-13 check digit) and the EAN-13 check
// digit, validity test and the texts shown on labels and in the log. Plain functions.
#include <QString>

class EAN13Helper final
{
public:
    EAN13Helper() = delete;

    // The largest weight a weight barcode carries, in grams (99.999 kg).
    static constexpr qint64 kMaxGrams = 99'999;

    // prefix (padded or cut to 2) + product code + weight code + check digit. Throws AppError when
    // the prefix holds a character other than a digit.
    static QString generateWeightBarcode(const QString &productBarcode, const QString &prefix, double weightKg);
    // The GS1 modulo-10 check digit of a 12-digit code. Throws AppError for another length or a
    // character other than a digit.
    static int calculateChecksum(const QString &code);
    static bool isValidEAN13(const QString &code);
    // "1.500 กก."
    static QString formatWeight(double weightKg);
    // A several-line description of a weight barcode for the log.
    static QString debugBarcode(const QString &code);

    // The weight in whole grams, halves away from zero, not clamped; 0 for a weight that is not a
    // finite number.
    static qint64 wholeGrams(double weightKg);

private:
    // The last five digits of the barcode's digits, padded with "0" on the left.
    static QString _extractProductCode(const QString &productBarcode);
    // The whole grams, at most 99999, as five digits.
    static QString _formatWeightCode(double weightKg);
};
