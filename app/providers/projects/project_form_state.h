#pragma once
// What the project form decides: create or edit mode, the two dates (a start date after the end
// date clears the end date), the chosen responsible worker (0 after the picker's "clear"), the
// active workers the picker offers, the name's rule, and the save through the application-wide
// ProjectProvider with the message it ends with. Owned by its screen.
#include "core/change_notifier.h"
#include "models/projects/project.h"
#include "models/workers/worker.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <optional>

class ProjectProvider;
class WorkerProvider;

class ProjectFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectFormState)

public:
    ProjectFormState(
        ProjectProvider &projects, WorkerProvider &workers, std::optional<Project> project, QObject *parent = nullptr);

    bool isEdit() const { return m_project.has_value(); }
    const std::optional<Project> &project() const { return m_project; }
    const std::optional<QDate> &startDate() const { return m_start; }
    const std::optional<QDate> &endDate() const { return m_end; }
    const std::optional<qint64> &workerId() const { return m_workerId; }
    const QList<Worker> &workers() const { return m_workers; }
    bool isSaving() const { return m_saving; }
    // The chosen worker's name among the loaded workers; empty when none is (0, unset, not loaded).
    QString workerName() const;

    void setStartDate(QDate date);
    void setEndDate(QDate date);
    void chooseWorker(const Worker &worker);

    // The active workers (first page of the worker holder); a failure keeps the list and is
    // written to the console.
    QCoro::Task<void> loadWorkers();
    // "กรุณากรอกชื่อโครงการ" for a name that is empty once trimmed.
    static std::optional<QString> nameError(const QString &name);
    // The workers whose lower-case name holds the lower-case text, or whose phone holds it.
    static QList<Worker> filterWorkers(const QList<Worker> &workers, const QString &text);
    // Sends the project (name and description trimmed, an empty description as none); a refused
    // name sends nothing.
    QCoro::Task<Outcome> save(QString name, QString description);

private:
    QPointer<ProjectProvider> m_projects;
    QPointer<WorkerProvider> m_workerHolder;
    std::optional<Project> m_project;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    std::optional<qint64> m_workerId;
    QList<Worker> m_workers;
    bool m_saving = false;
};
