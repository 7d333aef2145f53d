// The worker holder's changes over real HTTP: the bodies the server receives ("isActive" only in
// the update), the device copy rewritten from the server after each change (even to nothing),
// false with the Thai error text on a refusal, and a load asked while one runs dropped.
#include "../shift/shift_test_support.h"

#include "providers/workers/worker_provider.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>
#include <QTest>

using namespace shifttest;
using namespace Qt::StringLiterals;
using testsupport::RecordedRequest;
using testsupport::ScriptedResponse;

namespace {

// The phone ends in the id, so id 2 gives "081000002". Answers spell the flag "is_active", unlike
// the "isActive" an update sends.
QJsonObject workerJson(qint64 id, const QString &name, bool active = true)
{
    return QJsonObject { { u"id"_s, id }, { u"name"_s, name },
        { u"phone"_s, QString(u"08100000"_s + QString::number(id)) }, { u"is_active"_s, active },
        { u"created_at"_s, u"2025-01-02T03:04:05.000Z"_s }, { u"updated_at"_s, u"2025-01-02T03:04:05.000Z"_s } };
}

// The page is always 1 of 1 and the total follows the array, so an empty list gives a total of 0.
QJsonObject workerPage(const QJsonArray &workers)
{
    return envelope(QJsonObject { { u"workers"_s, workers },
        { u"pagination"_s,
            QJsonObject { { u"current_page"_s, 1 }, { u"total"_s, workers.size() }, { u"total_pages"_s, 1 } } } });
}

// Reads storage directly and not through the provider, so it shows what was really written to the
// device.
QStringList cachedNames()
{
    QStringList names;
    for (const Worker &worker : StorageService::loadList<Worker>(StorageService::Family::Workers))
        names.append(worker.name);
    return names;
}

} // namespace

class TstWorkers final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_world = std::make_unique<ScriptedWorld>(u"tok-workers"_s); }
    void cleanup() { m_world.reset(); }

    void changesRewriteTheDeviceCopy()
    {
        // The server's active list as each change leaves it.
        QJsonArray active { workerJson(1, u"สมชาย"_s) };
        m_world->server.respondWith("GET", "/api/workers",
            [&active](const RecordedRequest &) { return ScriptedResponse::json(200, workerPage(active)); });
        m_world->server.respondJson(
            "POST", "/api/workers", 201, envelope(QJsonObject { { u"worker"_s, workerJson(2, u" นิด "_s) } }));
        m_world->server.respondJson(
            "PUT", "/api/workers/2", 200, envelope(QJsonObject { { u"worker"_s, workerJson(2, u"นิด"_s, false) } }));
        m_world->server.respondJson("DELETE", "/api/workers/1", 200, QJsonObject { { u"success"_s, true } });
        // An old worker is stored first. It must be gone after the first change, which shows that
        // the copy is replaced and not added to.
        StorageService::saveList(
            StorageService::Family::Workers, QList<Worker> { Worker::fromJson(workerJson(9, u"เก่า"_s)) });

        WorkerProvider provider;
        // The array is changed before the call, because the provider fetches the list again within
        // createWorker itself.
        active.append(workerJson(2, u" นิด "_s));
        QCOMPARE(run(provider.createWorker(u" นิด "_s, u" 0899 "_s)).value, std::optional<bool>(true));
        const auto created = m_world->server.requests("/api/workers");
        // The path also received the GET requests of the reload, so the POST is picked out by its
        // method.
        const auto post
            = std::find_if(created.begin(), created.end(), [](const auto &r) { return r.method == u"POST"; });
        QVERIFY(post != created.end());
        // The whole object is compared: a trimmed space or an extra "isActive" would fail here.
        QCOMPARE(post->jsonObject(), (QJsonObject { { u"name"_s, u" นิด "_s }, { u"phone"_s, u" 0899 "_s } }));
        QCOMPARE(cachedNames(), (QStringList { u"สมชาย"_s, u" นิด "_s }));
        // The list was loaded again (page 1 of 20) after the copy.
        QCOMPARE(m_world->server.lastRequest().query.queryItemValue(u"per_page"_s), u"20"_s);
        QCOMPARE(provider.workers().size(), 2);

        // Worker 2 is about to be switched off, so the server's active list no longer has it.
        active = QJsonArray { workerJson(1, u"สมชาย"_s) };
        QCOMPARE(run(provider.updateWorker(2, u"นิด"_s, u"0899"_s, false)).value, std::optional<bool>(true));
        QCOMPARE(m_world->server.requests("/api/workers/2").constLast().jsonObject(),
            (QJsonObject { { u"name"_s, u"นิด"_s }, { u"phone"_s, u"0899"_s }, { u"isActive"_s, false } }));
        QCOMPARE(cachedNames(), QStringList { u"สมชาย"_s });

        active = QJsonArray {};
        QCOMPARE(run(provider.deleteWorker(1)).value, std::optional<bool>(true));
        QCOMPARE(m_world->server.requests("/api/workers/1").constLast().method, u"DELETE"_s);
        QVERIFY(cachedNames().isEmpty()); // rewritten even to nothing
        QVERIFY(!provider.isLoading());
        QVERIFY(!provider.error());
    }

    // Each row makes one change that must end in false, with an error that starts with the lead
    // for its kind of change. Neighbouring rows have different leads, so an error left over from
    // the row before cannot pass for the new one.
    void refusedChangesAnswerFalse()
    {
        const QJsonObject refusal { { u"success"_s, false }, { u"message"_s, u"ชื่อซ้ำ"_s } };
        m_world->server.respondJson("POST", "/api/workers", 409, refusal);
        m_world->server.respondJson("PUT", "/api/workers/4", 500, refusal);
        m_world->server.respondJson("DELETE", "/api/workers/4", 409, refusal);
        // A success whose answer lacks the stored worker is no success.
        m_world->server.respondJson("PUT", "/api/workers/5", 200, envelope(QJsonObject {}));
        WorkerProvider provider;
        // The change is stored as a function, not as a task, so no request goes out until the loop
        // calls it.
        const struct
        {
            const char *name;
            std::function<QCoro::Task<bool>()> change;
            QString lead;
        } rows[] = {
            { "create", [&] { return provider.createWorker(u"a"_s, u"1"_s); }, u"ไม่สามารถสร้าง Worker ได้: "_s },
            { "update", [&] { return provider.updateWorker(4, u"a"_s, u"1"_s, true); }, u"ไม่สามารถแก้ไข Worker ได้: "_s },
            { "delete", [&] { return provider.deleteWorker(4); }, u"ไม่สามารถลบ Worker ได้: "_s },
            { "no worker", [&] { return provider.updateWorker(5, u"a"_s, u"1"_s, true); },
                u"ไม่สามารถแก้ไข Worker ได้: "_s },
        };
        for (const auto &row : rows) {
            // Counted anew for each row, since a successful change would fetch the list again and
            // raise the number.
            const int before = m_world->server.requestCount("GET", "/api/workers");
            QCOMPARE(run(row.change()).value, std::optional<bool>(false));
            QVERIFY2(provider.error() && provider.error()->startsWith(row.lead), row.name);
            QVERIFY2(!provider.isLoading(), row.name);
            // Neither the copy nor the list is reloaded after a refusal.
            QCOMPARE(m_world->server.requestCount("GET", "/api/workers"), before);
        }
        // The error is still the last row's; being longer than its lead means that some reason
        // follows it.
        QVERIFY(provider.error()->size() > rows[3].lead.size());
    }

    void aLoadWhileOneRunsIsDropped()
    {
        // The delay of 300 ms keeps the first load running while the second is asked for.
        m_world->server.respond("GET", "/api/workers",
            ScriptedResponse::json(200, workerPage({ workerJson(1, u"สมชาย"_s) })).withDelay(300));
        WorkerProvider provider;
        const auto first = start(provider.loadWorkers());
        // True as soon as start() returns, which is what lets the second call see a load in
        // progress.
        QVERIFY(provider.isLoading());
        // Its arguments differ from the first call's on purpose: had it been sent, the last
        // request would ask for page 2 and the count would be 2.
        const auto second = start(provider.loadWorkers(2, u"x"_s, false));
        QVERIFY(second->done); // returned at once
        QVERIFY(finish(first));
        QCOMPARE(m_world->server.requestCount("GET", "/api/workers"), 1);
        QCOMPARE(m_world->server.lastRequest().query.queryItemValue(u"page"_s), u"1"_s);
        QCOMPARE(provider.workers().size(), 1);
    }

private:
    // Made anew for each test function, so scripted answers and request counts do not carry over.
    std::unique_ptr<ScriptedWorld> m_world;
};

// No widgets are used here, so the test runs on a plain QCoreApplication.
QTEST_GUILESS_MAIN(TstWorkers)
#include "tst_workers.moc"
