#pragma once
// One customer on tabs: personal and membership data, the points ledger with the manual points
// adjustment, the credit wallet with its transactions and, where the shop uses them, the packages. Opened from the
// customer list with the chosen record; it shows the holder's fresh copy once loaded and reloads after a save in the
// form.
#include "core/test_access.h"
#include "models/customers/customer.h"
#include "providers/customers/customer_detail_state.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <optional>

class KeptWriteBanner;
class CustomerPackagesTab;
class CustomerProvider;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class SettingsProvider;

namespace core {
class AppScope;
}

class CustomerDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDetailScreen)

public:
    CustomerDetailScreen(core::AppScope &scope, Customer customer, QWidget *parent = nullptr);
    ~CustomerDetailScreen() override;

    // The holder's selected customer when there is one, else the record given.
    Customer shownCustomer() const;
    bool hasPackagesTab() const { return m_hasPackagesTab; }
    // The packages tab; null when the shop does not use packages.
    bool isLoadingCredit() const { return m_state->isLoadingCredit(); }
    const std::optional<QString> &creditError() const { return m_state->creditError(); }
    // The kept answer's transactions, in the order shown.
    QJsonArray creditTransactions() const { return m_state->creditTransactions(); }
    int errorSnackCount() const { return m_errorSnackCount; }

    // Whether the shop settings switch the packages tab on (the first "cart_check_promotion_product").
    static bool packagesEnabled(const SettingsProvider &settings);
    // "#000042"; longer ids in full.
    static QString memberCode(qint64 id);

private:
    QCoro::Task<void> _resendKeptPoints();
    friend struct testseam::Access<CustomerDetailScreen>;

    // dd/MM/yyyy HH:mm of the time as parsed; dd/MM/yyyy of a date text, the text itself otherwise.
    static QString _formatDateTime(const QDateTime &time);
    static QString _formatDateFromString(const QString &text);

    QCoro::Task<void> _navigateToEdit();
    // Opens the manual points dialog (not awaited by the button).
    QCoro::Task<void> _showManualPointsDialog();
    void _loadCustomerData();
    void rebuild();
    void rebuildInfo(const Customer &customer);
    void rebuildPoints(const Customer &customer);
    void _onPointsScroll(int value);
    void rebuildCredit(const Customer &customer);
    void _onCreditScroll(int value);
    void showProviderError();

    core::AppScope &m_scope;
    CustomerProvider &m_provider;
    Customer m_customer;
    CustomerDetailState *m_state = nullptr;
    bool m_hasPackagesTab = false;
    std::optional<QString> m_errorShown; // the failure whose snack bar was shown
    int m_errorSnackCount = 0;

    QTabWidget *m_tabs = nullptr;
    QWidget *m_info = nullptr;
    QVBoxLayout *m_infoLayout = nullptr;
    QLabel *m_pointsTotal = nullptr;
    QLabel *m_pointsCount = nullptr;
    QStackedWidget *m_pointsArea = nullptr;
    KeptWriteBanner *m_pointsKept = nullptr;
    bool m_resendingPoints = false;
    QListWidget *m_pointsList = nullptr;
    QPushButton *m_adjust = nullptr;
    QLabel *m_creditBalance = nullptr;
    QStackedWidget *m_creditArea = nullptr;
    QLabel *m_creditErrorLabel = nullptr;
    QListWidget *m_creditList = nullptr;
    CustomerPackagesTab *m_packagesTab = nullptr;
};
