/*
 * Lets a coroutine ask the user for one day. DatePickerDialog::pick() first looks for an answer
 * left by setNextAnswer(); without one it shows a CalendarDialog and waits for its result. Both
 * ways use CalendarDialog::within() to keep a day inside the range: the prepared answer before it
 * is returned, the initial day before it is selected. The calendar and button builders are static,
 * so another dialog can use them as well.
 */
#include "widgets/dialogs/date_picker_dialog.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/app_translations.h"
#include "utils/qt_own_texts.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// The outer optional tells whether an answer is waiting, the inner one whether it is a day or a
// cancel. The slot is shared by the whole process and holds one answer.
std::optional<std::optional<QDate>> &nextAnswer()
{
    static std::optional<std::optional<QDate>> answer;
    return answer;
}

} // namespace

CalendarDialog::CalendarDialog(QDate initial, QDate first, QDate last, QWidget *parent)
    : core::AnswerDialog(parent)
{
    setObjectName(QStringLiteral("datePickerDialog"));
    setModal(true);
    m_column = new QVBoxLayout(this);
    m_calendar = makeCalendar(QStringLiteral("datePickerCalendar"), first, last, this);
    m_calendar->setSelectedDate(within(initial, first, last));
    m_column->addWidget(m_calendar);
    const Buttons buttons = makeButtons(this);
    m_cancel = buttons.cancel;
    m_ok = buttons.ok;
    // Activating a day, by double click or Enter, accepts the dialog without the button.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    m_column->addWidget(buttons.box);
}

QCalendarWidget *CalendarDialog::makeCalendar(const QString &objectName, QDate first, QDate last, QDialog *dialog)
{
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(objectName);
    // Month and day names in the program's language (Thai unless English is chosen), Gregorian
    // years, weeks from Sunday as a Thai wall calendar has them.
    calendar->setLocale(QtOwnTexts::localeFor(AppTranslations::currentLanguage()));
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setDateRange(first, last);
    calendar->setGridVisible(false);
    // No ISO week numbers down the side: a shop reads dates by day and month, and the column only
    // narrows the days.
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The month arrows in the theme's own icons, white on the blue navigation bar, instead of the
    // platform's green ones.
    const QColor onBar = QColor::fromRgba(AppTheme::kOnPrimary);
    for (const auto &[name, icon] : { std::pair { "qt_calendar_prevmonth", "chevron_left" },
             std::pair { "qt_calendar_nextmonth", "chevron_right" } }) {
        // Qt gives the arrows these object names internally. If one is not found, that arrow just
        // keeps its platform icon.
        if (auto *arrow = calendar->findChild<QToolButton *>(QLatin1String(name)))
            arrow->setIcon(CustomIcons::materialIcon(QLatin1String(icon), AppTheme::kIconSize, onBar));
    }
    return calendar;
}

CalendarDialog::Buttons CalendarDialog::makeButtons(QDialog *dialog)
{
    Buttons buttons;
    buttons.box = new QDialogButtonBox(dialog);
    buttons.cancel = buttons.box->addButton(QStringLiteral("ยกเลิก"), QDialogButtonBox::RejectRole);
    buttons.ok = buttons.box->addButton(QStringLiteral("ตกลง"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons.box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons.box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

std::optional<QDate> CalendarDialog::answer() const
{
    const QDate picked = m_calendar->selectedDate();
    return picked.isValid() ? std::optional<QDate>(picked) : std::nullopt;
}

QDate CalendarDialog::within(QDate date, QDate first, QDate last)
{
    // For a range of 10 to 20 March, 5 March gives the 10th and 25 March the 20th. An invalid date
    // compares as earlier than any day, so it becomes `first` when that is valid.
    if (first.isValid() && date < first)
        return first;
    if (last.isValid() && date > last)
        return last;
    return date;
}

void DatePickerDialog::setNextAnswer(std::optional<QDate> date)
{
    // Fills the outer optional even when `date` is empty, so a cancel still counts as a waiting
    // answer.
    nextAnswer() = date;
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *parent, QDate initial, QDate first, QDate last)
{
    if (nextAnswer()) {
        // Takes the answer and empties the slot in one step, so it serves a single pick() and the
        // next one shows the calendar.
        const std::optional<QDate> answer = *std::exchange(nextAnswer(), std::nullopt);
        if (!answer)
            co_return std::nullopt;
        co_return CalendarDialog::within(*answer, first, last);
    }
    // The coroutine is suspended here until the dialog is answered or goes away.
    std::optional<QDate> picked = co_await core::askDialog(new CalendarDialog(initial, first, last, parent));
    co_return picked;
}
