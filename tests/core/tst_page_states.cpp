// The states the pages keep: the paged list every list screen keeps (what a load asks for, the
// faces it shows, and that only the latest request's answer or failure is taken, however the
// answers are ordered) and the form page's opening and saving.
#include "core/coro.h"
#include "providers/shared/form_page.h"
#include "providers/shared/paged_list.h"
#include "services/api/api_exceptions.h"

#include <QCoroSignal>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using Reply = PagedListBase::Reply;
using Face = PagedListBase::Face;

// Opened once by the test: the request it belongs to is then settled.
class Gate final : public QObject
{
    Q_OBJECT
public:
    bool isOpen = false;
    void open()
    {
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// A server the test holds: each request waits until the test answers or fails it.
struct HeldServer
{
    struct Held
    {
        PageRequest request;
        Gate gate;
        std::optional<PaginationResponse<QString>> answer;
    };
    QList<std::shared_ptr<Held>> held;

    // Rows for request `index`, on the server's page `page` of `pages`.
    void answer(int index, QStringList rows, int page = 1, int pages = 1)
    {
        const int total = int(rows.size());
        held[index]->answer
            = PaginationResponse<QString>(std::move(rows), Pagination(page, pages, total, false, false));
        held[index]->gate.open();
    }
    void fail(int index) { held[index]->gate.open(); }
};

namespace {

QCoro::Task<PaginationResponse<QString>> heldAnswer(std::shared_ptr<HeldServer::Held> held)
{
    if (!held->gate.isOpen)
        co_await qCoro(&held->gate, &Gate::opened);
    if (!held->answer)
        throw std::runtime_error("server down");
    co_return *held->answer;
}

PagedList<QString>::Fetch fetchFrom(HeldServer &server)
{
    return [&server](PageRequest request) {
        auto held = std::make_shared<HeldServer::Held>();
        held->request = std::move(request);
        server.held.append(held);
        return heldAnswer(held);
    };
}

QCoro::Task<void> keepReply(QCoro::Task<Reply> loading, std::shared_ptr<std::optional<Reply>> reply)
{
    *reply = co_await std::move(loading);
}

// Starts a load; its reply lands in the returned slot when it ends.
std::shared_ptr<std::optional<Reply>> start(PagedList<QString> &list)
{
    auto reply = std::make_shared<std::optional<Reply>>();
    core::runDetached(keepReply(list.load(), reply), u"TstPageStates"_s);
    return reply;
}

QCoro::Task<void> heldSave(std::shared_ptr<Gate> gate, std::exception_ptr failure)
{
    if (!gate->isOpen)
        co_await qCoro(gate.get(), &Gate::opened);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> keepOutcome(
    QCoro::Task<FormPage::RequestOutcome> saving, std::shared_ptr<std::optional<FormPage::RequestOutcome>> out)
{
    *out = co_await std::move(saving);
}

} // namespace

class TstPageStates final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two searches, "old" then "new", settled in the given order: the list shows what the newer
    // one brought, whichever came last, and the older one's answer or failure is dropped.
    void onlyTheLatestRequestIsTaken_data()
    {
        QTest::addColumn<bool>("newerFirst");
        QTest::addColumn<bool>("olderFails");
        QTest::addColumn<bool>("newerFails");
        QTest::newRow("newer answered first") << true << false << false;
        QTest::newRow("older answered first") << false << false << false;
        QTest::newRow("older fails after the newer answered") << true << true << false;
        QTest::newRow("older answers after the newer failed") << true << false << true;
        QTest::newRow("older fails first, newer answers") << false << true << false;
    }
    void onlyTheLatestRequestIsTaken()
    {
        QFETCH(bool, newerFirst);
        QFETCH(bool, olderFails);
        QFETCH(bool, newerFails);
        HeldServer server;
        PagedList<QString> list(fetchFrom(server));
        list.setSearch(u"old"_s);
        const auto older = start(list);
        list.setSearch(u"new"_s);
        const auto newer = start(list);
        QCOMPARE(server.held.size(), 2);
        QCOMPARE(server.held[0]->request.search, u"old"_s);
        QCOMPARE(server.held[1]->request.search, u"new"_s);

        const auto settle = [&](int index, bool fails) {
            if (fails)
                server.fail(index);
            else
                server.answer(index, { index == 0 ? u"old row"_s : u"new row"_s });
        };
        if (newerFirst) {
            settle(1, newerFails);
            settle(0, olderFails);
        } else {
            settle(0, olderFails);
            QTRY_VERIFY(older->has_value());
            QVERIFY(list.isLoading()); // the newer request is still out
            settle(1, newerFails);
        }
        QTRY_VERIFY(older->has_value() && newer->has_value());
        QCOMPARE(**older, Reply::dropped);
        QCOMPARE(**newer, newerFails ? Reply::failed : Reply::shown);
        QVERIFY(!list.isLoading());
        QCOMPARE(list.loadCount(), 1);
        QCOMPARE(list.error().has_value(), newerFails);
        QCOMPARE(list.records(), newerFails ? QList<QString>() : QList<QString> { u"new row"_s });
        QCOMPARE(list.face(), newerFails ? Face::failed : Face::rows);
    }

    void whatALoadAsksForAndShows()
    {
        HeldServer server;
        PagedList<QString> list(fetchFrom(server));
        QCOMPARE(list.face(), Face::empty);
        list.setLoading(true); // a page that loads as it opens
        QCOMPARE(list.face(), Face::loading);

        // A new search and a new page size go back to page 1; the search travels only when given.
        list.setPage(3);
        list.setSearch(u"ab"_s);
        QCOMPARE(list.page(), 1);
        list.setPage(4);
        list.setPerPage(25);
        QCOMPARE(list.page(), 1);
        QCOMPARE(list.request().searchOrNone(), std::optional<QString>(u"ab"_s));
        list.setSearch(QString());
        QCOMPARE(list.request().searchOrNone(), std::optional<QString>());

        // The server's page is the one shown, with its totals.
        list.setPage(9);
        auto reply = start(list);
        QCOMPARE(server.held.last()->request.page, 9);
        QCOMPARE(server.held.last()->request.perPage, 25);
        server.answer(0, { u"a"_s, u"b"_s }, 2, 2);
        QTRY_COMPARE(*reply, std::optional<Reply>(Reply::shown));
        QCOMPARE(list.page(), 2);
        QCOMPARE(list.totalPages(), 2);
        QCOMPARE(list.totalRecords(), 2);
        QVERIFY(list.hasPrevious() && !list.hasNext());
        QCOMPARE(list.face(), Face::rows);

        // A failure takes the rows with it and reads as the failure's text unless told otherwise.
        reply = start(list);
        QCOMPARE(list.face(), Face::loading);
        QVERIFY(!list.error());
        server.fail(1);
        QTRY_COMPARE(*reply, std::optional<Reply>(Reply::failed));
        QCOMPARE(list.error(), std::optional<QString>(u"server down"_s));
        QVERIFY(list.records().isEmpty());
        QCOMPARE(list.face(), Face::failed);

        // An empty answer shows the empty face.
        reply = start(list);
        server.answer(2, {});
        QTRY_COMPARE(*reply, std::optional<Reply>(Reply::shown));
        QCOMPARE(list.face(), Face::empty);
        QCOMPARE(list.loadCount(), 3);
    }

    void aListThatKeepsItsRowsOnAFailure()
    {
        HeldServer server;
        PagedList<QString> list(fetchFrom(server));
        list.setKeepsRowsOnFailure(true);
        list.setFailureText([](const std::exception_ptr &) { return u"ไม่สามารถโหลดข้อมูลได้"_s; });
        auto reply = start(list);
        server.answer(0, { u"a"_s });
        QTRY_VERIFY(reply->has_value());
        reply = start(list);
        server.fail(1);
        QTRY_COMPARE(*reply, std::optional<Reply>(Reply::failed));
        QCOMPARE(list.records(), QList<QString> { u"a"_s });
        QCOMPARE(list.error(), std::optional<QString>(u"ไม่สามารถโหลดข้อมูลได้"_s));
        QCOMPARE(list.face(), Face::failed);
    }

    // Rows that stay shown: a later load and its failure show over the rows only once there are
    // none, the failure's text kept all the same.
    void aListWhoseRowsStayShown()
    {
        HeldServer server;
        PagedList<QString> list(fetchFrom(server));
        list.setKeepsRowsOnFailure(true);
        list.setRowsStayShown(true);
        auto reply = start(list);
        QCOMPARE(list.face(), Face::loading);
        server.fail(0);
        QTRY_COMPARE(*reply, std::optional<Reply>(Reply::failed));
        QCOMPARE(list.face(), Face::failed);

        reply = start(list);
        server.answer(1, { u"a"_s });
        QTRY_VERIFY(reply->has_value());
        reply = start(list);
        QVERIFY(list.isLoading());
        QCOMPARE(list.face(), Face::rows);
        server.fail(2);
        QTRY_COMPARE(*reply, std::optional<Reply>(Reply::failed));
        QCOMPARE(list.error(), std::optional<QString>(u"server down"_s));
        QCOMPARE(list.face(), Face::rows);
    }

    // A list gone while its request is out drops the answer without touching anything.
    void aListGoneMidRequestDropsTheAnswer()
    {
        HeldServer server;
        auto list = std::make_unique<PagedList<QString>>(fetchFrom(server));
        const auto reply = start(*list);
        list.reset();
        server.answer(0, { u"a"_s });
        QTRY_COMPARE(*reply, std::optional<Reply>(Reply::dropped));
    }

    // How a form request ends, by what its request throws, for a save and for another change.
    void formRequestEndings_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fieldsKept");
        using E = FormPage::Ending;
        QTest::newRow("save done") << QString() << true << int(E::done) << QString() << false;
        QTest::newRow("save refused") << u"refusal"_s << true << int(E::refused) << u"ข้อมูลไม่ถูกต้อง"_s << true;
        QTest::newRow("save failed") << u"failure"_s << true << int(E::failed) << u"down"_s << false;
        // A refused delete reads as any failure does, with its kind.
        QTest::newRow("delete refused") << u"refusal"_s << false << int(E::failed)
                                        << u"ValidationException: ข้อมูลไม่ถูกต้อง"_s << false;
        QTest::newRow("delete failed") << u"failure"_s << false << int(E::failed) << u"down"_s << false;
    }
    void formRequestEndings()
    {
        QFETCH(QString, thrown);
        QFETCH(bool, saving);
        QFETCH(int, ending);
        QFETCH(QString, message);
        QFETCH(bool, fieldsKept);
        FormPage form;
        form.fieldErrors().set({ { u"old"_s, { u"earlier"_s } } });
        std::exception_ptr failure;
        if (thrown == u"refusal")
            failure = std::make_exception_ptr(ValidationException(u"ข้อมูลไม่ถูกต้อง"_s, { { u"name"_s, { u"ซ้ำ"_s } } }));
        else if (thrown == u"failure")
            failure = std::make_exception_ptr(std::runtime_error("down"));
        auto gate = std::make_shared<Gate>();
        const FormPage::Request request = [gate, failure] { return heldSave(gate, failure); };
        auto outcome = std::make_shared<std::optional<FormPage::RequestOutcome>>();
        core::runDetached(keepOutcome(saving ? form.save(request) : form.act(request), outcome), u"TstPageStates"_s);
        QVERIFY(form.isBusy());
        QVERIFY(!form.isOpening());
        // A second request while one runs does not start.
        auto second = std::make_shared<std::optional<FormPage::RequestOutcome>>();
        core::runDetached(keepOutcome(form.save(request), second), u"TstPageStates"_s);
        QTRY_VERIFY(second->has_value());
        QCOMPARE(int((*second)->ending), int(FormPage::Ending::busy));

        gate->open();
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(int((*outcome)->ending), ending);
        QCOMPARE((*outcome)->message, message);
        QVERIFY(!form.isBusy());
        // A save forgets the last refusal's fields as it starts; only a refused save keeps new ones.
        QCOMPARE(form.fieldErrors().first(u"name"_s).has_value(), fieldsKept);
        QCOMPARE(form.fieldErrors().first(u"old"_s).has_value(), !saving);
    }

    void aFormGoneMidRequestDropsTheEnding()
    {
        auto form = std::make_unique<FormPage>();
        auto gate = std::make_shared<Gate>();
        auto outcome = std::make_shared<std::optional<FormPage::RequestOutcome>>();
        core::runDetached(
            keepOutcome(form->open([gate] { return heldSave(gate, nullptr); }), outcome), u"TstPageStates"_s);
        QVERIFY(form->isOpening());
        form.reset();
        gate->open();
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(int((*outcome)->ending), int(FormPage::Ending::dropped));
    }
};

QTEST_GUILESS_MAIN(TstPageStates)
#include "tst_page_states.moc"
