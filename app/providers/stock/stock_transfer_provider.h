#pragma once
// The application-wide holder of the stock transfers, made by the application root at its first
// use: the pages of transfers loaded so far (20 at a time) with the status filter and the page
// asked for last, one loading flag for every operation, and the form's reads and writes through
// its own StockTransferService. Operations raise nothing: failures become the error text.
#include "core/change_notifier.h"
#include "models/shared/pagination.h"
#include "models/stock/stock_transfer.h"
#include "providers/shared/paged_list.h"
#include "services/stock/stock_transfer_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <exception>
#include <functional>
#include <optional>

class StockTransferProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockTransferProvider)

public:
    explicit StockTransferProvider(QObject *parent = nullptr);

    const QList<StockTransfer> &transfers() const { return m_transfers; }
    const std::optional<Pagination> &pagination() const { return m_pagination; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &statusFilter() const { return m_statusFilter; }
    int currentPage() const { return m_currentPage; }

    // The current page (appended), or page 1 again with `refresh` (the list emptied first).
    QCoro::Task<void> loadStockTransfers(bool refresh = false);
    // The next page when there is one and nothing loads; a failed page is asked for again next time.
    QCoro::Task<void> loadNextPage();
    QCoro::Task<void> setStatusFilter(std::optional<QString> status);
    QCoro::Task<std::optional<StockTransfer>> createStockTransfer(CreateStockTransferRequest request);
    QCoro::Task<bool> updateStockTransfer(qint64 id, UpdateStockTransferRequest request);
    QCoro::Task<bool> deleteStockTransfer(qint64 id);
    // True once the server took the confirmation, even when reading the listed record back
    // fails (then the error tells so); sent under one "Idempotency-Key" per transfer until then.
    // A failure that may have been applied keeps the key for the next try; a refusal drops it. A 409
    // to a try sent again after a lost answer reloads the transfer: confirmed, it is taken as done.
    QCoro::Task<bool> confirmStockTransfer(qint64 id);
    // A confirmation of this transfer was sent and its answer never came: the next one resends its
    // key as it is, without saving the form first.
    bool hasUnansweredConfirm(qint64 id) const { return m_confirmKeys.contains(id); }
    QCoro::Task<std::optional<QString>> getNextTransferNumber();
    QCoro::Task<std::optional<StockTransfer>> getStockTransferById(qint64 id);

    // The error text a failed list load shows (the setup texts for a 500 or a 404).
    static QString loadErrorText(const QString &failure);

private:
    void setLoading(bool loading);
    void setError(const std::exception_ptr &failure);
    bool shouldIncludeInList(const StockTransfer &transfer) const;
    // One write: the loading flag raised and the error cleared, then the request `makeRequest`
    // makes is awaited; a failure becomes the error and lowers the flag. True when the request
    // went through (the flag still up for the caller's own ending); false too when the holder went.
    using WriteRequest = std::function<QCoro::Task<void>()>;
    QCoro::Task<bool> _tryWrite(WriteRequest makeRequest);
    // After a failed confirmation: true when it turns out to have been applied (see above).
    QCoro::Task<bool> settleRefusedConfirm(qint64 id, bool unanswered);

    StockTransferService m_service;
    QList<StockTransfer> m_transfers;
    std::optional<Pagination> m_pagination;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::exception_ptr m_lastFailure; // the failure m_error tells
    std::optional<QString> m_statusFilter;
    int m_currentPage = 1;
    QHash<qint64, QString> m_confirmKeys;
    LatestRequest m_listRequests;
};
