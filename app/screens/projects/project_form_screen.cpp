/*
 * Edits a new or an existing project in one scrolling form. The name and the description live in
 * their widgets until the save, while the dates and the worker are put into the state as soon as
 * they are picked. The state signals its changes to refresh, which redraws the pick rows and the
 * save button. Picking and saving are coroutines that stop early while a save is running and
 * check, after each wait, that the screen still exists. A successful save closes the form with
 * true, and a failed one keeps it open with its entries.
 */
#include "screens/projects/project_form_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "providers/projects/project_provider.h"
#include "providers/workers/worker_provider.h"
#include "screens/projects/responsible_worker_dialog.h"
#include "theme/app_theme.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kOwner = QStringLiteral("ProjectFormScreen");
} // namespace

ProjectFormScreen::ProjectFormScreen(core::AppScope &scope, std::optional<Project> project, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<ProjectProvider>(), scope.get<WorkerProvider>(), std::move(project))
{
    setObjectName(QStringLiteral("ProjectFormScreen"));
    const bool editing = m_state.isEdit();
    PageScaffold *scaffold
        = PageScaffold::fill(this, editing ? QStringLiteral("แก้ไขโครงการ") : QStringLiteral("สร้างโครงการใหม่"));
    PageScaffold::Column form = scaffold->addScrollingColumn(1);
    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อโครงการ *"), form.content);
    m_name->setObjectName(QStringLiteral("projectNameField"));
    m_name->setIcon(QStringLiteral("business"));
    m_name->lineEdit()->setPlaceholderText(QStringLiteral("กรอกชื่อโครงการ"));
    // The same limit as the counter below. Both count UTF-16 units, so an emoji outside the basic
    // plane takes two of the 255.
    m_name->lineEdit()->setMaxLength(255);
    m_name->setRule(&ProjectFormState::nameError);
    const auto count
        = [this] { m_name->setNote(QString::number(m_name->lineEdit()->text().size()) + QStringLiteral("/255")); };
    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, count);
    form.layout->addWidget(m_name);
    m_description = new core::ReasonField(core::ReasonField::Options { QStringLiteral("รายละเอียด"), QString(),
                                              QStringLiteral("projectDescription"), 500, {} },
        form.content);
    m_description->edit()->setPlaceholderText(QStringLiteral("กรอกรายละเอียดโครงการ (ถ้ามี)"));
    // Height for three lines of text plus 16 pixels: with a line spacing of 20 it is 3 * 20 + 16 =
    // 76.
    m_description->edit()->setFixedHeight(m_description->edit()->fontMetrics().lineSpacing() * 3 + 16);
    form.layout->addWidget(m_description);
    // Holds a project only when editing; a new one leaves both fields empty.
    if (const std::optional<Project> &edited = m_state.project()) {
        m_name->setText(edited->name);
        m_description->edit()->setPlainText(edited->description.value_or(QString()));
    }
    // For a new project the name was not set, so textChanged has not fired; this call puts up the
    // first "0/255".
    count();
    // The three pick rows are made with a dash and only start a coroutine when tapped. Their
    // current values come from refresh, so it has to run once after they exist.
    m_start = projectlook::pickField(
        QStringLiteral("วันที่เริ่มโครงการ"), QStringLiteral("event"), QStringLiteral("-"),
        QStringLiteral("projectStartField"), [this] { run(_selectDate(true)); }, form.content);
    form.layout->addWidget(m_start.row);
    m_end = projectlook::pickField(
        QStringLiteral("วันที่สิ้นสุดโครงการ"), QStringLiteral("event_available"), QStringLiteral("-"),
        QStringLiteral("projectEndField"), [this] { run(_selectDate(false)); }, form.content);
    form.layout->addWidget(m_end.row);
    m_worker = projectlook::pickField(
        QStringLiteral("ผู้รับผิดชอบ"), QStringLiteral("person"), QStringLiteral("-"), QStringLiteral("projectWorkerField"),
        [this] { run(_selectWorker()); }, form.content);
    form.layout->addWidget(m_worker.row);
    m_save = new QPushButton(editing ? QStringLiteral("บันทึกการแก้ไข") : QStringLiteral("สร้างโครงการ"), form.content);
    m_save->setObjectName(QStringLiteral("projectSaveButton"));
    m_save->setMinimumHeight(AppTheme::kTouchTarget);
    connect(m_save, &QPushButton::clicked, this, [this] { run(_saveProject()); });
    form.layout->addWidget(m_save);
    form.layout->addStretch(1);

    // The order matters: refresh needs the finished widgets, and the connection has to stand
    // before loadWorkers starts, so that changes signalled during it are drawn.
    connect(&m_state, &ProjectFormState::changed, this, &ProjectFormScreen::refresh);
    refresh();
    run(m_state.loadWorkers());
}

ProjectFormScreen::~ProjectFormScreen() = default;

void ProjectFormScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Draws the pick rows and the save button from the state. The name and the description are left
// alone, so what the user has typed survives a change signal that arrives in the meantime.
void ProjectFormScreen::refresh()
{
    const auto dayText = [](const std::optional<QDate> &date) {
        return date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    m_start.show(dayText(m_state.startDate()));
    m_end.show(dayText(m_state.endDate()));
    m_worker.show(m_state.workerName());
    const bool saving = m_state.isSaving();
    for (TapRow *row : { m_start.row, m_end.row, m_worker.row })
        row->setEnabled(!saving);
    m_save->setEnabled(!saving);
    const bool editing = m_state.isEdit();
    // Saving goes before the edit or create wording, so the button tells of the running save in
    // both modes.
    m_save->setText(saving ? QStringLiteral("กำลังบันทึก...")
            : editing      ? QStringLiteral("บันทึกการแก้ไข")
                           : QStringLiteral("สร้างโครงการ"));
}

// Serves both date rows; `start` chooses which date is read before the picker opens and which is
// set afterwards. A cancelled picker changes nothing.
QCoro::Task<void> ProjectFormScreen::_selectDate(bool start)
{
    const QPointer<ProjectFormScreen> alive(this);
    if (m_state.isSaving())
        co_return;
    const std::optional<QDate> current = start ? m_state.startDate() : m_state.endDate();
    // Without a date yet the picker opens on today; it offers 1 January 2000 to 1 January 2100.
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(
        this, current.value_or(core::Clock::today()), QDate(2000, 1, 1), QDate(2100, 1, 1));
    if (!alive || !picked)
        co_return;
    if (start)
        m_state.setStartDate(*picked);
    else
        m_state.setEndDate(*picked);
}

QCoro::Task<void> ProjectFormScreen::_selectWorker()
{
    const QPointer<ProjectFormScreen> alive(this);
    if (m_state.isSaving())
        co_return;
    // The dialog receives the worker list and the current choice as they stand at this call.
    // Closing it without a choice answers nullopt, and the earlier worker stays.
    const std::optional<Worker> picked
        = co_await core::askDialog(new ResponsibleWorkerDialog(m_state.workers(), m_state.workerId(), this));
    if (!alive || !picked)
        co_return;
    m_state.chooseWorker(*picked);
}

QCoro::Task<void> ProjectFormScreen::_saveProject()
{
    const QPointer<ProjectFormScreen> alive(this);
    // A name that breaks the field's rule stops here, before anything is sent. The second test
    // keeps another save from starting while one is running.
    if (!m_name->validate() || m_state.isSaving())
        co_return;
    // Only the two texts are passed, since the state already holds the dates and the worker.
    const Outcome outcome = co_await m_state.save(m_name->lineEdit()->text(), m_description->edit()->toPlainText());
    if (!alive)
        co_return;
    // Found before the pop, while the form still has its place among the widgets; the success
    // message can then be shown although the form is closing.
    core::SnackBarHost *bar = core::SnackBarHost::of(this);
    if (outcome.ok) {
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        if (bar)
            bar->show(outcome.message, core::SnackBarHost::Kind::Success);
        co_return;
    }
    // A failure without a message is passed over in silence, and the form stays open for another
    // try.
    if (bar && !outcome.message.isEmpty())
        bar->show(outcome.message, core::SnackBarHost::Kind::Error);
}
