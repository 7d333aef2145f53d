/*
 * Draws the tax page for either kind of document: the period and shop details, the table of rows
 * and the totals. The kind is fixed at construction and passed to the state, from which the title
 * and the table model take it. A change in the state or in the settings leads to refresh, which
 * shows the spinner during a load and otherwise builds a new page into the stack. Load failures
 * arrive by a signal of their own and appear as a snack. Picking a period and exporting run as
 * detached coroutines that check the screen still exists after waiting.
 */
#include "screens/reports/tax_report_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/settings/settings_provider.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/charts/report_kit.h"
#include "widgets/charts/report_view_bar.h"
#include "widgets/dialogs/date_range_picker_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("TaxReportScreen");

// Positions in m_faces: the spinner is 0 and the page 1, so the constructor has to add them in
// this order.
enum Face { spinner, page };

} // namespace

// The sales form of the page. The object name is set here and not in the constructor it delegates
// to, which leaves a derived screen to choose its own.
TaxReportScreen::TaxReportScreen(core::AppScope &scope, QWidget *parent)
    : TaxReportScreen(scope, TaxReportState::Kind::sales, parent)
{
    setObjectName(QStringLiteral("TaxReportScreen"));
}

TaxReportScreen::TaxReportScreen(core::AppScope &scope, TaxReportState::Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(kind)
{
    // The state must already know its kind here, as the title comes from it; the initialiser list
    // has set it.
    PageScaffold *scaffold = PageScaffold::fill(this, m_state.title());
    listpage::addMenus(scaffold, this);
    m_period = scaffold->addAction(QStringLiteral("date_range"), QStringLiteral("เลือกช่วงวันที่"));
    m_period->setObjectName(QStringLiteral("taxPeriodButton"));
    connect(m_period, &QToolButton::clicked, this, [this] { core::runDetached(_selectDateRange(), kOwner); });
    m_download = scaffold->addAction(QStringLiteral("download"), QStringLiteral("ดาวน์โหลด Excel"));
    m_download->setObjectName(QStringLiteral("reportDownloadButton"));
    // Checked again at the click, besides the disabled button that refresh sets, so a second
    // export does not start while one is running.
    connect(m_download, &QToolButton::clicked, this, [this] {
        if (!m_state.isExporting())
            core::runDetached(_exportToExcel(), kOwner);
    });
    m_faces = new QStackedWidget(scaffold->body());
    scaffold->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    scaffold->bodyLayout()->addWidget(m_faces);
    // Added to the still empty stack, so the spinner takes index 0 and the page can follow at 1.
    listpage::addSpinnerPage(m_faces);
    // An empty page holds index 1 until a refresh outside a load replaces it.
    m_page = new QWidget;
    m_faces->insertWidget(page, m_page);
    connect(&m_state, &TaxReportState::changed, this, &TaxReportScreen::refresh);
    // The message goes to a snack and not into the page, so refresh has no error face to choose.
    connect(&m_state, &TaxReportState::loadFailed, this,
        [this](const QString &message) { core::showSnack(this, message, core::SnackBarHost::Kind::Error); });
    // The header shows the shop's tax details as the settings now hold them.
    connect(&scope.get<SettingsProvider>(), &SettingsProvider::changed, this, &TaxReportScreen::refresh);
    // Needs both buttons and the stack, so it comes after them. The load itself waits for the
    // first show.
    refresh();
    reportkit::onFirstShow(this, [this] { core::runDetached(m_state.load(), kOwner); });
}

void TaxReportScreen::refresh()
{
    // The button is updated before the return below, so it follows the export even while the
    // report is loading.
    m_download->setEnabled(!m_state.isExporting());
    m_download->setIcon(CustomIcons::materialIcon(
        m_state.isExporting() ? QStringLiteral("hourglass_empty") : QStringLiteral("download"), AppTheme::kBarIconSize,
        QColor(AppTheme::kOnPrimary)));
    // The old page stays in the stack behind the spinner; it is replaced only once the load has
    // ended.
    if (m_state.isLoading()) {
        m_faces->setCurrentIndex(spinner);
        return;
    }
    QVBoxLayout *column = nullptr;
    QScrollArea *area = reportkit::scrollingColumn(&column);
    area->setObjectName(QStringLiteral("reportPage"));
    // The header is returned as a widget and placed here, while the table and the summary add
    // themselves to the column.
    column->addWidget(_buildHeader());
    _buildTable(column);
    _buildSummary(column);
    column->addStretch();
    // The finished area takes the place of m_page at the page index, so the spinner keeps its own
    // index.
    reportkit::replaceStackPage(m_faces, page, m_page, area);
}

QWidget *TaxReportScreen::_buildHeader()
{
    SettingsProvider &settings = m_scope.get<SettingsProvider>();
    // An unset setting reads as empty text, so the lines below need only one test for both
    // "missing" and "blank".
    const auto setting
        = [&settings](const QString &name) { return settings.getSettingValue(name).value_or(QString()); };
    QVBoxLayout *card = nullptr;
    // The returned holder is the widget for the caller to place; the lines are added through the
    // card layout handed back by pointer.
    QWidget *holder = reportkit::cardInHolder(QString(), &card);
    QLabel *title = reportkit::label(m_state.title(), QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    card->addWidget(title);
    QLabel *period = reportkit::label(QStringLiteral("วันที่ ") + datetime::formatDate(m_state.startDate())
        + QStringLiteral(" - ") + datetime::formatDate(m_state.endDate()));
    period->setObjectName(QStringLiteral("taxPeriodText"));
    period->setAlignment(Qt::AlignCenter);
    card->addWidget(period);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    card->addWidget(rule);
    // The shop name gets its line even when empty, unlike the address, phone and tax number below,
    // which are left out.
    QLabel *shop = reportkit::label(setting(QStringLiteral("shop_name")), QStringLiteral("subtitle"));
    shop->setObjectName(QStringLiteral("taxShopName"));
    card->addWidget(shop);
    const QString address = setting(QStringLiteral("address"));
    if (!address.isEmpty())
        card->addWidget(reportkit::label(address));
    const QString phone = setting(QStringLiteral("shop_phone_number"));
    if (!phone.isEmpty())
        card->addWidget(reportkit::label(QStringLiteral("โทร: ") + phone));
    const QString taxId = setting(QStringLiteral("tax_id"));
    if (!taxId.isEmpty())
        card->addWidget(reportkit::label(QStringLiteral("เลขประจำตัวผู้เสียภาษี: ") + taxId));
    // Fixed text, the same whatever the settings hold.
    card->addWidget(reportkit::label(QStringLiteral("[/] สำนักงานใหญ่  [ ] สาขาที่ .........")));
    return holder;
}

void TaxReportScreen::_buildTable(QVBoxLayout *column)
{
    // Without rows there is a notice in place of the table; the summary is decided separately.
    if (m_state.rows().isEmpty()) {
        reportkit::addNoticeCard(column, QStringLiteral("ไม่พบข้อมูล"));
        return;
    }
    QVBoxLayout *card = reportkit::addCard(column, QString());
    auto *model = new TaxReportTableModel(m_state.kind());
    model->setRows(m_state.rows());
    auto *table = new QTableView;
    table->setObjectName(QStringLiteral("reportTable"));
    // setModel does not take ownership, so the table is made the model's parent. Otherwise each
    // refresh would leave a model behind when the old page is deleted.
    model->setParent(table);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sets every column, so it has to come before the line that makes column 3 take the spare
    // width; in reverse order that exception would be lost. Both follow setModel, because column 3
    // must exist when it is addressed.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Room for the header and up to 12 rows: 3 rows give 4 control heights, while 40 rows give 13
    // and the rest is reached by scrolling.
    table->setMinimumHeight(int(std::min<qsizetype>(m_state.rows().size(), 12) + 1) * AppTheme::kControlHeight);
    card->addWidget(table);
}

void TaxReportScreen::_buildSummary(QVBoxLayout *column)
{
    const std::optional<TaxReportState::Summary> &s = m_state.summary();
    // No summary means no card. This does not depend on the rows, so totals can appear below the
    // notice.
    if (!s)
        return;
    QVBoxLayout *card = reportkit::addCard(column, QString());
    // The sums are taken as the state holds them, not added up from the rows shown. The count and
    // the grand total are set apart by weight or colour.
    reportkit::addSummaryGrid(card,
        {
            { QStringLiteral("จำนวนรายการ:"),
                reportkit::colouredLabel(
                    QString::number(s->count) + QStringLiteral(" รายการ"), QColor(AppTheme::kText), 14, true),
                QStringLiteral("taxCountText") },
            { QStringLiteral("มูลค่าสินค้า/บริการรวม:"), reportkit::label(numfmt::formatGrouped(s->subtotal)),
                QStringLiteral("taxSubtotalText") },
            { QStringLiteral("ภาษีรวม:"), reportkit::label(numfmt::formatGrouped(s->tax)),
                QStringLiteral("taxTaxText") },
            { QStringLiteral("ยอดรวมทั้งสิ้น:"),
                reportkit::colouredLabel(numfmt::formatGrouped(s->grandTotal), QColor(AppTheme::kChartBlue), 20, true),
                QStringLiteral("taxGrandTotalText") },
        });
}

QCoro::Task<void> TaxReportScreen::_selectDateRange()
{
    auto alive = core::aliveGuard(this);
    const DateRange initial { m_state.startDate(), m_state.endDate() };
    // The dialog opens on the current period and allows days up to 365 after today.
    const std::optional<DateRange> picked = co_await DateRangePickerDialog::pick(
        this, initial, QDate(2020, 1, 1), core::Clock::now().date().addDays(365));
    if (!alive || !picked)
        co_return;
    // Both bounds go in one call, so the state never holds a new start with an old end.
    m_state.setPeriod(picked->first, picked->second);
}

QCoro::Task<void> TaxReportScreen::_exportToExcel()
{
    auto alive = core::aliveGuard(this);
    // The button is not touched here: refresh reads isExporting and sets its icon and whether it
    // can be pressed.
    const FileOutcome outcome = co_await m_state.exportWorkbook();
    // The guard comes first because the snack needs the screen. An outcome without a message ends
    // silently.
    if (!alive || outcome.message.isEmpty())
        co_return;
    core::showSnack(
        this, outcome.message, outcome.ok ? core::SnackBarHost::Kind::Success : core::SnackBarHost::Kind::Error);
}
