#pragma once
// The application-wide holder behind every stock report view (the stock report screen and the
// selling screen's stock dialog, which share its filters and page): the report of one location
// page by page, of every location, and of one location's product groups; the filters; the
// filtered lists and their totals.
#include "core/change_notifier.h"
#include "models/stock/product_group_stock_report.h"
#include "models/stock/stock_location_report.h"
#include "providers/shared/paged_list.h"
#include "services/product_groups/product_group_service.h"
#include "services/stock/stock_location_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class StockReportProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockReportProvider)

public:
    static constexpr std::chrono::milliseconds kSearchDelay { 500 };
    static constexpr int kMinSearchLength = 3;

    // A location's filtered lines in sum: their value at cost and how many are out of stock.
    struct LineTotals
    {
        double valueAtCost = 0.0;
        int outOfStock = 0;
    };
    // What the filter of the report of every location makes, on a worker when it is large.
    struct FilteredLines
    {
        QList<QList<StockLocationProduct>> byLocation;
        QList<LineTotals> totals; // of each location's lines
        QList<StockLocationProduct> all;
        QJsonObject summary; // filteredSummary() of `all`
    };

    explicit StockReportProvider(QObject *parent = nullptr);
    ~StockReportProvider() override;

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<AllStockLocationReport> &allStockReport() const { return m_allStockReport; }
    const std::optional<StockLocationReport> &stockLocationReport() const { return m_stockLocationReport; }
    const std::optional<ProductGroupStockReport> &productGroupReport() const { return m_productGroupReport; }
    const std::optional<QString> &stockStatusFilter() const { return m_stockStatusFilter; }
    const QString &searchKeyword() const { return m_searchKeyword; }
    std::optional<qint64> categoryId() const { return m_categoryId; }
    std::optional<qint64> currentLocationId() const { return m_currentLocationId; }
    int currentPage() const { return m_currentPage; }
    const QList<StockLocationProduct> &filteredProducts() const { return m_filteredProducts; }
    // The same lines of the report of every location, location by location in its order.
    const QList<QList<StockLocationProduct>> &filteredByLocation() const { return m_filteredByLocation; }
    const QList<LineTotals> &filteredTotals() const { return m_filteredTotals; }
    // Changes whenever the filtered lists do, so a view can leave a list it already shows.
    quint64 filteredGeneration() const { return m_filterGeneration; }
    const QList<ProductGroupStockItem> &filteredProductGroups() const { return m_filteredProductGroups; }

    // One product's stock in every location, with the row's "cost", "price" and "stock_status"
    // beside it (what the stock dialog shows on a tap). Does not touch the holder; a failure is thrown.
    static QCoro::Task<QJsonObject> productStockLevels(StockLocationProduct product);

    // No load throws: failures end in `error`, the previous reports staying.
    QCoro::Task<void> loadStockLocationReport(
        qint64 locationId, std::optional<qint64> categoryId = std::nullopt, std::optional<int> page = std::nullopt);
    QCoro::Task<void> loadAllStockLocationReport();
    QCoro::Task<void> loadProductGroupStockReport(std::optional<qint64> locationId);

    QCoro::Task<void> setStockStatusFilter(std::optional<QString> status);
    // In location mode a keyword of 3 characters or more reloads page 1 after 500 ms without
    // further typing; an empty one reloads at once; 1 or 2 characters send nothing.
    void setSearchKeyword(const QString &text);
    void setProductGroupCategoryFilter(std::optional<qint64> categoryId);
    QCoro::Task<void> clearFilters();
    QCoro::Task<void> nextPage();
    QCoro::Task<void> previousPage();
    QCoro::Task<void> refresh();

    QList<StockLocationProduct> applyFiltersToProducts(const QList<StockLocationProduct> &products) const;

    // From this many lines on, the report of every location is filtered again on a worker, and
    // `filteredProducts` follows a new filter once that is done (tests make it small).
    static constexpr qsizetype kFilterAsideLines = 50000;
    static void setFilterAsideLinesForTests(qsizetype lines);

    QJsonObject filteredSummary() const;
    QJsonObject filteredProductGroupSummary() const;

private:
    enum class Mode { ProductGroups, Location, AllLocations };
    // What a load's answer changes, applied only when it is the latest load's.
    using Apply = std::function<void()>;

    Mode mode() const;
    void setLoading(bool loading);
    // Every load's frame: loading on, error cleared; then the latest load's answer applied (or its
    // failure kept in `error`) and loading off. A load that a later one overtook changes nothing.
    QCoro::Task<void> runLoad(QCoro::Task<Apply> answering, QString failureMessage, QString failureLine);
    QCoro::Task<Apply> locationAnswer(qint64 locationId, std::optional<qint64> categoryId, int page,
        std::optional<QString> search, std::optional<QString> status);
    QCoro::Task<Apply> allLocationsAnswer();
    QCoro::Task<Apply> groupsAnswer(std::optional<qint64> locationId);
    // The filters applied again on the device in the modes that filter there; false in location
    // mode, where the server filters.
    bool refilterOnDevice();
    void _applyFilters();
    void takeFiltered(FilteredLines lines);
    QCoro::Task<void> _filterAside(
        AllStockLocationReport report, QString keyword, std::optional<QString> status, quint64 generation);
    void _applyProductGroupFilters();
    QCoro::Task<void> reloadCurrent(std::optional<int> page = std::nullopt);
    void startReload();

    StockLocationService m_locationService;
    ProductGroupService m_groupService;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<AllStockLocationReport> m_allStockReport;
    std::optional<StockLocationReport> m_stockLocationReport;
    std::optional<ProductGroupStockReport> m_productGroupReport;
    std::optional<QString> m_stockStatusFilter;
    QString m_searchKeyword;
    std::optional<qint64> m_categoryId;
    std::optional<qint64> m_currentLocationId;
    int m_currentPage = 1;
    QList<StockLocationProduct> m_filteredProducts;
    QList<QList<StockLocationProduct>> m_filteredByLocation;
    QList<LineTotals> m_filteredTotals;
    std::optional<QJsonObject> m_filteredSummary; // made with the lines of every location
    // Counts the changes of m_filteredProducts: a filter run aside for an older count is dropped.
    quint64 m_filterGeneration = 0;
    // The newest run sent to a worker, read there to skip a run overtaken before it began.
    std::shared_ptr<std::atomic<quint64>> m_latestFilter = std::make_shared<std::atomic<quint64>>(0);
    QList<ProductGroupStockItem> m_filteredProductGroups;
    QTimer m_debounce;
    LatestRequest m_latest;
};
