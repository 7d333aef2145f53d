/*
 * Opens the shared tax page on purchases and gives it its own object name.
 */
#include "screens/reports/purchase_tax_report_screen.h"

PurchaseTaxReportScreen::PurchaseTaxReportScreen(core::AppScope &scope, QWidget *parent)
    : TaxReportScreen(scope, TaxReportState::Kind::purchases, parent)
{
    setObjectName(QStringLiteral("PurchaseTaxReportScreen"));
}
