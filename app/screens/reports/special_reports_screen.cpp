/*
 * Shows a date range and two download cards, built entirely from the state and built again on
 * every change. The date buttons and downloads run as detached coroutines, while the presets call
 * the state's setters. The state answers with changed, and refresh swaps a new page in for the old
 * one, so the buttons live only until the next change. Handlers therefore capture the screen and
 * plain values, not the widgets or texts of the page they belong to.
 */
#include "screens/reports/special_reports_screen.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/busy_indicator.h"
#include "widgets/charts/report_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Defined before the logger, which is constructed from it; within one source file such objects are
// initialised in the order written.
const QString kOwner = QStringLiteral("SpecialReportsScreen");
const core::Logger kLog { kOwner };

// The desktop's open-file call: the path goes as data, never through a command line. A file no
// program is associated with stays saved, and the download still succeeded: what the desktop
// offers then is outside the program.
void openWithDesktop(const QString &path)
{
    // fromLocalFile treats the whole text as a path, so a character such as '#' stays part of the
    // file name and does not begin a URL fragment. A refusal is only logged, and the caller learns
    // nothing of it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        kLog.warning(QStringLiteral("No program opened ") + path);
}

} // namespace

SpecialReportsScreen::SpecialReportsScreen(core::AppScope &, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SpecialReportsScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("รายงานพิเศษ"));
    listpage::useAppsMenuButton(m_scaffold);
    // Set before the first page exists, so no download button can be pressed without an opener in
    // place.
    m_state.setOpener(&openWithDesktop);
    m_page = new QWidget;
    m_scaffold->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    m_scaffold->bodyLayout()->addWidget(m_page);
    connect(&m_state, &SpecialReportsState::changed, this, &SpecialReportsScreen::refresh);
    // Draws the page at once from the dates the state starts with; this screen has no initial load
    // to wait for.
    refresh();
}

void SpecialReportsScreen::refresh()
{
    // scrollingColumn returns the scroll area and hands back the layout inside it through the
    // pointer; the sections are then added to that layout from top to bottom.
    QVBoxLayout *column = nullptr;
    QScrollArea *area = reportkit::scrollingColumn(&column);
    area->setObjectName(QStringLiteral("specialReportsPage"));
    _buildDateRangeSection(column);
    _buildReportsSection(column);
    column->addStretch();
    // Swapped in only when complete, so a half-built page is never in the layout.
    reportkit::replaceLayoutPage(m_scaffold->bodyLayout(), m_page, area);
}

void SpecialReportsScreen::_buildDateRangeSection(QVBoxLayout *column)
{
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("ช่วงวันที่"));
    auto *dates = new QHBoxLayout;
    // Builds one date button showing its caption, a colon and the formatted day. The text is fixed
    // at creation; a new date appears because refresh builds a new button.
    const auto selector = [this](const QString &caption, const QDateTime &day, const QString &name) {
        auto *box = new QPushButton(caption + QStringLiteral(": ") + datetime::formatDate(day));
        box->setObjectName(name);
        box->setIcon(CustomIcons::materialIcon(
            QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        AppTheme::setVariant(box, QStringLiteral("secondary"));
        return box;
    };
    QPushButton *start
        = selector(QStringLiteral("วันที่เริ่มต้น"), m_state.startDate(), QStringLiteral("specialStartButton"));
    connect(start, &QPushButton::clicked, this, [this] { core::runDetached(_selectStartDate(), kOwner); });
    QPushButton *end = selector(QStringLiteral("วันที่สิ้นสุด"), m_state.endDate(), QStringLiteral("specialEndButton"));
    connect(end, &QPushButton::clicked, this, [this] { core::runDetached(_selectEndDate(), kOwner); });
    // Equal stretch factors give the two dates the same share of the width.
    dates->addWidget(start, 1);
    dates->addWidget(end, 1);
    card->addLayout(dates);
    auto *presets = new QHBoxLayout;
    // The setter arrives as a member function pointer, so the four presets share one builder and
    // differ only in caption, object name and setter.
    const auto preset
        = [this, presets](const QString &caption, const QString &name, void (SpecialReportsState::*set)()) {
              auto *button = new QPushButton(caption);
              button->setObjectName(name);
              AppTheme::setVariant(button, QStringLiteral("secondary"));
              connect(button, &QPushButton::clicked, this, [this, set] {
                  // A setter that emits changed makes refresh replace the page holding this very
                  // button. Queuing the call lets the button finish delivering its click first; a
                  // direct call could remove it in the middle of its own signal. With the screen
                  // as context, the queued call is dropped if the screen is destroyed before it
                  // runs.
                  QMetaObject::invokeMethod(
                      this, [this, set] { (m_state.*set)(); }, Qt::QueuedConnection);
              });
              presets->addWidget(button);
          };
    preset(QStringLiteral("วันนี้"), QStringLiteral("specialToday"), &SpecialReportsState::setToday);
    preset(QStringLiteral("7 วัน"), QStringLiteral("special7Days"), &SpecialReportsState::setLast7Days);
    preset(QStringLiteral("30 วัน"), QStringLiteral("special30Days"), &SpecialReportsState::setLast30Days);
    preset(QStringLiteral("เดือนนี้"), QStringLiteral("specialThisMonth"), &SpecialReportsState::setThisMonth);
    presets->addStretch();
    card->addLayout(presets);
}

void SpecialReportsScreen::_buildReportsSection(QVBoxLayout *column)
{
    column->addWidget(reportkit::label(QStringLiteral("รายงาน Excel"), QStringLiteral("title")));
    // What differs between the cards; the loop below supplies the shared layout. The name becomes
    // the download button's object name and also the base of the busy indicator's name.
    struct CardText
    {
        SpecialReportsState::Report report;
        QString title;
        QString description;
        QString icon;
        QRgb color;
        QString name;
    };
    const QList<CardText> cards {
        { SpecialReportsState::Report::salesTransactions, QStringLiteral("รายงาน Transaction การขาย"),
            QStringLiteral("รายงานข้อมูลการขายแบบละเอียด ครอบคลุมรายการสินค้าและส่วนลดทั้งหมด"), QStringLiteral("receipt_long"),
            AppTheme::kChartBlue, QStringLiteral("salesTransactionsDownload") },
        { SpecialReportsState::Report::discounts, QStringLiteral("รายงานการใช้ส่วนลด"),
            QStringLiteral("รายงานสรุปการใช้ส่วนลดทั้งหมด แบ่งตามประเภทและลูกค้า"), QStringLiteral("local_offer"),
            AppTheme::kChartOrange, QStringLiteral("discountsDownload") },
    };
    for (const CardText &text : cards) {
        QVBoxLayout *card = reportkit::addCard(column, QString());
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(CustomIcons::materialIcon(text.icon, 32, QColor(text.color)));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->addWidget(reportkit::label(text.title, QStringLiteral("subtitle")));
        QLabel *description = reportkit::label(text.description);
        description->setWordWrap(true);
        texts->addWidget(description);
        // The texts take all the spare width, which keeps the button or indicator at the end of
        // the row.
        row->addLayout(texts, 1);
        // Asked for each report separately, so one card can show its indicator while the other
        // still offers its button. The indicator's name gets a suffix: discountsDownload becomes
        // discountsDownloadBusy.
        if (m_state.isDownloading(text.report)) {
            auto *busy = new BusyIndicator(QColor(text.color), 24);
            busy->setObjectName(text.name + QStringLiteral("Busy"));
            row->addWidget(busy);
        } else {
            auto *button = new QPushButton(QStringLiteral("ดาวน์โหลด"));
            button->setObjectName(text.name);
            button->setIcon(CustomIcons::materialIcon(
                QStringLiteral("download"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
            // Copied because text refers to an element of the local list, which is gone by the
            // time the button is clicked.
            const SpecialReportsState::Report report = text.report;
            connect(
                button, &QPushButton::clicked, this, [this, report] { core::runDetached(_download(report), kOwner); });
            row->addWidget(button);
        }
        card->addLayout(row);
    }
}

QCoro::Task<void> SpecialReportsScreen::_selectStartDate()
{
    auto alive = core::aliveGuard(this);
    // The current end date is the upper bound, so the picker cannot put the start after the end:
    // with the end on the 10th, the 11th is out of range.
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(
        this, m_state.startDate().date(), QDate(2020, 1, 1), m_state.endDate().date());
    // After the wait the screen may be gone, so the guard comes before any use of m_state. No
    // picked date means no change.
    if (!alive || !picked)
        co_return;
    m_state.setStartDate(*picked);
}

QCoro::Task<void> SpecialReportsScreen::_selectEndDate()
{
    auto alive = core::aliveGuard(this);
    // The mirror of the start: the lower bound is the current start date, and the upper one lies
    // 365 days after today, so future days can be chosen.
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(
        this, m_state.endDate().date(), m_state.startDate().date(), core::Clock::now().date().addDays(365));
    if (!alive || !picked)
        co_return;
    m_state.setEndDate(*picked);
}

// The report is taken by value and so lives in the coroutine's frame through the wait, whatever
// happens to the button that started it.
QCoro::Task<void> SpecialReportsScreen::_download(SpecialReportsState::Report report)
{
    auto alive = core::aliveGuard(this);
    const FileOutcome outcome = co_await m_state.download(report);
    // An empty message means there is nothing to tell, so neither a success nor an error is shown.
    if (!alive || outcome.message.isEmpty())
        co_return;
    core::showSnack(
        this, outcome.message, outcome.ok ? core::SnackBarHost::Kind::Success : core::SnackBarHost::Kind::Error);
}
