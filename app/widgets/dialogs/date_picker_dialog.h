#pragma once
// The calendar of the forms that pick one day (a quotation's validity date, a list's date
// filters): a modal calendar limited to a range, answering the picked day or nothing when the user
// cancels or the dialog goes away. Tests answer it with setNextAnswer instead of showing it.
#include <QCoroTask>
#include <QDate>
#include <optional>

class QWidget;

class DatePickerDialog final
{
public:
    DatePickerDialog() = delete;

    // Opens on `initial` (kept within first..last) and completes with the day picked.
    static QCoro::Task<std::optional<QDate>> pick(QWidget *parent, QDate initial, QDate first, QDate last);

    // The next pick() answers this at once (a day, or nothing for a cancel), kept within its range.
    static void setNextAnswer(std::optional<QDate> date);
};
