#pragma once
// The shop's clock: the source of "now" for everything that ages (caches, sessions, checks) and
// of every "today", day boundary and time of day the program shows or decides by. The shop keeps
// Thai time (Asia/Bangkok) whatever zone, TZ or Windows zone setting the machine has, so its days
// and hours never come from the machine's local time. Tests install a fixed or stepping clock;
// the program uses the system clock.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <functional>

namespace core {

class Clock final
{
public:
    // The shop's zone, from Qt's own zone data (the C runtime's TZ plays no part).
    static QTimeZone zone();
    // Now in the shop's zone.
    static QDateTime now();
    // The shop's calendar date now.
    static QDate today();
    static qint64 nowMsecsSinceEpoch();
    // An instant as the shop's clock reads it (its date and time of day are the shop's); an
    // invalid time stays invalid.
    static QDateTime inShop(const QDateTime &time);
    // The instant a shop's wall-clock date and time name (midnight when no time is given).
    static QDateTime at(QDate date, QTime time = QTime(0, 0));

    // Replaces the time source (tests). Pass nullptr to return to the system clock.
    static void setSource(std::function<QDateTime()> source);
};

// A clock for tests: fixed at a time, moved by hand. Installs itself while alive.
class TestClock final
{
public:
    explicit TestClock(QDateTime start);
    ~TestClock();
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    void set(QDateTime t) { m_now = std::move(t); }
    void advanceMsecs(qint64 ms) { m_now = m_now.addMSecs(ms); }
    void advanceSecs(qint64 s) { m_now = m_now.addSecs(s); }
    QDateTime current() const { return m_now; }

private:
    QDateTime m_now;
};

} // namespace core
