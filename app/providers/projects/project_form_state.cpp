/*
 * Keeps the form's dates and worker choice, offers workers to pick from, and turns the input into
 * a Project for the shared provider to create or update. The constructor fills the fields from an
 * existing project, setters change them and notify, and save() reads them together with the typed
 * name and description. Both loading and saving check after their await that the form still
 * exists.
 */
#include "providers/projects/project_form_state.h"

#include "core/console_log.h"
#include "providers/projects/project_provider.h"
#include "providers/workers/worker_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"

namespace {

const core::Logger kLog { QStringLiteral("ProjectFormState") };

// Missing, empty and unparseable texts alike give no date.
std::optional<QDate> dateOf(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QDateTime time = datetime::parseIso(*text);
    if (!time.isValid())
        return std::nullopt;
    // The calendar date as written.
    return time.date();
}

// Writes year, month and day, such as 2024-03-05; an unset date stays unset.
std::optional<QString> projectDayText(const std::optional<QDate> &date)
{
    return date ? std::optional<QString>(date->toString(Qt::ISODate)) : std::nullopt;
}

} // namespace

ProjectFormState::ProjectFormState(
    ProjectProvider &projects, WorkerProvider &workers, std::optional<Project> project, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_projects(&projects)
    , m_workerHolder(&workers)
    , m_project(std::move(project))
{
    if (m_project) {
        m_start = dateOf(m_project->startDate);
        m_end = dateOf(m_project->endDate);
        m_workerId = m_project->responsibleWorkerId;
    }
}

QString ProjectFormState::workerName() const
{
    // Zero stands for no worker, just as an unset id does, so the list is not searched.
    if (!m_workerId || *m_workerId == 0)
        return {};
    for (const Worker &worker : m_workers)
        if (worker.id == *m_workerId)
            return worker.name;
    return {};
}

void ProjectFormState::setStartDate(QDate date)
{
    m_start = date;
    // The comparison is strict: with an end of 10 March, a start of 12 March clears it, while a
    // start of 10 March keeps it.
    if (m_end && *m_end < date)
        m_end.reset();
    notifyListeners();
}

void ProjectFormState::setEndDate(QDate date)
{
    m_end = date;
    notifyListeners();
}

void ProjectFormState::chooseWorker(const Worker &worker)
{
    m_workerId = worker.id;
    notifyListeners();
}

QCoro::Task<void> ProjectFormState::loadWorkers()
{
    const QPointer<ProjectFormState> alive(this);
    const QPointer<WorkerProvider> holder = m_workerHolder;
    if (!holder)
        co_return;
    try {
        co_await holder->loadWorkers(1, std::nullopt, true);
    } catch (...) {
        kLog.failure(QStringLiteral("Error loading workers: ") + describeCurrentFailure());
        co_return;
    }
    if (!alive || !holder)
        co_return;
    // The form keeps its own copy, so a later load in the shared holder does not change the
    // picker's list.
    m_workers = holder->workers();
    notifyListeners();
}

std::optional<QString> ProjectFormState::nameError(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอกชื่อโครงการ");
    return std::nullopt;
}

QList<Worker> ProjectFormState::filterWorkers(const QList<Worker> &workers, const QString &text)
{
    if (text.isEmpty())
        return workers;
    const QString lower = text.toLower();
    QList<Worker> found;
    // Names are compared in lower case, so "AN" finds a name holding "An"; phones are compared
    // with the text exactly as typed.
    for (const Worker &worker : workers)
        if (worker.name.toLower().contains(lower) || worker.phone.contains(text))
            found.append(worker);
    return found;
}

QCoro::Task<Outcome> ProjectFormState::save(QString name, QString description)
{
    const QPointer<ProjectFormState> alive(this);
    const QPointer<ProjectProvider> projects = m_projects;
    // A save already under way, a refused name or a vanished provider ends here with a default
    // Outcome, before anything is changed or sent.
    if (m_saving || nameError(name) || !projects)
        co_return Outcome {};
    m_saving = true;
    notifyListeners();
    Project sent;
    sent.name = name.trimmed();
    const QString trimmed = description.trimmed();
    sent.description = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    sent.startDate = projectDayText(m_start);
    sent.endDate = projectDayText(m_end);
    sent.responsibleWorkerId = m_workerId;
    // Mode and id are fixed before the await; the id travels as its own argument, and a new
    // project gets 0, which is not used.
    const bool editing = isEdit();
    const qint64 id = editing ? m_project->id : 0;
    bool saved = false;
    std::optional<QString> failure;
    try {
        if (editing)
            saved = co_await projects->updateProject(id, sent);
        else
            saved = co_await projects->createProject(sent);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return Outcome {};
    // m_saving stays true after success, so the same form cannot be saved twice; only a failure
    // opens it again.
    if (saved)
        co_return Outcome { true, editing ? QStringLiteral("แก้ไขโครงการสำเร็จ") : QStringLiteral("สร้างโครงการสำเร็จ") };
    m_saving = false;
    notifyListeners();
    if (failure)
        co_return Outcome { false, QStringLiteral("เกิดข้อผิดพลาด: ") + *failure };
    // Reached when the provider answered false without throwing, so its stored error is the
    // message to show.
    const std::optional<QString> error = projects ? projects->error() : std::nullopt;
    co_return Outcome { false, error.value_or(QStringLiteral("ไม่สามารถบันทึกโครงการได้")) };
}
