// The package report and the customer import opened through their routes in the program's tree
// of holders, against the stand-in shop. The report: only the packages tab loads first, the cards
// read the server's rows, a tap shows a package's or a use's detail, the two tabs' filters travel
// to the server and stay apart, and a failure shows the error face with its retry. The import:
// the template saved, rows counted over every sheet against the limit, the upload under the
// file's base name, the tally, the customers reloaded, and a file gone before the upload.
#include "../common/named_widget.h"
#include "../products/workbook_fixture.h"
#include "answers_out_of_order.h"
#include "config/local_mode_config.h"
#include "customer_world.h"
#include "models/shared/import_result.h"
#include "providers/customers/customer_import_provider.h"
#include "providers/customers/customer_package_report_state.h"
#include "providers/customers/customer_provider.h"
#include "screens/customers/customer_import_screen.h"
#include "screens/customers/customer_package_report_screen.h"
#include "screens/customers/package_report_dialogs.h"
#include "services/customers/customer_import_service.h"
#include "widgets/dialogs/date_picker_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// The report's detail step, driven directly for a package the server no longer has.
template <> struct testseam::Access<CustomerPackageReportScreen>
{
    // Hands back the screen's own task without awaiting it, so the test can run it with
    // tasktest::run() and check the snack bar once it is over.
    static QCoro::Task<void> _showPackageDetailDialog(CustomerPackageReportScreen &screen, qint64 packageId)
    {
        return screen._showPackageDetailDialog(packageId);
    }
};
using ReportSeam = testseam::Access<CustomerPackageReportScreen>;

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, the longest any one wait for a load, a dialog or an import may take. The waits end
// as soon as their condition holds, so the size costs time only in a failing test.
constexpr int kWait = 20000;

// Takes fractions and negative values: 10.5 becomes 907200 seconds ahead, -0.5 becomes 43200
// seconds ago. The result is UTC, so the text ends in Z and does not depend on the machine's time
// zone.
QString isoDaysFromNow(double days)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(days * 86400)).toString(Qt::ISODateWithMs);
}

// A package of `customer` expiring `days` from now, with rights of product 1 and product 2.
qint64 addPackage(standin::StandinServer &shop, qint64 customer, const QString &name, double days, bool usable,
    const QList<double> &rights = {})
{
    // Writes straight into the shop's database, past its HTTP interface, so a test can set up
    // packages before anyone signs in. The report loads on opening, so rows added later show only
    // after another load.
    QSqlQuery query(shop.database());
    query.prepare(u"INSERT INTO customer_packages (customer_id, promotion_id, promotion_name, expire_date,"
                  " useable_status, created_at, updated_at) VALUES (?, 9, ?, ?, ?, '2025-03-05T10:00:00.000Z',"
                  " '2025-03-05T10:00:00.000Z')"_s);
    // Bound in the order of the question marks; the promotion id is the literal 9 in the
    // statement, so all packages made here share it and differ by name, customer, expiry and
    // status.
    query.addBindValue(customer);
    query.addBindValue(name);
    query.addBindValue(isoDaysFromNow(days));
    query.addBindValue(usable ? 1 : 0);
    // Callers check for an id above 0, so -1 makes a failed insert stop the test where it happened
    // instead of in a later check on the cards.
    if (!query.exec())
        return -1;
    // Must be read before the loop: the same query object is prepared again for the items and then
    // no longer knows the package's insert.
    const qint64 id = query.lastInsertId().toLongLong();
    // The place in the list gives the product: { 2.6, 0 } stores 2.6 for product 1 and 0 for
    // product 2. An empty list stores no items, which the detail dialog shows with its own label.
    for (int i = 0; i < rights.size(); ++i) {
        query.prepare(u"INSERT INTO customer_package_items (customer_package_id, product_id, qty, created_at,"
                      " updated_at) VALUES (?, ?, ?, '2025-03-05T10:00:00Z', '2025-03-05T10:00:00Z')"_s);
        query.addBindValue(id);
        query.addBindValue(i + 1);
        query.addBindValue(rights.at(i));
        query.exec();
    }
    return id;
}

// Records one use of 2 units of product 1 from `package`. `at` is stored just as given, so a test
// can check the date and time on the card to the letter. Returns the new id, or -1 when the insert
// fails.
qint64 addUsage(standin::StandinServer &shop, qint64 package, qint64 sale, const QString &at)
{
    QSqlQuery query(shop.database());
    query.prepare(u"INSERT INTO customer_package_usages (customer_package_id, sale_id, products, created_at)"
                  " VALUES (?, ?, '[{\"product_id\":1,\"qty\":2.0}]', ?)"_s);
    query.addBindValue(package);
    query.addBindValue(sale);
    query.addBindValue(at);
    return query.exec() ? query.lastInsertId().toLongLong() : -1;
}

// A missing label yields a text such as "<missing packageCardBadge>" in place of a null pointer,
// so the comparison fails with the label's name in its message and the test program does not
// crash.
QString textOf(QWidget *in, const QString &name)
{
    auto *label = in->findChild<QLabel *>(name);
    return label ? label->text() : u"<missing %1>"_s.arg(name);
}

// Reads the colour from the label's palette, so a colour set in any other way would not be seen
// here. A missing label gives 0, fully transparent black, which matches no opaque theme colour.
QRgb colourOf(QWidget *in, const QString &name)
{
    auto *label = in->findChild<QLabel *>(name);
    return label ? label->palette().color(QPalette::WindowText).rgba() : 0;
}

// Looks on the packages tab (index 0) for an exact title and returns the first match, or null. The
// tests give each package its own name, so one title means one card.
QWidget *cardTitled(CustomerPackageReportScreen *screen, const QString &title)
{
    for (QWidget *card : screen->cards(0))
        if (textOf(card, u"packageCardTitle"_s) == title)
            return card;
    return nullptr;
}

// The page's cards laid out (their first one has its height), so a screenshot shows them.
bool laidOut(const QList<QWidget *> &cards)
{
    return !cards.isEmpty() && cards.constFirst()->isVisible() && cards.constFirst()->height() > 40;
}

// A dialog of its own window, saved beside the window screenshots.
void shootDialog(QWidget *dialog, const QString &name)
{
    // grab() draws the dialog itself and not the screen, so other windows in front of it do not
    // matter. mkpath() makes the folder on the first run and does nothing when it is already
    // there.
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
    QDir().mkpath(dir);
    dialog->grab().save(dir + u'/' + name + u".png"_s);
}

// Joins each value to its caption, as in "สถานะ=ใช้งานได้", so a test proves that a text stands
// under the right caption and not merely somewhere in the dialog.
QStringList detailValues(QWidget *dialog)
{
    QStringList values;
    for (QLabel *label : dialog->findChildren<QLabel *>(u"detailValue"_s))
        values << label->accessibleName() + u'=' + label->text();
    return values;
}

// A header row and `rows` customers with phone numbers from 0900000001 on.
workbooktest::Sheet customerSheet(int rows, int firstNumber = 1)
{
    // The number is padded to eight digits after "09": 1 gives 0900000001 and 3001 gives
    // 0900003001. `firstNumber` lets a second sheet go on where the first ended, so no phone
    // number comes twice in one workbook.
    workbooktest::Sheet sheet { { u"name"_s, u"phone"_s } };
    for (int i = 0; i < rows; ++i)
        sheet.append({ u"ลูกค้า %1"_s.arg(firstNumber + i), u"09%1"_s.arg(firstNumber + i, 8, 10, QLatin1Char('0')) });
    return sheet;
}

} // namespace

// Each test gets a new world from init() with its own shop and stores, and cleanup() takes it
// down, so no rows, filters or results pass from one test to the next. A test usually adds its
// rows first, then signs in and opens a page by its route, and from there drives widgets and
// compares them with the state objects and the shop's database.
class TestCustomerReports final : public QObject
{
    Q_OBJECT

private:
    // Owns the window, the holders and the shop. The screen, dialog and provider pointers the
    // tests pick up belong to it and must not be used after cleanup().
    std::unique_ptr<customertest::CustomerWorld> m_world;

    QString snackText() const { return m_world->snackText(); }

    // QVERIFY returns only from this helper: a failed sign-in marks the test as failed, but the
    // calling test goes on with its next line.
    void signIn(const QString &user, const QString &password) { QVERIFY(m_world->signIn(user, password)); }

    // The report as the menu opens it, once its first load is over.
    CustomerPackageReportScreen *openReport()
    {
        m_world->host->nav.pushNamed(u"/customer-package-report"_s);
        CustomerPackageReportScreen *screen = nullptr;
        // The macro leaves its function with a plain return when time runs out, which a function
        // returning a pointer cannot compile, so it runs inside a void lambda. Callers test the
        // returned pointer themselves.
        [&] {
            // The screen is looked up again on every try, since it may not be there right after
            // the push. Checking `loads > 0` matters as well as `!loading`: before the first load
            // starts nothing is loading either.
            QTRY_VERIFY_WITH_TIMEOUT((screen = m_world->host->page()->findChild<CustomerPackageReportScreen *>())
                    && screen->state().packagesTab().loads > 0 && !screen->state().packagesTab().loading,
                kWait);
        }();
        return screen;
    }

    // Gives the dialog once it is shown, or null after kWait, so callers must check it. Dialogs
    // that first fetch their data appear some time after the click, which is why a single look is
    // not enough.
    template <class T> T *waitForDialog(CustomerPackageReportScreen *screen, const QString &name)
    {
        T *dialog = nullptr;
        // qWaitFor() keeps the event loop going between tries; without that, neither the server's
        // answer nor the opening of the dialog would be handled.
        QTest::qWaitFor([&] { return (dialog = testseam::shownDialog<T>(*screen, name)) != nullptr; }, kWait);
        return dialog;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_world = std::make_unique<customertest::CustomerWorld>();
        // isoDaysFromNow() counts from the real clock, so the world's clock has to agree with it
        // or the days left on the cards would not match the expected texts.
        m_world->stores.clock.set(QDateTime::currentDateTime()); // the device's now is the server's
        QVERIFY2(m_world->start(), qPrintable(m_world->shop->errorString()));
    }
    void cleanup()
    {
        // The answer is static and would outlive the test. One left unused by a test that failed
        // early would otherwise be given to the next test's date picker.
        DatePickerDialog::setNextAnswer(std::nullopt);
        // Taken down here and not left to init(): the assignment there builds the new world before
        // it destroys the old one, so two sets of stores and two shops would exist at once.
        m_world.reset();
    }

    // Four packages are stored, each for a different case: usable with rights, expired, not
    // usable, and beyond the window. The first three must show as cards, then two of them are
    // opened in detail, and last a detail request for an unknown id must leave the list alone.
    void packagesTabReadsTheServersRows()
    {
        // The half day keeps the count clear of a day's edge: by the time the card is drawn a
        // little under 10.5 days are left, and 11 is expected. The rights 2.6 and 0 test rounding
        // and a used-up item together.
        const qint64 massage = addPackage(*m_world->shop, 1, u"นวด 3 ครั้ง"_s, 10.5, true, { 2.6, 0 });
        // Expired twelve hours ago but still marked usable, so the status flag and the expiry date
        // disagree and each label shows which of the two it follows.
        const qint64 lapsed = addPackage(*m_world->shop, 1, u"หมดแล้ว"_s, -0.5, true);
        QVERIFY(massage > 0 && lapsed > 0);
        QVERIFY(addPackage(*m_world->shop, 2, u"พักไว้"_s, 30.5, false) > 0);
        QVERIFY(addPackage(*m_world->shop, 2, u"ปีหน้า"_s, 400, true) > 0); // beyond the 365-day window
        signIn(u"manager"_s, u"manager1234"_s);
        CustomerPackageReportScreen *screen = openReport();
        QVERIFY(screen);
        CustomerPackageReportState &state = screen->state();
        QCOMPARE(state.usageLogsTab().loads, 0); // the usage log waits to be shown
        QCOMPARE(state.packagesTab().rows.size(), 3);
        QCOMPARE(screen->cards(0).size(), 3);
        QFrame *summary = testseam::named<QFrame>(screen, u"packagesSummary"_s);
        QVERIFY(summary);
        QVERIFY(!summary->isVisibleTo(screen)); // 365 days is no filter

        // Active and usable but expired: the green badge, the date in red, no days left.
        QWidget *card = cardTitled(screen, u"หมดแล้ว"_s);
        QVERIFY(card);
        QCOMPARE(textOf(card, u"packageCardBadge"_s), u"ใช้งานได้"_s);
        QCOMPARE(colourOf(card, u"packageCardExpiry"_s), AppTheme::kDanger);
        QCOMPARE(textOf(card, u"packageCardDays"_s), u"หมดอายุแล้ว"_s);
        QCOMPARE(textOf(card, u"packageCardSubtitle"_s), u"สมชาย ใจดี"_s);
        QCOMPARE(textOf(card, u"packageCardRemaining"_s), u"สิทธิ์คงเหลือรวม: 0"_s);
        card = cardTitled(screen, u"นวด 3 ครั้ง"_s);
        QCOMPARE(colourOf(card, u"packageCardExpiry"_s), AppTheme::kPrimary);
        QCOMPARE(textOf(card, u"packageCardDays"_s), u"11 วัน"_s);
        QCOMPARE(colourOf(card, u"packageCardDays"_s), AppTheme::kWarning);
        // Both items are counted here, but only product 1 has anything left, so the next label
        // reads 1. The total of 2.6 + 0 is shown rounded, as 3.
        QCOMPARE(textOf(card, u"packageCardItems"_s), u"2"_s);
        QCOMPARE(textOf(card, u"packageCardItemsLeft"_s), u"1"_s);
        QCOMPARE(textOf(card, u"packageCardRemaining"_s), u"สิทธิ์คงเหลือรวม: 3"_s);
        card = cardTitled(screen, u"พักไว้"_s);
        QCOMPARE(textOf(card, u"packageCardBadge"_s), u"ไม่สามารถใช้"_s);
        // 30.5 days left is green where 10.5 days was the warning colour, so the two packages
        // stand on either side of the point where the colour changes.
        QCOMPARE(colourOf(card, u"packageCardDays"_s), AppTheme::kSuccess);
        // One page of one: both paging buttons off.
        QFrame *paging = testseam::named<QFrame>(screen, u"packagesPaging"_s);
        QVERIFY(paging);
        QVERIFY(paging->isVisibleTo(screen));
        QCOMPARE(textOf(screen, u"packagesTotal"_s), u"ทั้งหมด 3 รายการ"_s);
        QCOMPARE(textOf(screen, u"packagesPageText"_s), u"1 / 1"_s);
        QVERIFY(!screen->findChild<QToolButton *>(u"packagesPrevious"_s)->isEnabled());
        QVERIFY(!screen->findChild<QToolButton *>(u"packagesNext"_s)->isEnabled());
        // The cards exist before the layout has given them a size; a screenshot taken at once
        // could show them empty or squeezed.
        QTRY_VERIFY(laidOut(screen->cards(0)));
        m_world->host->screenshot(u"customer_package_report"_s);

        // A tap opens the package as the server has it now; the expired one says it cannot be used.
        QTest::mouseClick(cardTitled(screen, u"หมดแล้ว"_s), Qt::LeftButton);
        QDialog *detail = waitForDialog<QDialog>(screen, u"packageReportDetail"_s);
        QVERIFY(detail);
        QVERIFY(detailValues(detail).contains(u"สถานะ=ไม่สามารถใช้งาน"_s));
        QVERIFY(detail->findChild<QLabel *>(u"packageReportNoItems"_s));
        detail->close();
        QTest::mouseClick(cardTitled(screen, u"นวด 3 ครั้ง"_s), Qt::LeftButton);
        // Both detail dialogs have the same object name, so the name alone could match the one
        // just closed. The title is part of the wait, and is read only once a dialog was found.
        QTRY_VERIFY_WITH_TIMEOUT((detail = testseam::shownDialog<QDialog>(*screen, u"packageReportDetail"_s))
                && detail->findChild<QLabel *>(u"packageReportDetailTitle"_s)->text() == u"นวด 3 ครั้ง"_s,
            kWait);
        QVERIFY(detailValues(detail).contains(u"สถานะ=ใช้งานได้"_s));
        QVERIFY(detailValues(detail).contains(u"ลูกค้า=สมชาย ใจดี"_s));
        QStringList badges;
        for (QLabel *badge : detail->findChildren<QLabel *>(u"lineCardBadge"_s))
            badges << badge->text();
        // Each line is rounded by itself, 2.6 to 3, and an item with nothing left is still listed.
        QCOMPARE(badges, QStringList({ u"เหลือ 3"_s, u"เหลือ 0"_s }));
        shootDialog(detail, u"customer_package_detail"_s);
        detail->close();

        // A package the server no longer has: the red snack bar, the list as it was.
        QVERIFY(tasktest::run(ReportSeam::_showPackageDetailDialog(*screen, 9999)).done);
        QVERIFY2(snackText().startsWith(u"ไม่สามารถโหลดรายละเอียดได้: "_s), qPrintable(snackText()));
        QCOMPARE(m_world->host->snackBars->currentKind(), core::SnackBarHost::Kind::Error);
        QCOMPARE(screen->cards(0).size(), 3);
        // The progress dialog has to go on the failure path too, or it would stay over the page
        // after the snack bar.
        QVERIFY(!m_world->host->window.findChild<QDialog *>(u"packageReportProgress"_s));
    }

    // Two filters answered out of order: the packages tab keeps the rows the newer one asked for.
    void aSlowerOlderFilterDoesNotReplaceTheNewer()
    {
        // One package per customer: either filter gives exactly one row, so the card's title, and
        // not the number of rows, tells whose answer is on screen.
        QVERIFY(addPackage(*m_world->shop, 1, u"นวด 3 ครั้ง"_s, 10, true) > 0);
        QVERIFY(addPackage(*m_world->shop, 2, u"พักไว้"_s, 40, true) > 0);
        signIn(u"manager"_s, u"manager1234"_s);
        CustomerPackageReportScreen *screen = openReport();
        QVERIFY(screen);
        CustomerPackageReportState &state = screen->state();
        testsupport::ForwardingProxy proxy(m_world->shop->baseUrl());
        // Set only after the report has opened, so its first load goes straight to the shop and
        // the proxy sees just the two filter requests.
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        const auto forCustomer = [&state](qint64 customer) {
            PackagesFilter filter;
            filter.customerId = customer;
            // Started and not waited for, so that the second request can go out while the first
            // has no answer yet.
            tasktest::start(state.applyPackagesFilter(filter));
        };
        // Customer 2 is asked for first and customer 1 second, so customer 1's package must be the
        // one left when both answers are in. The returned text is empty on success and otherwise
        // says what went wrong.
        const QString failure = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/customer-packages/report", [&forCustomer] { forCustomer(2); },
                [&forCustomer] { forCustomer(1); },
                [screen, &state] {
                    return !state.packagesTab().loading && state.packagesTab().rows.size() == 1
                        && screen->cards(0).size() == 1 && cardTitled(screen, u"นวด 3 ครั้ง"_s);
                } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(state.packagesTab().filter.customerId, std::optional<qint64>(1));
    }

    // One long path in which each step builds on the load counts before it. The packages tab goes
    // from 1 to 2 with its filter and must then stay there; the usage tab goes from 0 to 1 when
    // shown, 2 on refresh and 3 with its end date. A step put in between shifts the numbers that
    // follow.
    void filtersReachTheServerAndStayPerTab()
    {
        // Each of the other packages fails one condition of the coming filter: this one is usable,
        // and the next belongs to customer 2. Only the third passes. All three expire within 60
        // days, so the window itself is checked through the summary text.
        const qint64 massage = addPackage(*m_world->shop, 1, u"นวด 3 ครั้ง"_s, 10, true, { 2 });
        QVERIFY(addPackage(*m_world->shop, 2, u"พักไว้"_s, 40, false) > 0);
        QVERIFY(addPackage(*m_world->shop, 1, u"ปิดไว้"_s, 50, false) > 0);
        QVERIFY(addUsage(*m_world->shop, massage, 77, u"2026-01-15T03:30:00.000Z"_s) > 0);
        signIn(u"manager"_s, u"manager1234"_s);
        CustomerPackageReportScreen *screen = openReport();
        QVERIFY(screen);
        CustomerPackageReportState &state = screen->state();

        auto *filterButton = testseam::named<QToolButton>(screen, u"packageReportFilter"_s);
        auto *refreshButton = testseam::named<QToolButton>(screen, u"packageReportRefresh"_s);
        auto *tabs = testseam::named<QTabWidget>(screen, u"packageReportTabs"_s);
        QVERIFY(filterButton && refreshButton && tabs);

        // Customer 1, not usable, within 60 days.
        QTest::mouseClick(filterButton, Qt::LeftButton);
        auto *filter = waitForDialog<PackagesFilterDialog>(screen, u"packagesFilterDialog"_s);
        QVERIFY(filter);
        auto *customers = testseam::named<QComboBox>(filter, u"filterCustomer"_s);
        auto *status = testseam::named<QComboBox>(filter, u"filterStatus"_s);
        auto *window = testseam::named<QComboBox>(filter, u"filterWindow"_s);
        auto *apply = testseam::named<QPushButton>(filter, u"filterApply"_s);
        QVERIFY(customers && status && window && apply);
        // The customers reach the box after the dialog has opened. findData() gives -1 while
        // customer 1 is missing, and index 0 is not accepted either, as a customer is expected
        // after the box's first entry.
        QTRY_VERIFY_WITH_TIMEOUT(customers->findData(qint64(1)) > 0, kWait);
        customers->setCurrentIndex(customers->findData(qint64(1)));
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so the test sends it to have the dialog take the customer as chosen.
        emit customers->activated(customers->currentIndex());
        status->setCurrentIndex(2);
        window->setCurrentIndex(window->findData(60));
        QTest::mouseClick(apply, Qt::LeftButton);
        // Opening the report was load 1. Waiting for the count of 2 keeps the check from passing
        // on the old rows before the new request has begun.
        QTRY_VERIFY_WITH_TIMEOUT(state.packagesTab().loads == 2 && !state.packagesTab().loading, kWait);
        QCOMPARE(state.packagesTab().rows.size(), 1);
        QCOMPARE(state.packagesTab().rows.constFirst().value(u"promotion_name").toString(), u"ปิดไว้"_s);
        QFrame *summary = testseam::named<QFrame>(screen, u"packagesSummary"_s);
        QVERIFY(summary);
        QVERIFY(summary->isVisibleTo(screen));
        QCOMPARE(textOf(screen, u"packagesSummaryText"_s), u"ตัวกรอง: ลูกค้า ID: 1, ใช้งานไม่ได้, หมดอายุภายใน 60 วัน"_s);
        QTRY_VERIFY(laidOut(screen->cards(0)));
        m_world->host->screenshot(u"customer_package_report_filtered"_s);

        // The usage log loads when first shown; its card names the sale it has no bill for.
        tabs->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(state.usageLogsTab().loads == 1 && !state.usageLogsTab().loading, kWait);
        QCOMPARE(screen->cards(1).size(), 1);
        QTRY_VERIFY(laidOut(screen->cards(1)));
        m_world->host->screenshot(u"customer_usage_logs"_s);
        QWidget *card = screen->cards(1).constFirst();
        QCOMPARE(textOf(card, u"usageLogCardBill"_s), u"Sale #77"_s);
        QCOMPARE(textOf(card, u"usageLogCardDate"_s), u"15/01/2026"_s); // as the server wrote it
        // The stored 03:30Z is shown unshifted; turned into the local time of a UTC+7 zone it
        // would read 10:30.
        QCOMPARE(textOf(card, u"usageLogCardTime"_s), u"03:30"_s);
        QCOMPARE(textOf(card, u"usageLogCardPromotion"_s), u"นวด 3 ครั้ง"_s);
        QTest::mouseClick(card, Qt::LeftButton);
        QDialog *detail = waitForDialog<QDialog>(screen, u"usageLogDetail"_s);
        QVERIFY(detail);
        QCOMPARE(textOf(detail, u"usageLogDetailTitle"_s), u"Sale #77"_s);
        QVERIFY(detailValues(detail).contains(u"เบอร์โทร=0811111111"_s));
        // The stored quantity 2.0 is shown without its decimals.
        QCOMPARE(textOf(detail, u"lineCardBadge"_s), u"ใช้ 2"_s);
        shootDialog(detail, u"customer_usage_log_detail"_s);
        detail->close();

        // The refresh reloads only the tab on screen; going back does not reload a tab with rows.
        QTest::mouseClick(refreshButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(state.usageLogsTab().loads == 2 && !state.usageLogsTab().loading, kWait);
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
        // Still 2, from the opening and the filter: neither the refresh on the other tab nor the
        // switch back and forth added a load here.
        QCOMPARE(state.packagesTab().loads, 2);
        QCOMPARE(state.usageLogsTab().loads, 2);

        // Only an end date, before the use: "end_date" alone, an empty page under its paging bar.
        QTest::mouseClick(filterButton, Qt::LeftButton);
        auto *usageFilter = waitForDialog<UsageLogsFilterDialog>(screen, u"usageLogsFilterDialog"_s);
        QVERIFY(usageFilter);
        auto *startDate = testseam::named<QPushButton>(usageFilter, u"filterStartDate"_s);
        auto *endDate = testseam::named<QPushButton>(usageFilter, u"filterEndDate"_s);
        auto *clearEnd = testseam::named<QPushButton>(usageFilter, u"filterEndDateClear"_s);
        auto *usageApply = testseam::named<QPushButton>(usageFilter, u"filterApply"_s);
        QVERIFY(startDate && endDate && clearEnd && usageApply);
        QVERIFY(!clearEnd->isVisibleTo(usageFilter));
        // Set before the click, since the click is what opens the picker that takes this answer.
        DatePickerDialog::setNextAnswer(QDate(2026, 1, 14));
        QTest::mouseClick(endDate, Qt::LeftButton);
        QTRY_COMPARE(endDate->text(), u"14/01/2026"_s);
        QVERIFY(clearEnd->isVisibleTo(usageFilter));
        // The start date still shows its prompt, so the filter really has one end only.
        QCOMPARE(startDate->text(), u"เลือกวันที่"_s);
        QTest::mouseClick(usageApply, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(state.usageLogsTab().loads == 3 && !state.usageLogsTab().loading, kWait);
        // The one use is dated 15 January, a day after the chosen end, so an empty list proves
        // that the date reached the server.
        QVERIFY(state.usageLogsTab().rows.isEmpty());
        QCOMPARE(textOf(screen, u"usageLogsSummaryText"_s), u"ตัวกรอง: ถึงวันที่: 14/01/2026"_s);
        QVERIFY(screen->findChild<QLabel *>(u"usageLogsEmpty"_s)->isVisibleTo(screen));
        QFrame *paging = testseam::named<QFrame>(screen, u"usageLogsPaging"_s);
        QVERIFY(paging);
        QVERIFY(paging->isVisibleTo(screen));

        // Clearing one tab's filter leaves the other's.
        QTest::mouseClick(screen->findChild<QToolButton *>(u"usageLogsClearFilter"_s), Qt::LeftButton);
        // Waits for the row to come back and not for a load count: the list was empty under the
        // filter, so one row can only come from a load without it.
        QTRY_VERIFY_WITH_TIMEOUT(state.usageLogsTab().rows.size() == 1 && !state.usageLogsTab().loading, kWait);
        QCOMPARE(state.usageLogsTab().filter, UsageLogsFilter());
        QCOMPARE(state.packagesTab().filter.comingExpire, 60);

        // The shop gone: the error face; its retry repeats the request.
        m_world->shop.reset();
        QTest::mouseClick(refreshButton, Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(state.usageLogsTab().error && !state.usageLogsTab().loading, kWait);
        QVERIFY(screen->findChild<QLabel *>(u"usageLogsError"_s)->isVisibleTo(screen));
        QVERIFY(!paging->isVisibleTo(screen));
        // Read only after the failed load has ended, so the retry can be told from it. Failed
        // loads count too: the retry also fails and must still add one.
        const int loads = state.usageLogsTab().loads;
        QTest::mouseClick(screen->findChild<QPushButton *>(u"usageLogsRetry"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(state.usageLogsTab().loads == loads + 1 && !state.usageLogsTab().loading, kWait);
        QCOMPARE(state.usageLogsTab().filter, UsageLogsFilter());
    }

    // A use whose customer and package have no names left names them by their ids.
    void aUseWithoutNamesShowsItsIds()
    {
        // Only ids are filled in and the dialog is built directly, so this test needs neither
        // sign-in nor any rows.
        CustomerPackageUsageLogDetail detail;
        detail.log.saleId = 77;
        detail.log.customerId = 4102;
        detail.log.promotionId = 93;
        // Without a parent nothing else would delete the dialog, so the test owns it.
        const std::unique_ptr<QDialog> dialog(packagereport::usageLogDetailDialog(detail, nullptr));
        const QStringList values = detailValues(dialog.get());
        QVERIFY2(values.contains(u"ลูกค้า=ID: 4102"_s), qPrintable(values.join(u" | ")));
        QVERIFY2(values.contains(u"แพ็คเกจ=ID: 93"_s), qPrintable(values.join(u" | ")));
    }

    // Goes through the import page in order: template, row limit, a mixed upload, leaving and
    // returning, a vanished file and the reset. The later steps need the result and the file of
    // the earlier ones, so they cannot be moved freely.
    void aManagerImportsCustomers()
    {
        signIn(u"manager"_s, u"manager1234"_s);
        m_world->host->nav.pushNamed(u"/customer-import"_s);
        CustomerImportScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(screen = m_world->host->page()->findChild<CustomerImportScreen *>(), kWait);
        QVERIFY(testseam::named<QPushButton>(screen, u"importUploadButton"_s));
        QVERIFY(!testseam::named<QPushButton>(screen, u"importUploadButton"_s)->isEnabled());
        QCOMPARE(textOf(screen, u"importRules"_s),
            u"• ระบบจะตรวจสอบลูกค้าซ้ำตามเบอร์โทรศัพท์\n• ถ้าเบอร์ซ้ำ = แก้ไขข้อมูลลูกค้าเดิม\n• ถ้าเบอร์ไม่ซ้ำ = เพิ่มลูกค้าใหม่"_s);
        QVERIFY(testseam::named<QPushButton>(screen, u"importTemplateButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"importTemplateButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), u"ดาวน์โหลด customer_import_template.xlsx สำเร็จ"_s, kWait);
        QVERIFY(QFile::exists(m_world->stores.folder.downloadPath() + u"/customer_import_template.xlsx"_s));

        // Every sheet counts, less its header; a sheet of a header alone adds nothing.
        const QString full = m_world->stores.folder.filePath(u"full.xlsx"_s);
        // 3000 + 2000 + 0 = 5000 rows, exactly the limit, which must still be allowed. The second
        // sheet starts at 3001 so that its phone numbers follow the first's.
        QVERIFY(workbooktest::writeWorkbook(
            full, { customerSheet(3000), customerSheet(2000, 3001), workbooktest::Sheet { { u"name"_s } } }));
        screen->chooseFile(full);
        QTRY_COMPARE_WITH_TIMEOUT(screen->countedRows(), std::optional<int>(5000), kWait);
        QVERIFY(testseam::named<QPushButton>(screen, u"importUploadButton"_s)->isEnabled());
        QVERIFY(!screen->findChild<QLabel *>(u"importRowWarning"_s)->isVisibleTo(screen));
        const QString over = m_world->stores.folder.filePath(u"over.xlsx"_s);
        // One row past the limit: the file is counted, but the button goes off and both the label
        // and the snack bar warn.
        QVERIFY(workbooktest::writeWorkbook(over, { customerSheet(5001) }));
        screen->chooseFile(over);
        QTRY_COMPARE_WITH_TIMEOUT(screen->countedRows(), std::optional<int>(5001), kWait);
        QVERIFY(!testseam::named<QPushButton>(screen, u"importUploadButton"_s)->isEnabled());
        QVERIFY(screen->findChild<QLabel *>(u"importRowWarning"_s)->isVisibleTo(screen));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), u"ไฟล์มีจำนวนลูกค้า 5001 รายการ เกินกว่าที่กำหนด (5000)"_s, 10000);
        QCOMPARE(m_world->host->snackBars->currentKind(), core::SnackBarHost::Kind::Warning);

        // Two new customers on two sheets, a known phone renamed, a row without a name.
        QVERIFY(QDir().mkpath(m_world->stores.folder.filePath(u"in"_s)));
        const QString good = m_world->stores.folder.filePath(u"in/customers.xlsx"_s);
        // Three rows on the first sheet and one on the second make 4. The phones 0899990001 and
        // 0899990002 are new, so 2 are imported; 0811111111 is already a customer, so 1 is
        // updated; the row without a name is the 1 that fails.
        QVERIFY(workbooktest::writeWorkbook(good,
            { { { u"name"_s, u"phone"_s }, { u"วิภา นำเข้า"_s, u"0899990001"_s }, { u"สมชาย ชื่อใหม่"_s, u"0811111111"_s },
                  { QString(), u"0899990003"_s } },
                { { u"name"_s, u"phone"_s }, { u"ชีตสอง"_s, u"0899990002"_s } } }));
        screen->chooseFile(good);
        QTRY_COMPARE_WITH_TIMEOUT(screen->countedRows(), std::optional<int>(4), kWait);
        CustomerProvider &customers = m_world->scope->get<CustomerProvider>();
        // Set up before the click, so no change sent during the upload is missed.
        QSignalSpy reloaded(&customers, &CustomerProvider::changed);
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"importUploadButton"_s), Qt::LeftButton);
        auto &import = m_world->scope->get<CustomerImportProvider>();
        // Nothing is uploading before the click takes effect either, so the wait also asks for a
        // result. This world has had no earlier import that could supply one.
        QTRY_VERIFY_WITH_TIMEOUT(!import.isUploading() && import.lastResult(), kWait);
        QCOMPARE(import.lastResult()->imported, 2);
        QCOMPARE(import.lastResult()->updated, 1);
        QCOMPARE(import.lastResult()->failed, 1);
        QCOMPARE(import.lastResult()->total, 4);
        QCOMPARE(textOf(screen, u"importResultStatus"_s), u"นำเข้าบางส่วน"_s);
        // The success rate counts new and updated customers together: (2 + 1) / 4 = 75.0%.
        QCOMPARE(textOf(screen, u"importResultRate"_s), u"ความสำเร็จ 75.0%"_s);
        QCOMPARE(textOf(screen, u"importResult_เพิ่มลูกค้าใหม่"_s), u"2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), u"นำเข้าลูกค้าสำเร็จ และอัพเดทข้อมูลแล้ว"_s, kWait);
        QVERIFY(reloaded.size() > 0);
        // This phone stands on the second sheet, so finding it shows both that the later sheet was
        // imported and that the provider's list was loaded again.
        QVERIFY(std::any_of(customers.customers().cbegin(), customers.customers().cend(),
            [](const Customer &c) { return c.phone == u"0899990002"; }));
        QCOMPARE(screen->chosenPath(), std::optional<QString>(good)); // stays chosen
        QSqlQuery query(m_world->shop->database());
        QVERIFY(
            query.exec(u"SELECT file_name FROM import_uploads WHERE resource = 'customer-import'"_s) && query.next());
        QCOMPARE(query.value(0).toString(), u"customers.xlsx"_s); // the base name only
        // Looked up by phone, the key by which the import finds known customers: the same row now
        // has the new name.
        QVERIFY(query.exec(u"SELECT name FROM customers WHERE phone = '0811111111'"_s) && query.next());
        QCOMPARE(query.value(0).toString(), u"สมชาย ชื่อใหม่"_s);
        m_world->host->screenshot(u"customer_import"_s);

        // Leaving and coming back: the last tally, no chosen file.
        m_world->host->nav.pop();
        m_world->host->nav.pushNamed(u"/customer-import"_s);
        // The screen has to be looked up again, as the old pointer belongs to the page that was
        // just left.
        QTRY_VERIFY_WITH_TIMEOUT(screen = m_world->host->page()->findChild<CustomerImportScreen *>(), kWait);
        // The tally is kept by the import provider, which outlives the page, while the chosen file
        // belongs to the screen and starts empty.
        QVERIFY(testseam::named<QWidget>(screen, u"importResultCard"_s)->isVisibleTo(screen));
        QVERIFY(!screen->chosenPath());

        // The file gone before the upload: the failure in the error box, the choice kept.
        screen->chooseFile(good);
        // The file may go only after the screen has finished reading it; removed earlier, it would
        // fail the row count and never get as far as the upload.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isChecking(), kWait);
        QVERIFY(QFile::remove(good));
        QTest::mouseClick(testseam::named<QPushButton>(screen, u"importUploadButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!import.isUploading() && import.errorMessage(), kWait);
        QVERIFY2(import.errorMessage()->contains(u"ไม่พบไฟล์ที่ระบุ"_s), qPrintable(*import.errorMessage()));
        QVERIFY(screen->findChild<QLabel *>(u"importErrorBox"_s)->isVisibleTo(screen));
        QCOMPARE(screen->chosenPath(), std::optional<QString>(good));

        // Starting again clears the tally, the failure and the choice.
        screen->resetForm();
        QVERIFY(!testseam::named<QWidget>(screen, u"importResultCard"_s)->isVisibleTo(screen));
        QVERIFY(!screen->findChild<QLabel *>(u"importErrorBox"_s)->isVisibleTo(screen));
        QVERIFY(!screen->chosenPath());
    }

    // A workbook whose references run past the sheet's limits is refused on the device, the
    // choice cleared, and the server refuses it as it refuses any unreadable upload.
    void aWorkbookPastTheSheetLimitsIsRefused()
    {
        signIn(u"manager"_s, u"manager1234"_s);
        m_world->host->nav.pushNamed(u"/customer-import"_s);
        CustomerImportScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(screen = m_world->host->page()->findChild<CustomerImportScreen *>(), kWait);
        const QString file = m_world->stores.folder.filePath(u"huge.xlsx"_s);
        // Written as raw XML so that the row number can be set freely: 2000000000 is far past
        // 1048576, the last row a sheet can have. The file holds just two rows, so it is the
        // reference that must be refused and not the amount of data.
        QVERIFY(workbooktest::writeRawWorkbook(file,
            R"(<row r="1"><c r="A1" t="inlineStr"><is><t>name</t></is></c></row>)"
            R"(<row r="2000000000"><c r="A2000000000" t="inlineStr"><is><t>x</t></is></c></row>)"));
        screen->chooseFile(file);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isChecking(), kWait);
        QVERIFY(!screen->chosenPath());
        QVERIFY2(snackText().startsWith(u"ไม่สามารถอ่านไฟล์ Excel ได้: เลขแถวเกิน 1048576"_s), qPrintable(snackText()));
        QVERIFY(testseam::named<QPushButton>(screen, u"importUploadButton"_s));
        QVERIFY(!testseam::named<QPushButton>(screen, u"importUploadButton"_s)->isEnabled());

        // The button is off for this file, so the service is called directly to send it past the
        // screen's own check.
        const auto upload = tasktest::run(CustomerImportService().uploadExcel(file));
        QVERIFY(upload.failure);
        QVERIFY2(upload.failureText().contains(u"เลขแถวเกิน 1048576"_s), qPrintable(upload.failureText()));
    }

    void aCashierCannotImport()
    {
        signIn(u"cashier"_s, u"cashier1234"_s);
        const QString file = m_world->stores.folder.filePath(u"few.XLSX"_s); // capitals pass the extension test
        QVERIFY(workbooktest::writeWorkbook(file, { customerSheet(1) }));
        // Goes through the service and not the page, so the refusal does not depend on what the
        // screen shows or hides for a cashier.
        const auto upload = tasktest::run(CustomerImportService().uploadExcel(file));
        QVERIFY(upload.failure);
        QSqlQuery query(m_world->shop->database());
        // 0900000001 is the phone of the one row customerSheet(1) makes. Counting it in the shop's
        // database shows that nothing was stored, beyond the failure being reported.
        QVERIFY(query.exec(u"SELECT COUNT(*) FROM customers WHERE phone = '0900000001'"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
};

// These tests show real widgets, so the main function has to create a full application object and
// not a core one.
QTEST_MAIN(TestCustomerReports)
#include "tst_customer_reports.moc"
