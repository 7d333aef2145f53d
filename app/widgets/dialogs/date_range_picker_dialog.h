#pragma once
// The picker of a report's period: two calendars (first and last day) limited to a range, opened
// on the current period, answering the picked days in order or nothing when the user cancels or
// the dialog goes away. Tests answer pick() with setNextAnswer instead of showing it.
#include "core/ui/dialog_answer.h"

#include <QCoroTask>
#include <QDate>
#include <QPair>
#include <optional>

class QCalendarWidget;
class QLabel;

using DateRange = QPair<QDate, QDate>;

class DateRangeDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateRangeDialog)

public:
    using Answer = DateRange;

    DateRangeDialog(DateRange initial, QDate first, QDate last, QWidget *parent);

    // The two days, the earlier first.
    std::optional<DateRange> answer() const;

private:
    void updateSummary();

    QCalendarWidget *m_start = nullptr;
    QCalendarWidget *m_end = nullptr;
    QLabel *m_summary = nullptr;
};

class DateRangePickerDialog final
{
public:
    DateRangePickerDialog() = delete;

    // Opens on `initial` (kept within first..last) and completes with the range picked.
    static QCoro::Task<std::optional<DateRange>> pick(QWidget *parent, DateRange initial, QDate first, QDate last);

    // The next pick() answers this at once (a range, or nothing for a cancel), kept within its bounds.
    static void setNextAnswer(std::optional<DateRange> range);
};
