#pragma once
// The package report's dialogs: a package's detail with its rights, a use's detail with the
// products taken, and the two tabs' filter dialogs. The filter dialogs hand their values back
// only through "ใช้งาน" (accepted); "ยกเลิก" changes nothing.
#include "models/customers/customer_package.h"
#include "providers/customers/customer_package_report_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDialog>

class CustomerProvider;
class QComboBox;
class QPushButton;

namespace packagereport {

QDialog *packageDetailDialog(const CustomerPackage &package, const QDateTime &now, QWidget *parent);
QDialog *usageLogDetailDialog(const CustomerPackageUsageLogDetail &detail, QWidget *parent);

// The customer drop-down of both filters: "ทั้งหมด", then the holder's customers by name, kept in
// step with the holder; a chosen customer the holder does not list stays chosen under its id.
class CustomerChoice final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerChoice)

public:
    CustomerChoice(CustomerProvider &customers, std::optional<qint64> chosen, QWidget *parent);
    QComboBox *comboBox() const { return m_box; }
    std::optional<qint64> chosen() const;

private:
    void refill();

    CustomerProvider &m_customers;
    QComboBox *m_box = nullptr;
    std::optional<qint64> m_chosen;
};

} // namespace packagereport

class PackagesFilterDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackagesFilterDialog)

public:
    PackagesFilterDialog(CustomerProvider &customers, PackagesFilter filter, QWidget *parent);

    PackagesFilter chosen() const;

private:
    packagereport::CustomerChoice *m_customer = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_window = nullptr;
    QPushButton *m_apply = nullptr;
};

class UsageLogsFilterDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsageLogsFilterDialog)

public:
    UsageLogsFilterDialog(CustomerProvider &customers, UsageLogsFilter filter, QWidget *parent);

    UsageLogsFilter chosen() const;

private:
    // The calendar from 1 January 2020 to a year after now, on the chosen day or today.
    QCoro::Task<void> _selectStartDate();
    QCoro::Task<void> _selectEndDate();
    QCoro::Task<void> selectDate(bool start);
    void refresh();

    packagereport::CustomerChoice *m_customer = nullptr;
    std::optional<QDate> m_startDate;
    std::optional<QDate> m_endDate;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_endButton = nullptr;
    QPushButton *m_clearStart = nullptr;
    QPushButton *m_clearEnd = nullptr;
    QPushButton *m_apply = nullptr;
};
