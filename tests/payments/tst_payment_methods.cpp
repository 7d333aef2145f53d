// Payment methods: the record as the server writes it, the client's answers and refusals, and the
// holder's changes against the stand-in shop, each followed by the stored list the checkout reads.
#include "../common/standin_session.h"
#include "../settings/settings_test_support.h"
#include "core/json_reader.h"
#include "models/settings/payment_method.h"
#include "providers/settings/payment_method_provider.h"
#include "services/api/api_exceptions.h"
#include "services/settings/payment_method_service.h"
#include "services/storage/storage_service.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using settingstest::run;

namespace {
// Lays the extra keys over id and name. insert() replaces an existing key, so an extra that holds
// "name" wins over the argument.
QJsonObject method(int id, const QString &name, const QJsonObject &extra = {})
{
    QJsonObject json { { u"id"_s, id }, { u"name"_s, name } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}
// Keeps the list's order and its duplicates, so comparing the result with a QStringList checks
// both as well as the names.
QStringList namesOf(const QList<PaymentMethod> &methods)
{
    QStringList names;
    for (const PaymentMethod &m : methods)
        names << m.name;
    return names;
}
} // namespace

class TstPaymentMethods final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In the rows with readable false the last three columns are fillers: record() returns before
    // it compares them.
    void record_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("hasCreated");
        // With nothing but id and name, a record reads as active, with order 0 and no creation
        // time.
        QTest::newRow("defaults") << method(1, u"เงินสด"_s) << true << true << 0 << false;
        // Each value differs from its default, so a key that was skipped while reading would show.
        // is_system has no column and is compared in the round trip instead.
        QTest::newRow("full") << method(2, u"QR"_s,
            { { u"is_active"_s, false }, { u"is_system"_s, true }, { u"display_order"_s, 3 },
                { u"created_at"_s, u"2024-05-01T02:00:00Z"_s } })
                              << true << false << 3 << true;
        // A date that cannot be parsed leaves createdAt empty and the rest of the record readable.
        // Written back, such a record has no created_at key at all.
        QTest::newRow("bad date still reads")
            << method(3, u"Card"_s, { { u"created_at"_s, u"yesterday"_s } }) << true << true << 0 << false;
        QTest::newRow("no name") << QJsonObject { { u"id"_s, 4 } } << false << true << 0 << false;
        // The id has to be a JSON number: the text "4" is refused, not converted.
        QTest::newRow("text id") << QJsonObject { { u"id"_s, u"4"_s }, { u"name"_s, u"x"_s } } << false << true << 0
                                 << false;
    }
    void record()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, readable);
        QFETCH(bool, active);
        QFETCH(int, order);
        QFETCH(bool, hasCreated);
        if (!readable) {
            // The return below is needed because a refused record leaves nothing for the later
            // comparisons.
            QVERIFY_THROWS_EXCEPTION(core::JsonError, PaymentMethod::fromJson(json));
            return;
        }
        const PaymentMethod m = PaymentMethod::fromJson(json);
        QCOMPARE(m.isActive, active);
        QCOMPARE(m.displayOrder, order);
        QCOMPARE(m.createdAt.has_value(), hasCreated);
        // Written back it reads the same, times only when set.
        const QJsonObject back = m.toJson();
        QCOMPARE(back.contains(u"created_at"_s), hasCreated);
        // No row carries updated_at, so the key must not appear as null or as empty text either.
        QVERIFY(!back.contains(u"updated_at"_s));
        const PaymentMethod again = PaymentMethod::fromJson(back);
        QCOMPARE(again, m);
        // Compared one by one, so the round trip of these two fields does not depend on what
        // operator== looks at.
        QCOMPARE(again.createdAt, m.createdAt);
        QCOMPARE(again.isSystem, m.isSystem);
    }

    // Scripts the server's answers one at a time. Each new answer for a path is set just before
    // the call that has to see it, so every pair must stay together.
    void clientAnswersAndRefusals()
    {
        settingstest::World world;
        auto &server = world.server;
        // One answer serves the three reads below. It holds the inactive B whatever the query asks
        // for, so the active list can be just A only if the client drops B itself.
        server.respondJson("GET", "/api/payment-methods", 200,
            QJsonObject { { u"success"_s, true },
                { u"data"_s, QJsonArray { method(1, u"A"_s), method(2, u"B"_s, { { u"is_active"_s, false } }) } } });
        PaymentMethodService service;
        // The active list never brings a switched-off method to the counter.
        QCOMPARE(namesOf(*run(service.getActivePaymentMethods()).value), QStringList { u"A"_s });
        // The filter goes out only when asked for.
        run(service.getPaymentMethods());
        run(service.getPaymentMethods(false));
        // Counted from the end because the active read has already left a request: the last one is
        // the call with false, the one before it the call without an argument.
        const auto requests = server.requests();
        QCOMPARE(requests.at(requests.size() - 2).rawQuery, QByteArray());
        QCOMPARE(requests.last().rawQuery, QByteArray("is_active=false"));

        // A create answer with the record only one level down is not a success.
        server.respondJson("POST", "/api/payment-methods", 201,
            QJsonObject { { u"success"_s, true }, { u"data"_s, method(5, u"New"_s) } });
        // Here "data" is the record itself. The client looks for it in "data" inside "data", as
        // the next answer has it, and without it even a 201 is a failure.
        QVERIFY(run(service.createPaymentMethod(QJsonObject { { u"name"_s, u"New"_s } })).failure);
        server.respondJson("POST", "/api/payment-methods", 201,
            QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonObject { { u"data"_s, method(5, u"New"_s) } } } });
        QCOMPARE(run(service.createPaymentMethod(QJsonObject { { u"name"_s, u"New"_s } })).value->id, 5);

        // An empty answer fails; a list element that is not a record fails the whole list.
        server.respond("PUT", "/api/payment-methods/5", testsupport::ScriptedResponse::empty(200));
        QVERIFY(run(service.updatePaymentMethod(5, QJsonObject {})).failure);
        // One good record beside the bare number 7 gives a failure, not a list of one, so a
        // shortened list cannot pass for the whole.
        server.respondJson("GET", "/api/payment-methods/all", 200,
            QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonArray { method(1, u"A"_s), 7 } } });
        QVERIFY(run(service.getAllPaymentMethods()).failure);

        // Methods that sales use are refused with the server's words.
        server.respondJson("DELETE", "/api/payment-methods/1", 409,
            QJsonObject { { u"success"_s, false }, { u"message"_s, u"มีการขายที่ใช้วิธีนี้"_s },
                { u"related_records"_s, QJsonArray { u"sales"_s } } });
        // The 409 has to arrive as its own exception type, with the server's message still in the
        // text that can be shown.
        const auto refused = run(service.deletePaymentMethod(1));
        QVERIFY(refused.failedWith<SmartDeleteException>());
        QVERIFY(refused.failureText().contains(u"มีการขายที่ใช้วิธีนี้"_s));
        // A field-by-field refusal keeps its fields.
        server.respondJson("POST", "/api/payment-methods", 400,
            QJsonObject { { u"success"_s, false }, { u"error_code"_s, u"VALIDATION_ERROR"_s },
                { u"errors"_s, QJsonObject { { u"name"_s, QJsonArray { u"taken"_s } } } } });
        // The 400 marked VALIDATION_ERROR must arrive as ValidationException, which a caller can
        // tell apart from other failures by type.
        const auto invalid = run(service.createPaymentMethod(QJsonObject { { u"name"_s, u"A"_s } }));
        QVERIFY(invalid.failedWith<ValidationException>());
    }

    // Follows one method through create, switch off, rename and delete. Sizes are compared with
    // the seeded list, so the number of methods the shop starts with does not matter.
    void holderAgainstTheStandin()
    {
        // Declared first and therefore destroyed last, after the holder, the client and the shop.
        storetest::StoreFixture stores;
        standin::StandinServer shop;
        QVERIFY2(standintest::startAndPoint(shop, u"demo"_s), qPrintable(shop.errorString()));
        StandinClient client;
        BaseApiService::storeToken(client.login(shop));

        PaymentMethodProvider holder;
        // A new holder has nothing loaded; the fetch below is what fills activePaymentMethods().
        QVERIFY(holder.activePaymentMethods().isEmpty());
        run(holder.fetchActivePaymentMethods());
        QVERIFY(!holder.isLoading());
        // A copy taken before any change: the base for both stored sizes and for the last
        // comparison.
        const QList<PaymentMethod> seeded = holder.activePaymentMethods();
        QVERIFY(!seeded.isEmpty());

        const PaymentMethod created = *run(holder.createPaymentMethod(7, true, u"พร้อมเพย์ร้าน"_s)).value;
        QCOMPARE(created.displayOrder, 7);
        QVERIFY(created.isActive);
        // Switched off: it leaves the active list, and the stored list keeps every method.
        const PaymentMethod off = *run(holder.togglePaymentMethodStatus(created.id, false)).value;
        QVERIFY(!off.isActive);
        QCOMPARE(off.name, created.name);
        // getActivePaymentMethods() returns a fresh answer, while activePaymentMethods() is the
        // list loaded earlier, which must stay as it was.
        QVERIFY(!namesOf(*run(holder.getActivePaymentMethods()).value).contains(created.name));
        QVERIFY(namesOf(*run(holder.getPaymentMethods(false)).value).contains(created.name));
        const QList<PaymentMethod> stored
            = StorageService::loadList<PaymentMethod>(StorageService::Family::PaymentMethods);
        // seeded holds active methods, so the sum is right because the demo shop has no inactive
        // one of its own. The extra entry is the method just switched off, which an active-only
        // list would lack.
        QCOMPARE(stored.size(), seeded.size() + 1);
        // Looks for the record as the switch returned it, so a stored copy left over from the
        // creation is not enough.
        QVERIFY(std::any_of(stored.begin(), stored.end(), [&](const PaymentMethod &m) { return m == off; }));
        QVERIFY(StorageService::getPaymentMethodsTimestamp().has_value());

        // Renamed without touching the order, then deleted: the stored list follows.
        const PaymentMethod renamed = *run(holder.updatePaymentMethod(created.id, true, u"QR ร้าน"_s)).value;
        QCOMPARE(renamed.name, u"QR ร้าน"_s);
        // The update passes no order, so the 7 given at creation must survive it.
        QCOMPARE(renamed.displayOrder, 7);
        QVERIFY(run(holder.deletePaymentMethod(created.id)).value);
        QCOMPARE(StorageService::loadList<PaymentMethod>(StorageService::Family::PaymentMethods).size(), seeded.size());
        // The holder's loaded list is untouched by changes.
        QCOMPARE(holder.activePaymentMethods(), seeded);
    }
};

// Runs on a QCoreApplication, which is enough for network and storage; a test that creates a
// widget needs QTEST_MAIN.
QTEST_GUILESS_MAIN(TstPaymentMethods)
#include "tst_payment_methods.moc"
