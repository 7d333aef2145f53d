#pragma once
// The report of lots expiring within a chosen number of days ("/expiration-report"): the
// server's count and window in a summary panel over a table of the lots, each row coloured by its
// days left (the server's count when it gives one). Changes nothing; the report lives in the lots
// holder.
#include <QCoroTask>
#include <QWidget>

class PageScaffold;
class ProductExpirationProvider;
class QComboBox;
class QLabel;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class ExpiryReportModel;

namespace core {
class AppScope;
}

class ExpirationReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpirationReportScreen)

public:
    explicit ExpirationReportScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ExpirationReportScreen() override;

    int days() const { return m_days; }
    ExpiryReportModel *model() const { return m_model; }

private:
    QCoro::Task<void> _loadReport();
    void _onDaysChanged(int days);
    void refresh();
    void run(QCoro::Task<void> task);

    ProductExpirationProvider &m_lots;
    int m_days = 7;
    PageScaffold *m_scaffold = nullptr;
    QComboBox *m_picker = nullptr;
    QStackedWidget *m_faces = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_window = nullptr;
    QTableView *m_table = nullptr;
    ExpiryReportModel *m_model = nullptr;
};
