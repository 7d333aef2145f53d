#pragma once
// What the price list detail decides: the shown list (as given, then as the server holds it), the
// load with its failure, the status change that replaces it, the delete, and the texts of its
// prices card. Owned by its screen.
#include "core/change_notifier.h"
#include "models/pricelists/pricelist.h"
#include "providers/pricelists/pricelist_list_state.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class PricelistProvider;

class PricelistDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricelistDetailState)

public:
    using ChangeOutcome = PricelistListState::ChangeOutcome;
    enum class Face { loading, failed, shown };
    // The card shows this many prices at most.
    static constexpr int kShownPrices = 5;

    PricelistDetailState(PricelistProvider &provider, Pricelist pricelist, QObject *parent = nullptr);

    const Pricelist &pricelist() const { return m_pricelist; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    Face face() const;

    QCoro::Task<void> load();
    // The answer becomes the shown list.
    QCoro::Task<ChangeOutcome> toggleStatus();
    QCoro::Task<ChangeOutcome> deletePricelist();

    // The question, with the warning that a delete cannot be undone.
    QString deleteQuestion() const;
    // "มีสินค้า N รายการในรายการราคานี้", none without prices.
    std::optional<QString> priceCountText() const;
    QList<ProductPrice> shownPrices() const;
    // "และอีก N รายการ..." beyond the shown ones, none otherwise.
    std::optional<QString> moreText() const;
    // The product's name, or "สินค้า ID: " and its id.
    static QString productText(const ProductPrice &price);
    // "฿" and two decimals, not grouped.
    static QString priceText(const ProductPrice &price);
    // day/month/year hour:minute, the day and month without leading zeros.
    static QString timeText(const QDateTime &time);

private:
    void setLoading(bool loading);

    QPointer<PricelistProvider> m_provider;
    Pricelist m_pricelist;
    LatestRequest m_latest;
    bool m_loading = false;
    std::optional<QString> m_error;
};
