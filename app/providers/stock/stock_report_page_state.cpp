/*
 * Turns the screen's choices into loads on the shared StockReportProvider. Each choice is stored
 * and announced first and the load awaited afterwards, so the controls react before the answer
 * comes. The tab decides between the product report, whose category is filtered by the server, and
 * the product groups, filtered by the holder on the device. Coroutines that read members after a
 * suspension check a QPointer to this object first, since the screen may have closed meanwhile.
 */
#include "providers/stock/stock_report_page_state.h"

#include "core/clock.h"
#include "core/coro.h"
#include "providers/products/category_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_report_provider.h"
#include "services/api/api_exceptions.h"
#include "services/stock/stock_location_service.h"
#include "utils/download_files.h"

#include <algorithm>

StockReportPageState::StockReportPageState(
    StockReportProvider &report, StockLocationProvider &locations, CategoryProvider &categories, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_report(&report)
    , m_locations(&locations)
    , m_categoryProvider(&categories)
{
}

// Dereferences the guarded pointer without a test, so it may be called only while the report
// holder lives.
StockReportProvider &StockReportPageState::report() const
{
    return *m_report;
}

void StockReportPageState::setFilterOpen(bool open)
{
    m_filterOpen = open;
    notifyListeners();
}

QString StockReportPageState::optionText(const SimpleStockLocation &location)
{
    return location.name + QStringLiteral(" (") + location.description + u')';
}

QCoro::Task<void> StockReportPageState::open()
{
    const QPointer<StockReportPageState> alive(this);
    if (m_categoryProvider)
        co_await m_categoryProvider->loadCategories();
    // `alive` is tested first: m_locations is a member and must not be read once this object is
    // gone.
    if (alive && m_locations)
        co_await m_locations->loadStockLocations();
    if (!alive || !m_locations || !m_categoryProvider || m_locations->stockLocations().isEmpty())
        co_return;
    const QList<StockLocation> &all = m_locations->stockLocations();
    const auto isDefault = std::find_if(all.cbegin(), all.cend(), [](const StockLocation &l) { return l.isDefault; });
    // `all` is known to hold at least one location here, so constFirst has an element to give when
    // none is marked as default.
    const StockLocation &picked = isDefault != all.cend() ? *isDefault : all.constFirst();
    m_locationOptions.clear();
    for (const StockLocation &location : all)
        m_locationOptions.append(SimpleStockLocation::fromStockLocation(location));
    m_selectedLocation = picked.id;
    m_categories = m_categoryProvider->categories();
    // Announced before the report is loaded, so the pickers are filled while the lines are still
    // on their way.
    notifyListeners();
    if (m_report)
        co_await m_report->loadStockLocationReport(picked.id, std::nullopt, 1);
}

// A new location starts without a category and, for products, at page 1. Nothing happens when no
// location is given.
QCoro::Task<void> StockReportPageState::chooseLocation(std::optional<qint64> id)
{
    if (!id || !m_report)
        co_return;
    m_selectedLocation = id;
    m_selectedCategory.reset();
    notifyListeners();
    if (m_tab == Tab::groups) {
        // Cleared in the holder before the load, because the holder applies its own category to
        // the groups when they arrive.
        m_report->setProductGroupCategoryFilter(std::nullopt);
        co_await m_report->loadProductGroupStockReport(*id);
    } else {
        co_await m_report->loadStockLocationReport(*id, std::nullopt, 1);
    }
}

QCoro::Task<void> StockReportPageState::chooseCategory(std::optional<qint64> id)
{
    // Kept even while no location is selected; the checks below stop only the load.
    m_selectedCategory = id;
    notifyListeners();
    if (!m_selectedLocation || !m_report)
        co_return;
    // The holder has every loaded group, so a category only filters them again and no request is
    // made.
    if (m_tab == Tab::groups) {
        m_report->setProductGroupCategoryFilter(id);
        co_return;
    }
    co_await m_report->loadStockLocationReport(*m_selectedLocation, id, 1);
}

// Going back to the products asks for the page the holder was on, with the selected category. The
// groups get no category here: the holder filters them by the one it keeps.
QCoro::Task<void> StockReportPageState::changeTab(Tab tab)
{
    m_tab = tab;
    notifyListeners();
    if (!m_selectedLocation || !m_report)
        co_return;
    if (tab == Tab::groups)
        co_await m_report->loadProductGroupStockReport(*m_selectedLocation);
    else
        co_await m_report->loadStockLocationReport(*m_selectedLocation, m_selectedCategory, m_report->currentPage());
}

QCoro::Task<void> StockReportPageState::clearFilters()
{
    if (!m_report)
        co_return;
    m_selectedCategory.reset();
    notifyListeners();
    // The holder's coroutine resets its filters before it first suspends, so the load below
    // already goes out without them. Where both start a load, the later one wins, as the holder
    // ignores a load that was overtaken.
    core::runDetached(m_report->clearFilters(), QStringLiteral("StockReportPageState"));
    co_await loadSelected();
}

// Passes no page, so the holder's current page stands, and no category.
QCoro::Task<void> StockReportPageState::loadSelected()
{
    if (!m_selectedLocation || !m_report)
        co_return;
    if (m_tab == Tab::groups)
        co_await m_report->loadProductGroupStockReport(*m_selectedLocation);
    else
        co_await m_report->loadStockLocationReport(*m_selectedLocation, std::nullopt);
}

QCoro::Task<void> StockReportPageState::refresh()
{
    if (!m_report)
        co_return;
    // The holder's own refresh knows only the location report and the report of all locations, so
    // the groups are loaded here.
    if (m_tab == Tab::groups && m_selectedLocation) {
        co_await m_report->loadProductGroupStockReport(*m_selectedLocation);
        co_return;
    }
    co_await m_report->refresh();
}

// With fewer than two locations there is nothing to compare, and the empty result tells the screen
// to show the details without a request. A failure comes back as text in the result instead of
// being thrown.
QCoro::Task<StockReportPageState::Details> StockReportPageState::productDetails(StockLocationProduct product)
{
    const QPointer<StockReportPageState> alive(this);
    if (!m_locations || m_locations->stockLocations().size() < 2)
        co_return Details {};
    Details details;
    try {
        details.stockLevels = co_await StockReportProvider::productStockLevels(std::move(product));
    } catch (...) {
        details.failure = describeCurrentFailure();
    }
    // Reads the local guard and no member, since this object may have gone during the request.
    details.dropped = !alive;
    co_return details;
}

QCoro::Task<StockReportPageState::Download> StockReportPageState::download()
{
    using Ending = Download::Ending;
    const QPointer<StockReportPageState> alive(this);
    if (!m_selectedLocation || !m_report)
        co_return Download { Ending::dropped, {} };
    // The choices are copied before the request, so the workbook and its file name belong to the
    // same location even when another is picked while it downloads.
    const qint64 locationId = *m_selectedLocation;
    const std::optional<qint64> category = m_selectedCategory;
    const QString keyword = m_report->searchKeyword();
    const std::optional<QString> search = keyword.isEmpty() ? std::nullopt : std::optional<QString>(keyword);
    const std::optional<QString> status = m_report->stockStatusFilter();
    QByteArray bytes;
    try {
        const StockLocationService service;
        const ApiResponse answer = co_await service.downloadStockLocationReport(category, locationId, search, status);
        bytes = answer.rawBody;
    } catch (...) {
        const QString failure = describeCurrentFailure();
        // A failure that arrives after the screen has closed ends as dropped, so no message is
        // due.
        co_return Download { alive ? Ending::failed : Ending::dropped,
            QStringLiteral("เกิดข้อผิดพลาดในการดาวน์โหลด: ") + failure };
    }
    if (!alive)
        co_return Download { Ending::dropped, {} };
    try {
        // The name is looked up by the copied id, and a location no longer among the options ends
        // as a failure with nothing saved.
        const auto option = std::find_if(m_locationOptions.cbegin(), m_locationOptions.cend(),
            [locationId](const SimpleStockLocation &l) { return l.id == locationId; });
        if (option == m_locationOptions.cend())
            throw AppError(QStringLiteral("ไม่พบ Stock Location ที่เลือก"));
        co_return Download { Ending::saved, saveWorkbook(bytes, option->name, core::Clock::nowMsecsSinceEpoch()) };
    } catch (...) {
        co_return Download { Ending::failed, QStringLiteral("ไม่สามารถบันทึกไฟล์ได้: ") + describeCurrentFailure() };
    }
}

QString StockReportPageState::saveWorkbook(const QByteArray &bytes, const QString &locationName, qint64 epochMs)
{
    // Tested before a name is built, so a missing folder gives its own message.
    if (downloadfiles::downloadsFolder(false).isEmpty())
        throw AppError(QStringLiteral("ไม่สามารถเข้าถึงโฟลเดอร์ Downloads ได้"));
    // A separator in the name would make a folder of it: the name stays one file name.
    QString location = locationName;
    // "Shop/A" at 5 ms becomes "stock_report_Shop_A_5.xlsx".
    location.replace(u'/', u'_').replace(u'\\', u'_');
    const QString name
        = QStringLiteral("stock_report_") + location + u'_' + QString::number(epochMs) + QStringLiteral(".xlsx");
    // The second name carries only the time and so does not depend on the location's text.
    return downloadfiles::saveToDownloads(
        bytes, name, QStringLiteral("stock_report_") + QString::number(epochMs) + QStringLiteral(".xlsx"));
}
