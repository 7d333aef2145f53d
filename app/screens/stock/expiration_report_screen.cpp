/*
 * Reports the products that expire within a chosen number of days. m_days holds the chosen window:
 * picking another one stores it and starts _loadReport(), the provider loads the report, and its
 * changed signal makes refresh() choose a face and fill the summary and table. The report widgets
 * are built once and only get new contents. All texts and rows come from the provider, apart from
 * the window shown in the picker.
 */
#include "screens/stock/expiration_report_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "providers/stock/product_expiration_provider.h"
#include "screens/stock/expiry_report_model.h"
#include "screens/stock/stock_page_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kOwner = QStringLiteral("ExpirationReportScreen");
// Page indexes in m_faces; the constructor must add the spinner, failure, empty and report pages
// in just this order.
enum Face { kLoading, kFailed, kEmpty, kReport };
// The windows on offer, in days. m_days should be one of them, otherwise refresh() finds no
// matching entry and the picker shows no selection.
const int kWindows[] = { 7, 30, 45, 90, 365 };
} // namespace

ExpirationReportScreen::ExpirationReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_lots(scope.get<ProductExpirationProvider>())
{
    setObjectName(QStringLiteral("ExpirationReportScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("รายงานวันหมดอายุ"));
    listpage::addMenus(m_scaffold, this);
    QToolButton *reload = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("expiryReportRefresh"));
    connect(reload, &QToolButton::clicked, this, [this] { run(_loadReport()); });
    QVBoxLayout *body = m_scaffold->bodyLayout();

    auto *band = new QHBoxLayout;
    band->addWidget(detailkit::line(QStringLiteral("แสดงสินค้าที่หมดอายุภายใน"), QString(), m_scaffold->body()));
    m_picker = new QComboBox(m_scaffold->body());
    m_picker->setObjectName(QStringLiteral("expiryReportDays"));
    // The number is stored as item data beside the text, so the choice is read without parsing the
    // label: index 1 gives 30.
    for (const int days : kWindows)
        m_picker->addItem(QString::number(days) + QStringLiteral(" วัน"), days);
    // activated reacts to the user alone. refresh() sets the index in code, and with
    // currentIndexChanged that could start another load.
    connect(m_picker, &QComboBox::activated, this,
        [this](int index) { _onDaysChanged(m_picker->itemData(index).toInt()); });
    band->addWidget(m_picker);
    band->addStretch(1);
    body->addLayout(band);

    m_faces = new QStackedWidget(m_scaffold->body());
    listpage::addSpinnerPage(m_faces);
    // Set by addFailureFace() through its last argument, and connected to the same load as the
    // refresh button.
    QPushButton *retry = nullptr;
    m_errorText = stockpage::addFailureFace(
        m_faces, QStringLiteral("เกิดข้อผิดพลาด"), QStringLiteral("expiryReportError"), QStringLiteral("ลองใหม่"), &retry);
    connect(retry, &QPushButton::clicked, this, [this] { run(_loadReport()); });
    stockpage::addNoticeFace(m_faces, QStringLiteral("check_circle"), AppTheme::kSuccess,
        QStringLiteral("ไม่มีสินค้าหมดอายุภายในช่วงเวลาที่เลือก"), QStringLiteral("expiryReportEmpty"));
    auto *report = new QWidget(m_faces);
    auto *column = new QVBoxLayout(report);
    column->setContentsMargins(0, 0, 0, 0);
    auto *summary = new QFrame(report);
    summary->setObjectName(QStringLiteral("expiryReportSummary"));
    AppTheme::setVariant(summary, QStringLiteral("panel"), QStringLiteral("warning"));
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->addWidget(detailkit::iconLabel(QStringLiteral("warning"), 40, AppTheme::kWarning, summary));
    auto *summaryTexts = new QVBoxLayout;
    summaryTexts->addWidget(detailkit::line(QStringLiteral("สินค้าที่กำลังจะหมดอายุ"), QStringLiteral("warning"), summary));
    // Starts empty, as does the window line below; refresh() fills both before the report face is
    // shown.
    m_count = detailkit::strong(QString(), AppTheme::kWarning, summary);
    m_count->setObjectName(QStringLiteral("expiryReportCount"));
    summaryTexts->addWidget(m_count);
    m_window = detailkit::line(QString(), QStringLiteral("warning"), summary);
    m_window->setObjectName(QStringLiteral("expiryReportWindow"));
    summaryTexts->addWidget(m_window);
    summaryRow->addLayout(summaryTexts, 1);
    column->addWidget(summary);
    // The model belongs to the screen and not to the view, since setModel() takes no ownership.
    m_model = new ExpiryReportModel(this);
    m_table = new QTableView(report);
    m_table->setObjectName(QStringLiteral("expiryReportTable"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The last column fills the remaining width in spite of the resize-to-contents mode set above.
    m_table->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(m_table, 1);
    m_faces->addWidget(report);
    body->addWidget(m_faces, 1);

    connect(&m_lots, &ProductExpirationProvider::changed, this, &ExpirationReportScreen::refresh);
    // Gives the page a face and the picker its entry before the load, which begins only after the
    // first frame.
    refresh();
    core::afterFrame(this, [this] { run(_loadReport()); });
}

ExpirationReportScreen::~ExpirationReportScreen() = default;

void ExpirationReportScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Reads m_days when it starts, so a retry or refresh repeats the window chosen last.
QCoro::Task<void> ExpirationReportScreen::_loadReport()
{
    co_await m_lots.loadExpiringProducts(m_days);
}

void ExpirationReportScreen::_onDaysChanged(int days)
{
    // toInt() gives 0 for missing item data; such a value is ignored and the current window stays.
    if (days <= 0)
        return;
    // Stored before the load starts, because _loadReport() reads it and refresh() sets the picker
    // from it. With the old value still there, the next changed signal would turn the picker back.
    m_days = days;
    run(_loadReport());
}

// Runs on each change of the provider and stops at the first state that applies: loading, then
// error, then no items, and last the report.
void ExpirationReportScreen::refresh()
{
    // Looks the window up by its item data: 45 is found at index 2.
    m_picker->setCurrentIndex(m_picker->findData(m_days));
    if (m_lots.isLoading()) {
        m_faces->setCurrentIndex(kLoading);
        return;
    }
    if (m_lots.error()) {
        m_errorText->setText(*m_lots.error());
        m_faces->setCurrentIndex(kFailed);
        return;
    }
    // Empty as long as no report has been loaded; that case and a report without items share the
    // same notice.
    const std::optional<ExpiringProductsReport> &report = m_lots.expiringReport();
    if (!report || report->items.isEmpty()) {
        m_faces->setCurrentIndex(kEmpty);
        return;
    }
    m_count->setText(QString::number(report->count) + QStringLiteral(" รายการ"));
    // The window is taken from the report itself and not from m_days, so the summary describes the
    // data shown.
    m_window->setText(QStringLiteral("ภายใน ") + QString::number(report->daysFilter) + QStringLiteral(" วัน"));
    // All rows are measured against one moment passed in here. The table is filled before the face
    // is switched, so older rows do not show up first.
    m_model->setLots(report->items, core::Clock::now());
    m_faces->setCurrentIndex(kReport);
}
