/*
 * Runs the timers of resources used by the hour: start and stop go through runAlone(), which lets
 * one action per resource run at a time. m_running holds the start times and is what gets stored;
 * m_elapsed is derived from it by tick(). A start is noted locally, saved and then told to the
 * server. A stop works out the hours, puts them in the cart when the resource has a service
 * product, and then forgets the timer and tells the server, in an order that depends on whether a
 * bill was made.
 */
#include "providers/bookings/resource_timer_state.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "providers/bookings/resource_time_steps.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/settings/working_hours.h"
#include "providers/shifts/shift_provider.h"
#include "services/api/api_exceptions.h"
#include "services/bookings/resource_timer_store.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonObject>
#include <QPointer>

namespace {

const core::Logger kLog { QStringLiteral("ResourceTimerScreen") };

QString hoursText(double hours)
{
    return numfmt::formatFixed(hours, 3);
}

} // namespace

ResourceTimerState::ResourceTimerState(
    ShiftProvider &shifts, SettingsProvider &settings, ProductProvider &products, CartProvider &cart, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_shifts(shifts)
    , m_settings(settings)
    , m_products(products)
    , m_cart(cart)
{
    // The interval is set here, but the ticker starts in open().
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &ResourceTimerState::tick);
}

bool ResourceTimerState::hasOpenShift() const
{
    return m_shifts.currentShift().has_value();
}

QCoro::Task<std::optional<QString>> ResourceTimerState::open()
{
    const QPointer<ResourceTimerState> alive(this);
    m_ticker.start();
    m_loading = true;
    notifyListeners();
    std::optional<QString> failure;
    try {
        PaginationResponse<Resource> page = co_await m_service.getResources(true, 100);
        m_resources = page.data();
    } catch (...) {
        if (!alive)
            co_return std::nullopt;
        kLog.given(core::mark::cross, QStringLiteral("Error loading resources: ") + describeCurrentFailure());
        failure = QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
    }
    // Reached after a failed request too: the stored timers are taken up even when the resources
    // could not be loaded.
    m_loading = false;
    loadStoredTimers();
    // Fills in the elapsed times at once instead of a second later, and tells the listeners that
    // loading has ended.
    tick();
    co_return failure;
}

void ResourceTimerState::loadStoredTimers()
{
    ResourceTimerStore::Stored stored;
    // A store that cannot be read is logged and leaves m_running as it is; open() does not report
    // it to its caller.
    try {
        stored = ResourceTimerStore::load();
    } catch (...) {
        kLog.given(core::mark::cross, QStringLiteral("Error loading timers from storage: ") + describeCurrentFailure());
        return;
    }
    // A damaged entry does not stop the others from being taken up.
    if (stored.damaged)
        kLog.given(core::mark::cross, QStringLiteral("Error loading timers from storage: a bad entry left out"));
    for (auto it = stored.running.constBegin(); it != stored.running.constEnd(); ++it)
        m_running.insert(it.key(), it.value());
}

void ResourceTimerState::saveTimers() const
{
    ResourceTimerStore::saveRunning(m_running);
}

// Takes the timer out of memory first, because saveTimers() writes m_running as it then stands.
// With `billed` the store's bill() does the write instead. A failed write comes back as text and
// does not bring the timer back into memory.
std::optional<QString> ResourceTimerState::_forgetTimer(qint64 resourceId, const std::optional<BilledTime> &billed)
{
    m_running.remove(resourceId);
    m_elapsed.remove(resourceId);
    try {
        if (billed)
            ResourceTimerStore::bill(*billed);
        else
            saveTimers();
    } catch (...) {
        return describeCurrentFailure();
    }
    return std::nullopt;
}

std::optional<std::chrono::seconds> ResourceTimerState::elapsed(qint64 resourceId) const
{
    const auto it = m_elapsed.constFind(resourceId);
    return it == m_elapsed.cend() ? std::nullopt : std::optional<std::chrono::seconds>(*it);
}

void ResourceTimerState::tick()
{
    const QDateTime now = core::Clock::now();
    // Recomputed from the start time and not counted up, so late or missed ticks lose no time.
    for (auto it = m_running.constBegin(); it != m_running.constEnd(); ++it)
        m_elapsed.insert(it.key(), std::chrono::seconds(it.value().secsTo(now)));
    notifyListeners();
}

QString ResourceTimerState::startQuestion(const Resource &resource)
{
    return QStringLiteral("ต้องการเริ่มการทำงานของ ") + resource.name + QStringLiteral(" หรือไม่?");
}

QString ResourceTimerState::stopQuestion(const Resource &resource)
{
    return QStringLiteral("ต้องการหยุดการทำงานของ ") + resource.name + QStringLiteral(" หรือไม่?");
}

double ResourceTimerState::billedHoursFor(std::chrono::seconds elapsed) const
{
    // The settings are read at the moment of the stop, so a change of precision or rounding also
    // applies to a timer already running.
    const WorkingHours hours = m_settings.resourceWorkingHours();
    return ResourceTimeSteps::billedHours(elapsed, hours.precision, hours.rounding);
}

QCoro::Task<std::optional<QString>> ResourceTimerState::tellServer(Resource resource, bool busy, QDateTime start)
{
    // Starts from the metadata the resource came with, so its other keys are sent along unchanged.
    QJsonObject metadata = resource.metadata.value_or(QJsonObject());
    metadata.insert(QStringLiteral("status"), busy ? QStringLiteral("busy") : QStringLiteral("available"));
    // When the resource turns available the key is sent with a null value and not left out.
    metadata.insert(QStringLiteral("start_time"), busy ? QJsonValue(datetime::toIsoLocal(start)) : QJsonValue());
    ResourceUpdate update;
    update.metadata = metadata;
    try {
        co_await m_service.updateResource(resource.id, update);
    } catch (...) {
        // Passed on instead of turned into text: startNow(), stopNow() and runAlone() do not catch
        // it, so none of them goes on to use its members.
        if (BaseApiService::isOwnerGone(std::current_exception()))
            throw;
        co_return describeCurrentFailure();
    }
    co_return std::nullopt;
}

QCoro::Task<ResourceTimerState::TimerOutcome> ResourceTimerState::start(Resource resource)
{
    return runAlone(std::move(resource), false);
}

QCoro::Task<ResourceTimerState::TimerOutcome> ResourceTimerState::stop(Resource resource)
{
    return runAlone(std::move(resource), true);
}

QCoro::Task<ResourceTimerState::TimerOutcome> ResourceTimerState::runAlone(Resource resource, bool stopping)
{
    const QPointer<ResourceTimerState> alive(this);
    // A second press while the first is still at work gets an empty outcome and starts nothing;
    // otherwise one stop could be billed twice.
    if (m_busy.contains(resource.id))
        co_return TimerOutcome {};
    // Kept apart because the resource is moved into the work below, while the id is needed again
    // afterwards.
    const qint64 id = resource.id;
    m_busy.insert(id);
    notifyListeners();
    QCoro::Task<TimerOutcome> work = stopping ? stopNow(std::move(resource)) : startNow(std::move(resource));
    const TimerOutcome outcome = co_await std::move(work);
    // The state may have gone during the work; m_busy would have gone with it.
    if (!alive)
        co_return TimerOutcome {};
    m_busy.remove(id);
    notifyListeners();
    co_return outcome;
}

QCoro::Task<ResourceTimerState::TimerOutcome> ResourceTimerState::startNow(Resource resource)
{
    const QPointer<ResourceTimerState> alive(this);
    const QDateTime started = core::Clock::now();
    // The timer runs from the press and does not wait for the server. The same instant is stored
    // and sent as the start time.
    m_running.insert(resource.id, started);
    tick();
    std::optional<QString> failure;
    try {
        saveTimers();
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // The server is not told of a start that could not be saved here.
    if (!failure)
        failure = co_await tellServer(resource, true, started);
    if (!alive)
        co_return TimerOutcome {};
    if (failure) {
        kLog.given(core::mark::cross, QStringLiteral("Error starting resource: ") + *failure);
        // The timer stays in m_running after a failure; the outcome carries the message.
        co_return TimerOutcome { { false, QStringLiteral("เกิดข้อผิดพลาด: ") + *failure } };
    }
    co_return TimerOutcome { { true, QStringLiteral("เริ่มการทำงานของ ") + resource.name + QStringLiteral(" แล้ว") } };
}

QCoro::Task<ResourceTimerState::Bill> ResourceTimerState::bill(qint64 productId, double hours)
{
    const QPointer<ResourceTimerState> alive(this);
    // The product is looked up in the list after this load, so that the bill does not depend on
    // products having been loaded before.
    co_await m_products.loadProducts();
    if (!alive)
        co_return Bill {};
    const QList<Product> &products = m_products.products();
    const auto found = std::find_if(
        products.cbegin(), products.cend(), [productId](const Product &product) { return product.id == productId; });
    const QString billed = QStringLiteral(" (") + hoursText(hours) + QStringLiteral(" ชม.)");
    if (found == products.cend())
        co_return Bill { false,
            QStringLiteral("เกิดข้อผิดพลาดในการเพิ่มสินค้า: Exception: ไม่พบสินค้า ID: ") + QString::number(productId) + billed };
    // A copy, so the messages below do not depend on the provider's list while the cart works.
    const Product product = *found;
    // The hours are the quantity: 1.75 billed hours put 1.75 of the product in the cart. A refusal
    // makes stopNow() return before the timer is forgotten, so the time goes on.
    if (!m_cart.addProductWithQuantity(product, hours))
        co_return Bill { false,
            QStringLiteral("ไม่ได้เพิ่ม ") + product.name + billed
                + QStringLiteral(" ลงในบิล: สต็อกคงเหลือไม่พอ เวลายังเดินต่อ") };
    const QString unit = product.productType == Product::kService ? QStringLiteral("ชม.") : QStringLiteral("หน่วย");
    co_return Bill { true,
        QStringLiteral("เพิ่ม ") + product.name + QStringLiteral(" (") + hoursText(hours) + u' ' + unit
            + QStringLiteral(") ลงในบิลแล้ว") };
}

QCoro::Task<ResourceTimerState::TimerOutcome> ResourceTimerState::stopNow(Resource resource)
{
    const QPointer<ResourceTimerState> alive(this);
    // Without a running timer there is nothing to bill or to tell the server, and the outcome
    // stays empty.
    if (!m_running.contains(resource.id))
        co_return TimerOutcome {};
    // Taken from the start time and not from m_elapsed, which dates from the last tick.
    const std::chrono::seconds ran(m_running.value(resource.id).secsTo(core::Clock::now()));
    const double hours = billedHoursFor(ran);

    // The bill comes first: a timer stopped without its bill would lose the hours.
    std::optional<Bill> made;
    // Hours can round to nothing: 7 minutes at a step of 15, rounded to the nearest, are 0 steps.
    // Such a stop goes the unbilled way, as does one without a service product.
    if (resource.serviceProductId && hours > 0) {
        made = co_await bill(*resource.serviceProductId, hours);
        if (!alive)
            co_return TimerOutcome {};
        if (!made->added) {
            kLog.given(core::mark::cross, QStringLiteral("Error adding product to cart: ") + made->message);
            co_return TimerOutcome { { false, made->message } };
        }
    }

    // The start time passed in the BilledTime is read before _forgetTimer() runs, which removes it
    // from m_running.
    std::optional<QString> failure;
    // As soon as its line is in the cart the timer's record turns into its bill, in one write: a
    // kill at any moment leaves the time running or billed, never both. The bill is kept until
    // the sale that holds it is recorded, and comes back at the next start when no kept cart,
    // held bill or pending sale holds its line.
    if (made)
        failure = _forgetTimer(resource.id,
            BilledTime {
                resource.id, *resource.serviceProductId, hours, m_running.value(resource.id), core::Clock::now() });
    // For a billed stop this follows the local write, and the server is told even if that write
    // failed.
    std::optional<QString> told = co_await tellServer(resource, false, QDateTime());
    if (!alive)
        co_return TimerOutcome {};
    // A failed local write takes precedence over the server's failure in the message.
    if (told && !failure)
        failure = told;
    // Unbilled, a stop the server did not take leaves the timer running; billed, it stops anyway,
    // so that the same time is never billed twice.
    if (failure && !made) {
        kLog.given(core::mark::cross, QStringLiteral("Error stopping resource: ") + *failure);
        co_return TimerOutcome { { false, QStringLiteral("เกิดข้อผิดพลาด: ") + *failure } };
    }
    // An unbilled timer is forgotten here, after the server has taken the stop.
    if (!made)
        failure = _forgetTimer(resource.id, std::nullopt);
    notifyListeners();
    if (failure)
        kLog.given(core::mark::cross, QStringLiteral("Error stopping resource: ") + *failure);
    if (made) {
        TimerOutcome outcome { { true, made->message }, false, true, 3000 };
        // The bill stands, so its message is kept and the failure is added below it.
        if (failure) {
            outcome.message += QStringLiteral("\nเกิดข้อผิดพลาด: ") + *failure;
            outcome.ok = false;
        }
        co_return outcome;
    }
    // What can still fail here is the local write of an unbilled stop.
    if (failure)
        co_return TimerOutcome { { false, QStringLiteral("เกิดข้อผิดพลาด: ") + *failure } };
    co_return TimerOutcome { { true,
                                 QStringLiteral("หยุดการทำงานของ ") + resource.name + QStringLiteral(" แล้ว (")
                                     + hoursText(hours) + QStringLiteral(" ชม.)") },
        true };
}

QString ResourceTimerState::elapsedText(std::chrono::seconds elapsed)
{
    // A start time ahead of the clock shows as 00:00:00. 3725 seconds show as 01:02:05, and hours
    // beyond 99 take a third digit.
    const qint64 total = std::max<qint64>(0, elapsed.count());
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QColor> ResourceTimerState::ownColorOf(const Resource &resource)
{
    const QString hex = resource.color.value_or(QString()).remove(u'#');
    // Six digits or nothing: a missing colour or one that carries alpha digits gives none, without
    // a log entry.
    if (hex.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16);
    if (!ok) {
        kLog.given(core::mark::cross, QStringLiteral("Error parsing color: not hexadecimal: ") + hex);
        return std::nullopt;
    }
    return QColor::fromRgb(QRgb(0xff000000u | rgb));
}
