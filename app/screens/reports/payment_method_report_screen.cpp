/*
 * Draws the payment-method report as a page of cards rebuilt from the provider's current state.
 * The filter and legend controls leave the page alone and call into m_provider, whose changed
 * signal leads to refresh(). That method first lets ReportBody decide between its own loading,
 * error or empty display and the real page, and only in the second case runs the card builders,
 * which dereference m_provider.report() without a check. Loads and date dialogs are coroutines
 * started detached under kOwner; the dialogs test that the screen still exists before they write a
 * date back.
 */
#include "screens/reports/payment_method_report_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "icons/custom_icons.h"
#include "providers/reports/payment_method_report_provider.h"
#include "theme/app_theme.h"
#include "utils/chart_scale.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/charts/bar_chart.h"
#include "widgets/charts/report_filter_kit.h"
#include "widgets/charts/report_kit.h"
#include "widgets/charts/report_table_model.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kOwner = QStringLiteral("PaymentMethodReportScreen");

// The slot is looked up by method id and not by position in a list, so a method's legend badge and
// its bars get the same colour even where the two lists differ in order or length.
QColor methodColor(qint64 methodId, bool hidden = false)
{
    QColor color(AppTheme::kMethodColors[PaymentMethodReportProvider::colorSlot(methodId)]);
    // A hidden method keeps its hue at 30 % opacity, so its badge looks switched off but can still
    // be matched to its bars.
    if (hidden)
        color.setAlphaF(0.3);
    return color;
}

// A round badge in the method's colour with the first character of its name.
QIcon methodBadge(const QString &name, const QColor &color)
{
    QPixmap badge(24, 24);
    // A new QPixmap has undefined contents; without this fill the corners outside the disc could
    // show garbage.
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(badge.rect());
    // Text is drawn with the pen, which was switched off to give the disc no outline, so it has to
    // be set again or the letter would not appear.
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.drawText(badge.rect(), Qt::AlignCenter, name.left(1));
    return QIcon(badge);
}

} // namespace

// The steps depend on each other: the bar supplies the scaffold that ReportBody is built on, and
// refresh() uses both, so it may run only after m_bar and m_body are set.
PaymentMethodReportScreen::PaymentMethodReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_provider(scope.get<PaymentMethodReportProvider>())
{
    setObjectName(QStringLiteral("PaymentMethodReportScreen"));
    m_bar = reportkit::makeViewBar(this, QStringLiteral("รายงานการชำระเงิน"));
    connect(m_bar.download, &QToolButton::clicked, this, &PaymentMethodReportScreen::_downloadExcel);
    connect(m_bar.toggle, &QToolButton::clicked, &m_provider, &PaymentMethodReportProvider::toggleViewMode);
    QToolButton *reload = m_bar.scaffold->addAction(QStringLiteral("refresh"), QString());
    reload->setObjectName(QStringLiteral("reportRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { core::runDetached(m_provider.refresh(), kOwner); });

    m_bar.scaffold->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    m_body = std::make_unique<ReportBody>(m_bar.scaffold, QStringLiteral("paymentReport"));
    connect(
        m_body->retry(), &QPushButton::clicked, this, [this] { core::runDetached(m_provider.loadReport(), kOwner); });

    connect(&m_provider, &PaymentMethodReportProvider::changed, this, &PaymentMethodReportScreen::refresh);
    // The provider lives longer than one visit and may already hold a report, so the first drawing
    // does not wait for a changed signal.
    refresh();
    // Every opening reloads with the filters the holder kept.
    reportkit::onFirstShow(
        this, [this] { QTimer::singleShot(0, this, [this] { core::runDetached(m_provider.loadReport(), kOwner); }); });
}

// Runs on every changed signal and replaces the whole page, so no builder has to update an
// existing widget. Anything that must survive a redraw belongs in the provider, not in a widget of
// the page.
void PaymentMethodReportScreen::refresh()
{
    const bool chart = m_provider.isChartView();
    // The bar is updated before the early return below, so its buttons follow the chosen view
    // while the report is loading or has failed, too.
    m_bar.show(chart, QStringLiteral("bar_chart"));
    const std::optional<QString> error = m_provider.error()
        ? std::optional<QString>(QStringLiteral("เกิดข้อผิดพลาด: ") + *m_provider.error())
        : std::nullopt;
    // The last argument says that there is no report. A false result means there is no page to
    // build; the builders rely on this check, since they dereference the report.
    if (!m_body->show(m_provider.isLoading(), error, !m_provider.report()))
        return;
    // The view flag is read once and captured by value, so the bar and the page built here agree
    // on the view.
    reportkit::buildPage(*m_body, [this, chart](QVBoxLayout *column) {
        column->addWidget(_buildFiltersCard());
        _buildSummaryCard(column);
        if (chart)
            _buildChartView(column);
        else
            _buildTableView(column);
    });
}

// The card's inner layout comes back through the out parameter while the returned holder is the
// outer widget; the caller puts that into the page's column.
QWidget *PaymentMethodReportScreen::_buildFiltersCard()
{
    QVBoxLayout *card = nullptr;
    QWidget *holder = reportkit::cardInHolder(QStringLiteral("ตัวกรอง"), &card);
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(reportkit::label(QStringLiteral("จัดกลุ่มตาม: ")));
    // The callback captures the provider alone, so it depends on no widget of a page that the next
    // refresh() replaces.
    QComboBox *grouping = reportkit::makeGroupingBox(PaymentMethodReportProvider::groupings(),
        &PaymentMethodReportProvider::groupingLabel, m_provider.groupBy(), &m_provider,
        [provider = &m_provider](const QString &value) { provider->setGroupBy(value); });
    groupRow->addWidget(grouping);
    groupRow->addStretch();
    card->addLayout(groupRow);

    auto *dates = new QHBoxLayout;
    // The caption is fixed when the button is made; a newly picked date becomes visible only when
    // the page is built again.
    const auto dateButton = [this](const QString &caption, const QDateTime &day, const QString &name) {
        auto *button = new QPushButton(caption + QStringLiteral(": ") + datetime::formatDate(day));
        button->setObjectName(name);
        AppTheme::setVariant(button, QStringLiteral("secondary"));
        return button;
    };
    QPushButton *start
        = dateButton(QStringLiteral("วันที่เริ่มต้น"), m_provider.startDate(), QStringLiteral("reportStartButton"));
    connect(start, &QPushButton::clicked, this, [this] { core::runDetached(_selectStartDate(), kOwner); });
    QPushButton *end = dateButton(QStringLiteral("วันที่สิ้นสุด"), m_provider.endDate(), QStringLiteral("reportEndButton"));
    connect(end, &QPushButton::clicked, this, [this] { core::runDetached(_selectEndDate(), kOwner); });
    dates->addWidget(start, 1);
    dates->addWidget(end, 1);
    card->addLayout(dates);

    auto *actions = new QHBoxLayout;
    auto *search = new QPushButton(QStringLiteral("ค้นหา"));
    search->setObjectName(QStringLiteral("reportSearchButton"));
    search->setIcon(
        CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(search, &QPushButton::clicked, this, [this] { core::runDetached(m_provider.loadReport(), kOwner); });
    auto *reset = new QPushButton(QStringLiteral("รีเซ็ต"));
    reset->setObjectName(QStringLiteral("reportResetButton"));
    AppTheme::setVariant(reset, QStringLiteral("text"));
    // The defaults are put back before the load starts, so that it asks for the reset filters and
    // not for the previous ones.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_provider.resetToDefault();
        core::runDetached(m_provider.loadReport(), kOwner);
    });
    actions->addWidget(search);
    actions->addWidget(reset);
    actions->addStretch();
    card->addLayout(actions);
    return holder;
}

// The summary is a reference into the provider's report, so it is used only while the card is
// being built; the widgets receive finished text. The equal stretch of 1 gives the three figures
// the same share of the width.
void PaymentMethodReportScreen::_buildSummaryCard(QVBoxLayout *column)
{
    const PaymentMethodSummary &s = m_provider.report()->summary;
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("สรุปภาพรวม"));
    auto *row = new QHBoxLayout;
    row->addWidget(reportkit::figure(QStringLiteral("ยอดรวม"),
                       PaymentMethodReportProvider::compactAmount(s.totalAmount), QColor(AppTheme::kChartGreen), 14),
        1);
    row->addWidget(reportkit::figure(QStringLiteral("ธุรกรรม"), QString::number(s.totalTransactions),
                       QColor(AppTheme::kChartBlue), 14),
        1);
    row->addWidget(reportkit::figure(QStringLiteral("เฉลี่ย/ธุรกรรม"),
                       PaymentMethodReportProvider::compactAmount(s.averageAmountPerTransaction),
                       QColor(AppTheme::kChartOrange), 14),
        1);
    card->addLayout(row);
}

// Makes one row per period and one column per method between the period and the total, so three
// methods give five columns. The methods come from the summary and not from the single periods,
// which keeps the columns the same for every row. After the table exists, its columns and rows are
// sized by hand for the two-line cells.
void PaymentMethodReportScreen::_buildTableView(QVBoxLayout *column)
{
    const PaymentMethodReport &report = *m_provider.report();
    QVBoxLayout *card = reportkit::addCard(column, QString());
    // The column functions outlive this method and are called by the model, possibly after the
    // provider has replaced its report, so they hold their own list. QList shares its data
    // implicitly, so these captures do not duplicate the periods.
    const QList<PaymentMethodPeriodData> periods = report.data;
    const QString groupBy = m_provider.groupBy();
    QList<ReportTableModel::Column> columns;
    columns.append({ QStringLiteral("ช่วงเวลา"), false,
        [periods, groupBy](
            int r) -> QString { return PaymentMethodReportProvider::periodLabel(periods.at(r).period, groupBy); },
        {}, false });
    for (const PaymentMethodSummaryItem &method : report.summary.paymentMethodsSummary) {
        // Only the id is captured; a reference to the loop's item would point into the provider's
        // report.
        const qint64 id = method.methodId;
        columns.append({ method.methodName, true,
            [periods, id](int r) -> QString {
                // The amount goes on the first line and the count in brackets on the second, so 12
                // transactions read "(12)" under their amount. The sizing below depends on this
                // line break.
                const PaymentMethodDetail detail = periods.at(r).detailOf(id);
                return PaymentMethodReportProvider::compactAmount(detail.totalAmount) + QStringLiteral("\n(")
                    + QString::number(detail.transactionCount) + u')';
            },
            [periods, id](int r) {
                // An amount of zero or less is drawn in the hint colour, so the methods that took
                // money in a period stand out.
                return std::optional<QColor>(
                    periods.at(r).detailOf(id).totalAmount > 0 ? QColor(AppTheme::kText) : QColor(AppTheme::kTextHint));
            },
            false });
    }
    columns.append({ QStringLiteral("รวม"), true,
        [periods](
            int r) -> QString { return PaymentMethodReportProvider::compactAmount(periods.at(r).periodTotalAmount); },
        {}, true });
    QTableView *table = reportkit::addTable(card, columns, int(periods.size()));
    // Each cell is two lines (amount, then count), which the view's own measure underrates: each
    // figure column is made as wide as its widest line in the theme's font, and each row as tall
    // as two lines, so no amount is cut.
    table->ensurePolished();
    const QAbstractItemModel *model = table->model();
    // The margin covers both sides of a cell: the style's focus margin plus one pixel, twice, and
    // two small gaps. With a focus margin of 2 and a gap of 8 it would be 2 * 3 + 16 = 22 pixels.
    const int margin
        = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 2 * AppTheme::kGapSmall;
    // Starts at 1 because column 0 holds the period label, which has a single line and keeps the
    // width that the table gives it.
    for (int c = 1; c < model->columnCount(); ++c) {
        // The header's own hint is the lower limit, so a long method name is not cut when its
        // amounts are short.
        int widest = table->horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < model->rowCount(); ++r) {
            // A cell for which the model supplies its own font is measured in that font, since a
            // bold figure is wider than the same one in the table's font.
            const QVariant font = model->data(model->index(r, c), Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : table->font());
            // The lines are measured one at a time, because horizontalAdvance() does not break at
            // a newline and would treat amount and count as one long line.
            for (const QString &line : model->data(model->index(r, c)).toString().split(u'\n'))
                widest = std::max(widest, metrics.horizontalAdvance(line) + margin);
        }
        // In the stretching and content-fitting modes the header works out the size itself, so the
        // section is made fixed before its width is set.
        table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        table->horizontalHeader()->resizeSection(c, widest);
    }
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(2 * table->fontMetrics().lineSpacing() + 2 * AppTheme::kGapSmall);
}

void PaymentMethodReportScreen::_buildChartView(QVBoxLayout *column)
{
    _buildPaymentMethodLegend(column);
    QVBoxLayout *card = reportkit::addCard(column, QString());
    _buildBarChart(card);
}

// The chips are made from the summary and include the hidden methods; otherwise a hidden method
// would lose the control that brings it back. A checked chip means that the method is shown.
void PaymentMethodReportScreen::_buildPaymentMethodLegend(QVBoxLayout *column)
{
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("วิธีการชำระเงิน (คลิกเพื่อซ่อน/แสดง)"), 16);
    auto *chips = new QHBoxLayout;
    for (const PaymentMethodSummaryItem &method : m_provider.report()->summary.paymentMethodsSummary) {
        const bool hidden = m_provider.isPaymentMethodHidden(method.methodId);
        auto *chip = new QPushButton(method.methodName + QStringLiteral(" (")
            + numfmt::formatFixed(method.percentage, 1) + QStringLiteral("%)"));
        chip->setObjectName(QStringLiteral("methodChip_") + QString::number(method.methodId));
        chip->setCheckable(true);
        chip->setChecked(!hidden);
        chip->setIcon(methodBadge(method.methodName, methodColor(method.methodId, hidden)));
        AppTheme::setVariant(chip, hidden ? QStringLiteral("secondary") : QString());
        const qint64 id = method.methodId;
        // The toggle is queued because the change can come back through refresh(), which replaces
        // the page along with this chip; the chip's own click handling is finished by then. With
        // the provider as context, Qt drops the call if the provider is gone.
        connect(chip, &QPushButton::clicked, this, [this, id] {
            QMetaObject::invokeMethod(
                &m_provider, [provider = &m_provider, id] { provider->togglePaymentMethodVisibility(id); },
                Qt::QueuedConnection);
        });
        chips->addWidget(chip);
    }
    chips->addStretch();
    card->addLayout(chips);
}

// Makes one group of bars per period. Colours are passed for each bar and not for each series,
// because a skipped method shifts the later bars: with A, B and C where B is hidden, the group
// holds A and C, and C must keep its own colour in second place.
void PaymentMethodReportScreen::_buildBarChart(QVBoxLayout *card)
{
    const PaymentMethodReport &report = *m_provider.report();
    if (report.data.isEmpty()) {
        card->addWidget(reportkit::centredText(QStringLiteral("ไม่มีข้อมูล"), QStringLiteral("reportEmptyText")));
        return;
    }
    auto *chart = new BarChart;
    chart->setObjectName(QStringLiteral("reportChart"));
    BarChart::Options options;
    options.barWidth = 16;
    options.cornerRadius = 4;
    options.leftBand = 60;
    options.bottomBand = 40;
    options.leftLabel = &chartscale::oneDecimalCompact;
    chart->setOptions(options);
    QList<BarChart::Group> groups;
    QList<QList<QColor>> colors;
    groups.reserve(report.data.size());
    for (const PaymentMethodPeriodData &period : report.data) {
        // An entry is added for every period, even if all its methods are hidden, so colors and
        // groups keep the same indexes. The reference is good only until the next emplace_back,
        // which may move the list, and is not used beyond this pass.
        QList<QColor> &own = colors.emplace_back();
        BarChart::Group group;
        group.label = PaymentMethodReportProvider::periodLabel(period.period, m_provider.groupBy());
        for (const PaymentMethodDetail &detail : period.paymentMethods) {
            // The check comes before the three appends, so value, colour and tip at one index
            // belong to the same bar.
            if (m_provider.isPaymentMethodHidden(detail.methodId))
                continue;
            group.values.append(detail.totalAmount);
            own.append(methodColor(detail.methodId));
            group.tips.append(
                detail.methodName + u'\n' + PaymentMethodReportProvider::compactAmount(detail.totalAmount));
        }
        groups.append(group);
    }
    // The axis and the grid step are derived from the same maximum, so the lines fit the scale
    // that is drawn.
    const double top = m_provider.axisMax();
    chart->setData(groups, top, chartscale::gridStep(top));
    chart->setBarColors(colors);
    // Each period gets 80 pixels, with 800 as the least width: 5 periods would need 400 and get
    // 800, while 15 get 1200. The chart is 20 pixels lower than the strip that holds it.
    chart->setFixedSize(std::max(800, int(report.data.size()) * 80), 400 - 20);
    card->addWidget(reportkit::sidewaysStrip(chart, 400));
}

// The dialog offers days from the earliest reportable one up to the current end date, so a pick
// cannot place the start after the end.
QCoro::Task<void> PaymentMethodReportScreen::_selectStartDate()
{
    auto alive = core::aliveGuard(this);
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(
        this, m_provider.startDate().date(), ReportFilters::earliestDay(), m_provider.endDate().date());
    // The screen may have been destroyed while the dialog was open, so the guard is tested before
    // any member is touched. Without a picked day the range stays as it was.
    if (!alive || !picked)
        co_return;
    // Only the day changes: a start at 00:00 remains at 00:00 on the new day, and the end is
    // passed back unaltered.
    m_provider.setDateRange(core::Clock::at(*picked, m_provider.startDate().time()), m_provider.endDate());
}

// The counterpart of _selectStartDate(): the choice runs from the current start date to today by
// the application's clock, and the end keeps its time of day.
QCoro::Task<void> PaymentMethodReportScreen::_selectEndDate()
{
    auto alive = core::aliveGuard(this);
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(
        this, m_provider.endDate().date(), m_provider.startDate().date(), core::Clock::now().date());
    if (!alive || !picked)
        co_return;
    m_provider.setDateRange(m_provider.startDate(), core::Clock::at(*picked, m_provider.endDate().time()));
}

// The export is handed over as a callable, so the shop name and the report are read when it runs.
void PaymentMethodReportScreen::_downloadExcel()
{
    reportkit::exportAside(
        this, m_bar.download, [this] { return m_provider.exportWorkbook(reportkit::workbookShopName(m_scope)); });
}
