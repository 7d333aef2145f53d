// Dates and money as the server writes them. A date text reads the same by the quick reading (of
// text and of bytes) as by the general pattern, and a read time written back in either form reads
// as the same instant. An amount rounds the same by numbers as through its decimal text, half away
// from zero on both sides of zero, and its text forms (fixed, grouped, baht, satang) agree.
#include "fuzz_support.h"

#include "utils/date_time.h"
#include "utils/number_format.h"

#include <cmath>
#include <cstring>

ORDELO_FUZZ_INIT

namespace {

void checkDate(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    const QDateTime quick = datetime::parseIso(text);
    const QDateTime bytes = datetime::parseIso(QByteArrayView(utf8));
    const QDateTime pattern = datetime::parseIsoByPattern(text);
    fuzz::check(quick.isValid() == pattern.isValid() && quick == pattern, "the quick reading agrees with the pattern",
        text + QStringLiteral(" -> ") + quick.toString(Qt::ISODateWithMs) + QStringLiteral(" / ")
            + pattern.toString(Qt::ISODateWithMs));
    // The byte reading is the text reading of valid UTF-8 only.
    if (QString::fromUtf8(utf8).toUtf8() == utf8)
        fuzz::check(bytes.isValid() == quick.isValid() && bytes == quick, "bytes read as their text", text);
    if (!quick.isValid())
        return;
    fuzz::check(datetime::parseIso(datetime::toIsoUtc(quick)) == quick, "the UTC form reads back", text);
    fuzz::check(datetime::parseIso(datetime::toIsoLocal(quick)) == quick, "the local form reads back", text);
}

QString withoutCommas(QString text)
{
    return text.remove(u',');
}

void checkAmount(double value)
{
    if (!std::isfinite(value))
        return;
    const QString shown = QString::number(value, 'g', 17);
    for (int decimals = 0; decimals <= 9; ++decimals) {
        const double rounded = numfmt::roundTo(value, decimals);
        const double reference = numfmt::roundToText(value, decimals);
        fuzz::check(rounded == reference, "rounding by numbers agrees with the decimal text",
            shown + QStringLiteral(" to ") + QString::number(decimals) + QStringLiteral(": ")
                + QString::number(rounded, 'g', 17) + QStringLiteral(" / ") + QString::number(reference, 'g', 17));
        fuzz::check(numfmt::roundTo(-value, decimals) == -rounded, "rounding is the same on both sides of zero", shown);
        const QString fixed = numfmt::formatFixed(value, decimals);
        fuzz::check(!fixed.startsWith(u'-') || rounded < 0, "a zero is written without a sign", fixed);
        fuzz::check(decimals == 0 ? !fixed.contains(u'.') : fixed.size() - fixed.indexOf(u'.') - 1 == decimals,
            "the fixed form has exactly its decimals", fixed);
        fuzz::check(
            withoutCommas(numfmt::formatGrouped(value, decimals)) == fixed, "the grouped form is the fixed one", shown);
    }
    const QString grouped = numfmt::formatGrouped(std::abs(value), 2);
    const QString baht = numfmt::formatBaht(value);
    fuzz::check(baht == QStringLiteral("฿") + grouped || baht == QStringLiteral("-฿") + grouped, "the baht form",
        shown + QStringLiteral(" -> ") + baht);
    if (std::abs(value) < 1e13)
        fuzz::check(numfmt::toSatang(value) == std::llround(numfmt::roundTo(value, 2) * 100), "whole satang",
            shown + QStringLiteral(" -> ") + QString::number(numfmt::toSatang(value)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    checkDate(input);
    bool ok = false;
    const double typed = QString::fromUtf8(input).trimmed().toDouble(&ok);
    if (ok)
        checkAmount(typed);
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        checkAmount(raw);
    }
    return 0;
}
