// Projects: the record and the answers it is read from, the holder and the form's save against
// the stand-in shop (the list's filters, a worker of 0 clearing the responsible worker, a delete
// refused while requisitions use the project), and a list load asked for while a save runs.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "providers/projects/project_form_state.h"
#include "providers/projects/project_list_state.h"
#include "providers/projects/project_provider.h"
#include "providers/workers/worker_provider.h"
#include "services/login/auth_service.h"
#include "services/projects/project_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the smallest project record these tests read: id, name and both stamps, with no
// description, dates or worker. answersAreRead takes updated_at out of a copy and expects the
// reader to throw, so both stamps have to stay here.
QJsonObject projectJson(qint64 id, const QString &name)
{
    return QJsonObject { { u"id"_s, id }, { u"name"_s, name }, { u"created_at"_s, u"2026-01-02T03:04:05.000Z"_s },
        { u"updated_at"_s, u"2026-01-02T03:04:05.000Z"_s } };
}

// Packs a body as a 200 answer with no network in between, so the service's static readers can be
// called on it directly.
ApiResponse answerOf(const QJsonObject &body)
{
    ApiResponse answer;
    answer.statusCode = 200;
    answer.data = body;
    return answer;
}

// Adds the success and data envelope. The data may be the record itself or an object that holds it
// under a key, and both shapes are tried below.
QJsonObject successWith(const QJsonValue &data)
{
    return QJsonObject { { u"success"_s, true }, { u"data"_s, data } };
}

} // namespace

class TstProjects final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

    // Gives the test a new device and a new shop, points the device at the shop and logs in. The
    // calls must run in this order, since the login needs a shop to reach. The password is built
    // from the user name, so a user passed here must follow that pattern in the shop.
    void open(const QString &user)
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        QVERIFY(!authtest::run(AuthService().login(u"demo"_s, user, user + u"1234"_s)).failure);
    }
    // Reads one value straight from the shop's database, so a check does not rest on what a
    // provider believes it saved. It needs open() first, as m_shop is null before that.
    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }

private Q_SLOTS:
    // Qt Test runs this after each test function, failed ones too. Tests that never called open()
    // reach it with null pointers, on which reset() does nothing. The shop goes before the device
    // it was opened for.
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    void answersAreRead()
    {
        const QJsonObject record = projectJson(7, u"ร้านใหม่"_s);
        // The same record is read once under a project key and once as the data itself; both must
        // give equal fields, so either shape of answer is accepted.
        const Project wrapped = ProjectService::singleRecord(
            answerOf(successWith(QJsonObject { { u"project"_s, record } })), u"/projects/7"_s);
        const Project bare = ProjectService::singleRecord(answerOf(successWith(record)), u"/projects/7"_s);
        QCOMPARE(wrapped.name, u"ร้านใหม่"_s);
        QCOMPARE(bare.name, wrapped.name);
        QCOMPARE(bare.createdAt, wrapped.createdAt);

        // A page with no projects key reads as an empty list and still keeps its figures, here
        // page 2 of 3 with 25 in total. The opposite case below, a list without pagination, must
        // throw.
        const QJsonObject pagination { { u"current_page"_s, 2 }, { u"total_pages"_s, 3 }, { u"total"_s, 25 } };
        const PaginationResponse<Project> page = ProjectService::projectPage(
            answerOf(successWith(QJsonObject { { u"pagination"_s, pagination } })), u"/projects"_s);
        QVERIFY(page.data().isEmpty());
        QCOMPARE(page.pagination().currentPage(), 2);
        QCOMPARE(page.pagination().total(), 25);
        QVERIFY_THROWS_EXCEPTION(core::JsonError,
            ProjectService::projectPage(
                answerOf(successWith(QJsonObject { { u"projects"_s, QJsonArray { record } } })), u"/projects"_s));
        QJsonObject noStamp = record;
        noStamp.remove(u"updated_at"_s);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Project::fromJson(noStamp));
    }

    // The keys column lists the exact keys the body may hold, and the worker column the value
    // under responsible_worker_id. A null worker stands for a key that must be absent.
    void writeForm_data()
    {
        QTest::addColumn<Project>("project");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QJsonValue>("worker");
        Project bare;
        bare.name = u"งาน"_s;
        bare.description = QString();
        QTest::newRow("name only") << bare << QStringList { u"name"_s } << QJsonValue();
        Project cleared = bare;
        // An id of 0 is not the same as no id: it is written to the body as 0, which is how the
        // shop is told to clear the worker. An unset id writes no key, as in the row above.
        cleared.responsibleWorkerId = 0;
        QTest::newRow("worker cleared") << cleared << QStringList { u"name"_s, u"responsible_worker_id"_s }
                                        << QJsonValue(0);
        Project full = cleared;
        full.description = u"รายละเอียด"_s;
        full.startDate = u"2026-01-01"_s;
        full.endDate = u"2026-02-01"_s;
        full.responsibleWorkerId = 3;
        // The keys are listed alphabetically because QJsonObject::keys() returns them sorted,
        // whatever order toJson() wrote them in.
        QTest::newRow("all") << full
                             << QStringList { u"description"_s, u"end_date"_s, u"name"_s, u"responsible_worker_id"_s,
                                    u"start_date"_s }
                             << QJsonValue(3);
    }
    void writeForm()
    {
        QFETCH(Project, project);
        QFETCH(QStringList, keys);
        QFETCH(QJsonValue, worker);
        const QJsonObject body = project.toJson();
        QCOMPARE(body.keys(), keys);
        // value() gives Undefined for a missing key, which does not equal Null, so the null in the
        // data row is turned into Undefined before the comparison.
        QCOMPARE(body.value(u"responsible_worker_id"_s), worker.isNull() ? QJsonValue(QJsonValue::Undefined) : worker);
    }

    void listFiltersAgainstTheShop()
    {
        open(u"manager"_s);
        ProjectProvider projects;
        // done says that the task ended, not that the shop agreed; a refused load ends as done
        // too, so error() is checked separately.
        QVERIFY(authtest::runVoid(projects.loadProjects()).done);
        QCOMPARE(projects.total(), 2);
        QVERIFY(!projects.error());
        ProjectFilters market;
        market.search = u"ตลาด"_s;
        QVERIFY(authtest::runVoid(projects.loadProjects(1, 50, market)).done);
        QCOMPARE(projects.projects().size(), 1);
        QCOMPARE(projects.projects().constFirst().name, u"งานออกบูธตลาดนัด"_s);
        // Only the first project has an end date.
        ProjectFilters ending;
        ending.endDateFrom = u"2000-01-01"_s;
        QVERIFY(authtest::runVoid(projects.loadProjects(1, 50, ending)).done);
        QCOMPARE(projects.projects().size(), 1);
        QCOMPARE(projects.projects().constFirst().id, 1);
        // A refresh keeps those filters.
        QVERIFY(authtest::runVoid(projects.refresh()).done);
        // Without the kept end date filter the list would be back at 2 projects.
        QCOMPARE(projects.projects().size(), 1);
    }

    void formSavesWhatTheUserChose()
    {
        open(u"manager"_s);
        ProjectProvider projects;
        WorkerProvider workers;
        QVERIFY(authtest::runVoid(projects.loadProjectById(1)).done);
        QVERIFY(projects.selectedProject());
        // The seeded project must have a worker to begin with, or the later check that saving
        // keeps the worker would prove nothing.
        QVERIFY(projects.selectedProject()->responsibleWorkerId.value_or(0) > 0);
        // The edited project keeps its worker though the picker's list was never loaded ...
        ProjectFormState form(projects, workers, *projects.selectedProject());
        QCOMPARE(form.workerName(), QString());
        // The name is saved without its outer spaces, and a description of spaces alone ends up as
        // NULL in the table.
        QCOMPARE(authtest::run(form.save(u"  ปรับปรุงร้าน  "_s, u"   "_s)).value->ok, true);
        QCOMPARE(cell(u"SELECT name FROM projects WHERE id = 1"_s).toString(), u"ปรับปรุงร้าน"_s);
        QVERIFY(cell(u"SELECT description FROM projects WHERE id = 1"_s).isNull());
        QVERIFY(cell(u"SELECT responsible_worker_id FROM projects WHERE id = 1"_s).toLongLong() > 0);
        // ... and "ล้างการเลือก" (a worker of id 0) clears it.
        QVERIFY(authtest::runVoid(projects.loadProjectById(1)).done);
        ProjectFormState clearing(projects, workers, *projects.selectedProject());
        clearing.chooseWorker(Worker {});
        QVERIFY(authtest::run(clearing.save(u"ปรับปรุงร้าน"_s, QString())).value->ok);
        QVERIFY(cell(u"SELECT responsible_worker_id FROM projects WHERE id = 1"_s).isNull());
        // A blank name sends nothing.
        ProjectFormState blank(projects, workers, std::nullopt);
        QVERIFY(!authtest::run(blank.save(u"   "_s, QString())).value->ok);
        // The count is still 2 after two successful saves and a refused one, so the saves changed
        // project 1 and did not add rows.
        QCOMPARE(cell(u"SELECT COUNT(*) FROM projects"_s).toInt(), 2);
        // A start date after the end date clears the end date; an earlier end date is kept.
        blank.setEndDate(QDate(2026, 3, 1));
        blank.setStartDate(QDate(2026, 4, 1));
        // With the end on 1 March, a start of 1 April empties the end date. The order is enforced
        // when the start is set; setting 1 March again afterwards keeps it.
        QVERIFY(!blank.endDate());
        blank.setEndDate(QDate(2026, 3, 1));
        QCOMPARE(blank.endDate(), QDate(2026, 3, 1));
    }

    // The filter is a static function over a given list, so no shop or login is needed. It ignores
    // case in the name ("SOM" finds Somchai), matches part of a phone number ("999" finds the
    // second worker) and returns the whole list in its order for an empty text.
    void workerSearch()
    {
        Worker somchai;
        somchai.id = 1;
        somchai.name = u"Somchai"_s;
        somchai.phone = u"0812345678"_s;
        Worker malee;
        malee.id = 2;
        malee.name = u"มาลี"_s;
        malee.phone = u"0899999999"_s;
        const QList<Worker> all { somchai, malee };
        QCOMPARE(ProjectFormState::filterWorkers(all, u"SOM"_s), QList<Worker> { somchai });
        QCOMPARE(ProjectFormState::filterWorkers(all, u"999"_s), QList<Worker> { malee });
        QCOMPARE(ProjectFormState::filterWorkers(all, QString()), all);
    }

    void deleteRefusedWhileRequisitionsUseIt()
    {
        open(u"manager"_s);
        ProjectProvider projects;
        // A refused delete does not end the task with a failure: it ends with the value false, and
        // the reason is left in error().
        const auto refused = authtest::run(projects.deleteProject(1));
        QCOMPARE(refused.value, false);
        QVERIFY2(projects.error().value_or(QString()).startsWith(u"ไม่สามารถลบโครงการได้: "_s),
            qPrintable(projects.error().value_or(QString())));
        QCOMPARE(cell(u"SELECT COUNT(*) FROM projects WHERE id = 1"_s).toInt(), 1);
        QCOMPARE(authtest::run(projects.deleteProject(2)).value, true);
        // This test never asks for the list, so the total of 1 has to come from the successful
        // delete bringing the holder up to date.
        QCOMPARE(projects.total(), 1);
    }

    void listLoadAskedDuringASaveStillArrives()
    {
        open(u"manager"_s);
        ProjectProvider projects;
        ProjectListState list(projects);
        Project added;
        added.name = u"งานตลาดเช้า"_s;
        auto saving = tasktest::start(projects.createProject(added));
        // The save must still be running here, otherwise the list load below would not overlap it
        // and the test would show nothing.
        QVERIFY(projects.isLoading());
        ProjectListState::Filters market;
        market.search = u"ตลาด"_s;
        auto listing = tasktest::start(list.applyFilters(market));
        QVERIFY(tasktest::finish(saving));
        QVERIFY(tasktest::finish(listing));
        QCOMPARE(saving->value, true);
        QTRY_VERIFY(!projects.isLoading());
        QCOMPARE(projects.filters().search, std::optional<QString>(u"ตลาด"_s));
        // One seeded project matches the search and the added one matches too, which makes 2. A
        // load without the filter would give 3, and one answered before the save would give 1.
        QCOMPARE(list.projects().size(), 2);
        QCOMPARE(list.totalItems(), 2);
        QVERIFY(!list.isLoading());
    }

    // The cashier can log in but may not read projects: the load ends normally, with the message
    // in error() and an empty list.
    void cashierIsRefused()
    {
        open(u"cashier"_s);
        ProjectProvider projects;
        QVERIFY(authtest::runVoid(projects.loadProjects()).done);
        QVERIFY(projects.error().value_or(QString()).startsWith(u"ไม่สามารถโหลดรายการโครงการได้: "_s));
        QVERIFY(projects.projects().isEmpty());
    }
};

// Supplies main() and runs the private slots. The moc file is included after it because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstProjects)
#include "tst_projects.moc"
