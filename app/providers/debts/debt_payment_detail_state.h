#pragma once
// The state of one debt payment's detail: the payment record (only the latest load's answer is
// taken), the customer of the first sale it paid, and the payment's A4 receipt, one at a time.
// Owned by the screen.
#include "core/change_notifier.h"
#include "models/customers/customer.h"
#include "providers/shared/latest_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <optional>

class SalesProvider;
class SettingsProvider;

class DebtPaymentDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtPaymentDetailState)

public:
    enum class Face { loading, failed, missing, shown };

    DebtPaymentDetailState(qint64 paymentId, SalesProvider &sales, SettingsProvider &shop, QObject *parent = nullptr);

    qint64 paymentId() const { return m_id; }
    const std::optional<QJsonObject> &record() const { return m_record; }
    const std::optional<Customer> &customer() const { return m_customer; }
    bool isLoading() const { return m_loading; }
    bool isLoadingCustomer() const { return m_loadingCustomer; }
    bool isPrinting() const { return m_printing; }
    const std::optional<QString> &error() const { return m_error; }
    Face face() const;
    QString title() const; // "ใบเสร็จรับเงิน #" and the id
    QString receiptFileName() const;

    // Loads the record, then the customer of its first sale.
    QCoro::Task<void> load();

    // One receipt at a time: false while another is made.
    bool beginPrint();
    void endPrint();
    QCoro::Task<QByteArray> receiptPdf(QString assetRoot) const;

private:
    QCoro::Task<void> loadCustomer(quint64 ticket);

    qint64 m_id;
    QPointer<SalesProvider> m_sales;
    QPointer<SettingsProvider> m_shop;
    std::optional<QJsonObject> m_record;
    std::optional<Customer> m_customer;
    bool m_loading = true;
    bool m_loadingCustomer = false;
    bool m_printing = false;
    std::optional<QString> m_error;
    LatestRequest m_latest;
};
