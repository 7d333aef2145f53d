#pragma once
// What the sale detail decides and asks for: the sale read from the server (with its loading and
// failure), which products of its lines are weighed (from the stored catalogue), the reprint of
// its receipt (one at a time) and the customer attached to a sale recorded without one, with the
// message that ends it. Owned by the sale detail screen.
#include "core/change_notifier.h"
#include "models/customers/customer.h"
#include "models/sales/sale.h"
#include "providers/sales/sale_reprint.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

class PrintSettingsProvider;
class PrinterProvider;
class SalesProvider;
class SettingsProvider;

class SaleDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleDetailState)

public:
    SaleDetailState(SalesProvider &sales, qint64 saleId, QObject *parent = nullptr);

    const std::optional<Sale> &sale() const { return m_sale; }
    bool isLoading() const { return m_loading; }
    bool isPrinting() const { return m_printing; }
    // "Failed to load sale details: " and the failure's text.
    const std::optional<QString> &error() const { return m_error; }
    const QSet<qint64> &weighedProducts() const { return m_weighed; }

    QCoro::Task<void> _loadSaleDetails();
    // The receipt printed again with the shop's print settings; none while one prints or without
    // a sale (the notice then says nothing).
    QCoro::Task<SaleReprint::Notice> _printReceipt(QPointer<PrintSettingsProvider> printSettings,
        QPointer<PrinterProvider> printers, QPointer<SettingsProvider> settings);
    // Attaches the customer, reads the sale again and says so, with the points the sale earned
    // them; a failure reads "เกิดข้อผิดพลาด: " and its text. Without a sale id nothing is asked.
    QCoro::Task<Outcome> _assignCustomerToSale(Customer customer);

private:
    SalesProvider &m_sales;
    const qint64 m_saleId;
    std::optional<Sale> m_sale;
    bool m_loading = true;
    bool m_printing = false;
    std::optional<QString> m_error;
    QSet<qint64> m_weighed;
};
