#pragma once
// The frame of a server-computed report page, shared by the cost and profit and the purchase
// expense reports and those after them: the title bar (apps menu, the workbook download while
// the table is shown, the chart/table switch), the body by state (spinner, failure panel,
// "ไม่มีข้อมูล", or the scrolling page), and the filter card of grouping and period. A view on a
// ReportFilters state; the page's own cards come from fillPage().
#include "providers/reports/report_state.h"
#include "widgets/charts/report_view_bar.h"

#include <QCoroTask>
#include <QWidget>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppScope;
}

class GroupedReportPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupedReportPage)

protected:
    // Takes `state` as its child: it lives as long as the page.
    GroupedReportPage(core::AppScope &scope, ReportFilters *state, const QString &title, QWidget *parent);

    ReportFilters &filters() const { return m_state; }
    // The failure panel shown while no report is held; its retry button runs the load.
    virtual QWidget *failurePanel(const QString &errorText) = 0;
    // The cards under the filter card.
    virtual void fillPage(QVBoxLayout *column) = 0;
    // The workbook written on a worker.
    virtual QCoro::Task<FileOutcome> exportWorkbook(const QString &shopName) = 0;

    // Rebuilds the body from the state.
    void refresh();
    // A button labelled "ลองใหม่" with a refresh icon that reloads.
    QPushButton *retryButton(QWidget *parent);

private:
    QCoro::Task<void> _selectDateRange();
    void _downloadExcel();
    QWidget *filterCard();

    core::AppScope &m_scope;
    ReportFilters &m_state; // a child of this page
    reportkit::ViewBar m_bar;
    QStackedWidget *m_faces = nullptr;
    QWidget *m_page = nullptr;
};

// A grouped report page over its own kind of state: it makes the state, keeps it as that kind
// and writes the state's workbook.
template <typename State> class GroupedReportPageOf : public GroupedReportPage
{
public:
    State &state() { return m_state; }

protected:
    GroupedReportPageOf(core::AppScope &scope, const QString &title, QWidget *parent)
        : GroupedReportPage(scope, new State, title, parent)
        , m_state(static_cast<State &>(filters()))
    {
    }

    QCoro::Task<FileOutcome> exportWorkbook(const QString &shopName) override
    {
        return m_state.exportWorkbook(shopName);
    }

    State &m_state; // a child of this page
};

class QColor;
class QLabel;

namespace reportkit {

// The start of a grouped report's failure panel: a stretch, then `icon` at 64 px in `color` and
// `title` in the title look, both centred; the panel's further rows go into `column`.
QWidget *startFailurePanel(const QString &icon, const QColor &color, const QString &title, QVBoxLayout **column);
// The failure's text in `variant` (named "reportErrorText"), centred and wrapped.
QLabel *failureText(const QString &text, const QString &variant, QWidget *panel);

} // namespace reportkit
