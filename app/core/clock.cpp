#include "core/clock.h"

#include <optional>

namespace core {

namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}

struct ShopZone final
{
    QTimeZone zone;
    // A zone without daylight saving keeps one offset: its times are then plain offsets from UTC,
    // read and converted without a look-up in the zone data per time (a catalogue holds millions).
    std::optional<int> fixedOffset;
};

const ShopZone &shopZone()
{
    static const ShopZone shop = [] {
        ShopZone made;
        const QTimeZone named(QByteArrayLiteral("Asia/Bangkok"));
        // Without zone data for it (a stripped Windows install), the same clock: seven hours ahead
        // of UTC, no daylight saving since 1920.
        made.zone = named.isValid() ? named : QTimeZone(7 * 3600);
        if (!made.zone.hasDaylightTime())
            made.fixedOffset = made.zone.standardTimeOffset(QDateTime::currentDateTimeUtc());
        return made;
    }();
    return shop;
}
} // namespace

QTimeZone Clock::zone()
{
    return shopZone().zone;
}

QDateTime Clock::now()
{
    const auto &s = source();
    return inShop(s ? s() : QDateTime::currentDateTimeUtc());
}

QDate Clock::today()
{
    return now().date();
}

qint64 Clock::nowMsecsSinceEpoch()
{
    const auto &s = source();
    return s ? s().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime Clock::inShop(const QDateTime &time)
{
    if (!time.isValid())
        return time;
    const ShopZone &shop = shopZone();
    return shop.fixedOffset ? time.toOffsetFromUtc(*shop.fixedOffset) : time.toTimeZone(shop.zone);
}

QDateTime Clock::at(QDate date, QTime time)
{
    const ShopZone &shop = shopZone();
    return shop.fixedOffset ? QDateTime(date, time, Qt::OffsetFromUTC, *shop.fixedOffset)
                            : QDateTime(date, time, shop.zone);
}

void Clock::setSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

TestClock::TestClock(QDateTime start)
    : m_now(std::move(start))
{
    Clock::setSource([this] { return m_now; });
}

TestClock::~TestClock()
{
    Clock::setSource(nullptr);
}

} // namespace core
