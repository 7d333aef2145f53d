#pragma once
// The application-wide holder of the count sheets, made by the application root at its first use:
// the list the list screen shows (first page of 20, with the status filter it last used), the one
// sheet the form edits (the current adjustment, replaced as a whole on every change), the next
// number to show, and the only caller of StockAdjustmentService. One loading flag for every
// server operation; failures become its error text and the writing operations' false.
#include "core/change_notifier.h"
#include "models/stock/stock_adjustment.h"
#include "models/stock/stock_location.h"
#include "providers/shared/paged_list.h"
#include "services/stock/stock_adjustment_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

class StockAdjustmentProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockAdjustmentProvider)

public:
    explicit StockAdjustmentProvider(QObject *parent = nullptr);

    const QList<StockAdjustment> &adjustments() const { return m_adjustments; }
    const std::optional<StockAdjustment> &currentAdjustment() const { return m_currentAdjustment; }
    const std::optional<QString> &nextNumber() const { return m_nextNumber; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &statusFilter() const { return m_statusFilter; }

    QCoro::Task<void> loadAdjustments(std::optional<QString> status = std::nullopt);
    // On a failure the current adjustment becomes none unless it is the one asked for.
    QCoro::Task<void> loadAdjustmentById(qint64 id);
    // The writes store the server's record as the current adjustment (all but delete) and reload
    // the list with the stored filter; they give false on a failure of their own request.
    QCoro::Task<bool> createAdjustment(StockAdjustment adjustment);
    QCoro::Task<bool> updateAdjustment(qint64 id, StockAdjustment adjustment);
    QCoro::Task<bool> deleteAdjustment(qint64 id);
    // Sent under one "Idempotency-Key" per sheet, kept until a definite answer (a refusal drops it),
    // so a confirmation repeated after a lost answer is applied once. A 409 to such a repeat reloads
    // the sheet: confirmed, the confirmation is taken as done.
    QCoro::Task<bool> confirmAdjustment(qint64 id);
    // True while a confirmation of the sheet was sent and its answer never came (its key is kept):
    // the server may already have applied it.
    bool hasUnansweredConfirmation(qint64 id) const { return m_confirmKeys.contains(id); }
    // Touches neither the loading flag nor a standing error unless it fails.
    QCoro::Task<void> loadNextNumber();
    QCoro::Task<std::optional<StockLocationProduct>> getProductStock(qint64 locationId, qint64 productId);

    // Local changes of the current adjustment; all but startNewAdjustment do nothing without one.
    void startNewAdjustment(qint64 locationId, const QString &locationName);
    // A product already on the sheet counts one more and moves to the top; a new one goes first.
    void addOrUpdateItem(const StockAdjustmentItem &line);
    // The line at `index` becomes `line` and moves to the top.
    void updateItem(int index, const StockAdjustmentItem &line);
    void removeItem(int index);
    void updateNotes(const QString &notes);

private:
    void begin();
    void fail(const QString &prefix, const QString &consoleText, const std::exception_ptr &failure);
    QCoro::Task<void> reloadAfterWrite();
    // Awaits a write, stores the sheet it answers as the current one and reloads the list.
    QCoro::Task<bool> storeWritten(QCoro::Task<StockAdjustment> request, QString prefix, QString consoleText);
    void replaceItems(QList<StockAdjustmentItem> items);

    StockAdjustmentService m_service;
    QList<StockAdjustment> m_adjustments;
    std::optional<StockAdjustment> m_currentAdjustment;
    std::optional<QString> m_nextNumber;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_statusFilter;
    QHash<qint64, QString> m_confirmKeys;
    std::exception_ptr m_lastFailure; // the failure m_error tells
    LatestRequest m_listRequests;
};
