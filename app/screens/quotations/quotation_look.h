#pragma once
// How the quotation screens show a state and a validity date: the badge of a status (its label
// in its colour on a pale ground: grey, blue, green, red, orange) and the colour of the validity
// line (red once expired, green before); the labels the quotation screens share.
#include "models/quotations/quotation.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace quotationlook {

QColor statusColour(QuotationStatus status);
QLabel *statusBadge(QuotationStatus status, QWidget *parent);
QColor validityColour(const Quotation &quotation);
// "N/A" for a quotation the server has not numbered.
QString numberText(const Quotation &quotation);
// "dd/MM/yyyy HH:mm" of the creation time; "-" without one.
QString createdText(const Quotation &quotation);

// A label of plain text in the theme's `variant`.
QLabel *plainLabel(const QString &text, const QString &variant, QWidget *parent);

} // namespace quotationlook
