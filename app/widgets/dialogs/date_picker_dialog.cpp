#include "widgets/dialogs/date_picker_dialog.h"

#include "core/ui/dialog_end.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

std::optional<std::optional<QDate>> &nextAnswer()
{
    static std::optional<std::optional<QDate>> answer;
    return answer;
}

QDate within(QDate date, QDate first, QDate last)
{
    if (first.isValid() && date < first)
        return first;
    if (last.isValid() && date > last)
        return last;
    return date;
}

} // namespace

void DatePickerDialog::setNextAnswer(std::optional<QDate> date)
{
    nextAnswer() = date;
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *parent, QDate initial, QDate first, QDate last)
{
    if (nextAnswer()) {
        const std::optional<QDate> answer = *std::exchange(nextAnswer(), std::nullopt);
        co_return answer ? std::optional<QDate>(within(*answer, first, last)) : std::nullopt;
    }
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("datePickerDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto *layout = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(within(initial, first, last));
    calendar->setGridVisible(false);
    layout->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ตกลง"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ยกเลิก"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    QDate picked;
    QObject::connect(dialog, &QDialog::accepted, dialog, [&picked, calendar] { picked = calendar->selectedDate(); });
    dialog->open();
    const std::optional<int> code = co_await core::dialogEnd(dialog);
    if (!code || *code != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}
