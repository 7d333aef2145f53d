/*
 * Lets the user change a working set of the project list's filters, one search text and four
 * dates. The constructor builds a small grid for each date range, and an index from 0 to 3 ties a
 * button to its date. A click runs pickDate, which replaces the entry in m_dates and has showDate
 * put it on the button. The filters passed in are not written to; answer() gathers the text and
 * the dates into a new set.
 */
#include "screens/projects/project_filter_dialog.h"

#include "core/clock.h"

#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/form_field.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The order given to m_dates has to match the index computed in the loops below and the order in
// which answer() reads it.
ProjectFilterDialog::ProjectFilterDialog(const ProjectListState::Filters &filters, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_dates { filters.startFrom, filters.startTo, filters.endFrom, filters.endTo }
{
    setObjectName(QStringLiteral("projectFilterDialog"));
    setModal(true);
    setMinimumWidth(460);
    core::DialogFrame frame(this, QStringLiteral("กรองข้อมูลโครงการ"));
    QVBoxLayout *column = frame.column();
    m_search = new FormField(FormField::Kind::Text, QStringLiteral("ค้นหา"), this);
    m_search->setObjectName(QStringLiteral("projectFilterSearch"));
    m_search->setIcon(QStringLiteral("search"));
    m_search->lineEdit()->setPlaceholderText(QStringLiteral("ชื่อโครงการ"));
    m_search->setText(filters.search.value_or(QString()));
    column->addWidget(m_search);
    const QString headings[] = { QStringLiteral("วันที่เริ่มโครงการ"), QStringLiteral("วันที่สิ้นสุดโครงการ") };
    for (int group = 0; group < 2; ++group) {
        column->addWidget(detailkit::line(headings[group], QStringLiteral("strong"), this));
        auto *grid = new QGridLayout;
        for (int side = 0; side < 2; ++side) {
            // Gives 0 and 1 for the start range, 2 and 3 for the end range: group 1 with side 0 is
            // 2, the lower bound of the end date.
            const int index = group * 2 + side;
            grid->addWidget(detailkit::line(side == 0 ? QStringLiteral("จาก") : QStringLiteral("ถึง"),
                                QStringLiteral("fieldLabel"), this),
                0, side);
            auto *button = new QPushButton(this);
            button->setObjectName(QStringLiteral("projectFilterDate%1").arg(index));
            AppTheme::setVariant(button, QStringLiteral("secondary"));
            button->setIcon(CustomIcons::materialIcon(
                QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kPrimary)));
            connect(button, &QPushButton::clicked, this,
                [this, index] { core::runDetached(pickDate(index), QStringLiteral("ProjectFilterDialog")); });
            // Stored before showDate runs, because that writes the text through this array.
            m_dateButtons.at(index) = button;
            grid->addWidget(button, 1, side);
            showDate(index);
        }
        column->addLayout(grid);
    }
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("projectFilterCancel"));
    m_apply = frame.addAction(QStringLiteral("ใช้งาน"), QStringLiteral("projectFilterApply"));
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<ProjectFilterDialog::Answer> ProjectFilterDialog::answer() const
{
    // Only an empty field becomes nullopt; a single blank still counts as a search text.
    const QString text = m_search->lineEdit()->text();
    return Answer { text.isEmpty() ? std::nullopt : std::optional<QString>(text), m_dates.at(0), m_dates.at(1),
        m_dates.at(2), m_dates.at(3) };
}

void ProjectFilterDialog::showDate(int index)
{
    const std::optional<QDate> &date = m_dates.at(index);
    m_dateButtons.at(index)->setText(date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-"));
}

// Opens the picker on the field's own date, or on today when it has none. Cancelling answers
// nullopt and leaves the old date in place.
QCoro::Task<void> ProjectFilterDialog::pickDate(int index)
{
    // This dialog can be destroyed while the picker is open, and m_dates with it, so the pointer
    // is tested before the answer is stored.
    const QPointer<ProjectFilterDialog> alive(this);
    const QDate initial = m_dates.at(index).value_or(core::Clock::today());
    const std::optional<QDate> picked
        = co_await DatePickerDialog::pick(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
    if (!alive || !picked)
        co_return;
    m_dates.at(index) = *picked;
    showDate(index);
}
