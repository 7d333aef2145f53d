#pragma once
// The purchase-tax report ("/purchase-tax-report"): the tax report's page on the period's
// purchase orders, with the server's totals.
#include "screens/reports/tax_report_screen.h"

class PurchaseTaxReportScreen final : public TaxReportScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseTaxReportScreen)

public:
    explicit PurchaseTaxReportScreen(core::AppScope &scope, QWidget *parent = nullptr);
};
