#include "login_throttle.h"

namespace standin {

namespace {

// Counts kept before the old ones are dropped, so a flood of names cannot grow memory without end.
constexpr qsizetype kMaxCounts = 10000;

} // namespace

LoginThrottle::LoginThrottle(LoginThrottleRule rule)
    : m_rule(rule)
{
}

QString LoginThrottle::keyOf(const QString &username, const QString &address)
{
    return username.toCaseFolded() + u'\n' + address;
}

qint64 LoginThrottle::waitSecs(const QString &username, const QString &address, const QDateTime &now) const
{
    const auto found = m_counts.constFind(keyOf(username, address));
    if (found == m_counts.cend() || !found->pausedUntil.isValid() || found->pausedUntil <= now)
        return 0;
    return std::max<qint64>(1, (now.msecsTo(found->pausedUntil) + 999) / 1000);
}

void LoginThrottle::failed(const QString &username, const QString &address, const QDateTime &now)
{
    if (m_rule.failures <= 0)
        return;
    if (m_counts.size() >= kMaxCounts)
        prune(now);
    Count &count = m_counts[keyOf(username, address)];
    if (count.pausedUntil.isValid() && count.pausedUntil <= now) {
        // The pause is over: the next failures count afresh.
        count = Count {};
    }
    count.last = now;
    if (++count.failures >= m_rule.failures)
        count.pausedUntil = now.addSecs(m_rule.pauseSecs);
}

void LoginThrottle::succeeded(const QString &username, const QString &address)
{
    m_counts.remove(keyOf(username, address));
}

void LoginThrottle::prune(const QDateTime &now)
{
    for (auto it = m_counts.begin(); it != m_counts.end();) {
        const bool paused = it->pausedUntil.isValid() && it->pausedUntil > now;
        if (!paused && it->last.secsTo(now) > m_rule.pauseSecs)
            it = m_counts.erase(it);
        else
            ++it;
    }
    // Still full (a flood within one pause): drop everything but the pauses themselves.
    if (m_counts.size() >= kMaxCounts)
        m_counts.removeIf([&now](const auto &entry) {
            return !entry.value().pausedUntil.isValid() || entry.value().pausedUntil <= now;
        });
}

} // namespace standin
