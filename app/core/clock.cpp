#include "core/clock.h"

namespace core {

namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Clock::now()
{
    const auto &s = source();
    return s ? s() : QDateTime::currentDateTime();
}

qint64 Clock::nowMsecsSinceEpoch()
{
    return now().toMSecsSinceEpoch();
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
