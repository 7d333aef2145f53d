// The count being taken is written to the device store off the UI thread: the writes run one at
// a time in the order asked, a write not yet started gives way to a newer one (which holds every
// change of the older), the holder waits for the writes on close, and the stored count is always
// one whole count: a write that fails leaves the one before, and a read during writes never sees
// half of one. No window, no server.
#include "../api/api_test_support.h"
#include "../support/temp_data_folder.h"
#include "core/coalescing_worker.h"
#include "providers/counting/counting_cache.h"
#include "providers/counting/counting_provider.h"
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"

#include <QJsonArray>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

const CountingCacheItem::Quantities kOne { { std::nullopt, 1.0 } };

// The stored count's lines, product id -> base count, in stored order; empty when none is stored.
QList<std::pair<qint64, double>> storedLines()
{
    QList<std::pair<qint64, double>> lines;
    const auto stored = PreferenceStore::value(StorageService::Keys::countingCache);
    if (!stored)
        return lines;
    for (const QJsonValue &item : stored->toObject().value(u"items"_s).toArray()) {
        const QJsonObject line = item.toObject();
        lines.append({ line.value(u"product_id"_s).toInteger(),
            line.value(u"packaging_quantities"_s).toObject().value(u"null"_s).toDouble() });
    }
    return lines;
}

QList<std::pair<qint64, double>> linesOf(const CountingCache &count)
{
    QList<std::pair<qint64, double>> lines;
    for (const CountingCacheItem &item : count.items)
        lines.append({ item.productId, item.baseQuantity() });
    return lines;
}

void scan(CountingProvider &holder, qint64 product)
{
    holder.addProductToCache({}, kOne, std::nullopt, product, u"สินค้า "_s + QString::number(product));
}

// Holds the store's writes of the count until released; never leaves one waiting after the test.
class HeldWrites final
{
public:
    HeldWrites()
    {
        PreferenceStore::setFailureHook([this](PreferenceStore::Operation op, const QString &key) {
            if (op != PreferenceStore::Operation::Write || key != StorageService::Keys::countingCache)
                return;
            m_started.release();
            if (m_holding)
                m_gate.acquire();
        });
    }
    ~HeldWrites() { releaseAll(); }
    HeldWrites(const HeldWrites &) = delete;
    HeldWrites &operator=(const HeldWrites &) = delete;

    bool waitForWrite() { return m_started.tryAcquire(1, 5000); }
    void releaseAll()
    {
        m_holding = false;
        m_gate.release(100);
        PreferenceStore::setFailureHook({});
    }

private:
    QSemaphore m_started;
    QSemaphore m_gate;
    std::atomic<bool> m_holding { true };
};

} // namespace

class TstCountingStore final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TempDataFolder> m_folder;

private Q_SLOTS:
    void init() { m_folder = std::make_unique<testsupport::TempDataFolder>(); }
    void cleanup()
    {
        PreferenceStore::setFailureHook({});
        LocalDatabase::resetForTests();
        m_folder.reset();
    }

    void writesRunInOrderAndTheNewestWaitingOneWins()
    {
        core::CoalescingWorker worker(u"TstCountingStore"_s);
        QMutex mutex;
        QList<int> ran;
        QSemaphore started;
        QSemaphore gate;
        const auto open = qScopeGuard([&gate] { gate.release(10); });
        const auto job = [&](int n, bool hold) {
            return [&, n, hold] {
                started.release();
                if (hold)
                    gate.acquire();
                const QMutexLocker lock(&mutex);
                ran.append(n);
            };
        };
        worker.post(job(1, true));
        QVERIFY(started.tryAcquire(1, 5000)); // the first is running, held
        worker.post(job(2, false));
        worker.post(job(3, false));
        worker.post(job(4, false)); // 2 and 3 never started: only 4 is left to run
        auto flushed = tasktest::start(worker.flush());
        QTest::qWait(50);
        QVERIFY(!flushed->done); // a flush waits for the running write and the one waiting
        gate.release();
        QVERIFY(tasktest::finish(flushed));
        QCOMPARE(ran, (QList<int> { 1, 4 }));
        QCOMPARE(worker.replacedCount(), 2);
        worker.post(job(5, false));
        QVERIFY(tasktest::run(worker.flush()).done);
        QCOMPARE(ran, (QList<int> { 1, 4, 5 }));
        // A flush with nothing asked ends at once.
        QVERIFY(tasktest::run(worker.flush()).done);
    }

    void everyScanReachesTheStoreInItsOrder()
    {
        CountingProvider holder;
        holder.startNewCounting(u"นับหน้าร้าน"_s);
        for (int i = 0; i < 40; ++i)
            scan(holder, 1 + i % 7);
        QVERIFY(tasktest::run(holder.flushStore()).done);
        QCOMPARE(storedLines(), linesOf(*holder.cache()));
        QCOMPARE(storedLines().constFirst(), (std::pair<qint64, double> { 1 + 39 % 7, 6.0 }));
        // A dropped count goes from the store after the writes asked before it.
        scan(holder, 9);
        holder.clearCache();
        QVERIFY(tasktest::run(holder.flushStore()).done);
        QVERIFY(!PreferenceStore::contains(StorageService::Keys::countingCache));
    }

    // Scans while a write is under way wait as one write, which holds all of them.
    void scansDuringASlowWriteBecomeOneWrite()
    {
        CountingProvider holder;
        holder.startNewCounting(u"นับ"_s);
        QVERIFY(tasktest::run(holder.flushStore()).done);
        HeldWrites held;
        scan(holder, 1);
        QVERIFY(held.waitForWrite());
        for (qint64 product = 2; product <= 6; ++product)
            scan(holder, product);
        held.releaseAll();
        QVERIFY(tasktest::run(holder.flushStore()).done);
        QCOMPARE(storedLines(), linesOf(*holder.cache()));
        QCOMPARE(storedLines().size(), 6);
    }

    void closingWritesTheLastScan()
    {
        QList<std::pair<qint64, double>> expected;
        {
            CountingProvider holder;
            holder.startNewCounting(u"นับ"_s);
            PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &) {
                if (op == PreferenceStore::Operation::Write)
                    QThread::msleep(30); // a slow disk
            });
            for (qint64 product = 1; product <= 5; ++product)
                scan(holder, product);
            expected = linesOf(*holder.cache());
        } // the program closes: the holder goes with its last write still to do
        PreferenceStore::setFailureHook({});
        QCOMPARE(storedLines(), expected);
    }

    void aFailedWriteLeavesTheCountBefore()
    {
        CountingProvider holder;
        holder.startNewCounting(u"นับ"_s);
        scan(holder, 1);
        scan(holder, 2);
        QVERIFY(tasktest::run(holder.flushStore()).done);
        const auto before = storedLines();
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &) {
            if (op == PreferenceStore::Operation::Write)
                throw StoreError(u"disk full"_s);
        });
        scan(holder, 3);
        QVERIFY(tasktest::run(holder.flushStore()).done);
        QCOMPARE(storedLines(), before);
        QCOMPARE(holder.cache()->items.size(), 3); // the count itself goes on
        PreferenceStore::setFailureHook({});
        scan(holder, 4); // the next write holds the scan whose write failed too
        QVERIFY(tasktest::run(holder.flushStore()).done);
        QCOMPARE(storedLines(), linesOf(*holder.cache()));
        QCOMPARE(storedLines().size(), 4);
    }

    // Reading the store while large counts are written never finds part of one.
    void readsDuringWritesSeeWholeCounts()
    {
        CountingCache count(std::nullopt, u"นับทั้งร้าน"_s, {}, QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        for (qint64 product = 1; product <= 2000; ++product) {
            CountingCacheItem item;
            item.productId = product;
            item.productName = u"สินค้าทดสอบ "_s + QString::number(product);
            item.quantities = { { std::nullopt, 2.0 } };
            count.items.append(item);
        }
        CountingProvider holder;
        holder.setCache(count);
        QVERIFY(tasktest::run(holder.flushStore()).done);
        for (int round = 0; round < 30; ++round) {
            scan(holder, 5000 + round); // a new line on top each time
            const auto stored = PreferenceStore::value(StorageService::Keys::countingCache);
            QVERIFY(stored && stored->isObject());
            const qsizetype lines = stored->toObject().value(u"items"_s).toArray().size();
            QVERIFY2(lines >= 2000 && lines <= 2001 + round, qPrintable(QString::number(lines)));
        }
        QVERIFY(tasktest::run(holder.flushStore()).done);
        QCOMPARE(storedLines().size(), 2030);
    }
};

QTEST_GUILESS_MAIN(TstCountingStore)
#include "tst_counting_store.moc"
