/*
 * Shows the log entries and per-type totals held by a DubiousLogReportState, under a strip that
 * tells which filters apply. Every change signal leads to refresh, which throws together a new
 * page from the state instead of updating the widgets of the last one. The filter dialog writes
 * its choices into the same state, and accepting it loads the logs again, as the reload and retry
 * buttons also do. A failed load is reported in a snack bar, and the first load waits until the
 * screen is shown.
 */
#include "screens/reports/dubious_log_report_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/snack_bar_host.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/users/user_provider.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/charts/report_kit.h"
#include "widgets/charts/report_table_model.h"
#include "widgets/charts/report_view_bar.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("DubiousLogReportScreen");

// The state decides which operation types count as red; all others are drawn in the success
// colour.
QColor amountColor(const QString &operationType)
{
    return QColor(DubiousLogReportState::isAmountRed(operationType) ? AppTheme::kErrorText : AppTheme::kSuccessText);
}

} // namespace

// The state takes its two providers from the scope. The signals are connected before the first
// refresh and before open can run, so no change is missed.
DubiousLogReportScreen::DubiousLogReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<DubiousLogProvider>(), scope.get<UserProvider>())
{
    setObjectName(QStringLiteral("DubiousLogReportScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายงานพฤติกรรมน่าสงสัย"));
    listpage::addMenus(scaffold, this);
    QToolButton *filter = scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("ตัวกรอง"));
    filter->setObjectName(QStringLiteral("dubiousFilterButton"));
    connect(filter, &QToolButton::clicked, this, [this] { core::runDetached(_showFilterDialog(), kOwner); });
    QToolButton *reload = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("reportRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { core::runDetached(m_state.loadLogs(), kOwner); });

    // Must exist before refresh runs, since refresh goes through m_body at once.
    m_body = std::make_unique<ReportBody>(scaffold, QStringLiteral("dubiousReport"));
    connect(m_body->retry(), &QPushButton::clicked, this, [this] { core::runDetached(m_state.loadLogs(), kOwner); });
    connect(&m_state, &DubiousLogReportState::changed, this, &DubiousLogReportScreen::refresh);
    connect(&m_state, &DubiousLogReportState::loadFailed, this,
        [this](const QString &message) { core::showSnack(this, message, core::SnackBarHost::Kind::Error); });
    // Gives the page a face before it is first shown; open is put off until then, so building the
    // screen alone does not start it.
    refresh();
    reportkit::onFirstShow(this, [this] { m_state.open(); });
}

// Rebuilds the whole page on each change. Labels and table from an earlier call are replaced, so
// no pointer to them should be kept between calls; the object names are the way to find them.
void DubiousLogReportScreen::refresh()
{
    // A failed load keeps the lists and says so in a red bar, so the page never shows a failure face.
    if (!m_body->show(m_state.isLoading(), std::nullopt, false))
        return;
    // scrollingColumn sets this to the layout inside the scroll area. The parts are added to the
    // column, while the area itself is what setPage receives.
    QVBoxLayout *column = nullptr;
    QScrollArea *area = reportkit::scrollingColumn(&column);
    addStrip(column);
    _buildSummaryCard(column);
    _buildLogsTable(column);
    column->addStretch();
    m_body->setPage(area);
}

// One line with the period, the user, the type if there is one, and the number found. The texts
// come ready from the state.
void DubiousLogReportScreen::addStrip(QVBoxLayout *column)
{
    QVBoxLayout *card = reportkit::addCard(column, QString());
    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    QLabel *period = reportkit::label(m_state.periodText());
    period->setObjectName(QStringLiteral("dubiousPeriodText"));
    // A copy of the label's font, so that only the weight changes and the family and size stay as
    // they were.
    QFont bold = period->font();
    bold.setBold(true);
    period->setFont(bold);
    row->addWidget(period);
    QLabel *user = reportkit::label(m_state.userText());
    user->setObjectName(QStringLiteral("dubiousUserText"));
    row->addWidget(user);
    // An empty text means there is no type to name, and the label is left out so that no double
    // gap shows in the row.
    if (!m_state.typeText().isEmpty()) {
        QLabel *type = reportkit::label(m_state.typeText());
        type->setObjectName(QStringLiteral("dubiousTypeText"));
        row->addWidget(type);
    }
    QLabel *found = reportkit::colouredLabel(m_state.foundText(), QColor(AppTheme::kPrimary), 14, true);
    found->setObjectName(QStringLiteral("dubiousFoundText"));
    row->addWidget(found);
    row->addStretch();
    card->addLayout(row);
}

// Lists each operation type with its count and total in two side-by-side grids. With nothing to
// sum up, the card is omitted, heading included.
void DubiousLogReportScreen::_buildSummaryCard(QVBoxLayout *column)
{
    if (m_state.summary().isEmpty())
        return;
    QVBoxLayout *card = reportkit::addCard(column, QStringLiteral("สรุปตามประเภทการกระทำ"));
    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    const auto [left, right] = m_state.summaryColumns();
    // Each half gets a grid of its own with the same 3:2:2 column stretches, so the columns of
    // both halves line up alike whatever their texts are.
    for (const QList<DubiousLogSummary> &entries : { left, right }) {
        auto *grid = new QGridLayout;
        grid->setVerticalSpacing(12);
        grid->setColumnStretch(0, 3);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(2, 2);
        for (int i = 0; i < entries.size(); ++i) {
            const DubiousLogSummary &entry = entries.at(i);
            grid->addWidget(reportkit::label(DubiousLog::displayNameOf(entry.operationType)), i, 0);
            QLabel *count = reportkit::label(DubiousLogReportState::countText(entry));
            count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(count, i, 1);
            QLabel *total
                = reportkit::colouredLabel(numfmt::formatBaht(entry.totalAmount), QColor(AppTheme::kText), 13, true);
            total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(total, i, 2);
        }
        // The row after the last entry takes the spare height, which keeps the shorter half at the
        // top. With halves of 3 and 2 entries, the second grid stretches its empty row 2.
        grid->setRowStretch(int(entries.size()), 1);
        columns->addLayout(grid, 1);
    }
    card->addLayout(columns);
}

// Describes the table as a list of columns, each with a function that gives the text for a row
// number. With no logs it places a plain text instead of a card.
void DubiousLogReportScreen::_buildLogsTable(QVBoxLayout *column)
{
    // The column functions below each capture this list by value, because the table calls them
    // long after this method has returned. QList shares its data between copies, so this does not
    // duplicate the entries.
    const QList<DubiousLog> logs = m_state.logs();
    if (logs.isEmpty()) {
        column->addWidget(reportkit::centredText(QStringLiteral("ไม่พบข้อมูล"), QStringLiteral("dubiousEmptyText")));
        return;
    }
    QVBoxLayout *card = reportkit::addCard(column, QString());
    QList<ReportTableModel::Column> columns;
    // Appends one column per call. It holds the list of columns by reference and is used only
    // inside this method, unlike the cell functions passed to it.
    const auto text = [&columns](const QString &heading, std::function<QString(int)> cell, bool numeric = false) {
        ReportTableModel::Column c;
        c.heading = heading;
        c.numeric = numeric;
        c.text = std::move(cell);
        columns.append(c);
    };
    text(QStringLiteral("วันที่/เวลา"), [logs](int r) { return DubiousLogReportState::timeText(logs.at(r)); });
    text(QStringLiteral("พนักงาน"), [logs](int r) { return logs.at(r).username; });
    text(QStringLiteral("ประเภทการกระทำ"), [logs](int r) { return logs.at(r).getOperationDisplayName(); });
    text(
        QStringLiteral("จำนวนเงิน"), [logs](int r) { return DubiousLogReportState::amountText(logs.at(r)); }, true);
    // last() is the amount column added just before. These two settings must stay directly after
    // that call, or they would land on another column.
    columns.last().bold = true;
    columns.last().color = [logs](int r) { return std::optional<QColor>(amountColor(logs.at(r).operationType)); };
    text(QStringLiteral("หมายเหตุ"), [logs](int r) { return DubiousLogReportState::notesText(logs.at(r)); });
    text(QStringLiteral("กะ"), [logs](int r) { return DubiousLogReportState::shiftText(logs.at(r)); });
    // The row count comes from the same list the functions captured, so each row number they
    // receive is a valid index for at().
    QTableView *table = reportkit::addTable(card, columns, int(logs.size()));
    table->setObjectName(QStringLiteral("dubiousLogTable"));
    table->setTextElideMode(Qt::ElideRight);
}

// The dialog's fields write to the state as soon as the user changes them, before either button is
// pressed. The accept button decides only whether the logs are loaded again.
QCoro::Task<void> DubiousLogReportScreen::_showFilterDialog()
{
    auto alive = core::aliveGuard(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("dubiousFilterDialog"));
    dialog->setWindowTitle(QStringLiteral("ตัวกรอง"));
    auto *form = new QFormLayout(dialog);

    auto *user = new QComboBox(dialog);
    user->setObjectName(QStringLiteral("dubiousUserBox"));
    // This entry carries no data, so itemData gives an invalid QVariant and the handler below
    // passes on an empty optional, meaning no user filter. The type box works the same way.
    user->addItem(QStringLiteral("ทั้งหมด"));
    for (const User &u : m_state.users()) {
        user->addItem(u.username(), u.id());
        // If no user matches the one in the state, the box stays on its first entry.
        if (m_state.userId() == u.id())
            user->setCurrentIndex(user->count() - 1);
    }
    // activated comes only from the user's own choice, so preselecting an entry above does not
    // write to the state. The dialog is the context object, which ends the connection together
    // with the dialog.
    connect(user, &QComboBox::activated, dialog, [this, user](int index) {
        const QVariant id = user->itemData(index);
        m_state.setUserId(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    form->addRow(QStringLiteral("พนักงาน"), user);

    auto *type = new QComboBox(dialog);
    type->setObjectName(QStringLiteral("dubiousTypeBox"));
    type->addItem(QStringLiteral("ทั้งหมด"));
    for (const auto &[key, name] : DubiousLogReportState::filterTypes()) {
        type->addItem(name, key);
        if (m_state.operationType() == key)
            type->setCurrentIndex(type->count() - 1);
    }
    connect(type, &QComboBox::activated, dialog, [this, type](int index) {
        const QVariant key = type->itemData(index);
        m_state.setOperationType(key.isValid() ? std::optional<QString>(key.toString()) : std::nullopt);
    });
    form->addRow(QStringLiteral("ประเภทการกระทำ"), type);

    const QDate today = core::Clock::now().date();
    // Both date fields come from here. A missing date is shown as today, but that is display only:
    // the state receives a date when the field changes.
    const auto dateField = [dialog, today](const std::optional<QDateTime> &value, const QString &name) {
        auto *field = new QDateEdit(value ? value->date() : today, dialog);
        field->setObjectName(name);
        field->setCalendarPopup(true);
        field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // Setting the range can move a date that lies outside it. The callers connect dateChanged
        // only after this function returns, so such a move is not written to the state.
        field->setDateRange(QDate(2020, 1, 1), today);
        return field;
    };
    QDateEdit *start = dateField(m_state.startDate(), QStringLiteral("dubiousStartField"));
    // The state holds a date with a time, so the picked day is passed on as midnight at its start.
    connect(start, &QDateEdit::dateChanged, dialog,
        [this](QDate day) { m_state.setStartDate(core::Clock::at(day, QTime(0, 0))); });
    form->addRow(QStringLiteral("วันที่เริ่มต้น"), start);
    QDateEdit *end = dateField(m_state.endDate(), QStringLiteral("dubiousEndField"));
    connect(end, &QDateEdit::dateChanged, dialog,
        [this](QDate day) { m_state.setEndDate(core::Clock::at(day, QTime(0, 0))); });
    form->addRow(QStringLiteral("วันที่สิ้นสุด"), end);

    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("ยกเลิก"), QDialogButtonBox::RejectRole);
    QPushButton *apply = buttons->addButton(QStringLiteral("กรองข้อมูล"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("dubiousApplyButton"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);

    // The dialog is a child of the screen and can be deleted while the coroutine waits. The
    // QPointer turns null then, where a plain pointer would dangle.
    const QPointer<QDialog> held(dialog);
    // open() returns at once, unlike exec(), so the event loop is not nested and the end of the
    // dialog is awaited below.
    dialog->open();
    const std::optional<int> ended = co_await core::dialogEnd(dialog);
    // With the screen gone, its state and the child dialog are gone too, so nothing is left to do.
    if (!alive)
        co_return;
    if (held)
        held->deleteLater();
    // An empty result does not compare equal to Accepted, so a dialog that ended without an answer
    // loads nothing, just like a cancelled one.
    if (ended == QDialog::Accepted)
        co_await m_state.loadLogs();
}
