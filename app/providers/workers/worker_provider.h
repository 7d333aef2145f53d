#pragma once
// The application-wide holder of the shop's workers (staff to whom a sale or a document is
// attributed): the page loaded last with its search and status filter, the busy flag and the last
// failure, and the device copy of the active workers that the counter's worker choice reads first.
// Created by the application root; never throws to its callers.
#include "core/change_notifier.h"
#include "models/workers/worker.h"
#include "services/workers/worker_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class WorkerProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerProvider)

public:
    static constexpr int kPageSize = 20;

    explicit WorkerProvider(QObject *parent = nullptr);

    const QList<Worker> &workers() const { return m_workers; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    int total() const { return m_total; }

    // Dropped while another load runs. Unless appending, the list shows the device copy while
    // the server is asked; a failure keeps that and sets the error text.
    QCoro::Task<void> loadWorkers(int page = 1, std::optional<QString> search = std::nullopt,
        std::optional<bool> isActive = std::nullopt, bool append = false);
    QCoro::Task<void> loadMore();
    QCoro::Task<void> refresh();
    // The server's first 100 active workers; empty (with the error text set) on failure.
    QCoro::Task<QList<Worker>> getActiveWorkers();
    void loadWorkersFromCache();
    QCoro::Task<void> refreshCache();

    // A change on the server; on success the device copy is rewritten from the server (even when
    // that leaves it empty) and page 1 is loaded again. False, with the Thai error text set, on
    // failure.
    QCoro::Task<bool> createWorker(QString name, QString phone);
    QCoro::Task<bool> updateWorker(qint64 workerId, QString name, QString phone, bool isActive);
    QCoro::Task<bool> deleteWorker(qint64 workerId);

private:
    enum class Change { create, update, remove };
    QCoro::Task<bool> change(Change kind, qint64 workerId, QString name, QString phone, bool isActive);

    WorkerService m_service;
    QList<Worker> m_workers;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    int m_currentPage = 1;
    int m_totalPages = 1;
    int m_total = 0;
    std::optional<QString> m_lastSearch;
    std::optional<bool> m_lastIsActive;
};
