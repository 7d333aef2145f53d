// Requisitions: the records and their numbers, the form's bodies against the stand-in shop (a
// packaged row, an edited requisition whose project is beyond the pickers' first page, a failed
// edit-mode load that sends nothing), and the holder moving stock: approve lowers the location by
// the base quantity, return restores it, a second approve is refused, an approve whose answer
// cannot be read still ends with the approved requisition, a list load asked for during a save
// arrives with its own filters, and a list load that fails keeps the last page's figures.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "forwarding_proxy.h"
#include "providers/products/product_provider.h"
#include "providers/projects/project_provider.h"
#include "providers/projects/project_report_state.h"
#include "providers/requisitions/requisition_form_state.h"
#include "providers/requisitions/requisition_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/workers/worker_provider.h"
#include "services/login/auth_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The five providers a requisition form works with, kept in one object so that a test can look
// into the same ones the form uses. Declare it before the forms built from it, so that it outlives
// them.
struct Holders
{
    ProjectProvider projects;
    WorkerProvider workers;
    StockLocationProvider locations;
    ProductProvider products;
    RequisitionProvider requisitions;
    RequisitionFormState::Holders all() { return { projects, workers, locations, products, requisitions }; }
};

// The row used throughout: product 1, 2 packs of 6. It stands for 12 pieces, which is where the 12
// in the stock checks comes from.
RequisitionRow packagedRow()
{
    return RequisitionRow { 1, u"น้ำดื่ม 600 มล."_s, 2, u"แพ็ค 6"_s, 6.0 };
}

} // namespace

// Tests that read records, count rows or group report lines run without a shop. The others call
// open() first and get a new device and a new shop of their own.
class TstRequisitions final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

    // Builds the device, starts the shop, points the device at it and logs in as the manager, in
    // that order, as each step needs the one before it.
    void open()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        QVERIFY(!authtest::run(AuthService().login(u"demo"_s, u"manager"_s, u"manager1234"_s)).failure);
    }
    // Runs a statement on the shop's own database, with the values bound to its question marks in
    // order. It is also used below to insert rows that no provider knows about.
    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }
    // The product's quantity at the default location, the lowest id if several are marked as
    // default. Approve and return are judged by this figure.
    double defaultStock(qint64 product)
    {
        return cell(u"SELECT quantity FROM location_stock WHERE product_id = ? AND stock_location_id ="
                    " (SELECT id FROM stock_locations WHERE is_default = 1 ORDER BY id LIMIT 1)"_s,
            { product })
            .toDouble();
    }
    // A saved type-2 requisition of two packs of six, from the default location.
    qint64 savedReturnable(Holders &h)
    {
        // No existing requisition is passed, so the form creates a new one. No location is picked
        // either.
        RequisitionFormState form(h.all(), std::nullopt);
        // Type 2 can be given back after approval, which the stock tests need.
        form.setType(2);
        form.addRow(packagedRow());
        const auto saved = authtest::run(form.save(QString()));
        // The task may end without a value or with a refused save. Both give 0, which is no valid
        // id, so callers check for more than 0 before going on.
        if (!saved.value || !saved.value->ok)
            return 0;
        return cell(u"SELECT MAX(id) FROM requisitions"_s).toLongLong();
    }

private Q_SLOTS:
    // Also runs after tests that never opened a shop, or that stopped it themselves; resetting an
    // empty pointer does nothing.
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    // The read column is the number taken from qty, shown is the quantity in its own unit and
    // total is the amount in base units. A null perPackage means the item has no package.
    void itemNumbers_data()
    {
        QTest::addColumn<QJsonValue>("qty");
        QTest::addColumn<QJsonValue>("perPackage");
        QTest::addColumn<double>("read");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("total");
        QTest::newRow("text") << QJsonValue(u"2.5"_s) << QJsonValue() << 2.5 << u"2.5 ชิ้น"_s << u"2.500 ชิ้น"_s;
        // Text that is no number reads as 0 and does not throw. The null and missing rows below
        // expect the same.
        QTest::newRow("letters") << QJsonValue(u"abc"_s) << QJsonValue() << 0.0 << u"0.0 ชิ้น"_s << u"0.000 ชิ้น"_s;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QJsonValue() << 0.0 << u"0.0 ชิ้น"_s << u"0.000 ชิ้น"_s;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QJsonValue() << 0.0 << u"0.0 ชิ้น"_s
                                 << u"0.000 ชิ้น"_s;
        QTest::newRow("integer") << QJsonValue(3) << QJsonValue() << 3.0 << u"3.0 ชิ้น"_s << u"3.000 ชิ้น"_s;
        // 2 packages of 12 are shown as 2.0 with the package's name, while the total is 2 x 12 =
        // 24.000 in the base unit.
        QTest::newRow("packaged") << QJsonValue(2) << QJsonValue(12) << 2.0 << u"2.0 แพ็ค 12"_s << u"24.000 ชิ้น"_s;
        // A package of 0 does not multiply, so the total is 2.000 and not 0, although the shown
        // text still names the package.
        QTest::newRow("package of 0") << QJsonValue(2) << QJsonValue(0) << 2.0 << u"2.0 แพ็ค 12"_s << u"2.000 ชิ้น"_s;
    }
    void itemNumbers()
    {
        QFETCH(QJsonValue, qty);
        QFETCH(QJsonValue, perPackage);
        QFETCH(double, read);
        QFETCH(QString, shown);
        QFETCH(QString, total);
        QJsonObject json { { u"id"_s, 1 }, { u"requisition_id"_s, 1 }, { u"product_id"_s, 5 }, { u"unit"_s, u"ชิ้น"_s } };
        // Undefined leaves the key out, while Null is inserted as a null. That is what keeps the
        // missing and null rows apart.
        if (!qty.isUndefined())
            json.insert(u"qty"_s, qty);
        // The package's size and name go in together, so an item without a package has neither
        // key.
        if (!perPackage.isNull() && !perPackage.isUndefined()) {
            json.insert(u"quantity_per_package"_s, perPackage);
            json.insert(u"packaging_name"_s, u"แพ็ค 12"_s);
        }
        const RequisitionItem item = RequisitionItem::fromJson(json);
        QCOMPARE(item.qty, read);
        // The two texts use different precision: one decimal for the quantity, three for the
        // total.
        QCOMPARE(item.qtyDisplayText(), shown);
        QCOMPARE(item.totalQtyDisplayText(), total);
    }

    void statusesAndReading()
    {
        // The stamps are plain "x" here: the reader wants them present but does not refuse text
        // that is no date.
        QJsonObject json { { u"id"_s, 3 }, { u"type"_s, 1 }, { u"created_datetime"_s, u"2026-01-01T10:00:00"_s },
            { u"status"_s, u"approved"_s }, { u"created_at"_s, u"x"_s }, { u"updated_at"_s, u"x"_s } };
        // Being returnable takes both conditions: type 2 and the status approved. Type 1 fails
        // although approved, and type 2 fails once it is returned.
        QVERIFY(!Requisition::fromJson(json).canBeReturned());
        json.insert(u"type"_s, 2);
        QVERIFY(Requisition::fromJson(json).canBeReturned());
        json.insert(u"status"_s, u"returned"_s);
        QVERIFY(!Requisition::fromJson(json).canBeReturned());
        // Taking the stamp away makes reading throw, so a record without updated_at never becomes
        // a requisition.
        json.remove(u"updated_at"_s);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Requisition::fromJson(json));
        // A body never carries a status; optional keys only when given.
        RequisitionInput input;
        input.createdDatetime = u"2026-01-01T10:00:00.000"_s;
        input.items = QJsonArray { packagedRow().toItem(input.createdDatetime) };
        // Spaces trimmed to nothing count as no description, so the body must not hold that key.
        input.description = u"   "_s.trimmed();
        // The type is in the body although it was never set here, so its default is sent. The keys
        // come sorted from QJsonObject.
        QCOMPARE(RequisitionService::requisitionBody(input).keys(),
            (QStringList { u"created_datetime"_s, u"items"_s, u"type"_s }));
        const QJsonObject item = input.items.at(0).toObject();
        // The item carries 2 packs and 6 per pack as separate values; it is not converted to 12
        // pieces before sending.
        QCOMPARE(item.value(u"qty"_s).toDouble(), 2.0);
        QCOMPARE(item.value(u"quantity_per_package"_s).toDouble(), 6.0);
        QCOMPARE(item.value(u"packaging_name"_s).toString(), u"แพ็ค 6"_s);
    }

    void rowUnitsAndQuantities()
    {
        using requisitionrows::Unit;
        const QList<Unit> units { { u"แพ็ค 6"_s, 6 } };
        RequisitionRow carton = packagedRow();
        carton.packagingName = u"ลัง 24"_s;
        carton.perPackage = 24;
        // A unit the product no longer has stays offered (first), so the row keeps counting cartons.
        QCOMPARE(requisitionrows::unitsFor(units, carton), (QList<Unit> { { u"ลัง 24"_s, 24 }, { u"แพ็ค 6"_s, 6 } }));
        // A unit the product does have is not added a second time, so the list stays as it was.
        QCOMPARE(requisitionrows::unitsFor(units, packagedRow()), units);
        // Digits past the third decimal are cut, not rounded: rounding 12.3456 would have given
        // 12.346.
        QCOMPARE(requisitionrows::keptQuantityText(u"12.3456"_s), u"12.345"_s);
        // A text with a letter is dropped as a whole; the 12 in it is not kept.
        QCOMPARE(requisitionrows::keptQuantityText(u"a12"_s), QString());
        QVERIFY(!requisitionrows::quantityOf(QString()));
        // Zero gives no quantity, the same as an empty text, so neither can be taken for a valid
        // amount.
        QVERIFY(!requisitionrows::quantityOf(u"0"_s));
        QCOMPARE(requisitionrows::quantityOf(u"2.5"_s), std::optional<double>(2.5));
    }

    void formSavesAgainstTheShop()
    {
        open();
        Holders h;
        RequisitionFormState form(h.all(), std::nullopt);
        // Without rows the save ends normally with ok unset and this message, so a caller must
        // look at the result and not just wait for the task.
        QCOMPARE(authtest::run(form.save(QString())).value->message, u"กรุณาเพิ่มรายการสินค้าอย่างน้อย 1 รายการ"_s);
        form.addRow(packagedRow());
        const auto saved = authtest::run(form.save(u"  "_s));
        QVERIFY(saved.value && saved.value->ok);
        const qint64 id = cell(u"SELECT MAX(id) FROM requisitions"_s).toLongLong();
        // A new requisition starts as a draft, and the description of two spaces is stored as
        // NULL.
        QCOMPARE(cell(u"SELECT status FROM requisitions WHERE id = ?"_s, { id }).toString(), u"draft"_s);
        QVERIFY(cell(u"SELECT description FROM requisitions WHERE id = ?"_s, { id }).isNull());
        // The table keeps the quantity as entered, 2, next to the package size of 6, so the row
        // can later be shown in packs again.
        QCOMPARE(cell(u"SELECT qty FROM requisition_items WHERE requisition_id = ?"_s, { id }).toDouble(), 2.0);
        QCOMPARE(
            cell(u"SELECT quantity_per_package FROM requisition_items WHERE requisition_id = ?"_s, { id }).toDouble(),
            6.0);
    }

    void editKeepsItsOwnProjectAndRefusesAfterAFailedLoad()
    {
        open();
        // Fifty newer projects: the seeded draft's project is beyond the pickers' first page.
        for (int i = 0; i < 50; ++i)
            cell(u"INSERT INTO projects (name, created_at, updated_at) VALUES (?, 'x', 'x')"_s,
                { u"โครงการ %1"_s.arg(i) });
        Holders h;
        QVERIFY(authtest::runVoid(h.requisitions.loadRequisitionById(1)).done);
        QVERIFY(h.requisitions.currentRequisition());
        // The form edits the requisition as the holder loaded it, so the load and the check for a
        // value must come first.
        RequisitionFormState form(h.all(), *h.requisitions.currentRequisition());
        const auto started = authtest::run(form.start(), 30000);
        QVERIFY(started.done);
        // start() answers with an optional message; no value means that the form loaded.
        QVERIFY2(!started.value->has_value(), qPrintable(started.value->value_or(QString())));
        // The page is full at 50, all taken by newer projects, so project 1 cannot come from this
        // list. The form has to get it another way, and the next checks show that it did.
        QCOMPARE(h.projects.projects().size(), 50);
        QVERIFY(form.project());
        QCOMPARE(form.project()->id, 1);
        QCOMPARE(form.project()->name, u"ปรับปรุงหน้าร้าน"_s);
        QCOMPARE(form.rows().size(), 2);
        // Saving unchanged must keep the link to project 1, which would be lost if the form relied
        // on the picker's page.
        QVERIFY(authtest::run(form.save(form.description())).value->ok);
        QCOMPARE(cell(u"SELECT project_id FROM requisitions WHERE id = 1"_s).toLongLong(), 1);
        // Still 2 rows: the save does not add the items to the ones already stored.
        QCOMPARE(cell(u"SELECT COUNT(*) FROM requisition_items WHERE requisition_id = 1"_s).toInt(), 2);

        // No requisition has this id, so loading it for editing has to fail.
        Requisition gone;
        gone.id = 999;
        RequisitionFormState broken(h.all(), gone);
        const auto failed = authtest::run(broken.start(), 30000);
        QVERIFY(failed.value && failed.value->has_value());
        QVERIFY(broken.loadFailed());
        // A row is added so that the save cannot be refused merely for having none; what stops it
        // must be the failed load.
        broken.addRow(packagedRow());
        const int before = cell(u"SELECT COUNT(*) FROM requisitions"_s).toInt();
        QVERIFY(!authtest::run(broken.save(QString())).value->ok);
        // The unchanged count shows that the refused save did not create a new requisition in
        // place of the one it could not load.
        QCOMPARE(cell(u"SELECT COUNT(*) FROM requisitions"_s).toInt(), before);
    }

    // Runs approve and return twice each. The first call moves 12 pieces, and the second must be
    // refused and move nothing.
    void approveAndReturnMoveTheStock()
    {
        open();
        Holders h;
        const double before = defaultStock(1);
        const qint64 id = savedReturnable(h);
        QVERIFY(id > 0);
        // Makes this requisition the holder's current one, whose status is checked after the calls
        // below.
        QVERIFY(authtest::runVoid(h.requisitions.loadRequisitionById(id)).done);
        QCOMPARE(authtest::run(h.requisitions.approveRequisition(id)).value, true);
        QCOMPARE(defaultStock(1), before - 12);
        QCOMPARE(h.requisitions.currentRequisition()->status, u"approved"_s);
        // The shop refuses a second approve. The holder turns that into false with a message in
        // error(), and the stock stays 12 lower, not 24.
        const auto again = authtest::run(h.requisitions.approveRequisition(id));
        QCOMPARE(again.value, false);
        QVERIFY(h.requisitions.error().value_or(QString()).startsWith(u"ไม่สามารถอนุมัติการเบิกสินค้าได้: "_s));
        QCOMPARE(defaultStock(1), before - 12);
        QCOMPARE(authtest::run(h.requisitions.returnRequisition(id)).value, true);
        QCOMPARE(defaultStock(1), before);
        QCOMPARE(h.requisitions.currentRequisition()->status, u"returned"_s);
        // A second return would add 12 pieces that never left, so it must be refused and the stock
        // must stay at its first level.
        QCOMPARE(authtest::run(h.requisitions.returnRequisition(id)).value, false);
        QCOMPARE(defaultStock(1), before);
    }

    // The approve reaches the shop and takes effect, but its answer is replaced on the way back.
    // The holder must report false and still end with the approved requisition, or the user would
    // go on seeing a draft.
    void approveWithAnUnreadableAnswerShowsWhatTheServerDid()
    {
        open();
        Holders h;
        const double before = defaultStock(1);
        const qint64 id = savedReturnable(h);
        QVERIFY(id > 0);
        // The proxy is put in after the draft was saved, so the saving went straight to the shop
        // and later calls pass through here.
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        const QByteArray path = "/api/requisitions/" + QByteArray::number(id) + "/approve";
        // Replaces the answer to this one path with a page that is not JSON, though its status is
        // 200.
        proxy.enqueue(
            "POST", path, testsupport::ForwardingProxy::Action::replace(200, "<html>gateway</html>", "text/html"));
        QVERIFY(authtest::runVoid(h.requisitions.loadRequisitionById(id)).done);
        QCOMPARE(authtest::run(h.requisitions.approveRequisition(id)).value, false);
        // Exactly one call: the holder does not send the approve again when it cannot read the
        // answer.
        QCOMPARE(proxy.answeredCount("POST", path), 1);
        QVERIFY(h.requisitions.error().value_or(QString()).startsWith(u"ไม่สามารถอนุมัติการเบิกสินค้าได้: "_s));
        QVERIFY(h.requisitions.currentRequisition());
        // The approve answer held no requisition, so this status can only come from the holder
        // asking the shop again.
        QCOMPARE(h.requisitions.currentRequisition()->status, u"approved"_s);
        QCOMPARE(defaultStock(1), before - 12);
    }

    void itemsReportGroups_data()
    {
        QTest::addColumn<QList<RequisitionItem>>("lines");
        QTest::addColumn<QList<qint64>>("products");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<QStringList>("titles");
        // Makes one report line. A package name is set together with a package size, and an empty
        // name leaves the product's name unset so that the fallback title can be tried.
        const auto line = [](qint64 product, double qty, std::optional<double> perPackage, const QString &name,
                              const QString &unit) {
            RequisitionItem item;
            item.productId = product;
            item.qty = qty;
            item.quantityPerPackage = perPackage;
            if (perPackage)
                item.packagingName = u"แพ็ค"_s;
            if (!name.isEmpty())
                item.productName = name;
            item.unit = unit;
            return item;
        };
        // Packs and loose pieces of one product are added up in base units: 3 x 12 + 5 = 41.
        QTest::newRow("3 x 12 + 5") << QList<RequisitionItem> { line(4, 3, 12, u"น้ำ"_s, u"ขวด"_s),
            line(4, 5, std::nullopt, u"น้ำ"_s, u"ขวด"_s) }
                                    << QList<qint64> { 4 } << QStringList { u"41 ขวด"_s } << QStringList { u"น้ำ"_s };
        // A package of 0 counts as no package, so the total is 3 and not 0.
        QTest::newRow("package of 0") << QList<RequisitionItem> { line(4, 3, 0, u"น้ำ"_s, u"ขวด"_s) }
                                      << QList<qint64> { 4 } << QStringList { u"3 ขวด"_s } << QStringList { u"น้ำ"_s };
        // The halves are summed before the total is made whole, 0.5 + 0.5 = 1. Cutting each line
        // first would give 0.
        QTest::newRow("halves") << QList<RequisitionItem> { line(4, 0.5, std::nullopt, u"น้ำ"_s, u"ขวด"_s),
            line(4, 0.5, std::nullopt, u"น้ำ"_s, u"ขวด"_s) }
                                << QList<qint64> { 4 } << QStringList { u"1 ขวด"_s } << QStringList { u"น้ำ"_s };
        // Product 9 comes first in the lines but 2 leads the groups. For 9 the first line has no
        // name, so the title is built from the id; the name and unit of its later line are
        // ignored, and the total is 1 + 1 = 2 in the first line's unit.
        QTest::newRow("ascending ids, first line names")
            << QList<RequisitionItem> { line(9, 1, std::nullopt, QString(), u"ชิ้น"_s),
                   line(2, 2, std::nullopt, u"สบู่"_s, u"ก้อน"_s), line(9, 1, std::nullopt, u"ภายหลัง"_s, u"กล่อง"_s) }
            << QList<qint64> { 2, 9 } << QStringList { u"2 ก้อน"_s, u"2 ชิ้น"_s } << QStringList { u"สบู่"_s, u"สินค้า #9"_s };
    }
    void itemsReportGroups()
    {
        QFETCH(QList<RequisitionItem>, lines);
        QFETCH(QList<qint64>, products);
        QFETCH(QStringList, totals);
        QFETCH(QStringList, titles);
        const QList<ProjectReportState::ItemGroup> groups = ProjectReportState::groupByProduct(lines);
        QList<qint64> ids;
        QStringList shownTotals;
        QStringList shownTitles;
        // The groups are split into three lists so that a failed comparison tells which part is
        // wrong: the order, the totals or the titles.
        for (const ProjectReportState::ItemGroup &group : groups) {
            ids.append(group.productId);
            shownTotals.append(group.totalText);
            shownTitles.append(group.title);
        }
        QCOMPARE(ids, products);
        QCOMPARE(shownTotals, totals);
        QCOMPARE(shownTitles, titles);
    }

    void itemsReportLines()
    {
        RequisitionItem packed;
        packed.qty = 3;
        packed.quantityPerPackage = 12;
        packed.packagingName = u"แพ็ค 12"_s;
        packed.unit = u"ขวด"_s;
        QCOMPARE(ProjectReportState::lineText(packed), u"3 แพ็ค 12"_s);
        // The base text exists for packed lines, here 3 x 12 = 36 in the product's unit.
        QCOMPARE(ProjectReportState::lineBaseText(packed), u"= 36 ขวด"_s);
        RequisitionItem half;
        half.qty = 0.5;
        // Without a unit a general word is used, and a line shows whole numbers, so 0.5 reads as
        // 0.
        QCOMPARE(ProjectReportState::lineText(half), u"0 หน่วย"_s);
        QCOMPARE(ProjectReportState::lineBaseText(half), QString());
        QCOMPARE(ProjectReportState::lineStatusText(u"returned"_s), u"คืน"_s);
        // A line without a status is worded the same as a returned one.
        QCOMPARE(ProjectReportState::lineStatusText(std::nullopt), u"คืน"_s);
        QCOMPARE(ProjectReportState::lineStatusText(u"approved"_s), u"อนุมัติ"_s);
    }

    void reportsAgainstTheShop()
    {
        open();
        ProjectProvider projects;
        ProjectReportState report(projects, ProjectReportState::Kind::requisitions);
        QVERIFY(authtest::runVoid(report.loadProjects()).done);
        QCOMPARE(report.face(), ProjectReportState::Face::noProject);
        Project first;
        // The project is found by its id, so the test does not depend on the order of the choices.
        for (const Project &project : report.projectChoices())
            if (project.id == 1)
                first = project;
        QVERIFY(authtest::runVoid(report.selectProject(first)).done);
        QCOMPARE(report.requisitions().size(), 2);
        QVERIFY(authtest::runVoid(report.setStatusFilter(u"draft"_s)).done);
        QCOMPARE(report.requisitions().size(), 1);
        // The filters add up: type 2 is applied on top of the draft status still in force, and
        // nothing is left. The report then shows empty, which is different from having no project
        // chosen.
        QVERIFY(authtest::runVoid(report.setTypeFilter(2)).done);
        QCOMPARE(report.face(), ProjectReportState::Face::empty);
        // A second report over the same provider but with its own project and filters, so the
        // draft and type filters above do not reach it.
        ProjectReportState items(projects, ProjectReportState::Kind::items);
        QVERIFY(authtest::runVoid(items.selectProject(first)).done);
        const QList<ProjectReportState::ItemGroup> groups = ProjectReportState::groupByProduct(items.items());
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.constFirst().totalText, u"12 ขวด"_s);
        // Each line carries the status of the requisition it belongs to, which is what its status
        // text is made from.
        QCOMPARE(groups.constFirst().lines.constFirst().requisitionStatus, std::optional<QString>(u"approved"_s));
    }

    void listLoadAskedDuringASaveArrives()
    {
        open();
        Holders h;
        RequisitionFormState form(h.all(), std::nullopt);
        form.addRow(packagedRow());
        auto saving = tasktest::start(form.save(QString()));
        // Proves that the save is still under way, so that the list load below really is asked for
        // in the middle of it.
        QVERIFY(h.requisitions.isLoading());
        RequisitionFilters approved;
        approved.status = u"approved"_s;
        auto listing = tasktest::start(h.requisitions.loadRequisitions(1, 10, approved));
        QVERIFY(tasktest::finish(saving));
        QVERIFY(tasktest::finish(listing));
        QTRY_VERIFY(!h.requisitions.isLoading());
        QCOMPARE(h.requisitions.filters().status, std::optional<QString>(u"approved"_s));
        // The requisition being saved is a draft, so the one seeded approved requisition is the
        // whole answer. A list loaded with the save's own settings in place of these filters would
        // hold more.
        QCOMPARE(h.requisitions.requisitions().size(), 1);
        QCOMPARE(h.requisitions.requisitions().constFirst().status, u"approved"_s);
    }

    void failedListLoadKeepsTheLastPageFigures()
    {
        open();
        Holders h;
        QVERIFY(savedReturnable(h) > 0);
        QVERIFY(authtest::runVoid(h.requisitions.loadRequisitions()).done);
        QVERIFY(!h.requisitions.error());
        const int total = h.requisitions.total();
        const int pages = h.requisitions.totalPages();
        // With a total of 0 the last comparison could pass even if the figures had been cleared.
        QVERIFY(total > 0);
        // The shop goes away: the next load cannot reach it.
        m_shop.reset();
        // Being unable to reach the shop still ends the task as done; the failure shows in
        // error().
        QVERIFY(authtest::runVoid(h.requisitions.loadRequisitions(2)).done);
        QVERIFY2(h.requisitions.error().value_or(QString()).startsWith(u"ไม่สามารถโหลดรายการเบิกสินค้าได้: "_s),
            qPrintable(h.requisitions.error().value_or(QString())));
        // The rows are dropped while the figures stay. The page remains 1 although 2 was asked
        // for, because page 2 never arrived.
        QVERIFY(h.requisitions.requisitions().isEmpty());
        QCOMPARE(h.requisitions.currentPage(), 1);
        QCOMPARE(h.requisitions.totalPages(), pages);
        QCOMPARE(h.requisitions.total(), total);
    }
};

// Supplies main() for the tests above, with the moc file after it because the class is declared in
// this source file.
QTEST_MAIN(TstRequisitions)
#include "tst_requisitions.moc"
