/*
 * Builds the two widgets the shift history needs beside its list: a filter dialog and a tappable
 * tile for one shift. The dialog works on its own copy of the filters; combo boxes and date
 * buttons write into that copy, and the shared state is only read, for its lists and the user's
 * role. Boxes are refilled whenever the state reports a change, and the copy then decides which
 * row is selected again. The tile lays out one report once, in its constructor, and afterwards
 * keeps just the shift's id for the signal it sends on a tap.
 */
#include "screens/shifts/shift_history_widgets.h"

#include "core/clock.h"

#include "core/coro.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString historyMoney(double value)
{
    return numfmt::formatGrouped(value, 2) + QStringLiteral(" บาท");
}

} // namespace

// m_values starts as a copy of the active filters, so edits stay inside the dialog. m_state is a
// reference and is read again at each refill, which means the state has to outlive the dialog.
FilterDialog::FilterDialog(const ShiftHistoryState &state, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_state(state)
    , m_values(state.filters())
{
    setObjectName(QStringLiteral("shiftFilterDialog"));
    setWindowTitle(QStringLiteral("กรองข้อมูล"));
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->addWidget(detailkit::line(QStringLiteral("กรองข้อมูล"), QStringLiteral("title"), this));
    // A labelled choice of "all" or one record; picking one keeps its id in `field`.
    const auto addChoice = [&](const QString &label, const QString &name, std::optional<qint64> Answer::*field) {
        column->addWidget(detailkit::line(label, QStringLiteral("fieldLabel"), this));
        auto *box = new QComboBox(this);
        box->setObjectName(name);
        // `activated` fires on a user's choice and not on setCurrentIndex, so the refills in
        // fillChoices never write back into m_values.
        connect(box, &QComboBox::activated, this, [this, box, field](int index) {
            // The "all" row was added without item data, which gives an invalid QVariant here and
            // clears the field; every other row carries its id.
            const QVariant id = box->itemData(index);
            m_values.*field = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        });
        column->addWidget(box);
        return box;
    };
    // For other users m_user stays null, and fillChoices checks for that before filling it.
    if (state.isManagement())
        m_user = addChoice(QStringLiteral("ผู้ใช้"), QStringLiteral("shiftFilterUser"), &Answer::userId);
    m_terminal = addChoice(QStringLiteral("จุดขาย"), QStringLiteral("shiftFilterTerminal"), &Answer::terminalId);
    const QIcon calendar(CustomIcons::materialIcon(
        QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    // A labelled button that opens the calendar for the start or the end date.
    const auto addDateButton = [&](const QString &label, const QString &name, bool start) {
        column->addWidget(detailkit::line(label, QStringLiteral("fieldLabel"), this));
        auto *button = new QPushButton(calendar, QString(), this);
        button->setObjectName(name);
        AppTheme::setVariant(button, QStringLiteral("secondary"));
        connect(
            button, &QPushButton::clicked, this, [this, start] { core::runDetached(pickDate(start), objectName()); });
        column->addWidget(button);
        return button;
    };
    m_start = addDateButton(QStringLiteral("วันที่เริ่มต้น"), QStringLiteral("shiftFilterStart"), true);
    m_end = addDateButton(QStringLiteral("วันที่สิ้นสุด"), QStringLiteral("shiftFilterEnd"), false);

    auto *buttons = new QHBoxLayout;
    m_clear = new QPushButton(
        QIcon(CustomIcons::materialIcon(QStringLiteral("clear"), AppTheme::kIconSize, QColor(AppTheme::kPrimary))),
        QStringLiteral("ล้างตัวกรอง"), this);
    m_clear->setObjectName(QStringLiteral("shiftFilterClear"));
    AppTheme::setVariant(m_clear, QStringLiteral("text"));
    // Clearing resets the dialog's copy alone; the list keeps its filters until the dialog is
    // accepted. The widgets don't watch m_values, so both fill steps have to follow the reset.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_values = Answer {};
        fillChoices();
        showDates();
    });
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    cancel->setObjectName(QStringLiteral("shiftFilterCancel"));
    AppTheme::setVariant(cancel, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_apply = new QPushButton(QStringLiteral("ใช้งาน"), this);
    m_apply->setObjectName(QStringLiteral("shiftFilterApply"));
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_apply);
    column->addLayout(buttons);

    // The choices follow the lists as they arrive.
    connect(&state, &ShiftHistoryState::changed, this, &FilterDialog::fillChoices);
    // Lists that are already loaded may bring no further change signal, so the first fill is done
    // by hand.
    fillChoices();
    showDates();
}

// Rebuilds the boxes from the state's current lists and selects again what m_values holds, because
// clear() drops the selection along with the rows. It can run at any moment while the dialog is
// open without losing a choice.
void FilterDialog::fillChoices()
{
    const auto fill = [](QComboBox *box, const std::optional<qint64> &chosen, const auto &entries) {
        box->clear();
        box->addItem(QStringLiteral("ทั้งหมด"));
        for (const auto &[id, name] : entries)
            box->addItem(name, QVariant::fromValue<qint64>(id));
        // Row 0 is "all", so with users 4 and 9 a chosen 9 is found at row 2. A chosen 7 gives -1,
        // which qMax turns into row 0; m_values still holds 7, and a later list containing it
        // selects it again.
        box->setCurrentIndex(chosen ? qMax(0, box->findData(QVariant::fromValue<qint64>(*chosen))) : 0);
    };
    if (m_user) {
        QList<std::pair<qint64, QString>> users;
        for (const User &user : m_state.users())
            users.append({ user.id(), user.username() });
        fill(m_user, m_values.userId, users);
    }
    QList<std::pair<qint64, QString>> terminals;
    for (const POSTerminal &terminal : m_state.terminals()) {
        // A terminal without an id has nothing to filter by and is left out.
        if (terminal.id())
            terminals.append({ *terminal.id(), terminal.name() });
    }
    fill(m_terminal, m_values.terminalId, terminals);
}

void FilterDialog::showDates()
{
    m_start->setText(m_values.startDate ? datetime::formatDate(*m_values.startDate) : QStringLiteral("เลือกวันที่"));
    m_end->setText(m_values.endDate ? datetime::formatDate(*m_values.endDate) : QStringLiteral("เลือกวันที่"));
}

// Suspends while the calendar is open and resumes with a date or nothing. One coroutine serves
// both buttons, with `start` telling which field is read and written.
QCoro::Task<void> FilterDialog::pickDate(bool start)
{
    // The dialog can be destroyed during the wait, so this guard is tested before any member is
    // touched again.
    const QPointer<FilterDialog> alive(this);
    const QDate today = core::Clock::today();
    const std::optional<QDate> &current = start ? m_values.startDate : m_values.endDate;
    // The calendar opens on the date already chosen, or on today when there is none; the range
    // handed to it runs from 1 January 2020 to today.
    const QDate initial = current.value_or(today);
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, initial, QDate(2020, 1, 1), today);
    // Leaving the calendar without a date keeps the earlier one.
    if (!alive || !picked)
        co_return;
    if (start)
        m_values.startDate = picked;
    else
        m_values.endDate = picked;
    showDates();
}

// The callback given to TapFrame reads m_id when the tap comes, not while the base is being built,
// so it is fine that m_id is set after the base.
ShiftHistoryTile::ShiftHistoryTile(const ShiftReport &shift, QWidget *parent)
    : TapFrame([this] { Q_EMIT opened(m_id); }, parent)
    , m_id(shift.id)
{
    setObjectName(QStringLiteral("shiftTile_%1").arg(shift.id));
    AppTheme::setVariant(this, QStringLiteral("card"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGapLarge, AppTheme::kGapMedium);
    auto *badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("shiftTileBadge"));
    const bool closed = shift.isClosed();
    badge->setPixmap(CustomIcons::materialIcon(closed ? QStringLiteral("check_circle") : QStringLiteral("schedule"), 40,
        QColor(closed ? AppTheme::kAccentGreen : AppTheme::kPrimary)));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *middle = new QVBoxLayout;
    middle->addWidget(
        detailkit::line(QStringLiteral("กะที่ ") + QString::number(shift.id), QStringLiteral("strong"), this));
    middle->addWidget(detailkit::line(
        QStringLiteral("วันที่: ") + datetime::formatDate(shift.startTime), QStringLiteral("muted"), this));
    // A shift without an end time is still running and shows words in place of the closing hour.
    const QString end = shift.endTime ? datetime::formatTime(*shift.endTime) : QStringLiteral("กำลังทำงาน");
    auto *time = detailkit::line(
        QStringLiteral("เวลา: ") + datetime::formatTime(shift.startTime) + QStringLiteral(" - ") + end,
        QStringLiteral("muted"), this);
    time->setObjectName(QStringLiteral("shiftTileTime"));
    middle->addWidget(time);
    auto *duration
        = detailkit::line(QStringLiteral("ระยะเวลา: ") + durationText(shift.durationSecs()) + QStringLiteral(" ชม."),
            QStringLiteral("muted"), this);
    duration->setObjectName(QStringLiteral("shiftTileDuration"));
    middle->addWidget(duration);
    middle->addWidget(detailkit::line(QStringLiteral("ผู้รับผิดชอบ: ") + shift.username, QStringLiteral("muted"), this));
    middle->addWidget(
        detailkit::line(QStringLiteral("จุดขาย: ") + shift.posTerminalName, QStringLiteral("muted"), this));
    row->addLayout(middle, 1);
    auto *right = new QVBoxLayout;
    auto *opening = detailkit::line(historyMoney(shift.openingBalance), QStringLiteral("muted"), this);
    opening->setAlignment(Qt::AlignRight);
    right->addWidget(opening);
    // The closing balance is optional; without one the line is omitted rather than shown as zero.
    if (shift.closingBalance) {
        auto *closing = detailkit::line(historyMoney(*shift.closingBalance), QStringLiteral("muted"), this);
        closing->setObjectName(QStringLiteral("shiftTileClosing"));
        closing->setAlignment(Qt::AlignRight);
        right->addWidget(closing);
    }
    // Zero sales still get a line; a negative total gets none.
    if (shift.totalSales >= 0) {
        auto *sales = detailkit::line(historyMoney(shift.totalSales), QStringLiteral("strong"), this);
        sales->setAlignment(Qt::AlignRight);
        right->addWidget(sales);
    }
    right->addStretch(1);
    row->addLayout(right);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("chevron_right"), AppTheme::kIconSize, QColor(AppTheme::kTextHint)));
    row->addWidget(arrow, 0, Qt::AlignVCenter);
}

// Drops the leftover seconds and pads both parts to two digits: 3725 seconds are 62 minutes, shown
// as "01:02". Hours are not wrapped at a day, so 360000 seconds give "100:00", and a negative
// length counts as "00:00".
QString ShiftHistoryTile::durationText(qint64 seconds)
{
    const qint64 minutes = qMax<qint64>(0, seconds) / 60;
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
