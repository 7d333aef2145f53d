// The "Idempotency-Key" of the stand-in's writes that move money or stock, over real HTTP: eight
// clients repeating one sale at once record it once (and the stock falls once), the refund,
// drawer-cash and credit routes answer a repeated key with their first answer, a key belongs to
// the shop (another cashier repeating it meets the first answer), a key met with another body is
// refused, every keyed answer echoes the key, and the test switch makes the server ignore the key
// as an older server would.
#include "idempotent_writes.h"
#include "router.h"
#include "standin_client.h"
#include "standin_server.h"
#include "wait_for.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

// QJsonObject keeps its keys sorted, so equal objects give equal bytes and a repeat built from the
// same values carries exactly the same body.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One line of product 1 paid in full by one payment, so the sums agree at any quantity: 2 gives 24
// as amount, total and received_amount, with no change. Tests vary the quantity to get another
// body for the same key.
QByteArray saleBody(double quantity)
{
    return json(
        { { u"items"_s,
              QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"quantity"_s, quantity }, { u"price"_s, 12 } } } },
            { u"payments"_s, QJsonArray { QJsonObject { { u"method_id"_s, 1 }, { u"amount"_s, 12 * quantity } } } },
            { u"total"_s, 12 * quantity }, { u"received_amount"_s, 12 * quantity }, { u"change_amount"_s, 0 } });
}

} // namespace

class TstStandinIdempotency final : public QObject
{
    Q_OBJECT

private:
    // Header names are compared without regard to case, as HTTP defines them. A reply without the
    // header gives an empty array, which is how the unkeyed post is checked.
    static QByteArray echoedKey(const StandinClient::Result &result)
    {
        for (const auto &[name, value] : result.headers) {
            if (name.compare("Idempotency-Key", Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }

    // Signs with the token from init(). An empty key leaves the header out altogether instead of
    // sending it blank, so passing {} makes an unkeyed post.
    StandinClient::Result post(const QString &path, const QByteArray &body, const QByteArray &key)
    {
        StandinClient::Headers headers { { "Authorization", StandinClient::bearer(m_token) } };
        if (!key.isEmpty())
            headers.append({ "Idempotency-Key", key });
        return m_client.call(m_shop->baseUrl(), "POST", path, body, headers);
    }

    // Takes the total from the pagination block and not the length of the returned page, so the
    // count is not capped by per_page. Tests compare it with a value read beforehand, which keeps
    // them independent of the seeded sales.
    qint64 saleCount()
    {
        return m_client.signedCall(*m_shop, "GET", u"/api/sales?page=1&per_page=50"_s)
            .body.value(u"data")[u"pagination"][u"total"]
            .toInteger();
    }

    double stockOfFirstProduct()
    {
        return m_client.signedCall(*m_shop, "GET", u"/api/products/1"_s)
            .body.value(u"data")[u"stock_quantity"]
            .toDouble();
    }

    // Eight clients of their own, each sending `repeats` posts of the same sale and key at once;
    // the statuses and bill numbers they were answered.
    QList<std::pair<int, QString>> postConcurrently(const QByteArray &key, int repeats)
    {
        // Each manager is the parent of the replies it makes and deletes them with itself, so this
        // vector has to live until the answers have been read. Separate managers also keep the
        // posts from sharing one connection pool.
        std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
        QList<QNetworkReply *> replies;
        for (int c = 0; c < 8; ++c) {
            clients.push_back(std::make_unique<QNetworkAccessManager>());
            // post() returns without waiting, so the requests are all issued before the wait below
            // starts: 3 repeats make 24 of them, 1 makes 8.
            for (int r = 0; r < repeats; ++r) {
                QNetworkRequest request(QUrl(m_shop->baseUrl().toString() + u"/api/sales"_s));
                request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
                request.setRawHeader("Authorization", StandinClient::bearer(m_token));
                request.setRawHeader("Idempotency-Key", key);
                replies.append(clients.back()->post(request, saleBody(2)));
            }
        }
        // A reply that failed counts as finished too, so success here says nothing about the
        // statuses; the callers check those one by one.
        const bool finished = testsupport::waitFor([&replies] {
            return std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->isFinished(); });
        });
        QList<std::pair<int, QString>> answers;
        for (QNetworkReply *reply : std::as_const(replies)) {
            const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
            // When the wait gave up, every status is reported as 0, even for replies that did
            // arrive, so a caller expecting 201 fails instead of judging a partial set.
            answers.append({ finished ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0,
                body.value(u"data")[u"bill_number"].toString() });
            reply->deleteLater();
        }
        return answers;
    }

    std::unique_ptr<StandinServer> m_shop;
    StandinClient m_client;
    QString m_token;

private slots:
    // Each test function gets its own server, and the login has to come after start() because it
    // goes over HTTP. If a check here fails, QtTest skips the test function, so none runs without
    // a server and a token.
    void init()
    {
        m_shop = std::make_unique<StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        m_token = m_client.login(*m_shop);
        QVERIFY(!m_token.isEmpty());
    }

    void cleanup() { m_shop.reset(); }

    // All 24 posts expect 201 and the bill number of the first answer, since a repeat is given the
    // first result and not a "duplicate" status. The stock falls by the 2 of a single sale, where
    // 24 recorded sales would take 48.
    void eightClientsRepeatingOneSale_recordItOnce()
    {
        const double stock = stockOfFirstProduct();
        const qint64 before = saleCount();
        const auto answers = postConcurrently("sale-key-8", 3);
        QCOMPARE(answers.size(), 24);
        for (const auto &[status, bill] : answers) {
            QCOMPARE(status, 201);
            QCOMPARE(bill, answers.first().second);
        }
        // Without this the loop would also pass if every answer lacked a bill number, because
        // empty strings equal each other.
        QVERIFY(!answers.first().second.isEmpty());
        QCOMPARE(saleCount(), before + 1);
        QCOMPARE(stockOfFirstProduct(), stock - 2);
    }

    // The counterpart of the test above: eight posts with one key and one body now make eight
    // sales. The switch is set on this test's server, which cleanup() destroys, so it needs no
    // resetting.
    void ignoringTheKey_recordsEveryPost()
    {
        m_shop->idempotentWrites().setIgnoreKeys(true);
        const qint64 before = saleCount();
        const auto answers = postConcurrently("sale-key-ignored", 1);
        for (const auto &answer : answers)
            QCOMPARE(answer.first, 201);
        QCOMPARE(saleCount(), before + 8);
    }

    void aKeyWithAnotherBody_isRefused_andPostsWithoutAKeyRunEachTime()
    {
        const qint64 before = saleCount();
        const StandinClient::Result first = post(u"/api/sales"_s, saleBody(1), "key-a");
        QCOMPARE(first.status, 201);
        QCOMPARE(echoedKey(first), QByteArray("key-a"));
        // Same route and key, but quantity 3 instead of 1. The refusal carries an error code of
        // its own and still echoes the key.
        const StandinClient::Result other = post(u"/api/sales"_s, saleBody(3), "key-a");
        QCOMPARE(other.status, 422);
        QCOMPARE(other.body.value(u"error_code").toString(), u"idempotency_key_reused"_s);
        QCOMPARE(echoedKey(other), QByteArray("key-a"));
        // The key belongs to the shop: another cashier finishing the same action meets the first
        // answer, and the same key on another route is another request.
        const QString cashier = m_client.login(*m_shop, u"cashier"_s, u"cashier1234"_s);
        // Goes through the client directly because post() would sign with m_token, and the point
        // here is a different user with the same key and body.
        const StandinClient::Result byCashier = m_client.call(m_shop->baseUrl(), "POST", u"/api/sales"_s, saleBody(1),
            { { "Authorization", StandinClient::bearer(cashier) }, { "Idempotency-Key", "key-a" } });
        QCOMPARE(byCashier.status, 201);
        QCOMPARE(byCashier.body, first.body);
        // The body is the one of the first sale, so the route is all that differs from the request
        // the key was first used for.
        QCOMPARE(post(u"/api/expenses"_s, saleBody(1), "key-a").status, 422);
        const StandinClient::Result unkeyed = post(u"/api/sales"_s, saleBody(1), {});
        QCOMPARE(unkeyed.status, 201);
        QVERIFY(echoedKey(unkeyed).isEmpty());
        QCOMPARE(post(u"/api/sales"_s, saleBody(1), {}).status, 201);
        // The three are the first "key-a" sale and the two unkeyed ones, which count separately
        // although their bodies are identical. The two 422 answers and the cashier's repeat add
        // nothing.
        QCOMPARE(saleCount(), before + 3);
        // A refused body is kept as refused: the same key and body answer the same refusal.
        const QByteArray empty = json({ { u"items"_s, QJsonArray {} } });
        QCOMPARE(post(u"/api/sales"_s, empty, "key-b").status, 400);
        QCOMPARE(post(u"/api/sales"_s, empty, "key-b").status, 400);
    }

    void refundAndDrawerCash_answerARepeatedKeyWithTheFirstResult()
    {
        const StandinClient::Result sale = post(u"/api/sales"_s, saleBody(2), "sale-for-refund");
        QCOMPARE(sale.status, 201);
        const QString refundPath
            = u"/api/sales/"_s + QString::number(sale.body.value(u"data")[u"id"].toInteger()) + u"/refund"_s;
        const QByteArray refund
            = json({ { u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"quantity"_s, 1 } } } },
                { u"payments"_s, QJsonArray { QJsonObject { { u"method_id"_s, 1 }, { u"amount"_s, 12 } } } },
                { u"refund_reason"_s, u"คืนสินค้า"_s } });
        // Read after the sale and before the refund, so only the refund shows in the difference:
        // one of the two units sold comes back, giving +1, where a refund applied twice would give
        // +2.
        const double stock = stockOfFirstProduct();
        const StandinClient::Result first = post(refundPath, refund, "refund-key");
        QVERIFY2(first.status / 100 == 2, qPrintable(QString::number(first.status)));
        const StandinClient::Result repeated = post(refundPath, refund, "refund-key");
        QCOMPARE(repeated.status, first.status);
        QCOMPARE(repeated.body, first.body);
        QCOMPARE(stockOfFirstProduct(), stock + 1);

        // Drawer cash is posted under a shift's id, so a shift is opened first; it is sent without
        // a key because only the drawer route is under test.
        const StandinClient::Result shift = post(u"/api/shifts/open"_s, json({ { u"opening_balance"_s, 100 } }), {});
        QCOMPARE(shift.status, 201);
        const QString drawer
            = u"/api/shifts/"_s + QString::number(shift.body.value(u"data")[u"id"].toInteger()) + u"/drawer-cash"_s;
        const QByteArray cash = json({ { u"operation"_s, u"in"_s }, { u"amount"_s, 50 }, { u"reason"_s, u"ทอน"_s } });
        const StandinClient::Result in = post(drawer, cash, "cash-key");
        QVERIFY2(in.status == 200 || in.status == 201, qPrintable(QString::number(in.status)));
        QCOMPARE(post(drawer, cash, "cash-key").body, in.body);
        const QJsonObject listed = m_client.signedCall(*m_shop, "GET", drawer).body;
        // Equal answers alone would not show that the second post left no trace, so the shift's
        // records are listed as well and must hold just one.
        QCOMPARE(listed.value(u"data")[u"records"].toArray().size(), 1);
    }

    // Every amount is posted twice under its key. Applied once each they give +111 and then +100
    // (111 - 11); if the repeats counted, the balance would end at +200 (222 - 22).
    void creditTopUpAndDeduction_moveTheBalanceOncePerKey()
    {
        const auto balance = [this] {
            return m_client.signedCall(*m_shop, "GET", u"/api/customers/1"_s)
                .body.value(u"data")[u"credit_balance"]
                .toDouble();
        };
        const double start = balance();
        const QByteArray topUp = json({ { u"amount"_s, 111 }, { u"payment_method_id"_s, 1 } });
        const StandinClient::Result first = post(u"/api/customers/1/credit/top-up"_s, topUp, "top-up-key");
        QVERIFY2(first.status / 100 == 2, qPrintable(QString::number(first.status)));
        QCOMPARE(post(u"/api/customers/1/credit/top-up"_s, topUp, "top-up-key").body, first.body);
        QCOMPARE(balance(), start + 111);
        const QByteArray deduct = json({ { u"amount"_s, 11 } });
        // Only the status class is checked for the two deductions, so the balance below is what
        // shows that the second one took nothing.
        QVERIFY(post(u"/api/customers/1/credit/deduct"_s, deduct, "deduct-key").status / 100 == 2);
        QVERIFY(post(u"/api/customers/1/credit/deduct"_s, deduct, "deduct-key").status / 100 == 2);
        QCOMPARE(balance(), start + 100);
        // The same key for another customer is another request.
        QCOMPARE(post(u"/api/customers/2/credit/deduct"_s, deduct, "deduct-key").status, 422);
    }

    // Ties the list of keyed routes to the router: an entry whose method or pattern no longer
    // matches a registered route fails here, and the message names the pattern.
    void everyKeyedRoute_isARouteOfTheServer()
    {
        for (const auto &[method, pattern] : IdempotentWrites::keyedRoutes())
            QVERIFY2(m_shop->router().hasRoute(method, pattern), qPrintable(pattern));
    }
};

QTEST_GUILESS_MAIN(TstStandinIdempotency)
#include "tst_standin_idempotency.moc"
