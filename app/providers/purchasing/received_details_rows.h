#pragma once
// How the received-details dialog reads the rows the server sends for a received purchase order:
// each row's product, ordered and received quantities, unit price and value received, and the
// sums under the table. A number may come as a JSON number or as a text holding one; anything
// else counts as 0.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace receiveddetails {

double number(const QJsonValue &value);

struct Row
{
    QString productName; // "ไม่ระบุชื่อสินค้า" without one
    QString ordered; // "2" or "1.500 kg"
    QString received;
    double unitPrice = 0;
    double value = 0; // received × unit price
};
Row rowOf(const QJsonObject &row);

// "12.500 รายการ": the received quantities of every row added up.
QString receivedTotalText(const QList<QJsonObject> &rows);

} // namespace receiveddetails
