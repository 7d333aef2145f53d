/*
 * Loads one of three reports (a location's page, all locations, product groups) and keeps the
 * filtered lines the screen shows. Each load goes through runLoad, which awaits an answer and runs
 * the closure it brings only if no later load has begun. The closure stores the report and filters
 * it. A single location is filtered by the server, so a changed filter loads again; the other two
 * are filtered on the device. Two counters keep late results out: the ticket of m_latest for loads
 * and m_filterGeneration for filterings.
 */
#include "providers/stock/stock_report_provider.h"

#include "core/aside.h"
#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/products/product_service.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

const core::Logger kLog { QStringLiteral("StockReportProvider") };

// Lines [from, to) of `products` that pass the status and the keyword (lower case; empty for none).
QList<StockLocationProduct> runPassing(const QList<StockLocationProduct> &products, qsizetype from, qsizetype to,
    const QString &keyword, const std::optional<QString> &status)
{
    QList<StockLocationProduct> kept;
    for (qsizetype i = from; i < to; ++i) {
        const StockLocationProduct &product = products.at(i);
        // The cheap status comparison comes first and spares the lower-casing of names and
        // barcodes for lines that fail it.
        if (status && product.stockStatus != *status)
            continue;
        // The keyword may be in either the name or the barcode; `keyword` must already be lower
        // case, as only the product's side is lowered here.
        if (!keyword.isEmpty() && !product.productName.toLower().contains(keyword)
            && !product.barcode.toLower().contains(keyword))
            continue;
        kept.append(product);
    }
    return kept;
}

// All the lines of `products` that pass, in order.
QList<StockLocationProduct> stockLinesPassing(
    const QList<StockLocationProduct> &products, const QString &keyword, const std::optional<QString> &status)
{
    // Every location's lines may be a million: they are looked through in a few runs side by
    // side, kept in their order.
    const qsizetype count = products.size();
    // Below 8192 lines the calling thread does the work alone; above that, up to four runs share
    // it, the calling thread taking the first.
    const qsizetype runs = count < 8192 ? 1 : std::clamp<qsizetype>(QThread::idealThreadCount(), 1, 4);
    // Sized before the threads start and not resized after: each run writes its own slot, so no
    // lock is needed.
    std::vector<QList<StockLocationProduct>> kept(static_cast<std::size_t>(runs));
    std::vector<std::thread> looking;
    for (qsizetype r = 1; r < runs; ++r) {
        looking.emplace_back([&, r] {
            // Neighbouring runs share a bound, so no line is lost or read twice: 8193 lines in 4
            // runs split at 2048, 4096 and 6144, and the last run ends at 8193.
            kept[std::size_t(r)] = runPassing(products, count * r / runs, count * (r + 1) / runs, keyword, status);
        });
    }
    kept[0] = runPassing(products, 0, count / runs, keyword, status);
    // The threads hold references to this function's locals, so they are joined before the slots
    // are read and before the function returns.
    for (std::thread &thread : looking)
        thread.join();
    // Joined by run number and not by which finished first, which keeps the order of `products`.
    for (std::size_t r = 1; r < kept.size(); ++r)
        kept[0].append(std::move(kept[r]));
    return std::move(kept[0]);
}

qsizetype lineCount(const AllStockLocationReport &report)
{
    qsizetype total = 0;
    for (const StockLocationReport &location : report.locations)
        total += location.products.size();
    return total;
}

// The totals a report's summary card shows of these lines.
QJsonObject summaryOfLines(const QList<StockLocationProduct> &lines)
{
    // Example: 3 pieces at cost 10 and price 15, plus an "out_of_stock" line with 0 pieces, give
    // totalProducts 2, totalQuantity 3, totalValueAtCost 30, totalValueAtPrice 45 and
    // outOfStockCount 1.
    double quantity = 0.0;
    double atCost = 0.0;
    double atPrice = 0.0;
    qint64 low = 0;
    qint64 out = 0;
    for (const StockLocationProduct &product : lines) {
        quantity += product.currentQuantity;
        atCost += product.cost * product.currentQuantity;
        atPrice += product.currentQuantity * product.price;
        low += product.stockStatus == u"low_stock" ? 1 : 0;
        out += product.stockStatus == u"out_of_stock" ? 1 : 0;
    }
    // An empty list's quantity is the integer 0 (JSON keeps no difference for whole numbers).
    return QJsonObject { { QStringLiteral("totalProducts"), qint64(lines.size()) },
        { QStringLiteral("totalQuantity"), quantity }, { QStringLiteral("totalValueAtCost"), atCost },
        { QStringLiteral("totalValueAtPrice"), atPrice }, { QStringLiteral("lowStockCount"), low },
        { QStringLiteral("outOfStockCount"), out } };
}

// Every location's lines that pass, location by location and joined in location order. Without
// a filter each location's list is the report's own (shared, not copied).
StockReportProvider::FilteredLines everyLocationPassing(
    const AllStockLocationReport &report, const QString &keyword, const std::optional<QString> &status)
{
    StockReportProvider::FilteredLines out;
    // A status counts as a filter even with an empty keyword.
    const bool filtering = !keyword.isEmpty() || status;
    out.byLocation.reserve(report.locations.size());
    qsizetype total = 0;
    for (const StockLocationReport &location : report.locations) {
        out.byLocation.append(filtering ? stockLinesPassing(location.products, keyword, status) : location.products);
        total += out.byLocation.constLast().size();
    }
    // The joined size is known by now, so the list is allocated once.
    out.all.reserve(total);
    for (const QList<StockLocationProduct> &lines : std::as_const(out.byLocation)) {
        StockReportProvider::LineTotals totals;
        for (const StockLocationProduct &line : lines) {
            totals.valueAtCost += line.currentQuantity * line.cost;
            totals.outOfStock += line.stockStatus == u"out_of_stock" ? 1 : 0;
        }
        // One entry for each location, at the same index as in byLocation and report.locations.
        out.totals.append(totals);
        out.all.append(lines);
    }
    out.summary = summaryOfLines(out.all);
    return out;
}

// The number of lines from which _applyFilters works aside. It is shared by all providers of the
// process, and atomic so that it can be changed from any thread.
std::atomic<qsizetype> g_filterAsideLines { StockReportProvider::kFilterAsideLines };

} // namespace

void StockReportProvider::setFilterAsideLinesForTests(qsizetype lines)
{
    g_filterAsideLines.store(lines);
}

StockReportProvider::StockReportProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kSearchDelay);
    // Runs once typing has paused. The page goes back to 1 because the old page number belongs to
    // the results of the previous keyword.
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        m_currentPage = 1;
        startReload();
    });
}

StockReportProvider::~StockReportProvider()
{
    m_debounce.stop();
}

// The groups are tested first because a group report may carry a location too, and testing the
// location first would take it for a location report. With nothing loaded the answer is
// AllLocations.
StockReportProvider::Mode StockReportProvider::mode() const
{
    if (m_productGroupReport)
        return Mode::ProductGroups;
    if (m_currentLocationId)
        return Mode::Location;
    return Mode::AllLocations;
}

void StockReportProvider::setLoading(bool loading)
{
    m_isLoading = loading;
    // A new load clears the last error; the end of a load leaves it for the screen to show.
    if (loading)
        m_error.reset();
    notifyListeners();
}

// Shared course of the loads: take a ticket, raise the flag, await the answer, then apply it or
// set the error. A failed load leaves the report and lines already shown in place.
QCoro::Task<void> StockReportProvider::runLoad(
    QCoro::Task<Apply> answering, QString failureMessage, QString failureLine)
{
    auto alive = core::aliveGuard(this);
    // Taking a ticket makes earlier loads outdated. Their answers may still arrive, in any order,
    // but no longer pass the check below.
    const quint64 ticket = m_latest.begin();
    setLoading(true);
    std::optional<QString> failure;
    Apply apply;
    try {
        apply = co_await std::move(answering);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // A load that a later one overtook changes nothing, nor does its end lower the flag.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    if (failure) {
        m_error = failureMessage + *failure;
        kLog.given(failureLine + *failure);
    } else {
        apply();
    }
    m_isLoading = false;
    notifyListeners();
}

// Changes no member itself: the returned closure does, and runLoad calls it only for the latest
// load. Replacing the other two reports there is what makes mode() answer Location.
QCoro::Task<StockReportProvider::Apply> StockReportProvider::locationAnswer(qint64 locationId,
    std::optional<qint64> categoryId, int page, std::optional<QString> search, std::optional<QString> status)
{
    StockLocationReport report
        = co_await m_locationService.getStockLocationProducts(locationId, categoryId, page, search, status);
    co_return [this, locationId, categoryId, report = std::move(report)]() {
        m_stockLocationReport = report;
        m_allStockReport.reset();
        m_productGroupReport.reset();
        m_currentLocationId = locationId;
        m_categoryId = categoryId;
        _applyFilters();
        kLog.given(QStringLiteral("✅ โหลดข้อมูลรายงานสต็อก Location %1 สำเร็จ: %2 products")
                       .arg(locationId)
                       .arg(m_stockLocationReport->products.size()));
    };
}

QCoro::Task<StockReportProvider::Apply> StockReportProvider::allLocationsAnswer()
{
    auto alive = core::aliveGuard(this);
    AllStockLocationReport report = co_await m_locationService.getAllStockLocationProducts();
    // The filters below are members, so they may be read only while this object lives. The empty
    // closure is not run in that case, as runLoad stops at its own check.
    if (!alive)
        co_return Apply([] {});
    // The whole report's lines are filtered on a worker with the filters of this moment; a filter
    // changed meanwhile filters again when the answer is applied.
    const QString keyword = m_searchKeyword.toLower();
    const std::optional<QString> status = m_stockStatusFilter;
    // The worker gets copies of the report and the filters and no pointer to this object.
    QFuture<core::Aside<FilteredLines>> filtering
        = core::runAside([report, keyword, status] { return everyLocationPassing(report, keyword, status); });
    core::Aside<FilteredLines> filtered = co_await filtering;
    FilteredLines lines = filtered.take();
    co_return [this, report = std::move(report), lines = std::move(lines), keyword, status]() mutable {
        // What is replaced is freed on a worker: 100,000 lines take long to free.
        core::releaseAside(std::exchange(m_allStockReport, std::move(report)));
        m_stockLocationReport.reset();
        m_currentLocationId.reset();
        // If "mil" was filtered and the keyword has become "milk" meanwhile, the lines do not fit
        // and the stored report is filtered again.
        if (keyword == m_searchKeyword.toLower() && status == m_stockStatusFilter) {
            takeFiltered(std::move(lines));
        } else {
            _applyFilters();
        }
        kLog.given(
            QStringLiteral("✅ โหลดข้อมูลรายงานสต็อกทั้งหมดสำเร็จ: %1 locations").arg(m_allStockReport->locations.size()));
    };
}

// An empty locationId asks for no particular location and leaves the holder without one. The
// groups are filtered when they arrive, with the category and keyword held at that moment.
QCoro::Task<StockReportProvider::Apply> StockReportProvider::groupsAnswer(std::optional<qint64> locationId)
{
    const QJsonObject body = co_await m_groupService.getProductGroupStockReport(locationId);
    ProductGroupStockReport report = ProductGroupStockReport::fromJson(body);
    co_return [this, locationId, report = std::move(report)]() {
        m_productGroupReport = report;
        m_currentLocationId = locationId;
        _applyProductGroupFilters();
        kLog.given(QStringLiteral("✅ โหลดรายงานสต็อก Product Groups สำเร็จ: %1 groups")
                       .arg(m_productGroupReport->report.size()));
    };
}

QCoro::Task<void> StockReportProvider::loadStockLocationReport(
    qint64 locationId, std::optional<qint64> categoryId, std::optional<int> page)
{
    // Without a page the current one is kept, which is how a reload stays in place.
    if (page)
        m_currentPage = *page;
    // A keyword that is too short is left out of the request, so the server then answers without a
    // search.
    const std::optional<QString> search
        = m_searchKeyword.size() >= kMinSearchLength ? std::optional<QString>(m_searchKeyword) : std::nullopt;
    QCoro::Task<Apply> answering = locationAnswer(locationId, categoryId, m_currentPage, search, m_stockStatusFilter);
    co_await runLoad(std::move(answering), QStringLiteral("ไม่สามารถโหลดข้อมูลรายงานสต็อกได้: "),
        QStringLiteral("❌ Error loading stock report for location %1: ").arg(locationId));
}

QCoro::Task<void> StockReportProvider::loadAllStockLocationReport()
{
    co_await runLoad(allLocationsAnswer(), QStringLiteral("ไม่สามารถโหลดข้อมูลรายงานสต็อกได้: "),
        QStringLiteral("❌ Error loading all stock report: "));
}

QCoro::Task<void> StockReportProvider::loadProductGroupStockReport(std::optional<qint64> locationId)
{
    co_await runLoad(groupsAnswer(locationId), QStringLiteral("ไม่สามารถโหลดรายงานสต็อก Product Groups ได้: "),
        QStringLiteral("❌ Error loading product group stock report: "));
}

QList<StockLocationProduct> StockReportProvider::applyFiltersToProducts(
    const QList<StockLocationProduct> &products) const
{
    return stockLinesPassing(products, m_searchKeyword.toLower(), m_stockStatusFilter);
}

// Lines, per-location lists, totals and summary are replaced together, so they describe the same
// filtering. The raised generation outdates a filtering that is still running.
void StockReportProvider::takeFiltered(FilteredLines lines)
{
    ++m_filterGeneration;
    core::releaseAside(std::exchange(m_filteredProducts, std::move(lines.all)));
    core::releaseAside(std::exchange(m_filteredByLocation, std::move(lines.byLocation)));
    m_filteredTotals = std::move(lines.totals);
    m_filteredSummary = std::move(lines.summary);
}

void StockReportProvider::_applyFilters()
{
    // Raised before the branches, so a filtering still running for older filters is discarded
    // whichever way this call goes.
    ++m_filterGeneration;
    if (m_allStockReport) {
        // Two locations of a million lines take a few hundred milliseconds to look through: each
        // letter typed would hold the window that long.
        if (lineCount(*m_allStockReport) >= g_filterAsideLines.load()) {
            core::runDetached(
                _filterAside(*m_allStockReport, m_searchKeyword.toLower(), m_stockStatusFilter, m_filterGeneration),
                kLog.className());
            return;
        }
        takeFiltered(everyLocationPassing(*m_allStockReport, m_searchKeyword.toLower(), m_stockStatusFilter));
    } else if (m_stockLocationReport) {
        m_filteredProducts = m_stockLocationReport->products; // the server has filtered
        // A single location has no per-location lists or totals, and without a stored summary
        // filteredSummary counts the lines when asked.
        core::releaseAside(std::exchange(m_filteredByLocation, {}));
        m_filteredTotals.clear();
        m_filteredSummary.reset();
    }
}

// Takes its report and filters by value, as the members may change while the worker runs.
QCoro::Task<void> StockReportProvider::_filterAside(
    AllStockLocationReport report, QString keyword, std::optional<QString> status, quint64 generation)
{
    auto alive = core::aliveGuard(this);
    // Tells runs still waiting that they are outdated. With generations 7, 8 and 9 asked while 7
    // is at work, 8 finds 9 here when its turn comes and returns without filtering.
    m_latestFilter->store(generation);
    // A run a newer letter overtook before the worker reached it is not done at all: a burst of
    // keywords would otherwise queue a whole filtering, and its copy of the lines, for each.
    QFuture<core::Aside<FilteredLines>> filtering
        = core::runAside([report = std::move(report), keyword, status, latest = m_latestFilter, generation] {
              return latest->load() == generation ? everyLocationPassing(report, keyword, status) : FilteredLines {};
          });
    core::Aside<FilteredLines> filtered = co_await filtering;
    FilteredLines lines = filtered.take();
    // Also catches the empty result of a skipped run, which would otherwise clear the screen. A
    // run is skipped only after a newer filtering has raised m_filterGeneration, so its own number
    // no longer matches.
    if (!alive || generation != m_filterGeneration) {
        core::releaseAside(std::move(lines)); // a newer filter or report came meanwhile
        co_return;
    }
    takeFiltered(std::move(lines));
    notifyListeners();
}

// Category and keyword must both fit, and the keyword may be in the group's or the category's
// name. A keyword below the minimum length is ignored here, while the lines of all locations are
// filtered from the first letter.
void StockReportProvider::_applyProductGroupFilters()
{
    m_filteredProductGroups.clear();
    if (!m_productGroupReport)
        return;
    const QString keyword = m_searchKeyword.toLower();
    for (const ProductGroupStockItem &group : m_productGroupReport->report) {
        if (m_categoryId && group.categoryId != *m_categoryId)
            continue;
        if (keyword.size() >= kMinSearchLength && !group.groupName.toLower().contains(keyword)
            && !group.categoryName.toLower().contains(keyword))
            continue;
        m_filteredProductGroups.append(group);
    }
}

// Repeats the location load with the stored category; the keyword and status are added by
// loadStockLocationReport. Without a location there is nothing to repeat.
QCoro::Task<void> StockReportProvider::reloadCurrent(std::optional<int> page)
{
    if (!m_currentLocationId)
        co_return;
    co_await loadStockLocationReport(*m_currentLocationId, m_categoryId, page.value_or(m_currentPage));
}

void StockReportProvider::startReload()
{
    core::runDetached(reloadCurrent(), kLog.className());
}

// Tells whether the filters could be applied to data held here. False means a single location,
// whose lines the server filters, so the caller has to load again.
bool StockReportProvider::refilterOnDevice()
{
    switch (mode()) {
    case Mode::ProductGroups:
        _applyProductGroupFilters();
        return true;
    case Mode::AllLocations:
        _applyFilters();
        return true;
    case Mode::Location:
        break;
    }
    return false;
}

void StockReportProvider::setSearchKeyword(const QString &text)
{
    if (text == m_searchKeyword)
        return;
    m_searchKeyword = text;
    // A reload waiting for the previous text is called off before the new text is dealt with.
    m_debounce.stop();
    if (!refilterOnDevice()) {
        // Clearing the text loads at once, as there is no further letter to wait for. A text long
        // enough starts the delay again with each letter, and a shorter one leaves the lines as
        // they are.
        if (text.isEmpty()) {
            m_currentPage = 1;
            startReload();
        } else if (text.size() >= kMinSearchLength) {
            m_debounce.start();
        }
    }
    notifyListeners();
}

QCoro::Task<void> StockReportProvider::setStockStatusFilter(std::optional<QString> status)
{
    if (status == m_stockStatusFilter)
        co_return;
    m_stockStatusFilter = std::move(status);
    // A large report is still being filtered at this point; this notification shows the new
    // status, and a second one follows with the lines.
    if (refilterOnDevice()) {
        notifyListeners();
        co_return;
    }
    // The old page number may lie past the end of the newly filtered list, so loading starts at
    // page 1.
    co_await reloadCurrent(1);
}

void StockReportProvider::setProductGroupCategoryFilter(std::optional<qint64> categoryId)
{
    // The same member serves the location report, so a later reloadCurrent sends this category
    // too.
    m_categoryId = categoryId;
    _applyProductGroupFilters();
    notifyListeners();
}

// The three filters are reset before the first suspension, so a caller that does not await this
// still finds them cleared when it goes on.
QCoro::Task<void> StockReportProvider::clearFilters()
{
    m_stockStatusFilter.reset();
    m_searchKeyword.clear();
    m_categoryId.reset();
    if (refilterOnDevice()) {
        notifyListeners();
        co_return;
    }
    co_await reloadCurrent(1);
}

QCoro::Task<void> StockReportProvider::nextPage()
{
    // The server's pagination decides: without it, or on the last page, nothing is loaded.
    if (!m_currentLocationId || !m_stockLocationReport || !m_stockLocationReport->pagination
        || !m_stockLocationReport->pagination->hasNext())
        co_return;
    co_await reloadCurrent(m_currentPage + 1);
}

QCoro::Task<void> StockReportProvider::previousPage()
{
    if (!m_currentLocationId || m_currentPage <= 1)
        co_return;
    co_await reloadCurrent(m_currentPage - 1);
}

// Without a location the report of all locations is loaded; otherwise the same page is asked again
// with the current filters.
QCoro::Task<void> StockReportProvider::refresh()
{
    if (!m_currentLocationId) {
        co_await loadAllStockLocationReport();
        co_return;
    }
    co_await reloadCurrent();
}

QJsonObject StockReportProvider::filteredSummary() const
{
    // The stored summary covers all locations. For a single location the totals are counted from
    // the lines held, which are those of the loaded page.
    return m_filteredSummary ? *m_filteredSummary : summaryOfLines(m_filteredProducts);
}

QJsonObject StockReportProvider::filteredProductGroupSummary() const
{
    double stock = 0.0;
    double atCost = 0.0;
    double atPrice = 0.0;
    qint64 variants = 0;
    for (const ProductGroupStockItem &group : m_filteredProductGroups) {
        stock += group.totalStock;
        atCost += group.totalValueAtCost();
        atPrice += group.totalValueAtPrice();
        // Counts the products inside the groups: two groups with 3 and 2 products give totalGroups
        // 2 and totalVariants 5.
        variants += group.products.size();
    }
    return QJsonObject { { QStringLiteral("totalGroups"), qint64(m_filteredProductGroups.size()) },
        { QStringLiteral("totalStock"), stock }, { QStringLiteral("totalValueAtCost"), atCost },
        { QStringLiteral("totalValueAtPrice"), atPrice }, { QStringLiteral("totalVariants"), variants } };
}

// Takes the product by value, since it is read again after the request. The cost, price and status
// of the line are added to the answer and replace values of the same name in it.
QCoro::Task<QJsonObject> StockReportProvider::productStockLevels(StockLocationProduct product)
{
    const ProductService service;
    QJsonObject levels = co_await service.getProductStockLevels(product.productId);
    levels.insert(QStringLiteral("cost"), product.cost);
    levels.insert(QStringLiteral("price"), product.price);
    levels.insert(QStringLiteral("stock_status"), product.stockStatus);
    co_return levels;
}
