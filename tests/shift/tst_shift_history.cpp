// The shift history's state over real HTTP: what each filter alone sends (a start date alone
// too), the badge count and the status text, filters that return to page 1, only the latest of
// two answers shown, and a malformed page that changes nothing.
#include "shift_test_support.h"

#include "providers/login/auth_provider.h"
#include "providers/shifts/shift_history_state.h"
#include "providers/shifts/shift_provider.h"
#include "providers/terminals/pos_terminal_provider.h"
#include "providers/users/user_provider.h"

#include <QJsonArray>
#include <QTest>

using namespace shifttest;
using namespace Qt::StringLiterals;
using testsupport::RecordedRequest;
using testsupport::ScriptedResponse;

namespace {

// The fields are the same for every row except the id, so a test can tell from the id alone which
// answer the state is holding.
QJsonObject historyRow(qint64 id)
{
    return QJsonObject { { u"id"_s, id }, { u"start_time"_s, u"2025-03-01T01:00:00.000Z"_s },
        { u"end_time"_s, u"2025-03-01T06:30:00.000Z"_s }, { u"user_id"_s, 2 }, { u"username"_s, u"manager"_s },
        { u"pos_terminal_id"_s, 1 }, { u"pos_terminal_name"_s, u"POS-01"_s }, { u"opening_balance"_s, 500 },
        { u"closing_balance"_s, 900 }, { u"total_sales"_s, 400 }, { u"status"_s, u"closed"_s } };
}

// The pagination claims 30 shifts on 3 pages whatever rows are passed, so a test can ask for page
// 2 or 3 while sending one row or none. The page argument is reported back as the current page.
QJsonObject historyPage(const QJsonArray &rows, int page, const QJsonObject &summary)
{
    return envelope(QJsonObject { { u"data"_s, rows }, { u"summary"_s, summary },
        { u"pagination"_s,
            QJsonObject { { u"total"_s, 30 }, { u"total_pages"_s, 3 }, { u"current_page"_s, page } } } });
}

} // namespace

class TstShiftHistory final : public QObject
{
    Q_OBJECT

private:
    // The state is built from the four providers, so it has to stay the last member: members are
    // initialised in declaration order and destroyed in reverse.
    struct Holders
    {
        ShiftProvider shifts;
        AuthProvider auth;
        UserProvider users;
        POSTerminalProvider terminals;
        ShiftHistoryState state { shifts, auth, users, terminals };
    };

private Q_SLOTS:
    void init() { m_world = std::make_unique<ScriptedWorld>(u"tok-history"_s); }
    void cleanup() { m_world.reset(); }

    // One state serves the whole table, so every applyFilters must replace the previous set
    // completely. If it merged them, the "start date alone" row would still send pos_terminal_id=3
    // from the row before.
    void eachFilterAlone()
    {
        m_world->server.respondJson("GET", "/api/shifts/reports/history", 200, historyPage({}, 1, {}));
        Holders h;
        using F = ShiftHistoryState::Filters;
        const struct
        {
            const char *name;
            F filters;
            // Listed in the order they are sent, which is not the order of the filter fields: both
            // dates come before pos_terminal_id in the query.
            QStringList keys; // beyond page and per_page
            // A date range counts as one filter, and only when both ends are set. User, terminal
            // and a full range give 3, while a single date is sent to the server but gives 0.
            int badge;
        } rows[] = {
            { "none", F {}, {}, 0 },
            { "user", F { 7, std::nullopt, std::nullopt, std::nullopt }, { u"user_id=7"_s }, 1 },
            { "terminal", F { std::nullopt, 3, std::nullopt, std::nullopt }, { u"pos_terminal_id=3"_s }, 1 },
            { "start date alone", F { std::nullopt, std::nullopt, QDate(2025, 3, 1), std::nullopt },
                { u"start_date=2025-03-01"_s }, 0 },
            { "end date alone", F { std::nullopt, std::nullopt, std::nullopt, QDate(2025, 3, 9) },
                { u"end_date=2025-03-09"_s }, 0 },
            { "all", F { 7, 3, QDate(2025, 3, 1), QDate(2025, 3, 9) },
                { u"user_id=7"_s, u"start_date=2025-03-01"_s, u"end_date=2025-03-09"_s, u"pos_terminal_id=3"_s }, 3 },
        };
        for (const auto &row : rows) {
            h.state.applyFilters(row.filters);
            QCOMPARE(run(h.state.loadHistory()).value, std::optional(ShiftHistoryState::Reply::shown));
            const QString sent = QString::fromUtf8(m_world->server.lastRequest().rawQuery);
            // Comparing the whole query string also proves that an unset filter sends no key at
            // all, not even an empty one.
            QCOMPARE(sent, (QStringList { u"page=1"_s, u"per_page=10"_s } + row.keys).join(u'&'));
            QVERIFY2(h.state.filters().activeCount() == row.badge, row.name);
            // any() is wider than the badge: a lone start or end date leaves the count at 0 but
            // still makes any() true.
            QVERIFY2(
                h.state.filters().any() == (row.badge > 0 || row.filters.startDate || row.filters.endDate), row.name);
        }
        // The status names what the loaded lists know: here no user or terminal has loaded, so only
        // the range shows; a single date shows nothing.
        QCOMPARE(h.state.statusText(), u"กรองตาม: วันที่ 01/03/2025-09/03/2025"_s);
        // No load follows this call, so the text has to come from the applied filters and not from
        // the last answer.
        h.state.applyFilters(F { std::nullopt, std::nullopt, QDate(2025, 3, 1), std::nullopt });
        QCOMPARE(h.state.statusText(), u"กรองตาม: "_s);
    }

    void filtersReturnToPageOneAndSummary()
    {
        const QJsonObject summary { { u"total_shifts"_s, 30 }, { u"total_sales"_s, 12345.5 },
            { u"total_hours"_s, 161.25 }, { u"avg_sales_per_shift"_s, 411.52 } };
        // The handler builds its row from the page in the query, so the id shows which page was
        // really requested: page 3 gives id 30.
        m_world->server.respondWith("GET", "/api/shifts/reports/history", [summary](const RecordedRequest &request) {
            const int page = request.query.queryItemValue(u"page"_s).toInt();
            return ScriptedResponse::json(200, historyPage({ historyRow(page * 10) }, page, summary));
        });
        Holders h;
        h.state.setPage(3);
        QVERIFY(run(h.state.loadHistory()).value);
        QCOMPARE(h.state.page(), 3);
        QCOMPARE(h.state.rows().constFirst().id, 30);
        // The values come as shift count, sales, hours and average. Money is grouped with two
        // decimals, and hours are rounded to one, so 161.25 becomes 161.3.
        QCOMPARE(
            h.state.summaryValues(), (QStringList { u"30"_s, u"12,345.50 บาท"_s, u"161.3 ชม."_s, u"411.52 บาท"_s }));
        h.state.applyFilters({ 7, std::nullopt, std::nullopt, std::nullopt });
        QCOMPARE(h.state.page(), 1);
        // Moving to page 2 before each change is what gives the next check its meaning; from page
        // 1 a missing reset would go unnoticed.
        h.state.setPage(2);
        h.state.setPerPage(25);
        QCOMPARE(h.state.page(), 1);
        h.state.setPage(2);
        h.state.clearFilters();
        QCOMPARE(h.state.page(), 1);
        QVERIFY(!h.state.filters().any());
    }

    void onlyTheLatestAnswerIsShown()
    {
        m_world->server.respondWith("GET", "/api/shifts/reports/history", [](const RecordedRequest &request) {
            const int page = request.query.queryItemValue(u"page"_s).toInt();
            // The first request's answer comes last.
            return ScriptedResponse::json(200, historyPage({ historyRow(page) }, page, {}))
                .withDelay(page == 1 ? 400 : 0);
        });
        Holders h;
        // Started but not awaited, so that the request for page 1 is still open when page 2 is
        // asked for.
        const auto slow = start(h.state.loadHistory());
        h.state.setPage(2);
        const auto fast = start(h.state.loadHistory());
        QVERIFY(finish(fast));
        QVERIFY(finish(slow));
        // The overtaken load still completes for its caller, with its own reply value, and does
        // not count as a failure.
        QCOMPARE(*slow->value, ShiftHistoryState::Reply::dropped);
        QCOMPARE(*fast->value, ShiftHistoryState::Reply::shown);
        QCOMPARE(h.state.rows().constFirst().id, 2);
        QCOMPARE(h.state.page(), 2);
        // The older answer must not leave the loading flag set after it has been dropped.
        QVERIFY(!h.state.isLoading());
    }

    void aFailedOrMalformedPageChangesNothing()
    {
        m_world->server.respondJson("GET", "/api/shifts/reports/history", 200, historyPage({ historyRow(5) }, 1, {}));
        Holders h;
        QVERIFY(run(h.state.loadHistory()).value);
        QCOMPARE(h.state.rows().size(), 1);
        // Two rows with new ids, so a page accepted by mistake would change both the row count and
        // the first id.
        QJsonObject noTotal = historyPage({ historyRow(6), historyRow(7) }, 1, {});
        QJsonObject data = noTotal.value(u"data"_s).toObject();
        // Only the pagination is broken: the total is absent and the page is a fraction. The rows
        // have the same shape as the accepted one, so they cannot be the cause of the failure.
        data.insert(u"pagination"_s, QJsonObject { { u"total_pages"_s, 1 }, { u"current_page"_s, 1.5 } });
        // QJsonObject::value returns a copy, so the changed object has to be put back into the
        // envelope.
        noTotal.insert(u"data"_s, data);
        m_world->server.respondJson("GET", "/api/shifts/reports/history", 200, noTotal);
        QCOMPARE(run(h.state.loadHistory()).value, std::optional(ShiftHistoryState::Reply::failed));
        QCOMPARE(h.state.rows().size(), 1);
        QCOMPARE(h.state.rows().constFirst().id, 5);
        QVERIFY(h.state.lastFailure()->startsWith(u"ไม่สามารถโหลดประวัติกะได้: "_s));
        m_world->server.respondJson(
            "GET", "/api/shifts/reports/history", 503, QJsonObject { { u"message"_s, u"x"_s } });
        // A server error follows the same path as the malformed page: the reply is failed, the
        // earlier row stays and loading ends.
        QCOMPARE(run(h.state.loadHistory()).value, std::optional(ShiftHistoryState::Reply::failed));
        QCOMPARE(h.state.rows().size(), 1);
        QVERIFY(!h.state.isLoading());
    }

private:
    std::unique_ptr<ScriptedWorld> m_world;
};

QTEST_GUILESS_MAIN(TstShiftHistory)
#include "tst_shift_history.moc"
