#pragma once
// What the stock report screen decides: its own selections (location, category, tab) over the
// shared report holder, which load each choice starts, the product details (at once with one
// location, with every location's stock with two or more) and the workbook download saved in
// Downloads under one safe name. Owned by the stock report screen; the holders outlive it.
#include "core/change_notifier.h"
#include "models/products/category.h"
#include "models/stock/stock_location.h"
#include "models/stock/stock_location_report.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>

class CategoryProvider;
class StockLocationProvider;
class StockReportProvider;

class StockReportPageState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockReportPageState)

public:
    enum class Tab { products = 0, groups = 1 };
    // How a download ended: the saved file's path, or the snack bar's text.
    struct Download
    {
        enum class Ending { saved, failed, dropped } ending = Ending::failed;
        QString text; // the path when saved, else the whole message
    };
    // What a product's details need: none when the details show at once; else every location's
    // stock, or the failure's text.
    struct Details
    {
        bool dropped = false;
        std::optional<QJsonObject> stockLevels;
        std::optional<QString> failure;
    };

    StockReportPageState(StockReportProvider &report, StockLocationProvider &locations, CategoryProvider &categories,
        QObject *parent = nullptr);

    StockReportProvider &report() const;
    Tab tab() const { return m_tab; }
    std::optional<qint64> selectedLocation() const { return m_selectedLocation; }
    std::optional<qint64> selectedCategory() const { return m_selectedCategory; }
    const QList<SimpleStockLocation> &locationOptions() const { return m_locationOptions; }
    const QList<Category> &categories() const { return m_categories; }
    bool isFilterOpen() const { return m_filterOpen; }
    void setFilterOpen(bool open);
    // The picker's text of a location: the name, " (", the description, ")".
    static QString optionText(const SimpleStockLocation &location);

    // The categories and locations loaded, then the default location (else the first) chosen and
    // its report loaded at page 1; nothing when the shop has no location.
    QCoro::Task<void> open();
    QCoro::Task<void> chooseLocation(std::optional<qint64> id);
    QCoro::Task<void> chooseCategory(std::optional<qint64> id);
    QCoro::Task<void> changeTab(Tab tab);
    // The filters cleared; the selected location's report or groups loaded again.
    QCoro::Task<void> clearFilters();
    QCoro::Task<void> refresh();
    QCoro::Task<Details> productDetails(StockLocationProduct product);
    // The selected location's workbook (with the holder's keyword and status) saved in Downloads.
    QCoro::Task<Download> download();
    // "stock_report_<location>_<ms>.xlsx" reduced to one safe name inside Downloads; its path.
    static QString saveWorkbook(const QByteArray &bytes, const QString &locationName, qint64 epochMs);

private:
    QCoro::Task<void> loadSelected();

    QPointer<StockReportProvider> m_report;
    QPointer<StockLocationProvider> m_locations;
    QPointer<CategoryProvider> m_categoryProvider;
    Tab m_tab = Tab::products;
    std::optional<qint64> m_selectedLocation;
    std::optional<qint64> m_selectedCategory;
    QList<SimpleStockLocation> m_locationOptions;
    QList<Category> m_categories;
    bool m_filterOpen = true;
};
