#pragma once
// What the customer detail decides about the customer's credit wallet: one page of its
// transactions at a time (asked again while one loads, nothing is sent; a later page is appended
// to the answer kept), the failure as the tab shows it, and which page scrolling near the end
// asks for. The customer's record and points stay with the application-wide CustomerProvider.
// Owned by the customer detail screen.
#include "core/change_notifier.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

class CustomerProvider;

class CustomerDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDetailState)

public:
    CustomerDetailState(CustomerProvider &customers, qint64 customerId, QObject *parent = nullptr);

    bool isLoadingCredit() const { return m_creditLoading; }
    // "ไม่สามารถโหลดประวัติ Credit Balance: " and the failure's text.
    const std::optional<QString> &creditError() const { return m_creditError; }
    // The kept answer's transactions, in the order shown.
    QJsonArray creditTransactions() const;
    // The page after the last one loaded, while nothing loads and the answer's pagination has one.
    std::optional<int> nextCreditPage() const;

    // One page of the wallet's transactions (dropped while one is loading); later pages are appended.
    QCoro::Task<void> _loadCreditTransactions(int page = 1);

private:
    CustomerProvider &m_customers;
    qint64 m_customerId;
    std::optional<QJsonObject> m_creditAnswer;
    bool m_creditLoading = false;
    std::optional<QString> m_creditError;
    int m_creditPage = 1;
};
