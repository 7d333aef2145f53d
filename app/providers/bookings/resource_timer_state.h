#pragma once
// What the resource timer decides: the open shift it needs, the active resources (one page of
// 100), the running timers (kept whole in the preference store under "resource_timers", so they
// outlive the screen and the program) and their elapsed times at each tick, the start and the
// stop told to the server through the resource's metadata, and the stop's bill: the elapsed
// whole minutes in the shop's time steps, as hours of the resource's service product, into the
// cart (and kept by ResourceTimerStore until the sale that holds it is recorded). A stop bills
// first: when the product is missing or the cart refuses it, the timer runs on and the reason is
// shown. Owned by the timer screen.
#include "core/change_notifier.h"
#include "models/bookings/resource.h"
#include "providers/shared/outcome.h"
#include "services/bookings/booking_service.h"
#include "services/bookings/resource_timer_store.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

class CartProvider;
class ProductProvider;
class SettingsProvider;
class ShiftProvider;

class ResourceTimerState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceTimerState)

public:
    static inline const QString kStoreKey = QStringLiteral("resource_timers");

    // How a start or a stop ended: the snack bar's text (red when not ok; a plain stop is told as
    // news, not as a success) and how long it shows, and whether the screen goes to the selling
    // screen (a bill made).
    struct TimerOutcome : Outcome
    {
        bool news = false;
        bool toSale = false;
        int durationMs = 4000;
    };

    ResourceTimerState(ShiftProvider &shifts, SettingsProvider &settings, ProductProvider &products, CartProvider &cart,
        QObject *parent = nullptr);

    // False when no shift is open: the screen asks to open one and nothing is loaded.
    bool hasOpenShift() const;
    // Loads the resources, then the stored timers, and starts the one-second ticker. The failure
    // of the load as the snack bar's text; none on success.
    QCoro::Task<std::optional<QString>> open();

    const QList<Resource> &resources() const { return m_resources; }
    bool isLoading() const { return m_loading; }
    bool isRunning(qint64 resourceId) const { return m_running.contains(resourceId); }
    // A start or a stop of this resource is under way: another one is refused (it would bill twice).
    bool isBusy(qint64 resourceId) const { return m_busy.contains(resourceId); }
    // The elapsed time of a running resource, as of the last tick; none before it.
    std::optional<std::chrono::seconds> elapsed(qint64 resourceId) const;
    const QMap<qint64, QDateTime> &runningTimers() const { return m_running; }
    // Refreshes every elapsed time from the clock and notifies.
    void tick();

    // "ต้องการเริ่มการทำงานของ <name> หรือไม่?" and its stop counterpart.
    static QString startQuestion(const Resource &resource);
    static QString stopQuestion(const Resource &resource);
    // Each refuses (an empty outcome) while the resource's start or stop is under way.
    QCoro::Task<TimerOutcome> start(Resource resource);
    QCoro::Task<TimerOutcome> stop(Resource resource);

    // The shop's hours for an elapsed time (its time steps and rounding).
    double billedHoursFor(std::chrono::seconds elapsed) const;
    // "HH:MM:SS", hours past 99 as they come.
    static QString elapsedText(std::chrono::seconds elapsed);
    // The resource's own colour: its "color" without "#" when six hexadecimal digits remain;
    // none otherwise (the screen then takes its type's).
    static std::optional<QColor> ownColorOf(const Resource &resource);

private:
    void loadStoredTimers();
    void saveTimers() const;
    // The resource's timer runs no more: its record goes, or becomes its bill when it billed
    // (one write); the store's failure, if any.
    std::optional<QString> _forgetTimer(qint64 resourceId, const std::optional<BilledTime> &billed);
    QCoro::Task<std::optional<QString>> tellServer(Resource resource, bool busy, QDateTime start);
    // The product billed, or the reason it was not.
    struct Bill
    {
        bool added = false;
        QString message;
    };
    QCoro::Task<Bill> bill(qint64 productId, double hours);
    // One start or stop of a resource at a time.
    QCoro::Task<TimerOutcome> runAlone(Resource resource, bool stopping);
    QCoro::Task<TimerOutcome> startNow(Resource resource);
    QCoro::Task<TimerOutcome> stopNow(Resource resource);

    ShiftProvider &m_shifts;
    SettingsProvider &m_settings;
    ProductProvider &m_products;
    CartProvider &m_cart;
    BookingService m_service;
    QList<Resource> m_resources;
    bool m_loading = false;
    QMap<qint64, QDateTime> m_running;
    QMap<qint64, std::chrono::seconds> m_elapsed;
    QSet<qint64> m_busy;
    QTimer m_ticker;
};
