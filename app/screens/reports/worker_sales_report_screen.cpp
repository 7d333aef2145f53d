/*
 * Draws the sales of each worker for a chosen period from data held by a shared provider. The
 * screen itself keeps two view flags, chart or table and filter open or closed; the period, report
 * and error live in the provider. User actions change a flag or the provider, and refresh() then
 * rebuilds the page from both. Loads, date picking and the export run as detached coroutines, and
 * the two written here check that the screen still exists before they touch it after a wait.
 */
#include "screens/reports/worker_sales_report_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/reports/worker_sales_report_provider.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/charts/report_filter_kit.h"
#include "widgets/charts/report_kit.h"
#include "widgets/charts/report_table_model.h"
#include "widgets/charts/report_view_bar.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/page_scaffold.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kOwner = QStringLiteral("WorkerSalesReportScreen");

// Opaque ARGB bar colours, taken by position in addChart. With at most ten bars no colour repeats;
// a higher limit there would reuse them from the eleventh bar on.
constexpr QRgb kWorkerColors[] = { 0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0, 0xFFF44336, 0xFF009688, 0xFFFFC107,
    0xFF3F51B5, 0xFFE91E63, 0xFF00BCD4 };

// U+0E3F is the baht sign. The chart takes this function's address for its left labels, so the
// signature must stay a plain double to QString.
QString bahtGrouped(double amount)
{
    return QChar(0x0E3F) + numfmt::formatGrouped(amount, 2);
}

// The fallback covers a missing key, a JSON null and a value of another type. An empty string is
// returned as it is, so a blank phone gives an empty cell, not a dash.
QString textOr(const QJsonObject &row, const QString &key, const QString &fallback)
{
    const QJsonValue value = row.value(key);
    return value.isString() ? value.toString() : fallback;
}

// A name past 10 characters as its first 8 and "...".
QString shortName(const QString &name)
{
    // A name of 10 stays whole; one of 11 becomes 8 plus three dots. The size counts UTF-16 units,
    // so Thai vowel and tone marks count too.
    return name.size() > 10 ? name.left(8) + QStringLiteral("...") : name;
}

} // namespace

// Creates the parts that outlive a refresh, the toolbar buttons and m_body. The first refresh()
// must come after them, since it dereferences m_toggle and m_body.
WorkerSalesReportScreen::WorkerSalesReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_provider(scope.get<WorkerSalesReportProvider>())
{
    setObjectName(QStringLiteral("WorkerSalesReportScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายงานยอดขายจำแนกตามผู้ปฏิบัติงาน"));
    listpage::addMenus(scaffold, this);
    m_toggle = scaffold->addAction(QStringLiteral("table_chart"), QStringLiteral("แสดงตาราง"));
    m_toggle->setObjectName(QStringLiteral("reportViewButton"));
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        m_showChart = !m_showChart;
        refresh();
    });
    m_export = scaffold->addAction(QStringLiteral("download"), QStringLiteral("Export Excel"));
    m_export->setObjectName(QStringLiteral("reportDownloadButton"));
    connect(m_export, &QToolButton::clicked, this, [this] { core::runDetached(_exportExcel(), kOwner); });

    scaffold->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    m_body = std::make_unique<ReportBody>(scaffold, QStringLiteral("workerReport"));
    connect(
        m_body->retry(), &QPushButton::clicked, this, [this] { core::runDetached(m_provider.loadReport(), kOwner); });
    connect(&m_provider, &WorkerSalesReportProvider::changed, this, &WorkerSalesReportScreen::refresh);
    refresh();
    // The first load waits for the first show and then one more turn of the event loop, so it does
    // not start inside the show handling. With this as the timer's context, a screen destroyed in
    // between starts no load.
    reportkit::onFirstShow(
        this, [this] { QTimer::singleShot(0, this, [this] { core::runDetached(m_provider.loadReport(), kOwner); }); });
}

void WorkerSalesReportScreen::refresh()
{
    // The button describes the view a click leads to: while the chart is shown it offers the
    // table.
    m_toggle->setToolTip(m_showChart ? QStringLiteral("แสดงตาราง") : QStringLiteral("แสดงกราฟ"));
    m_toggle->setIcon(
        CustomIcons::materialIcon(m_showChart ? QStringLiteral("table_chart") : QStringLiteral("bar_chart"),
            AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    const std::optional<QString> error
        = m_provider.error().isEmpty() ? std::nullopt : std::optional<QString>(m_provider.error());
    // show() decides from loading, error and a missing report whether there is a page to draw; on
    // false the page is not built.
    if (!m_body->show(m_provider.isLoading(), error, !m_provider.report()))
        return;
    reportkit::buildPage(*m_body, [this](QVBoxLayout *column) {
        column->addWidget(selectorCard());
        addSummary(column);
        if (m_showChart)
            addChart(column);
        else
            addTable(column);
    });
}

QWidget *WorkerSalesReportScreen::selectorCard()
{
    QVBoxLayout *card = nullptr;
    QWidget *holder = reportkit::cardInHolder(QString(), &card);
    auto *header = new QPushButton(QStringLiteral("กรองข้อมูล"));
    header->setObjectName(QStringLiteral("workerFilterHeader"));
    header->setIcon(CustomIcons::materialIcon(
        m_filterOpen ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"), AppTheme::kIconSize,
        QColor(AppTheme::kPrimary)));
    AppTheme::setVariant(header, QStringLiteral("text"));
    connect(header, &QPushButton::clicked, this, [this] {
        m_filterOpen = !m_filterOpen;
        // The refresh replaces the card this header belongs to, so it waits until the click has
        // been handled; a button must not be torn down inside its own signal.
        QTimer::singleShot(0, this, &WorkerSalesReportScreen::refresh);
    });
    card->addWidget(header, 0, Qt::AlignLeft);
    if (!m_filterOpen)
        return holder;
    auto *presets = new QHBoxLayout;
    // Takes the provider's setter as a member pointer so that the presets share one handler. The
    // period is set before the load starts, so the load begins with the new one in place.
    const auto preset
        = [this, presets](const QString &caption, const QString &name, void (WorkerSalesReportProvider::*set)()) {
              auto *button = new QPushButton(caption);
              button->setObjectName(name);
              AppTheme::setVariant(button, QStringLiteral("secondary"));
              connect(button, &QPushButton::clicked, this, [this, set] {
                  (m_provider.*set)();
                  core::runDetached(m_provider.loadReport(), kOwner);
              });
              presets->addWidget(button);
          };
    preset(QStringLiteral("7 วัน"), QStringLiteral("preset7Days"), &WorkerSalesReportProvider::setLast7Days);
    preset(QStringLiteral("30 วัน"), QStringLiteral("preset30Days"), &WorkerSalesReportProvider::setLast30Days);
    preset(QStringLiteral("เดือนนี้"), QStringLiteral("presetThisMonth"), &WorkerSalesReportProvider::setCurrentMonth);
    preset(QStringLiteral("เดือนที่แล้ว"), QStringLiteral("presetLastMonth"), &WorkerSalesReportProvider::setLastMonth);
    presets->addStretch();
    card->addLayout(presets);
    auto *dates = new QHBoxLayout;
    // Both date buttons lead to _selectDate, told apart by start. That coroutine sets the range
    // but starts no load itself; the search button does.
    const auto dateBox = [this](const QDateTime &day, const QString &name, bool start) {
        auto *box = new QPushButton(datetime::formatDate(day));
        box->setObjectName(name);
        box->setIcon(CustomIcons::materialIcon(
            QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        AppTheme::setVariant(box, QStringLiteral("secondary"));
        connect(box, &QPushButton::clicked, this, [this, start] { core::runDetached(_selectDate(start), kOwner); });
        return box;
    };
    dates->addWidget(dateBox(m_provider.startDate(), QStringLiteral("workerStartButton"), true));
    dates->addWidget(reportkit::label(QStringLiteral(" - ")));
    dates->addWidget(dateBox(m_provider.endDate(), QStringLiteral("workerEndButton"), false));
    auto *search = new QPushButton(QStringLiteral("ค้นหา"));
    search->setObjectName(QStringLiteral("reportSearchButton"));
    search->setIcon(
        CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(search, &QPushButton::clicked, this, [this] { core::runDetached(m_provider.loadReport(), kOwner); });
    dates->addWidget(search);
    dates->addStretch();
    card->addLayout(dates);
    return holder;
}

void WorkerSalesReportScreen::addSummary(QVBoxLayout *column)
{
    const std::optional<WorkerSalesReportProvider::Summary> s = m_provider.summary();
    if (!s)
        return;
    QVBoxLayout *card = reportkit::addCard(column, QString());
    auto *row = new QHBoxLayout;
    row->addWidget(
        reportkit::figure(QStringLiteral("ยอดขายรวม"), bahtGrouped(s->totalSales), QColor(AppTheme::kChartGreen), 18),
        1);
    row->addWidget(reportkit::figure(QStringLiteral("จำนวนรายการ"), QString::number(s->totalTransactions),
                       QColor(AppTheme::kChartBlue), 18),
        1);
    row->addWidget(reportkit::figure(QStringLiteral("ยอดเฉลี่ย/คน"), bahtGrouped(s->averagePerWorker),
                       QColor(AppTheme::kChartOrange), 18),
        1);
    card->addLayout(row);
}

// Turns the first ten workers, in the provider's order, into groups of one bar. groups and colors
// grow in the same loop, so that entry n of one belongs to entry n of the other.
void WorkerSalesReportScreen::addChart(QVBoxLayout *column)
{
    const QList<QJsonObject> workers = m_provider.workers();
    if (workers.isEmpty()) {
        column->addWidget(reportkit::centredText(QStringLiteral("ไม่มีข้อมูล"), QStringLiteral("reportEmptyText")));
        return;
    }
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("ยอดขายจำแนกตามผู้ปฏิบัติงาน"));
    auto *chart = new BarChart;
    chart->setObjectName(QStringLiteral("reportChart"));
    BarChart::Options options;
    options.barWidth = 20;
    options.cornerRadius = 4;
    options.leftLabel = &bahtGrouped;
    chart->setOptions(options);
    QList<BarChart::Group> groups;
    QList<QList<QColor>> colors;
    double largest = 0;
    const qsizetype shown = std::min<qsizetype>(10, workers.size());
    for (qsizetype at = 0; at < shown; ++at) {
        const QJsonObject &worker = workers.at(at);
        const double amount = worker.value(u"total_amount").toDouble();
        // A NaN or infinite amount counts as 0 here, so it cannot spoil the scale for the other
        // bars.
        largest = std::max(largest, std::isfinite(amount) ? amount : 0.0);
        const QString name = textOr(worker, QStringLiteral("worker_name"), QString());
        groups.append({ shortName(name), { amount }, { name + u'\n' + bahtGrouped(amount) } });
        colors.append({ QColor(kWorkerColors[at % 10]) });
    }
    // With no positive amount the scale would have no height, so 100 is used and the call below
    // gets 120 and 20.
    if (largest <= 0)
        largest = 100;
    // The first number leaves headroom above the tallest bar; the second is the step, at least 1.
    // A largest amount of 5000 gives 6000 and 1000; one of 3 gives 3.6 and 1, not 0.6.
    chart->setData(groups, largest * 1.2, std::max(1.0, largest / 5.0));
    chart->setBarColors(colors);
    chart->setFixedHeight(400);
    card->addWidget(chart);
    if (workers.size() > 10) {
        QLabel *note = reportkit::label(
            QStringLiteral("แสดง 10 workers แรก จากทั้งหมด ") + QString::number(workers.size()) + QStringLiteral(" คน"),
            QStringLiteral("hint"));
        note->setObjectName(QStringLiteral("workerChartNote"));
        card->addWidget(note);
    }
}

void WorkerSalesReportScreen::addTable(QVBoxLayout *column)
{
    const QList<QJsonObject> workers = m_provider.workers();
    if (workers.isEmpty()) {
        column->addWidget(reportkit::centredText(QStringLiteral("ไม่มีข้อมูล"), QStringLiteral("reportEmptyText")));
        return;
    }
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("ตารางยอดขายจำแนกตาม Worker"));
    QStringList shares;
    for (const QJsonObject &worker : workers)
        shares.append(m_provider.shareOf(worker));
    // Holds its own copy of the list, so the cell functions, which copy this lambda in turn, do
    // not depend on the local one. The explicit return type gives a reference into that copy;
    // without it each call would copy the row object.
    const auto at = [workers](int r) -> const QJsonObject & { return workers.at(r); };
    // Each column maps a row number to text. A missing name or phone shows a dash, while a missing
    // count or amount reads as 0.
    QList<ReportTableModel::Column> columns {
        { QStringLiteral("Worker"), false,
            [at](int r) -> QString { return textOr(at(r), QStringLiteral("worker_name"), QStringLiteral("-")); }, {},
            false },
        { QStringLiteral("เบอร์โทร"), false,
            [at](int r) -> QString { return textOr(at(r), QStringLiteral("worker_phone"), QStringLiteral("-")); }, {},
            false },
        { QStringLiteral("จำนวนรายการ"), true,
            [at](int r) -> QString { return QString::number(at(r).value(u"sales_count").toInteger()); }, {}, false },
        { QStringLiteral("ยอดขาย"), true,
            [at](int r) -> QString { return bahtGrouped(at(r).value(u"total_amount").toDouble()); }, {}, false },
        { QStringLiteral("ยอดเฉลี่ย"), true,
            [at](int r) -> QString { return bahtGrouped(at(r).value(u"average_sale").toDouble()); }, {}, false },
        { QStringLiteral("%"), true, [shares](int r) -> QString { return shares.at(r); }, {}, false },
    };
    // The row count must match workers and shares, because the cell functions index both directly
    // by row.
    reportkit::addTable(card, columns, int(workers.size()));
}

// Changes one end of the period. The screen may go away while the dialog is open, hence the guard;
// a dialog left without a choice changes nothing.
QCoro::Task<void> WorkerSalesReportScreen::_selectDate(bool start)
{
    auto alive = core::aliveGuard(this);
    const QDateTime current = start ? m_provider.startDate() : m_provider.endDate();
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(
        this, current.date(), ReportFilters::earliestDay(), core::Clock::now().date());
    if (!alive || !picked)
        co_return;
    // Only the date is replaced and the time of day is kept: an end of 31 May 23:59:59 moved to 15
    // May becomes 15 May 23:59:59.
    const QDateTime day(*picked, current.time());
    // The other end is read after the wait, so a change made to it while the dialog was open is
    // kept.
    if (start)
        m_provider.setDateRange(day, m_provider.endDate());
    else
        m_provider.setDateRange(m_provider.startDate(), day);
}

QCoro::Task<void> WorkerSalesReportScreen::_exportExcel()
{
    // The button's enabled state is the lock for a running export. The button is made once in the
    // constructor, so a refresh in the meantime does not reset it.
    if (!m_export->isEnabled())
        co_return;
    auto alive = core::aliveGuard(this);
    // The button refuses a second start while the workbook is written on a worker.
    m_export->setEnabled(false);
    QCoro::Task<FileOutcome> exporting = m_provider.exportWorkbook(reportkit::workbookShopName(m_scope));
    const FileOutcome outcome = co_await std::move(exporting);
    if (!alive)
        co_return;
    m_export->setEnabled(true);
    core::showSnack(
        this, outcome.message, outcome.ok ? core::SnackBarHost::Kind::Success : core::SnackBarHost::Kind::Error);
}
