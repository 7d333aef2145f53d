#include "login_throttle.h"

#include <limits>

namespace standin {

namespace {

// How many of the oldest entries a full table weighs before dropping one.
constexpr int kEvictionWindow = 64;

} // namespace

LoginThrottle::LoginThrottle(LoginThrottleRule rule)
    : m_rule(rule)
{
}

QString LoginThrottle::nameOf(const QString &username)
{
    return username.trimmed().toCaseFolded();
}

LoginThrottle::Count &LoginThrottle::Table::touch(const QString &key, qsizetype limit)
{
    auto found = counts.find(key);
    if (found != counts.end()) {
        order.splice(order.end(), order, found->age);
        return *found;
    }
    // Full: of the entries left alone for the longest, the one with the fewest failures and no
    // pause goes (never the one being counted), so a name being guessed outlasts a flood of
    // made-up names that each fail a few times.
    while (limit > 0 && counts.size() >= limit && !order.empty()) {
        auto victim = order.begin();
        int fewest = std::numeric_limits<int>::max();
        int looked = 0;
        for (auto it = order.begin(); it != order.end() && looked < kEvictionWindow; ++it, ++looked) {
            const Count &candidate = *counts.constFind(*it);
            const int weight
                = candidate.pausedUntil.isValid() ? std::numeric_limits<int>::max() - 1 : candidate.failures;
            if (weight < fewest) {
                fewest = weight;
                victim = it;
            }
        }
        counts.remove(*victim);
        order.erase(victim);
    }
    order.push_back(key);
    Count count;
    count.age = std::prev(order.end());
    return *counts.insert(key, count);
}

void LoginThrottle::Table::remove(const QString &key)
{
    const auto found = counts.find(key);
    if (found == counts.end())
        return;
    order.erase(found->age);
    counts.erase(found);
}

qint64 LoginThrottle::Table::waitSecs(const QString &key, const QDateTime &now) const
{
    const auto found = counts.constFind(key);
    if (found == counts.cend() || !found->pausedUntil.isValid() || found->pausedUntil <= now)
        return 0;
    return std::max<qint64>(1, (now.msecsTo(found->pausedUntil) + 999) / 1000);
}

qint64 LoginThrottle::waitSecs(const QString &username, const QString &address, const QDateTime &now) const
{
    const QString name = nameOf(username);
    return std::max(m_pairs.waitSecs(name + u'\n' + address, now), m_names.waitSecs(name, now));
}

void LoginThrottle::failed(const QString &username, const QString &address, const QDateTime &now)
{
    if (m_rule.failures <= 0)
        return;
    const QString name = nameOf(username);
    Count &pair = m_pairs.touch(name + u'\n' + address, m_rule.maxEntries);
    if (pair.pausedUntil.isValid() && pair.pausedUntil <= now) {
        // The pause is over: the next failures count afresh.
        pair.failures = 0;
        pair.pausedUntil = {};
    }
    if (++pair.failures >= m_rule.failures)
        pair.pausedUntil = now.addSecs(m_rule.pauseSecs);

    if (m_rule.nameFailures <= 0)
        return;
    Count &named = m_names.touch(name, m_rule.maxEntries);
    const bool pauseOver = named.pausedUntil.isValid() && named.pausedUntil <= now;
    if (pauseOver || !named.since.isValid() || named.since.secsTo(now) >= m_rule.nameWindowSecs) {
        named.failures = 0;
        named.since = now;
        named.pausedUntil = {};
    }
    if (++named.failures >= m_rule.nameFailures)
        named.pausedUntil = now.addSecs(m_rule.namePauseSecs);
}

void LoginThrottle::succeeded(const QString &username, const QString &address)
{
    const QString name = nameOf(username);
    m_pairs.remove(name + u'\n' + address);
    m_names.remove(name);
}

} // namespace standin
