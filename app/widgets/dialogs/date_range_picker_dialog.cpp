/*
 * Lets the user choose a span of days on two calendars and hands it back in order. pick() first
 * looks for an answer queued by setNextAnswer(); without one it builds a DateRangeDialog and
 * suspends until that ends. The calendars are the only store of the choice: answer() reads them
 * afresh, and updateSummary() prints what answer() would return.
 */
#include "widgets/dialogs/date_range_picker_dialog.h"

#include "utils/date_time.h"
#include "widgets/dialogs/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Two layers of optional tell three states apart: an empty outer one means nothing is queued, an
// outer one holding an empty inner one is a queued cancel, and a full one is a queued range.
std::optional<std::optional<DateRange>> &nextRange()
{
    static std::optional<std::optional<DateRange>> answer;
    return answer;
}

DateRange ordered(DateRange range, QDate first, QDate last)
{
    // The ends are bounded first and ordered after. Ends that come out of within() as 20 March and
    // 5 March are returned as 5 March and 20 March.
    range.first = CalendarDialog::within(range.first, first, last);
    range.second = CalendarDialog::within(range.second, first, last);
    if (range.second < range.first)
        std::swap(range.first, range.second);
    return range;
}

} // namespace

DateRangeDialog::DateRangeDialog(DateRange initial, QDate first, QDate last, QWidget *parent)
    : core::AnswerDialog(parent)
{
    setObjectName(QStringLiteral("dateRangeDialog"));
    setWindowTitle(QStringLiteral("เลือกช่วงเวลา"));
    setModal(true);
    const DateRange range = ordered(initial, first, last);
    auto *column = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto *startLabel = new QLabel(QStringLiteral("วันที่เริ่มต้น"), this);
    auto *endLabel = new QLabel(QStringLiteral("วันที่สิ้นสุด"), this);
    m_start = CalendarDialog::makeCalendar(QStringLiteral("rangeStartCalendar"), first, last, this);
    m_end = CalendarDialog::makeCalendar(QStringLiteral("rangeEndCalendar"), first, last, this);
    m_start->setSelectedDate(range.first);
    m_end->setSelectedDate(range.second);
    grid->addWidget(startLabel, 0, 0);
    grid->addWidget(endLabel, 0, 1);
    grid->addWidget(m_start, 1, 0);
    grid->addWidget(m_end, 1, 1);
    column->addLayout(grid);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("rangeSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    column->addWidget(m_summary);
    const CalendarDialog::Buttons buttons = CalendarDialog::makeButtons(this);
    column->addWidget(buttons.box);
    // Connected after the opening days are set and m_summary exists, as updateSummary() writes to
    // that label. The direct call below fills in the first text.
    connect(m_start, &QCalendarWidget::selectionChanged, this, &DateRangeDialog::updateSummary);
    connect(m_end, &QCalendarWidget::selectionChanged, this, &DateRangeDialog::updateSummary);
    updateSummary();
}

void DateRangeDialog::updateSummary()
{
    const std::optional<DateRange> range = answer();
    m_summary->setText(range
            ? datetime::formatDate(range->first) + QStringLiteral(" - ") + datetime::formatDate(range->second)
            : QString());
}

std::optional<DateRange> DateRangeDialog::answer() const
{
    QDate a = m_start->selectedDate();
    QDate b = m_end->selectedDate();
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    // Either calendar may hold the later day. Start 12 May with end 3 May gives 3 May to 12 May;
    // only the copies are swapped, so the calendars keep what was clicked.
    if (b < a)
        std::swap(a, b);
    return DateRange { a, b };
}

void DateRangePickerDialog::setNextAnswer(std::optional<DateRange> range)
{
    // An empty range still fills the outer optional, so it queues a cancel and does not clear the
    // slot.
    nextRange() = range;
}

QCoro::Task<std::optional<DateRange>> DateRangePickerDialog::pick(
    QWidget *parent, DateRange initial, QDate first, QDate last)
{
    if (nextRange()) {
        // The exchange empties the slot as it reads it, so a queued answer serves one pick() and
        // the next one opens the dialog again.
        const std::optional<DateRange> answer = *std::exchange(nextRange(), std::nullopt);
        if (!answer)
            co_return std::nullopt;
        co_return ordered(*answer, first, last);
    }
    std::optional<DateRange> picked = co_await core::askDialog(new DateRangeDialog(initial, first, last, parent));
    co_return picked;
}
