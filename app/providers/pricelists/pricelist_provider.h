#pragma once
// The application-wide holder of price lists, created by the application root at its first use:
// the active lists the customer form offers (loadPricelists), and the operations of the price
// list screens, which call the service and keep the "pricelists" cache in step with the server.
#include "core/change_notifier.h"
#include "models/pricelists/pricelist.h"
#include "services/pricelists/pricelist_service.h"

#include <QCoroTask>
#include <QList>

class PricelistProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricelistProvider)

public:
    explicit PricelistProvider(QObject *parent = nullptr);

    const QList<Pricelist> &pricelists() const { return m_pricelists; }
    bool isLoading() const { return m_isLoading; }

    // The cache's active lists when a cache exists, otherwise the server's (then saved as the
    // cache). Never fails: on a failure the list keeps its content.
    QCoro::Task<void> loadPricelists();
    // The active lists a product form prices by: the cached lists while there are some and the
    // cache is at most 24 hours old, else the server's active lists, saved as the cache (a failed
    // fetch keeps the cached ones); none when the cache cannot be read. It asks the server
    // straight, as the service would answer the cache it is replacing. Never fails.
    static QCoro::Task<QList<Pricelist>> productFormPricelists();

    // These neither change the holder nor notify. Failures of the server reach the caller; once
    // the server has taken a change, a failed cache write is only logged (and the cache removed,
    // so no stale copy outlives it): the change is reported as done.
    QCoro::Task<QList<Pricelist>> getPricelistsStateless(bool includeInactive);
    QCoro::Task<Pricelist> getPricelistStateless(qint64 id);
    QCoro::Task<Pricelist> createPricelistStateless(Pricelist pricelist);
    QCoro::Task<Pricelist> updatePricelistStateless(qint64 id, Pricelist pricelist);
    QCoro::Task<Pricelist> togglePricelistStatusStateless(qint64 id, bool isActive);
    QCoro::Task<void> deletePricelistStateless(qint64 id);

private:
    enum class Change { Create, Replace, Remove };
    void _setLoading(bool loading);
    void _setError(const QString &message);
    // Brings the cache into line after a change the server took; never throws.
    void _updateCache(Change change, const Pricelist &answer, qint64 id, const QString &what);

    PricelistService m_service;
    QList<Pricelist> m_pricelists;
    bool m_isLoading = false;
};
