#pragma once
// Reading and writing the date and time forms the server and the screens use. A text with a zone
// ("Z", "+07:00", "+0700", "-05") is a UTC instant and is returned in UTC; a text without one is
// the shop's wall-clock time (core::Clock's zone, never the machine's). Dates sent as parameters
// and every display form are the shop's calendar dates and times. Years are Gregorian unless
// buddhistYear() is asked for.
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace datetime {

// Parses "yyyy-MM-dd", or a date and a time joined by "T" or a blank: "HH:mm", "HH:mm:ss" and
// "HH:mm:ss.f" with 1 to 9 fraction digits (kept to the millisecond, cut), then an optional zone.
// A date alone is the shop's midnight. Anything else gives an invalid QDateTime.
// The common forms are read without the general pattern, with the same results.
QDateTime parseIso(const QString &text);
// The same of UTF-8 bytes (a record's text read straight from an answer).
QDateTime parseIso(QByteArrayView utf8);
// The reading by the general pattern alone; tests hold parseIso's quick reading against it.
QDateTime parseIsoByPattern(const QString &text);

// "yyyy-MM-ddTHH:mm:ss.zzzZ" of the instant in UTC; empty for an invalid time.
QString toIsoUtc(const QDateTime &time);
// "yyyy-MM-ddTHH:mm:ss.zzz" in the shop's time, without a zone; empty for an invalid time.
QString toIsoLocal(const QDateTime &time);
// "yyyy-MM-dd" of the shop's calendar date; empty when invalid.
QString toDateParam(const QDate &date);
QString toDateParam(const QDateTime &time);

// Display forms in the shop's time: "dd/MM/yyyy", "HH:mm" and "dd/MM/yyyy HH:mm" (Gregorian years).
QString formatDate(const QDateTime &time);
QString formatDate(const QDate &date);
QString formatTime(const QDateTime &time);
QString formatDateTime(const QDateTime &time);

// The Buddhist-era year of a date (Gregorian + 543); 0 for an invalid date.
int buddhistYear(const QDate &date);

} // namespace datetime
