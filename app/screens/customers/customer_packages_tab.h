#pragma once
// The customer detail's tab of the customer's promotion packages: one card per package (usable or
// not, its expiry, how many rights it holds), and a tap shows the package's rights as the server
// has them now. Shown only when the shop checks promotion packages at the counter.
#include "core/test_access.h"
#include "models/customers/customer_package.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class CustomerPackagesState;
class QLabel;
class QListWidget;
class QStackedWidget;

class CustomerPackagesTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerPackagesTab)

public:
    CustomerPackagesTab(qint64 customerId, QWidget *parent = nullptr);
    ~CustomerPackagesTab() override;

    const QList<CustomerPackage> &packages() const;
    bool isLoading() const;
    const std::optional<QString> &error() const;

    QCoro::Task<void> _loadCustomerPackages();

    // d/M/yyyy of the date as parsed.
    static QString packageDate(const QDateTime &date);
    static bool isExpired(const CustomerPackage &package);

private:
    friend struct testseam::Access<CustomerPackagesTab>;

    QCoro::Task<void> _showPackageDetailDialog(qint64 packageId);
    void rebuild();
    QDialog *buildDetail(const CustomerPackage &package);

    CustomerPackagesState *m_state = nullptr;
    QStackedWidget *m_area = nullptr;
    QLabel *m_errorLabel = nullptr;
    QListWidget *m_list = nullptr;
    QPointer<QDialog> m_detail;
};
