#pragma once
// The calendar of the forms that pick one day (a quotation's validity date, a list's date
// filters, a customer's birth date): a modal calendar limited to a range, answering the picked day
// or nothing when the user cancels or the dialog goes away. Tests answer pick() with
// setNextAnswer instead of showing it.
#include "core/ui/dialog_answer.h"

#include <QCoroTask>
#include <QDate>
#include <optional>

class QCalendarWidget;
class QDialog;
class QDialogButtonBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The calendar itself, owned by whoever awaits it through core::askDialog.
class CalendarDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarDialog)

public:
    using Answer = QDate;

    // Opens on `initial`, kept within first..last (an invalid bound leaves that side open).
    CalendarDialog(QDate initial, QDate first, QDate last, QWidget *parent);

    std::optional<QDate> answer() const;

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Room above the calendar for a form's own heading.
    QVBoxLayout *column() const { return m_column; }

    static QDate within(QDate date, QDate first, QDate last);
    // A calendar named `objectName` limited to first..last, without grid lines, in `dialog`, with
    // its month and day names in the program's language.
    static QCalendarWidget *makeCalendar(const QString &objectName, QDate first, QDate last, QDialog *dialog);
    // "ยกเลิก" and "ตกลง" under a calendar dialog, rejecting and accepting it.
    struct Buttons
    {
        QDialogButtonBox *box = nullptr;
        QPushButton *cancel = nullptr;
        QPushButton *ok = nullptr;
    };
    static Buttons makeButtons(QDialog *dialog);

private:
    QVBoxLayout *m_column = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

class DatePickerDialog final
{
public:
    DatePickerDialog() = delete;

    // Opens on `initial` (kept within first..last) and completes with the day picked.
    static QCoro::Task<std::optional<QDate>> pick(QWidget *parent, QDate initial, QDate first, QDate last);

    // The next pick() answers this at once (a day, or nothing for a cancel), kept within its range.
    static void setNextAnswer(std::optional<QDate> date);
};
