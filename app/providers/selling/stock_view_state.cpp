/*
 * Turns the choices made in the stock view into loads of the shared report holder; only the
 * current choices are kept here. Choosing a location or a tab stores the choice first and then
 * goes through one common reload, which reads the location, category and tab together. Until a
 * location is chosen, no report is loaded. The loads are coroutines, so this object may change or
 * go while one is waiting.
 */
#include "providers/selling/stock_view_state.h"

#include "models/stock/stock_location.h"
#include "providers/products/category_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_report_provider.h"

#include <QPointer>

StockViewState::StockViewState(
    StockLocationProvider &locations, StockReportProvider &report, CategoryProvider &categories, QObject *parent)
    : QObject(parent)
    , m_locations(locations)
    , m_report(report)
    , m_categories(categories)
{
}

QCoro::Task<void> StockViewState::loadInitialData()
{
    const QPointer<StockViewState> self(this);
    StockLocationProvider &locations = m_locations;
    co_await locations.loadStockLocations();
    // The view may be closed during the wait, so self is tested before any member is touched; with
    // no locations, nothing is chosen or signalled.
    if (!self || locations.stockLocations().isEmpty())
        co_return;
    const StockLocation *chosen = &locations.stockLocations().first();
    for (const StockLocation &location : locations.stockLocations())
        if (location.isDefault) {
            chosen = &location;
            break;
        }
    m_locationId = chosen->id;
    Q_EMIT locationChosen();
    co_await m_report.loadStockLocationReport(*m_locationId, std::nullopt, std::nullopt);
}

QCoro::Task<void> StockViewState::chooseLocation(std::optional<qint64> locationId)
{
    // An empty choice or the location already shown ends here, without signals or a second load.
    if (!locationId || locationId == m_locationId)
        co_return;
    m_locationId = locationId;
    m_expandedGroup.reset();
    m_categoryId.reset();
    Q_EMIT locationChosen();
    Q_EMIT categoryCleared();
    co_await refreshDataForCurrentTab();
}

QCoro::Task<void> StockViewState::chooseCategory(std::optional<qint64> categoryId)
{
    if (categoryId == m_categoryId)
        co_return;
    m_categoryId = categoryId;
    if (m_locationId)
        co_await m_report.loadStockLocationReport(*m_locationId, m_categoryId, std::nullopt);
}

QCoro::Task<void> StockViewState::chooseTab(int index)
{
    m_tab = index;
    m_expandedGroup.reset();
    co_await refreshDataForCurrentTab();
}

QCoro::Task<void> StockViewState::refreshDataForCurrentTab()
{
    if (!m_locationId)
        co_return;
    // Any index other than 1 loads the product list; the group report is not narrowed by category.
    if (m_tab == 1)
        co_await m_report.loadProductGroupStockReport(*m_locationId);
    else
        co_await m_report.loadStockLocationReport(*m_locationId, m_categoryId, std::nullopt);
}

void StockViewState::search(const QString &text)
{
    // Text below the minimum clears the keyword only when one is set, so the first typed letters
    // change nothing.
    if (text.size() >= StockReportProvider::kMinSearchLength)
        m_report.setSearchKeyword(text);
    else if (!m_report.searchKeyword().isEmpty())
        m_report.setSearchKeyword(QString());
}

void StockViewState::tapGroup(qint64 groupId)
{
    // An empty optional never equals an id: tapping 7 opens it, 7 again closes it, and 9 while 7
    // is open moves to 9.
    if (m_expandedGroup == groupId)
        m_expandedGroup.reset();
    else
        m_expandedGroup = groupId;
    Q_EMIT expansionChanged();
}
