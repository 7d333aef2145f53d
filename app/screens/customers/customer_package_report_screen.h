#pragma once
// The back-office report of the promotion packages customers hold ("รายการแพ็คเกจ") and of the
// uses of their rights ("ประวัติการใช้สิทธิ์"): each tab with its filter dialog, filter summary,
// cards, paging and a detail dialog loaded on a tap. Route "/customer-package-report".
#include "core/test_access.h"
#include "providers/customers/customer_package_report_state.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class CustomerPackageReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerPackageReportScreen)

public:
    explicit CustomerPackageReportScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~CustomerPackageReportScreen() override;

    CustomerPackageReportState &state() { return m_state; }
    // The cards of a tab as laid out now (0 packages, 1 usage log).
    QList<QWidget *> cards(int tab) const;

private:
    friend struct testseam::Access<CustomerPackageReportScreen>;

    void _showFilterDialog();
    QCoro::Task<void> _onRefresh();
    QCoro::Task<void> _showPackageDetailDialog(qint64 packageId);
    QCoro::Task<void> _showUsageLogDetailDialog(qint64 usageLogId);
    struct TabView;
    // What one tab shows now.
    struct TabFacts
    {
        bool loading;
        std::optional<QString> error;
        QString summary;
        bool empty;
        std::optional<QJsonObject> pagination;
        int page;
    };
    // The summary, the face, the cards (`fill` adds them to the list widget) and the paging bar.
    void showTab(TabView &view, const TabFacts &facts, const std::function<void(QWidget *)> &fill);
    void _onTabChanged(int index);
    void run(QCoro::Task<void> task);
    void rebuild();
    // One tab's rows, each a card that `card` makes from the row and the list widget.
    template <class Tab, class Card> void showRows(int index, const Tab &tab, const QString &summary, Card card);
    // Fetches a detail behind the progress and shows it in the dialog `make` builds.
    template <class Detail>
    QCoro::Task<void> showDetail(
        std::function<QCoro::Task<Detail>()> fetch, std::function<QDialog *(const Detail &)> make);
    QWidget *packageCard(const QJsonObject &row, QWidget *parent);
    QWidget *usageLogCard(const CustomerPackageUsageLog &log, QWidget *parent);
    TabView *buildTab(int index, const QString &name, const QString &emptyText);
    void showFailure(const QString &text);

    core::AppScope &m_scope;
    CustomerPackageReportState m_state;
    QTabWidget *m_tabs = nullptr;
    QToolButton *m_filterButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    std::unique_ptr<TabView> m_views[2];
    QPointer<QDialog> m_dialog;
};
