#pragma once
// The application-wide door of the sales history and debt screens to the shop server's sales and
// debts: it holds one SaleService and one DebtService and passes each call through, keeping no records, flags or errors
// of its own (it never notifies). Lives as long as the application.
#include "core/change_notifier.h"
#include "services/debts/debt_service.h"
#include "services/sales/sale_service.h"
#include "services/storage/pending_write_store.h"

#include <QList>

#include <QCoroTask>
#include <optional>

class SalesProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesProvider)

public:
    explicit SalesProvider(QObject *parent = nullptr);

    QCoro::Task<PaginationResponse<Sale>> getSales(std::optional<QString> billNumber, int page, int pageSize,
        std::optional<QString> startDate = std::nullopt, std::optional<QString> endDate = std::nullopt,
        std::optional<qint64> userId = std::nullopt);
    QCoro::Task<Sale> getSaleById(qint64 id);
    QCoro::Task<Sale> assignCustomerToSale(qint64 customerId, qint64 saleId);
    QCoro::Task<QJsonObject> getDebts(int page, DebtQuery filters = {});
    QCoro::Task<QJsonObject> getDebtSaleById(qint64 saleId);
    // One payment action of the debt (or debts): its key and body are kept on the device from
    // here until a definite answer, and the same payment started again meanwhile (a second tap,
    // after a time-out or a restart) sends the kept body with the kept key, so it is recorded
    // once. Another payment touching a debt whose kept payment waits is refused (WriteFailure,
    // refused, PendingWriteStore::keptFirstText()) until that one is settled; so is a second
    // start while its request runs.
    QCoro::Task<QJsonObject> createDebtPayment(int paymentType, double amount, double totalAmount,
        std::optional<qint64> saleId = std::nullopt, std::optional<QList<qint64>> saleIds = std::nullopt);
    // Sends the kept payment of the slot again as it was kept; fails (refused) when none is kept
    // or its request runs.
    QCoro::Task<QJsonObject> resendDebtPayment(QString slot);
    // The kept-write slot of a debt payment body: "debt_payment:" + its sale ids in order.
    static QString debtPaymentSlot(const QJsonObject &body);
    // The kept debt payments that pay the debt (every kept one without an id), oldest first.
    static QList<PendingWrite> keptDebtPayments(std::optional<qint64> debtId = std::nullopt);
    // The sale ids a kept debt payment pays.
    static QList<qint64> debtIdsOf(const PendingWrite &write);
    QCoro::Task<QJsonObject> getDebtPayments(int page, std::optional<int> paymentType = std::nullopt,
        std::optional<QString> startDate = std::nullopt, std::optional<QString> endDate = std::nullopt);
    QCoro::Task<QJsonObject> getDebtPaymentById(qint64 paymentId);

    SaleService &service() { return m_service; }

private:
    QCoro::Task<QJsonObject> sendDebtPayment(PendingWrite write);

    SaleService m_service;
    DebtService m_debts;
};
