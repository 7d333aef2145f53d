#pragma once
// What the worker list decides and asks for: the face it shows of the application-wide
// WorkerProvider's list (the holder keeps the pages loaded so far, appending one as the list
// scrolls near its end), whether more pages follow, who may manage workers, the status filter a
// search goes with, and the changes made from the list with the text a failed one reads. Owned by
// the worker list screen; lives as long as it.
#include "core/change_notifier.h"
#include "models/workers/worker.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class AuthProvider;
class WorkerProvider;

class WorkerManagementState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerManagementState)

public:
    enum class Face { loading, failed, empty, rows };

    // Tells its changes whenever the holder or the signed-in user's do.
    WorkerManagementState(WorkerProvider &workers, AuthProvider &auth, QObject *parent = nullptr);

    // The rows stay while a load or a failure follows them.
    Face face() const;
    const QList<Worker> &workers() const;
    const std::optional<QString> &error() const;
    bool hasMorePages() const;
    // An administrator or a manager.
    bool canManage() const;
    const std::optional<bool> &statusFilter() const { return m_statusFilter; }

    // Every worker, neither searched nor filtered.
    QCoro::Task<void> loadAll();
    // The first page for the typed text with the list's status filter.
    QCoro::Task<void> search(QString text);
    // Takes the filter, then searches `text` with it.
    QCoro::Task<void> chooseFilter(std::optional<bool> filter, QString text);
    QCoro::Task<void> loadMore();
    QCoro::Task<void> refresh();

    QCoro::Task<bool> create(QString name, QString phone);
    QCoro::Task<bool> update(qint64 workerId, QString name, QString phone, bool isActive);
    QCoro::Task<bool> remove(qint64 workerId);
    // What a failed change tells: the holder's error, or a plain "เกิดข้อผิดพลาด".
    QString changeFailureText() const;

private:
    WorkerProvider &m_workers;
    AuthProvider &m_auth;
    std::optional<bool> m_statusFilter;
};
