#pragma once
// The sections of a recorded sale's body and the plain-text label the sales screens share.
#include "models/sales/sale.h"

#include <QSet>
#include <QString>

class QLabel;
class QWidget;

namespace saledetail {
// A plain-text, wrapping label in a look of the theme; shared by the sales screens.
QLabel *text(
    const QString &value, QWidget *parent, const QString &variant = QString(), const QString &tone = QString());
// The sections of the body, built from the sale.
QWidget *header(const Sale &sale, QWidget *parent);
QWidget *customer(const Sale &sale, QWidget *parent);
QWidget *items(const Sale &sale, const QSet<qint64> &weighed, QWidget *parent);
QWidget *payments(const Sale &sale, QWidget *parent);
QWidget *summary(const Sale &sale, double vatRate, QWidget *parent);
} // namespace saledetail
