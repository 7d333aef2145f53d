/*
 * Keeps a report page in step with its ReportFilters state. The bar, the filter card and the retry
 * button only change the state or start a coroutine; the state's changed signal then runs
 * refresh(), which picks one face of the stack. The report face is built from scratch each time,
 * with fillPage() adding the derived page's cards.
 */
#include "widgets/charts/grouped_report_page.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/charts/report_filter_kit.h"
#include "widgets/charts/report_kit.h"
#include "widgets/dialogs/date_range_picker_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("GroupedReportPage");

// The values are the faces' indexes in m_faces, so the constructor must insert them in this order.
enum Face { spinner, failure, noReport, page };

} // namespace

GroupedReportPage::GroupedReportPage(core::AppScope &scope, ReportFilters *state, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(*state)
{
    // The state must not be null: m_state is already bound to it by now.
    state->setParent(this);
    m_bar = reportkit::makeViewBar(this, title);
    connect(m_bar.download, &QToolButton::clicked, this, &GroupedReportPage::_downloadExcel);
    connect(m_bar.toggle, &QToolButton::clicked, &m_state, &ReportFilters::toggleView);

    m_faces = new QStackedWidget(m_bar.scaffold->body());
    m_bar.scaffold->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    m_bar.scaffold->bodyLayout()->addWidget(m_faces);
    auto *spin = new QWidget;
    auto *spinColumn = new QVBoxLayout(spin);
    spinColumn->addStretch();
    auto *indicator = new BusyIndicator(QColor(AppTheme::kPrimary), 36, spin);
    indicator->setObjectName(QStringLiteral("reportSpinner"));
    spinColumn->addWidget(indicator, 0, Qt::AlignCenter);
    spinColumn->addStretch();
    m_faces->insertWidget(spinner, spin);
    // An empty widget holds the index until refresh() puts a real panel there; failurePanel() is
    // pure virtual and cannot be called from this constructor.
    m_faces->insertWidget(failure, new QWidget);
    m_faces->insertWidget(noReport, reportkit::centredText(QStringLiteral("ไม่มีข้อมูล"), QStringLiteral("noReportText")));
    m_page = new QWidget;
    m_faces->insertWidget(page, m_page);

    connect(&m_state, &ReportFilters::changed, this, &GroupedReportPage::refresh);
    connect(&m_state, &ReportFilters::reloadFailed, this,
        [this](const QString &message) { core::showSnack(this, message, core::SnackBarHost::Kind::Error); });
    // Waiting for the first show lets the derived class finish constructing, since refresh() may
    // call its fillPage() or failurePanel().
    reportkit::onFirstShow(this, [this] {
        refresh();
        core::runDetached(m_state.load(), kOwner);
    });
}

QPushButton *GroupedReportPage::retryButton(QWidget *parent)
{
    auto *retry = new QPushButton(QStringLiteral("ลองใหม่"), parent);
    retry->setObjectName(QStringLiteral("reportRetryButton"));
    retry->setIcon(
        CustomIcons::materialIcon(QStringLiteral("refresh"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(retry, &QPushButton::clicked, this, [this] { core::runDetached(m_state.load(), kOwner); });
    return retry;
}

void GroupedReportPage::refresh()
{
    const bool chart = m_state.showChart();
    m_bar.show(chart, QStringLiteral("bar_chart"));
    // Loading is tested first, so the spinner also covers a report that is already held.
    if (m_state.isLoading()) {
        m_faces->setCurrentIndex(spinner);
        return;
    }
    // An error takes over the body only while no report is held; otherwise the held report stays
    // on view.
    if (!m_state.hasReport() && !m_state.errorText().isEmpty()) {
        // The new panel goes in before the old one leaves, so the faces behind keep their indexes
        // afterwards. The old one is deleted later because its own retry button may have led here
        // and still be handling its click.
        QWidget *old = m_faces->widget(failure);
        m_faces->insertWidget(failure, failurePanel(m_state.errorText()));
        m_faces->removeWidget(old);
        old->deleteLater();
        m_faces->setCurrentIndex(failure);
        return;
    }
    if (!m_state.hasReport()) {
        m_faces->setCurrentIndex(noReport);
        return;
    }
    QVBoxLayout *column = nullptr;
    QScrollArea *area = reportkit::scrollingColumn(&column);
    area->setObjectName(QStringLiteral("reportPage"));
    column->addWidget(filterCard());
    fillPage(column);
    column->addStretch();
    reportkit::replaceStackPage(m_faces, page, m_page, area);
}

QWidget *GroupedReportPage::filterCard()
{
    const reportkit::FilterCard card = reportkit::makeFilterCard(
        ReportFilters::groupings(), &ReportFilters::groupingLabel, m_state.groupBy(), m_state.periodText(), &m_state,
        [state = &m_state](const QString &value) { state->setGroupBy(value); },
        [this] { core::runDetached(_selectDateRange(), kOwner); });
    return card.holder;
}

QCoro::Task<void> GroupedReportPage::_selectDateRange()
{
    // The page may be closed while the dialog is open, so the guard is taken before the wait and
    // tested before m_state is touched. No picked range leaves the period as it was.
    auto alive = core::aliveGuard(this);
    const DateRange initial { m_state.startDate().date(), m_state.endDate().date() };
    const std::optional<DateRange> picked
        = co_await DateRangePickerDialog::pick(this, initial, ReportFilters::earliestDay(), core::Clock::today());
    if (!alive || !picked)
        co_return;
    m_state.setPeriod(picked->first, picked->second);
}

void GroupedReportPage::_downloadExcel()
{
    // The export is passed as a function, not as a started task, so the shop name is read and the
    // workbook begun only when exportAside() calls it.
    reportkit::exportAside(
        this, m_bar.download, [this] { return exportWorkbook(reportkit::workbookShopName(m_scope)); });
}

namespace reportkit {

// The panel has no parent until refresh() inserts it into the stack, which then owns it. Only the
// upper stretch is added here: the caller adds a closing one after its rows if the block is to sit
// in the middle. `column` is written unchecked and must not be null.
QWidget *startFailurePanel(const QString &icon, const QColor &color, const QString &title, QVBoxLayout **column)
{
    auto *panel = new QWidget;
    *column = new QVBoxLayout(panel);
    (*column)->addStretch();
    auto *picture = new QLabel(panel);
    picture->setPixmap(CustomIcons::materialIcon(icon, 64, color));
    (*column)->addWidget(picture, 0, Qt::AlignCenter);
    (*column)->addWidget(label(title, QStringLiteral("title"), panel), 0, Qt::AlignCenter);
    return panel;
}

QLabel *failureText(const QString &text, const QString &variant, QWidget *panel)
{
    QLabel *error = label(text, variant, panel);
    error->setObjectName(QStringLiteral("reportErrorText"));
    error->setAlignment(Qt::AlignCenter);
    // Wrapping keeps a long message from widening the page.
    error->setWordWrap(true);
    return error;
}

} // namespace reportkit
