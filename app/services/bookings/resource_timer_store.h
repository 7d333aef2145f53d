#pragma once
// The resource timers kept on the device under "resource_timers" in the preference store, one
// object: a running timer is its resource id with its start (a local ISO text; null for none);
// the times stopped into the cart are listed under "billed" ({"resource_id", "billed_hours",
// "product_id", "start", "stopped"}; the resource may run again meanwhile), each kept until the sale that bills it is
// recorded or its line is taken off by the user, so that a program stopped before payment brings the billed time back
// into the cart once. Stopping into the cart is one write of the object, so the time is never
// both running and billed. Stateless; store failures (StoreError) reach the caller.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

struct BilledTime final
{
    qint64 resourceId = 0;
    qint64 productId = 0;
    double hours = 0;
    QDateTime start;
    QDateTime stopped;
};

class ResourceTimerStore final
{
public:
    ResourceTimerStore() = delete;

    static QString storeKey(); // "resource_timers"

    struct Stored
    {
        QMap<qint64, QDateTime> running;
        QList<BilledTime> billed;
        bool damaged = false; // an entry could not be read; the rest is as stored
    };
    // Reads the object; an absent one is empty.
    static Stored load();
    // The running timers are now these; the billed ones stay as stored.
    static void saveRunning(const QMap<qint64, QDateTime> &running);
    // The timer of `billed.resourceId` stopped into the cart: it runs no more and its bill is kept.
    static void bill(const BilledTime &billed);
    // The billed times still kept.
    static QList<BilledTime> billed();
    // Forgets the billed times of these products (their sale was recorded, or their line taken off).
    static void forgetBilled(const QSet<qint64> &productIds);
};
