/*
 * Loads the dashboard's tabs independently and shapes their JSON answers into texts, bars and
 * slices. loadAll, tabSelected and choosePeriod all lead to load, which stores the answer under
 * its tab; the figure methods read that stored JSON at each call, so no derived value can go
 * stale. Periods, loading flags, answers and request tickets are all indexed by Tab. A failed load
 * keeps the tab's earlier answer and is reported through loadFailed.
 */
#include "providers/reports/dashboard_state.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "utils/chart_scale.h"
#include "utils/number_format.h"

#include <QVariant>

#include <cmath>
#include <vector>

namespace {

const QString kNoName = QStringLiteral("-");

// Elements that are not objects are dropped, so the result can be shorter than the array and its
// positions need not match.
QList<QJsonObject> objectsOf(const QJsonArray &array)
{
    QList<QJsonObject> list;
    for (const QJsonValue &value : array)
        if (value.isObject())
            list.append(value.toObject());
    return list;
}

// The fallback covers an absent key, null and any value that is not a string; an empty string is
// kept as it is.
QString nameOr(const QJsonObject &entry, const QString &key, const QString &missing)
{
    const QJsonValue value = entry.value(key);
    return value.isString() ? value.toString() : missing;
}

// A whole hour of the day, or none.
std::optional<int> wholeHour(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double hour = value.toDouble();
    // JSON numbers are read as doubles, so wholeness is tested here: 13 passes, while 13.5, -1 and
    // 24 give none. Testing first also keeps the cast to int within range.
    if (!std::isfinite(hour) || hour != std::floor(hour) || hour < 0 || hour > 23)
        return std::nullopt;
    return int(hour);
}

} // namespace

DashboardState::DashboardState(QObject *parent)
    : core::ChangeNotifier(parent)
{
    // One entry per tab, in Tab order. The weekday tab starts at 7days because periodChoices does
    // not offer it today; the low-stock entry is a placeholder that request does not read.
    m_periods = { QStringLiteral("today"), QString(), QStringLiteral("today"), QStringLiteral("7days"),
        QStringLiteral("today"), QStringLiteral("today") };
}

QStringList DashboardState::periodChoices(Tab tab)
{
    if (tab == lowStock)
        return {};
    if (tab == byWeekday)
        return { QStringLiteral("7days"), QStringLiteral("28days") };
    return { QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("7days"), QStringLiteral("30days") };
}

QString DashboardState::periodLabel(const QString &period)
{
    static const QHash<QString, QString> labels { { QStringLiteral("today"), QStringLiteral("วันนี้") },
        { QStringLiteral("yesterday"), QStringLiteral("เมื่อวาน") },
        { QStringLiteral("7days"), QStringLiteral("7 วันย้อนหลัง") },
        { QStringLiteral("30days"), QStringLiteral("30 วันย้อนหลัง") },
        { QStringLiteral("28days"), QStringLiteral("28 วันย้อนหลัง") } };
    // A period without a label is shown as its own text.
    return labels.value(period, period);
}

QString DashboardState::failurePrefix(Tab tab)
{
    switch (tab) {
    case summary:
        return QStringLiteral("ไม่สามารถโหลดข้อมูลสรุปได้: ");
    case lowStock:
        return QStringLiteral("ไม่สามารถโหลดข้อมูลสินค้าใกล้หมดได้: ");
    case byHour:
        return QStringLiteral("ไม่สามารถโหลดข้อมูลตามชั่วโมงได้: ");
    case byWeekday:
        return QStringLiteral("ไม่สามารถโหลดข้อมูลตามวันได้: ");
    case bestSellers:
        return QStringLiteral("ไม่สามารถโหลดข้อมูลสินค้าได้: ");
    case byStaff:
        return QStringLiteral("ไม่สามารถโหลดข้อมูลพนักงานได้: ");
    }
    return {};
}

double DashboardState::number(const QJsonValue &value)
{
    const double n = value.toDouble(0.0);
    // A numeric string, null or a missing field counts as 0, so one odd field does not stop a
    // total or a chart.
    return value.isDouble() && std::isfinite(n) ? n : 0.0;
}

QString DashboardState::baht(const QJsonValue &value)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(number(value), 2);
}

QString DashboardState::countText(const QJsonValue &value)
{
    if (!value.isDouble())
        return QStringLiteral("0");
    // The variant tells integers from fractions: a value held as a 64-bit integer is printed digit
    // for digit, without passing through double and losing precision when large.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return QString::number(variant.toLongLong());
    return numfmt::formatShortest(number(value));
}

DashboardState::Body DashboardState::body(Tab tab) const
{
    // Loading is tested first, so a tab being reloaded shows as loading even while its earlier
    // answer is still stored.
    if (m_loading.at(tab))
        return Body::loading;
    if (!m_answers.at(tab))
        return Body::noData;
    const QJsonObject &answer = *m_answers.at(tab);
    switch (tab) {
    case summary:
        return answer.value(u"summary").isObject() ? Body::content : Body::noData;
    case lowStock:
        return lowStockFigures().rows.isEmpty() ? Body::empty : Body::content;
    default: {
        // No answer, or one whose data is not an array, means noData; an array without any objects
        // means empty.
        const std::optional<QList<QJsonObject>> entries = chartEntries(tab);
        if (!entries)
            return Body::noData;
        return entries->isEmpty() ? Body::empty : Body::content;
    }
    }
}

QCoro::Task<void> DashboardState::loadAll()
{
    std::vector<QCoro::Task<void>> loads;
    // A QCoro task starts running when it is called, so this loop puts the requests of all tabs
    // under way together. The second loop only waits for them; awaiting inside this one would load
    // the tabs one by one.
    for (int tab = 0; tab < kTabCount; ++tab)
        loads.push_back(load(Tab(tab)));
    for (QCoro::Task<void> &running : loads)
        co_await std::move(running);
}

void DashboardState::tabSelected(int index)
{
    if (index < 0 || index >= kTabCount)
        return;
    const Tab tab = Tab(index);
    // A tab with an answer or a running request is left alone. After a failed first load neither
    // holds, so selecting the tab again retries it.
    if (!m_answers.at(tab) && !m_loading.at(tab))
        core::runDetached(load(tab), QStringLiteral("DashboardState"));
}

void DashboardState::choosePeriod(Tab tab, const QString &period)
{
    // A period is accepted only if this tab offers it: 28days passes for the weekday tab and is
    // ignored elsewhere.
    if (tab == lowStock || m_periods.at(tab) == period || !periodChoices(tab).contains(period))
        return;
    // Stored before the load starts, because request reads the period from here.
    m_periods[tab] = period;
    notifyListeners();
    core::runDetached(load(tab), QStringLiteral("DashboardState"));
}

void DashboardState::editThreshold(const QString &text)
{
    bool ok = false;
    // Text that is not an integer keeps the last good value: 12 followed by 12a stays 12. Nothing
    // is requested here; the new value counts from the next low-stock load.
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        m_threshold = value;
}

void DashboardState::editLimit(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        m_limit = value;
}

QCoro::Task<QJsonObject> DashboardState::request(Tab tab) const
{
    switch (tab) {
    case summary:
        return m_service.getSummary(m_periods.at(tab));
    case lowStock:
        return m_service.getLowStockProducts(m_threshold, m_limit);
    case byHour:
        return m_service.getSalesByHour(m_periods.at(tab));
    case byWeekday:
        return m_service.getSalesByWeekday(m_periods.at(tab));
    case bestSellers:
        return m_service.getTopProducts(m_periods.at(tab));
    case byStaff:
        // Leaves the switch for the return below it, which also gives the function a result on
        // every path.
        break;
    }
    return m_service.getSalesByStaff(m_periods.at(tab));
}

QCoro::Task<void> DashboardState::load(Tab tab)
{
    auto alive = core::aliveGuard(this);
    // Each call takes a new ticket for its own tab. If 7days is chosen while today is still
    // pending, the answer for today is dropped whichever arrives first, and the other tabs are not
    // affected.
    const quint64 ticket = m_latest[tab].begin();
    m_loading[tab] = true;
    notifyListeners();
    std::optional<QJsonObject> answer;
    QString failure;
    try {
        QCoro::Task<QJsonObject> call = request(tab);
        answer = co_await std::move(call);
    } catch (...) {
        // The failure is kept as text instead of being reported here, so the check below can
        // discard an outdated failure just like an outdated answer.
        failure = describeCurrentFailure();
    }
    // Gone, or a later request of this tab (another period) is the one to show.
    if (!alive || !m_latest.at(tab).isLatest(ticket))
        co_return;
    // An outdated call has already returned, so it cannot switch off the loading flag that the
    // newer request still needs.
    m_loading[tab] = false;
    if (answer)
        m_answers[tab] = *answer;
    notifyListeners();
    // Emitted last, when the flag is already off and the listeners have been told.
    if (!answer)
        Q_EMIT loadFailed(tab, failurePrefix(tab) + failure);
}

std::optional<QList<QJsonObject>> DashboardState::chartEntries(Tab tab) const
{
    if (!m_answers.at(tab))
        return std::nullopt;
    const QJsonValue data = m_answers.at(tab)->value(u"data");
    if (!data.isArray())
        return std::nullopt;
    return objectsOf(data.toArray());
}

DashboardState::SummaryFigures DashboardState::summaryFigures() const
{
    SummaryFigures figures;
    if (!m_answers.at(summary))
        return figures;
    const QJsonObject &answer = *m_answers.at(summary);
    // A missing or malformed summary object reads as an empty one, so the figures become zeros.
    const QJsonObject totals = answer.value(u"summary").toObject();
    figures.bills = countText(totals.value(u"total_sales"));
    figures.total = baht(totals.value(u"total_amount"));
    figures.average = baht(totals.value(u"average_sale"));
    figures.customers = countText(totals.value(u"unique_customers"));
    for (const QJsonObject &entry : objectsOf(answer.value(u"daily_breakdown").toArray())) {
        const QString day = chartscale::dayMonth(entry.value(u"date").toString());
        figures.daily.append({ day, day, number(entry.value(u"total_amount")) });
    }
    return figures;
}

DashboardState::LowStockFigures DashboardState::lowStockFigures() const
{
    LowStockFigures figures;
    if (!m_answers.at(lowStock))
        return figures;
    const QJsonObject &answer = *m_answers.at(lowStock);
    figures.total = countText(answer.value(u"total_products"));
    for (const QJsonObject &product : objectsOf(answer.value(u"products").toArray())) {
        LowStockRow row;
        row.name = nameOr(product, QStringLiteral("product_name"), kNoName);
        row.stock = countText(product.value(u"total_stock"));
        // Only this exact status marks the row; a stock of 0 does not do so by itself.
        row.outOfStock = product.value(u"status").toString() == u"out_of_stock";
        row.price = QStringLiteral("฿") + numfmt::formatGrouped(number(product.value(u"price")), 2);
        figures.rows.append(row);
    }
    return figures;
}

QList<DashboardState::Bar> DashboardState::hourBars() const
{
    QList<Bar> bars;
    for (const QJsonObject &entry : chartEntries(byHour).value_or(QList<QJsonObject>())) {
        const std::optional<int> hour = wholeHour(entry.value(u"hour"));
        // An entry without a valid hour gets no bar, and hours absent from the answer are not
        // filled in.
        if (!hour)
            continue;
        // Only even hours get the first text: 14 gives "14" and 15 gives an empty one. The second
        // text is always full, such as "15:00".
        bars.append({ *hour % 2 == 0 ? QString::number(*hour) : QString(),
            QString::number(*hour) + QStringLiteral(":00"), number(entry.value(u"total_amount")) });
    }
    return bars;
}

QList<DashboardState::Bar> DashboardState::staffBars() const
{
    QList<Bar> bars;
    for (const QJsonObject &entry : chartEntries(byStaff).value_or(QList<QJsonObject>())) {
        const QString name = nameOr(entry, QStringLiteral("username"), QString());
        bars.append({ name, name, number(entry.value(u"total_amount")) });
    }
    return bars;
}

QList<DashboardState::Slice> DashboardState::slices(Tab tab, const QString &nameKey, const QString &valueKey) const
{
    const QList<QJsonObject> entries = chartEntries(tab).value_or(QList<QJsonObject>());
    QList<double> values;
    for (const QJsonObject &entry : entries)
        values.append(number(entry.value(valueKey)));
    // Entries, values and shares run in parallel, so pieShares must return one text per value for
    // the indexing below to hold.
    const QStringList shares = chartscale::pieShares(values);
    QList<Slice> list;
    for (qsizetype i = 0; i < entries.size(); ++i)
        list.append({ nameOr(entries.at(i), nameKey, kNoName), values.at(i), shares.at(i), int(i) });
    return list;
}

QList<DashboardState::Slice> DashboardState::weekdaySlices() const
{
    return slices(byWeekday, QStringLiteral("weekday_name"), QStringLiteral("total_amount"));
}

QList<DashboardState::Slice> DashboardState::bestSellerSlices() const
{
    // The slices are sized by total_sales here, where the weekday slices use total_amount.
    return slices(bestSellers, QStringLiteral("product_name"), QStringLiteral("total_sales"));
}
