#pragma once
// Slows the guessing of passwords: after a number of failed logins for one user name from one
// address, that pair is refused for a pause, whatever password it sends; and after more failures
// of one user name within a window, from any addresses, that name is paused everywhere for a
// while, so guesses spread over many addresses are slowed too. The name's pause is short on
// purpose: anyone can start it for any name, the administrator's included. A good login clears
// the pair's and the name's counts. Names are compared without case and surrounding blanks. The
// counts are bounded tables that drop, among the entries not touched for the longest, the one
// with the fewest failures first, so a flood of made-up names cannot grow memory without end,
// nor wipe the count of a name being guessed.
// Kept in memory by ShopAuth and the staff-code check (a restart forgets the counts, as a
// server's would).
#include <QDateTime>
#include <QHash>
#include <QString>

#include <list>

namespace standin {

struct LoginThrottleRule
{
    int failures = 5; // failures of one name from one address that start a pause; 0 never pauses
    qint64 pauseSecs = 30;
    int nameFailures = 20; // failures of one name from any address within the window
    qint64 nameWindowSecs = 600;
    qint64 namePauseSecs = 60;
    qsizetype maxEntries = 10000; // per table
};

class LoginThrottle final
{
public:
    explicit LoginThrottle(LoginThrottleRule rule = {});

    // Seconds the name must still wait before it may try again from the address; 0 when it may
    // try now.
    qint64 waitSecs(const QString &username, const QString &address, const QDateTime &now) const;
    void failed(const QString &username, const QString &address, const QDateTime &now);
    void succeeded(const QString &username, const QString &address);

    qsizetype entries() const { return m_pairs.size() + m_names.size(); }

private:
    struct Count
    {
        int failures = 0;
        QDateTime since; // the first failure counted
        QDateTime pausedUntil;
        std::list<QString>::iterator age; // place in the table's order of last use
    };
    // Counts by key, with the keys in order of last use (oldest first).
    struct Table
    {
        QHash<QString, Count> counts;
        std::list<QString> order;

        Count &touch(const QString &key, qsizetype limit);
        void remove(const QString &key);
        qint64 waitSecs(const QString &key, const QDateTime &now) const;
        qsizetype size() const { return counts.size(); }
    };

    static QString nameOf(const QString &username);

    LoginThrottleRule m_rule;
    Table m_pairs;
    Table m_names;
};

} // namespace standin
