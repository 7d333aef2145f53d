#pragma once
// The texts of the counter's two stock views, worked out from the stock levels map of one product
// (the server's "/products/{id}/stock-levels" data with the list entry's "cost", "price" and
// "stock_status" added): the stock view's alert and the rows of the fuller per-location dialog.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace stockview {

struct Line
{
    QString label; // empty for a line of running text
    QString value;
    bool bold = false;
    friend bool operator==(const Line &, const Line &) = default;
};

// A number with two decimals; any other value read as a decimal text, 0 when that fails.
QString formatNumber(const QJsonValue &value);
double readDecimal(const QJsonValue &value);
// The total as a number, or else its text read as a whole number; 0 when unreadable ("4.5" is 0).
double readTotal(const QJsonValue &value);
// A value shown as the server sent it: texts as they are, whole numbers without decimals.
QString shownValue(const QJsonValue &value);
// "dd/MM/yyyy HH:mm" in the zone the text carries, without conversion; an unreadable text as it is.
QString formatDateTime(const QString &text);

// The stock view's status words ("in_stock" → "มีสต็อก"; "normal" stays "normal").
QString alertStatusText(const QString &status);
// The per-location dialog's status words, of the lower-cased status ("normal" → "ปกติ").
QString levelsStatusText(const QString &status);

QString productName(const QJsonObject &levels); // "N/A" when absent
QJsonArray stockLevels(const QJsonObject &levels);
QString locationName(const QJsonObject &location); // "N/A" when absent

// The stock view's alert under its title, line by line.
QList<Line> alertLines(const QJsonObject &levels);
// The location text at the end of that alert.
QString alertLocationText(const QJsonArray &stockLevels);
// The information rows of the per-location dialog.
QList<Line> levelsInfoRows(const QJsonObject &levels);

} // namespace stockview
