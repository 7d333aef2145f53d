#pragma once
// The source of "now" for everything that ages (caches, sessions, checks). Tests install a
// fixed or stepping clock; the program uses the system clock.
#include <QDateTime>
#include <functional>

namespace core {

class Clock final
{
public:
    static QDateTime now(); // local time
    static qint64 nowMsecsSinceEpoch();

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
