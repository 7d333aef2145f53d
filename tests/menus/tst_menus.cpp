// The paging bar, the full-screen menu and the side drawer, driven through their widgets over a
// real navigator. Saves screenshots of each under build/tests/screenshots for review.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "core/console_log.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "models/shared/menu_item.h"
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "temp_data_folder.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "wait_for.h"
#include "widgets/app_drawer.h"
#include "widgets/dialogs/api_config_dialog.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/pagination_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoroTimer>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using core::Navigator;
using core::RoutePage;
using core::RouteSettings;

namespace {

// Global because captureLine() has no object to write to. init() empties it, so a test finds only
// lines logged since its own start.
QStringList g_lines;
void captureLine(const QString &line)
{
    g_lines.append(line);
}

// A window whose navigator makes a plain labelled page for every route name.
struct Shell
{
    // The order of the members matters: the navigator is built on the stack, so the stack has to
    // be declared, and thus created, before it. On destruction the navigator goes first, while the
    // stack still exists.
    explicit Shell(QSize size = QSize(1280, 800))
        : stack(new QStackedWidget)
        , nav(stack)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout hands the stack to the window, which deletes it. That is why the member is a
        // raw pointer and has no delete.
        layout->addWidget(stack);
        // The generator keeps a pointer to this Shell, so it must not outlive it. As a member, the
        // navigator that holds it goes away with the Shell.
        nav.setRouteGenerator([this](const RouteSettings &settings) -> RoutePage {
            auto *page = new QLabel(settings.name);
            page->setObjectName(settings.name);
            page->setAlignment(Qt::AlignCenter);
            QFont font = page->font();
            font.setPixelSize(28);
            page->setFont(font);
            page->setAutoFillBackground(true);
            // Counts the pages made. Tests compare it before and after a click to tell a page that
            // stayed from an equal one built anew.
            ++generated;
            return page;
        });
        window.resize(size);
        window.show();
    }

    // Asks the navigator each time, so the answer changes after a navigation. Tests that need to
    // recognise the old page store the pointer first.
    QWidget *page() const { return nav.currentPage(); }

    QWidget window;
    QStackedWidget *stack;
    Navigator nav;
    int generated = 0;
};

// The two fields mark the two ends of a logout: calls rises when it starts and finished is set
// when it is done. Between them a test can check what the widgets do while they wait.
struct LogoutProbe
{
    int calls = 0;
    bool finished = false;
};

// The counter rises before the first suspension, so calls is already 1 when the click that started
// the logout returns. The probe is written to again after 50 ms and has to live that long, which
// is why the logout tests wait for the /login route before they end.
QCoro::Task<void> slowLogout(LogoutProbe *probe)
{
    ++probe->calls;
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    probe->finished = true;
}

// Fills in the role and leaves the rest at its defaults, settings included. Tests can therefore
// compare the widgets with catalogue lists asked for with {}. Without a probe the logout callback
// stays unset.
MenuContext contextFor(const QString &role, LogoutProbe *probe = nullptr)
{
    MenuContext context;
    context.role = role;
    // The lambda only starts the coroutine and hands it the pointer as a parameter, which the
    // coroutine copies. A coroutine written as the lambda itself would read its capture through
    // the lambda object and break if that object went away during the wait.
    if (probe)
        context.logout = [probe] { return slowLogout(probe); };
    return context;
}

// The buttons of `root` whose name starts with `prefix` and that are shown (rebuilt panels wait
// hidden for their deletion).
QList<QAbstractButton *> shownButtons(QWidget *root, const QString &prefix)
{
    // The buttons come in the order of the object tree, and the tests compare that order with the
    // catalogue.
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        // isVisibleTo() asks whether the button would show if root did, so this also works for a
        // bar that was never shown, as in pageNumbers(). isVisible() would be false for all of its
        // buttons.
        if (button->objectName().startsWith(prefix) && button->isVisibleTo(root))
            buttons.append(button);
    }
    return buttons;
}

// Reads the route each button carries as a dynamic property. A button without one adds an empty
// text and so fails the comparison instead of being passed over.
QStringList routesOf(const QList<QAbstractButton *> &buttons)
{
    QStringList routes;
    for (const QAbstractButton *button : buttons)
        routes.append(button->property("route").toString());
    return routes;
}

QStringList routesOf(const QList<MenuItem> &items)
{
    QStringList routes;
    for (const MenuItem &item : items)
        routes.append(item.route);
    return routes;
}

// The prefix search alone is not enough: "pagination_page_1" is also the start of
// "pagination_page_10". Null means the button is absent or hidden, and a rebuilt panel makes
// earlier results stale, so the tests ask again after each change.
QAbstractButton *shownButton(QWidget *root, const QString &name)
{
    for (QAbstractButton *button : shownButtons(root, name)) {
        if (button->objectName() == name)
            return button;
    }
    return nullptr;
}

// A plain findChild() could return the label of an old panel that is hidden and waiting for
// deletion, since the new one has the same name.
QLabel *shownLabel(QWidget *root, const QString &name)
{
    for (QLabel *label : root->findChildren<QLabel *>(name)) {
        if (label->isVisibleTo(root))
            return label;
    }
    return nullptr;
}

// The navigation row as text: page numbers, "..." for markers.
QString navigationText(PaginationControls &bar)
{
    // Walks the layout rather than the object tree, so the text follows the order on the screen.
    // The arrow buttons are neither labels nor page buttons and leave no trace; a row without
    // pages gives an empty text.
    auto *navigation = bar.findChild<QWidget *>(u"pagination_navigation"_s);
    QStringList parts;
    for (int i = 0; i < navigation->layout()->count(); ++i) {
        QWidget *widget = navigation->layout()->itemAt(i)->widget();
        // Spacers and stretches are layout items without a widget.
        if (!widget)
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            parts.append(label->text());
        else if (widget->objectName().startsWith(u"pagination_page_"_s))
            parts.append(static_cast<QAbstractButton *>(widget)->text());
    }
    return parts.join(u' ');
}

// Writes next to the test program and replaces a picture of the same name. QVERIFY leaves only
// this function when it fails: the test is marked as failed, but the caller carries on with its
// next line.
void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
    QDir().mkpath(folder);
    QVERIFY(widget->grab().save(folder + u'/' + name + u".png"_s));
}

} // namespace

// QTest calls initTestCase() once, then init() and cleanup() around each test and each of its data
// rows. State that the widgets share outside themselves, such as the log sink, the context source
// and the stored data, is set up and put back there, so the tests do not depend on their order.
class TstMenus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        screentest::applyLook();
        m_translations = std::make_unique<TranslationProvider>();
    }

    void init()
    {
        // Each run gets its own data folder. The menu stores the section last picked, and tests
        // that expect to start in the sales section would fail if they inherited another test's
        // choice.
        m_folder = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_folder->isValid());
        g_lines.clear();
        core::ConsoleLog::setSink(captureLine);
    }

    void cleanup()
    {
        core::ConsoleLog::setSink(nullptr);
        // menuReadsTheSharedContext() installs a factory that refers to one of its local
        // variables. Left in place, it would read a variable that no longer exists the next time a
        // context is asked for.
        MenuContextSource::instance()->setFactory({});
        // The database is reset before the folder is destroyed, so that it does not outlast the
        // folder it belongs to.
        LocalDatabase::resetForTests();
        m_folder.reset();
    }

    // --- Paging bar

    void pageNumbers_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("numbers");
        // With one page or none there is nothing to move between, so the row has no numbers at
        // all.
        QTest::newRow("one page") << 1 << 1 << QString();
        QTest::newRow("no pages") << 1 << 0 << QString();
        QTest::newRow("3 of 3") << 3 << 3 << u"1 2 3"_s;
        QTest::newRow("2 of 5") << 2 << 5 << u"1 2 3 4 5"_s;
        // The rows follow one pattern: five consecutive pages around the current one, pushed
        // inwards at the ends, plus the first and the last page. For page 1 of 10 the five are 1
        // to 5, and the marker stands for 6 to 9.
        QTest::newRow("1 of 10") << 1 << 10 << u"1 2 3 4 5 ... 10"_s;
        QTest::newRow("3 of 10") << 3 << 10 << u"1 2 3 4 5 ... 10"_s;
        // The five pages are 2 to 6. Page 1 joins them directly, so no marker goes between.
        QTest::newRow("4 of 10") << 4 << 10 << u"1 2 3 4 5 6 ... 10"_s;
        // The five pages are 3 to 7, and a marker appears even though it hides page 2 alone. At
        // the other end it stands for 8 and 9.
        QTest::newRow("5 of 10") << 5 << 10 << u"1 ... 3 4 5 6 7 ... 10"_s;
        QTest::newRow("7 of 10") << 7 << 10 << u"1 ... 5 6 7 8 9 10"_s;
        // Centred on 9 the five pages would run to 11, so they move back to 6 to 10.
        QTest::newRow("9 of 10") << 9 << 10 << u"1 ... 6 7 8 9 10"_s;
        QTest::newRow("10 of 10") << 10 << 10 << u"1 ... 6 7 8 9 10"_s;
        QTest::newRow("3 of 6") << 3 << 6 << u"1 2 3 4 5 6"_s;
        QTest::newRow("4 of 7") << 4 << 7 << u"1 2 3 4 5 6 7"_s;
        // A page beyond the last gives the same numbers as the last one. No button carries the
        // text 12, so the loop in the test expects none to be drawn as current.
        QTest::newRow("12 of 10") << 12 << 10 << u"1 ... 6 7 8 9 10"_s;
    }

    void pageNumbers()
    {
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(QString, numbers);
        PaginationControls bar;
        // Ten items a page times the number of pages keeps the item count in step with the page
        // count.
        bar.setValues(current, total, total * 10, 10);
        QCOMPARE(navigationText(bar), numbers);
        // Only the current page's button is drawn as current.
        for (QAbstractButton *button : shownButtons(&bar, u"pagination_page_"_s))
            QCOMPARE(button->property("current").toBool(), button->text() == QString::number(current));
    }

    // Numbers at the ends of the int range, as a server may send them: no overflow, sane output.
    void extremeValues_data()
    {
        constexpr int max = std::numeric_limits<int>::max();
        constexpr int min = std::numeric_limits<int>::min();
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("info");
        // Here even the neighbours of the current page leave the range of int, as does the number
        // of the first item, about max times max. The expected text falls back to the last of the
        // 57 items.
        QTest::newRow("last page of the most pages")
            << max << max << max << u"1 ... 2147483643 2147483644 2147483645 2147483646 2147483647"_s
            << u"แสดง 57-57 จาก 57 รายการ"_s;
        // The first item would be (2147483646 - 1) * 10 + 1 = 21474836451, about ten times the
        // largest int. Two pages ahead of the current one would overflow too, so the numbers have
        // to stop at the last page.
        QTest::newRow("page before the last")
            << max - 1 << max << 10 << u"1 ... 2147483643 2147483644 2147483645 2147483646 2147483647"_s
            << u"แสดง 57-57 จาก 57 รายการ"_s;
        QTest::newRow("most pages, first page")
            << 1 << max << 10 << u"1 2 3 4 5 ... 2147483647"_s << u"แสดง 1-10 จาก 57 รายการ"_s;
        // A page far below 1 is shown like the first one in the numbers, while both ends of the
        // item range are raised to 1, hence 1-1 and not 1-10.
        QTest::newRow("smallest page number")
            << min << 10 << 10 << u"1 2 3 4 5 ... 10"_s << u"แสดง 1-1 จาก 57 รายการ"_s;
    }

    void extremeValues()
    {
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(int, perPage);
        QFETCH(QString, numbers);
        QFETCH(QString, info);
        PaginationControls bar;
        bar.show();
        // The item count stays at 57 in all rows, far fewer than the pages suggest, so the info
        // text has to be held within the real items.
        bar.setValues(current, total, 57, perPage);
        QCOMPARE(navigationText(bar), numbers);
        QCOMPARE(bar.findChild<QLabel *>(u"pagination_info"_s)->text(), info);
        // The enabled neighbours ask for pages that exist.
        QSignalSpy pages(&bar, &PaginationControls::pageChanged);
        // Both clicks start from the same page, because the bar does not move until its owner sets
        // new values.
        for (const QString &name : { u"pagination_previous"_s, u"pagination_next"_s }) {
            QAbstractButton *button = shownButton(&bar, name);
            // At the ends of the range one of the two buttons may be disabled; then there is no
            // request to check.
            if (button->isEnabled())
                QTest::mouseClick(button, Qt::LeftButton);
        }
        for (const QList<QVariant> &asked : std::as_const(pages))
            QVERIFY(asked.first().toInt() >= 1 && asked.first().toInt() <= total);
    }

    void infoTextAndButtonStates_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("backEnabled");
        QTest::addColumn<bool>("forwardEnabled");
        QTest::addColumn<bool>("rowShown");
        QTest::newRow("nothing, no pages") << 1 << 0 << 0 << 10 << u"ไม่มีรายการ"_s << false << false << false;
        QTest::newRow("nothing, one page") << 1 << 1 << 0 << 10 << u"ไม่มีรายการ"_s << false << false << false;
        // A single page hides the navigation row but still tells how many items there are.
        QTest::newRow("7 on one page") << 1 << 1 << 7 << 10 << u"แสดง 1-7 จาก 7 รายการ"_s << false << false << false;
        QTest::newRow("first of 3") << 1 << 3 << 23 << 10 << u"แสดง 1-10 จาก 23 รายการ"_s << false << true << true;
        // Page 3 starts at (3 - 1) * 10 + 1 = 21. It would end at 30, but there are only 23 items.
        QTest::newRow("last of 3") << 3 << 3 << 23 << 10 << u"แสดง 21-23 จาก 23 รายการ"_s << true << false << true;
        // With 25 a page, page 2 starts at (2 - 1) * 25 + 1 = 26 and ends at 50.
        QTest::newRow("middle, 25 a page")
            << 2 << 4 << 80 << 25 << u"แสดง 26-50 จาก 80 รายการ"_s << true << true << true;
        // Page 12 would start at item 111 of 95, so both ends fall back to 95. The buttons leading
        // back stay enabled, which gives the user a way out when the list has shrunk under them.
        QTest::newRow("beyond the last") << 12 << 10 << 95 << 10 << u"แสดง 95-95 จาก 95 รายการ"_s << true << false
                                         << true;
    }

    void infoTextAndButtonStates()
    {
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(int, items);
        QFETCH(int, perPage);
        QFETCH(QString, info);
        QFETCH(bool, backEnabled);
        QFETCH(bool, forwardEnabled);
        QFETCH(bool, rowShown);

        PaginationControls bar;
        bar.show();
        bar.setValues(current, total, items, perPage);
        QCOMPARE(bar.findChild<QLabel *>(u"pagination_info"_s)->text(), info);
        // isVisible() is true only if all parents are shown as well, which is why the bar is shown
        // at the top of the test.
        QCOMPARE(bar.findChild<QWidget *>(u"pagination_navigation"_s)->isVisible(), rowShown);
        auto *size = bar.findChild<QComboBox *>(u"pagination_page_size"_s);
        QCOMPARE(size->currentText(), QString::number(perPage));
        // In a hidden row shownButton() finds nothing, so the button checks below would work on
        // null pointers.
        if (!rowShown)
            return;
        QCOMPARE(shownButton(&bar, u"pagination_first"_s)->isEnabled(), backEnabled);
        QCOMPARE(shownButton(&bar, u"pagination_previous"_s)->isEnabled(), backEnabled);
        QCOMPARE(shownButton(&bar, u"pagination_next"_s)->isEnabled(), forwardEnabled);
        QCOMPARE(shownButton(&bar, u"pagination_last"_s)->isEnabled(), forwardEnabled);
    }

    void pagingSignals()
    {
        PaginationControls bar;
        bar.show();
        // Page 5 of 10 draws 1 ... 3 4 5 6 7 ... 10, so the page buttons clicked below, 5, 7 and
        // 10, all exist.
        bar.setValues(5, 10, 100, 10);
        QSignalSpy pages(&bar, &PaginationControls::pageChanged);
        QSignalSpy sizes(&bar, &PaginationControls::itemsPerPageChanged);

        for (const QString &name : { u"pagination_first"_s, u"pagination_previous"_s, u"pagination_next"_s,
                 u"pagination_last"_s, u"pagination_page_7"_s, u"pagination_page_5"_s, u"pagination_page_10"_s }) {
            QAbstractButton *button = shownButton(&bar, name);
            QVERIFY2(button, qPrintable(name));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QList<int> asked;
        for (const QList<QVariant> &call : std::as_const(pages))
            asked.append(call.at(0).toInt());
        // Counted from page 5: first asks for 1, previous for 4, next for 6 and last for 10. A
        // click on the current page is reported too, as the 5 shows; whether to ignore it is up to
        // the owner.
        QCOMPARE(asked, (QList<int> { 1, 4, 6, 10, 7, 5, 10 }));
        // The bar never moves by itself: the owner sets the new values.
        QCOMPARE(bar.currentPage(), 5);

        // Disabled buttons do nothing.
        bar.setValues(1, 10, 100, 10);
        // Drops the seven requests from above, so that the zero below counts the disabled buttons
        // alone.
        pages.clear();
        QTest::mouseClick(shownButton(&bar, u"pagination_first"_s), Qt::LeftButton);
        QTest::mouseClick(shownButton(&bar, u"pagination_previous"_s), Qt::LeftButton);
        QCOMPARE(pages.count(), 0);

        auto *size = bar.findChild<QComboBox *>(u"pagination_page_size"_s);
        QCOMPARE(size->currentText(), u"10"_s);
        size->setFocus();
        QTest::keyClick(size, Qt::Key_Down);
        // This spy was not cleared, so the count of 1 also shows that the setValues() call above
        // did not report a change of page size. Only the user's choice does.
        QCOMPARE(sizes.count(), 1);
        QCOMPARE(sizes.at(0).at(0).toInt(), 25);
        // A new page size does not bring a page request with it. The owner decides which page to
        // show next.
        QCOMPARE(pages.count(), 0);
    }

    void pagingOptions()
    {
        // The options are handed over on construction: the label texts, the margins and the
        // choices of page size come from here, while setValues() brings in only the numbers.
        PaginationControls::Options options;
        options.showLabels = true;
        options.barInsets = QMargins(16, 16, 80, 16);
        options.itemsPerPageOptions = { 20, 40 };
        PaginationControls bar(options);
        bar.setValues(2, 3, 60, 20);
        QCOMPARE(bar.layout()->contentsMargins(), QMargins(16, 16, 80, 16));
        auto *size = bar.findChild<QComboBox *>(u"pagination_page_size"_s);
        QCOMPARE(size->count(), 2);
        QCOMPARE(size->itemText(1), u"40"_s);
        QCOMPARE(size->currentText(), u"20"_s);
        QCOMPARE(shownButton(&bar, u"pagination_first"_s)->text(), u"หน้าแรก"_s);
        QCOMPARE(shownButton(&bar, u"pagination_last"_s)->text(), u"หน้าสุดท้าย"_s);
        // A size that is not among the choices leaves the list without a selection.
        bar.setValues(1, 2, 60, 30);
        // 30 is neither 20 nor 40. The box must not fall back to one of them, as it would then
        // show a size that is not in use.
        QCOMPARE(size->currentIndex(), -1);
    }

    // Three states below each other in one picture: a middle page without labels, a first page
    // with labels, and a bar without items, whose row of buttons is hidden.
    void pagingScreenshot()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *plain = new PaginationControls;
        plain->setValues(5, 10, 95, 10);
        column->addWidget(plain);
        PaginationControls::Options options;
        options.showLabels = true;
        auto *labelled = new PaginationControls(options);
        labelled->setValues(1, 3, 23, 10);
        column->addWidget(labelled);
        auto *empty = new PaginationControls;
        empty->setValues(1, 0, 0, 10);
        column->addWidget(empty);
        window.resize(900, 320);
        window.show();
        // The window has to be on the screen and laid out before it is grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        saveScreenshot(&window, u"pagination_controls"_s);
    }

    // --- Full-screen menu

    void menuShowsOnlyTheRolesEntries_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("sections");
        const QStringList all { u"sales_section"_s, u"reports_section"_s, u"management_section"_s,
            u"inventory_section"_s, u"service_management_section"_s, u"settings_section"_s, u"user_guide_section"_s };
        // Reports, inventory and settings are missing because the catalogue has nothing in them
        // for a cashier. A section without visible entries is not listed.
        QTest::newRow("cashier") << u"cashier"_s
                                 << QStringList { u"sales_section"_s, u"management_section"_s,
                                        u"service_management_section"_s, u"user_guide_section"_s };
        QTest::newRow("manager") << u"manager"_s << all;
        QTest::newRow("admin") << u"admin"_s << all;
        QTest::newRow("supervisor") << u"supervisor"_s << QStringList();
        // A null role counts as guest, so this row and the guest row expect the same.
        QTest::newRow("no user") << QString() << QStringList();
        QTest::newRow("guest") << u"guest"_s << QStringList();
        QTest::newRow("wrong case") << u"Admin"_s << QStringList();
    }

    void menuShowsOnlyTheRolesEntries()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, sections);
        Shell shell;
        shell.nav.pushNamed(u"/products"_s);
        // The menu is opened on the page but covers the whole window, as the geometry check shows.
        // It deletes itself after closing, so the tests hold it in a QPointer and not in a plain
        // pointer.
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page(), contextFor(role));
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->geometry(), shell.window.rect());
        QCOMPARE(menu->listedSections(), sections);

        QStringList drawnSections;
        // listedSections() is what the menu says it lists; this collects the buttons that are
        // really drawn. Both have to agree with the table.
        for (QAbstractButton *button : shownButtons(menu, u"menu_section_"_s))
            drawnSections.append(button->property("sectionKey").toString());
        QCOMPARE(drawnSections, sections);

        for (const QString &section : sections) {
            // The button is looked up anew in each round, as a click may rebuild the panel and
            // hide the old buttons.
            QTest::mouseClick(shownButton(menu, u"menu_section_"_s + section), Qt::LeftButton);
            QCOMPARE(menu->selectedSection(), section);
            const QStringList drawn = routesOf(shownButtons(menu, u"menu_item_"_s));
            QVERIFY2(!drawn.isEmpty(), qPrintable(section));
            // The expected entries come from the catalogue with the same role and default
            // settings, so a new entry needs no change here. The test is about the menu drawing
            // what the catalogue says, in the same order.
            QCOMPARE(drawn, routesOf(MenuCatalogue::visibleTo(MenuCatalogue::itemsForSection(section, {}), role)));
            QCOMPARE(shownButton(menu, u"menu_section_"_s + section)->isChecked(), true);
        }
        if (sections.isEmpty()) {
            QLabel *empty = shownLabel(menu, u"menu_empty"_s);
            QVERIFY(empty);
            QCOMPARE(empty->text(), TranslationExtension::tr(u"no_menu_available"_s));
            QVERIFY(shownButtons(menu, u"menu_item_"_s).isEmpty());
        }
        menu->closeMenu();
        // Closing hides the menu first and deletes it later from the event loop, which QTRY_VERIFY
        // keeps running.
        QTRY_VERIFY(!menu);
    }

    void menuFollowsSettings()
    {
        Shell shell;
        shell.nav.pushNamed(u"/products"_s);
        MenuContext context = contextFor(u"admin"_s);
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page(), context);
        menu->selectSection(MenuCatalogue::inventorySection);
        QVERIFY(!routesOf(shownButtons(menu, u"menu_item_"_s)).contains(u"/countings"_s));
        context.settings.instantStockMode = false;
        // The new context reaches the open menu. The inventory section stays selected, so the
        // entries can be read again without another click.
        menu->setMenuContext(context);
        const QStringList routes = routesOf(shownButtons(menu, u"menu_item_"_s));
        // The two entries appear directly after /purchase-orders, in the place the catalogue gives
        // them, and not at the end of the list.
        QCOMPARE(routes.indexOf(u"/countings"_s), routes.indexOf(u"/purchase-orders"_s) + 1);
        QCOMPARE(routes.indexOf(u"/documents"_s), routes.indexOf(u"/purchase-orders"_s) + 2);
        menu->closeMenu();
    }

    void choosingTheShownRouteOnlyCloses()
    {
        Shell shell;
        shell.nav.pushNamed(u"/products"_s);
        shell.nav.pushNamed(u"/sales"_s);
        QWidget *salesPage = shell.page();
        const int generated = shell.generated;
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page(), contextFor(u"cashier"_s));
        QSignalSpy closed(menu.data(), &FullScreenMenuOverlay::closed);

        // Buttons are named after the title key, not the route: sales_history leads to /sales. The
        // sales section is open from the start, so no section has to be picked first.
        QTest::mouseClick(shownButton(menu, u"menu_item_sales_history"_s), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!menu->isVisible());
        QTRY_VERIFY(!menu);
        QCOMPARE(shell.nav.routeNames(), (QStringList { u"/products"_s, u"/sales"_s }));
        // Equal route names would not be enough, since replacing /sales by a new /sales leaves the
        // same list. The same page pointer and an unchanged counter show that no navigation took
        // place.
        QCOMPARE(shell.page(), salesPage);
        QCOMPARE(shell.generated, generated);
        QVERIFY(g_lines.contains(u"✅ Already on /sales, skipping navigation"_s));
    }

    void choosingAnotherRouteReplacesTheCurrentOne()
    {
        Shell shell;
        shell.nav.pushNamed(u"/products"_s);
        shell.nav.pushNamed(u"/sales"_s);
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page(), contextFor(u"cashier"_s));
        QTest::mouseClick(shownButton(menu, u"menu_section_management_section"_s), Qt::LeftButton);
        QTest::mouseClick(shownButton(menu, u"menu_item_customers"_s), Qt::LeftButton);
        QTRY_VERIFY(!menu);
        // Only the top route is replaced. /products stays below it, so going back from the new
        // screen does not lead to /sales.
        QCOMPARE(shell.nav.routeNames(), (QStringList { u"/products"_s, u"/customers"_s }));
        QCOMPARE(shell.nav.currentRouteName(), u"/customers"_s);
    }

    void barrierTapClosesPanelTapDoesNot()
    {
        Shell shell;
        shell.nav.pushNamed(u"/products"_s);
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page(), contextFor(u"admin"_s));
        auto *panel = menu->findChild<QWidget *>(u"menu_panel"_s);
        QVERIFY(panel);
        // The event goes straight to the overlay although the point lies over the panel, so the
        // overlay itself has to tell the two areas apart by position.
        QTest::mouseClick(menu, Qt::LeftButton, {}, panel->geometry().bottomRight() - QPoint(4, 4));
        // The same corner, this time sent to the panel. A press the panel ignores would travel up
        // to the overlay and must not close it there either.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->width() - 4, panel->height() - 4));
        QVERIFY(menu && !menu->isClosing());
        // Near the corner of the window, outside the panel.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!menu);

        menu = FullScreenMenuOverlay::show(shell.page(), contextFor(u"admin"_s));
        QTest::mouseClick(shownButton(menu, u"menu_close"_s), Qt::LeftButton);
        QTRY_VERIFY(!menu);
        QCOMPARE(shell.nav.routeNames(), QStringList { u"/products"_s });
    }

    void logoutFromMenuOpensOnlyLogin()
    {
        Shell shell;
        shell.nav.pushNamed(u"/products"_s);
        shell.nav.pushNamed(u"/sales"_s);
        LogoutProbe probe;
        QPointer<FullScreenMenuOverlay> menu
            = FullScreenMenuOverlay::show(shell.page(), contextFor(u"manager"_s, &probe));
        QTest::mouseClick(shownButton(menu, u"menu_logout"_s), Qt::LeftButton);
        // A second click while the first logout is still running must not start another one, so
        // the count stays at 1.
        QTest::mouseClick(shownButton(menu, u"menu_logout"_s), Qt::LeftButton);
        QCOMPARE(probe.calls, 1);
        // The menu stays open while the session ends.
        QVERIFY(!probe.finished);
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(shell.nav.routeNames(), (QStringList { u"/products"_s, u"/sales"_s }));

        // The whole stack of routes gives way to /login, so going back cannot reach a screen of
        // the ended session. By then the coroutine has finished with the probe, which is about to
        // go out of scope.
        QTRY_COMPARE(shell.nav.routeNames(), QStringList { u"/login"_s });
        QVERIFY(probe.finished);
        QTRY_VERIFY(!menu);
    }

    void lastSectionIsRemembered()
    {
        Shell shell;
        shell.nav.pushNamed(u"/products"_s);
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page(), contextFor(u"admin"_s));
        // Nothing has been stored yet, so the menu starts in the sales section.
        QCOMPARE(menu->selectedSection(), u"sales_section"_s);
        QTest::mouseClick(shownButton(menu, u"menu_section_inventory_section"_s), Qt::LeftButton);
        // The choice is stored with the click and not on closing, so it is kept however the menu
        // ends.
        QCOMPARE(
            PreferenceStore::string(u"last_selected_menu_section"_s), std::optional<QString>(u"inventory_section"_s));
        menu->closeMenu();
        QTRY_VERIFY(!menu);

        // Another user on the device: the section comes back although they may see nothing in it.
        menu = FullScreenMenuOverlay::show(shell.page(), contextFor(u"cashier"_s));
        QCOMPARE(menu->selectedSection(), u"inventory_section"_s);
        QVERIFY(!menu->listedSections().contains(u"inventory_section"_s));
        QVERIFY(!menu->listedSections().isEmpty());
        QVERIFY(shownLabel(menu, u"menu_empty"_s));
        QVERIFY(shownButtons(menu, u"menu_item_"_s).isEmpty());
        // The selected section is not among the listed ones, so no button may be drawn as chosen.
        for (QAbstractButton *section : shownButtons(menu, u"menu_section_"_s))
            QVERIFY(!section->isChecked());
        menu->closeMenu();
        QTRY_VERIFY(!menu);

        // A stored key that names no section highlights nothing until the user picks one.
        PreferenceStore::setValue(u"last_selected_menu_section"_s, u"bogus"_s);
        menu = FullScreenMenuOverlay::show(shell.page(), contextFor(u"admin"_s));
        QCOMPARE(menu->selectedSection(), u"bogus"_s);
        QVERIFY(shownLabel(menu, u"menu_empty"_s));
        for (QAbstractButton *section : shownButtons(menu, u"menu_section_"_s))
            QVERIFY(!section->isChecked());
        // Picking a listed section is enough to leave this state; the unknown key needs no repair
        // beforehand.
        QTest::mouseClick(shownButton(menu, u"menu_section_reports_section"_s), Qt::LeftButton);
        QVERIFY(!shownButtons(menu, u"menu_item_"_s).isEmpty());
        menu->closeMenu();
    }

    void menuReadsTheSharedContext()
    {
        QString role = u"cashier"_s;
        // The factory reads the variable each time it is called, so changing the role below is
        // like another user logging in. The menu is opened without a context of its own and has to
        // ask here.
        MenuContextSource::instance()->setFactory([&role] { return contextFor(role); });
        Shell shell;
        shell.nav.pushNamed(u"/products"_s);
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page());
        QVERIFY(!menu->listedSections().contains(u"reports_section"_s));
        role = u"admin"_s;
        // Changing the variable alone tells nobody. The notice makes the open menu ask again, and
        // it does so at once, as the check that follows does not wait.
        MenuContextSource::instance()->notifyChanged();
        QVERIFY(menu->listedSections().contains(u"reports_section"_s));
        menu->closeMenu();
    }

    void portraitLayoutAndScreenshots()
    {
        {
            // Each block has its own Shell, so one window is gone before the next one opens.
            Shell shell(QSize(1280, 800));
            shell.nav.pushNamed(u"/products"_s);
            QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page(), contextFor(u"admin"_s));
            QVERIFY(menu->isLandscape());
            QTest::mouseClick(shownButton(menu, u"menu_section_management_section"_s), Qt::LeftButton);
            QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
            saveScreenshot(&shell.window, u"full_screen_menu_landscape"_s);
            menu->closeMenu();
        }
        {
            Shell shell(QSize(720, 1100));
            shell.nav.pushNamed(u"/products"_s);
            QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page(), contextFor(u"cashier"_s));
            QVERIFY(!menu->isLandscape());
            QScrollArea *strip = nullptr;
            // The portrait layout puts the sections in a strip that scrolls sideways. It is
            // recognised by its permanent horizontal scroll bar, and hidden areas, which may
            // belong to an older layout, are passed over.
            for (QScrollArea *area : menu->findChildren<QScrollArea *>()) {
                if (area->isVisibleTo(menu) && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
                    strip = area;
            }
            QVERIFY(strip);
            QCOMPARE(shownButton(menu, u"menu_section_sales_section"_s)->size(), QSize(60, 60));
            QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
            saveScreenshot(&shell.window, u"full_screen_menu_portrait"_s);

            // Turning the window re-lays the menu out.
            shell.window.resize(1100, 720);
            // The new size reaches the menu through events, so the check has to wait for them.
            QTRY_VERIFY(menu->isLandscape());
            QCOMPARE(menu->geometry(), shell.window.rect());
            menu->closeMenu();
        }
        {
            Shell shell(QSize(1024, 700));
            shell.nav.pushNamed(u"/products"_s);
            QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(shell.page(), contextFor(QString()));
            QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
            saveScreenshot(&shell.window, u"full_screen_menu_guest"_s);
            menu->closeMenu();
        }
    }

    // --- Side drawer

    void drawerFollowsTheShift()
    {
        Shell shell(QSize(1024, 768));
        shell.nav.pushNamed(u"/products"_s);
        MenuContext context = contextFor(u"cashier"_s);
        context.userName = u"somchai"_s;
        context.terminalName = u"POS-1"_s;
        context.canOpenShift = true;
        // Owned by the page it is opened on and deleted with it, so the test does not delete it.
        auto *drawer = new AppDrawer(context, shell.page());
        QCOMPARE(drawer->objectName(), u"app_drawer"_s);
        drawer->openDrawer();
        // Only the end of the line is compared, as the text before the tag is not the subject
        // here.
        QVERIFY(std::any_of(g_lines.begin(), g_lines.end(),
            [](const QString &line) { return line.endsWith(u"[AppDrawer] canOpenShift: true, userRole: cashier"_s); }));

        QStringList sections;
        for (const MenuSection &section : drawer->shownSections())
            sections.append(section.key + u':' + QString::number(section.items.size()));
        // Of the bookings, only the tile whose route admits a cashier.
        QCOMPARE(sections,
            (QStringList { u"sales_section:4"_s, u"management_section:1"_s, u"service_management_section:1"_s }));
        QList<QAbstractButton *> rows = shownButtons(drawer, u"drawer_menu_"_s);
        QCOMPARE(rows.first()->objectName(), u"drawer_menu_shift_open"_s);
        QCOMPARE(rows.first()->property("route").toString(), u"/shift-open"_s);
        QCOMPARE(shownLabel(drawer, u"drawer_shift"_s)->text(), TranslationExtension::tr(u"no_shift_open"_s));
        QCOMPARE(shownLabel(drawer, u"drawer_terminal"_s)->text(),
            TranslationExtension::tr(u"terminal_name"_s) + u": POS-1"_s);
        QCOMPARE(shownLabel(drawer, u"drawer_user_name"_s)->text(), u"somchai"_s);

        context.currentShiftId = 42;
        context.canOpenShift = false;
        drawer->setMenuContext(context);
        // The drawer builds its rows again for the new context, so the list fetched earlier must
        // not be used any more.
        rows = shownButtons(drawer, u"drawer_menu_"_s);
        QCOMPARE(rows.first()->objectName(), u"drawer_menu_pos"_s);
        QCOMPARE(rows.first()->property("route").toString(), u"/pos"_s);
        const QString shift = shownLabel(drawer, u"drawer_shift"_s)->text();
        QCOMPARE(shift, TranslationExtension::tr(u"shift_at"_s, { { u"id"_s, u"42"_s } }));
        // The comparison above would also pass if both sides were the bare key or text with an
        // unfilled placeholder. This makes sure that the number really gets in.
        QVERIFY2(shift.endsWith(u"42"_s), qPrintable(shift));
    }

    void drawerWithoutEntries_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("supervisor") << u"supervisor"_s;
        QTest::newRow("no role") << QString();
    }

    void drawerWithoutEntries()
    {
        QFETCH(QString, role);
        Shell shell(QSize(1024, 768));
        shell.nav.pushNamed(u"/products"_s);
        auto *drawer = new AppDrawer(contextFor(role), shell.page());
        drawer->openDrawer();
        QVERIFY(drawer->shownSections().isEmpty());
        QVERIFY(shownButtons(drawer, u"drawer_menu_"_s).isEmpty());
        // The server settings and the logout do not depend on the role. Without them a user whose
        // role opens nothing would be stuck in the session.
        QVERIFY(shownButton(drawer, u"drawer_api_config"_s));
        QVERIFY(shownButton(drawer, u"drawer_logout"_s));
        // No user: the header falls back to the generic texts.
        QCOMPARE(shownLabel(drawer, u"drawer_user_name"_s)->text(), TranslationExtension::tr(u"user"_s));
        QCOMPARE(shownLabel(drawer, u"drawer_terminal"_s)->text(),
            TranslationExtension::tr(u"terminal_name"_s) + u": "_s + TranslationExtension::tr(u"unknown"_s));
    }

    void drawerEntryOnItsOwnScreenOnlyCloses()
    {
        Shell shell(QSize(1024, 768));
        shell.nav.pushNamed(u"/products"_s);
        shell.nav.pushNamed(u"/sales"_s);
        QWidget *salesPage = shell.page();
        MenuContext context = contextFor(u"cashier"_s);
        context.currentShiftId = 7;
        // Opened on the /sales page, so the row leading there has to be the one marked as
        // selected.
        QPointer<AppDrawer> drawer = new AppDrawer(context, salesPage);
        drawer->openDrawer();
        QVERIFY(drawer->isVisible());
        QAbstractButton *sales = shownButton(drawer, u"drawer_menu_sales_history"_s);
        QVERIFY(sales->property("selected").toBool());
        // Four sales entries, one for customers and one for the resource timer. The exact number
        // makes sure that the loop below really has other rows to look at.
        QCOMPARE(shownButtons(drawer, u"drawer_menu_"_s).size(), 6);
        for (QAbstractButton *row : shownButtons(drawer, u"drawer_menu_"_s)) {
            if (row != sales)
                QVERIFY(!row->property("selected").toBool());
        }
        auto *panel = testseam::named<QFrame>(drawer, u"Drawer"_s);
        QVERIFY(panel);
        QTRY_COMPARE(panel->pos(), QPoint(0, 0)); // the slide-in has ended
        saveScreenshot(&shell.window, u"app_drawer"_s);

        QSignalSpy closed(drawer.data(), &AppDrawer::closed);
        QTest::mouseClick(sales, Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        // Unlike the full-screen menu, a closed drawer is only hidden. The same object is opened
        // again further down.
        QVERIFY(!drawer->isVisible());
        QCOMPARE(shell.page(), salesPage);
        QCOMPARE(shell.nav.routeNames(), (QStringList { u"/products"_s, u"/sales"_s }));

        drawer->openDrawer();
        QTest::mouseClick(shownButton(drawer, u"drawer_menu_resource_timer"_s), Qt::LeftButton);
        // As in the menu, the new route replaces /sales and leaves /products below.
        QCOMPARE(shell.nav.routeNames(), (QStringList { u"/products"_s, u"/resource-timer"_s }));
        QTRY_VERIFY(!drawer); // went with its page
    }

    void drawerScrimClosesAndApiConfigOpens()
    {
        Shell shell(QSize(1024, 768));
        shell.nav.pushNamed(u"/products"_s);
        auto *drawer = new AppDrawer(contextFor(u"admin"_s), shell.page());
        drawer->openDrawer();
        auto *panel = testseam::named<QFrame>(drawer, u"Drawer"_s);
        QVERIFY(panel);
        // Waits for the slide-in to end. Until then the panel is not in its final place, and a
        // click aimed at a fixed point could miss the area it is meant for.
        QTRY_COMPARE(panel->geometry(), QRect(0, 0, AppDrawer::kPanelWidth, drawer->height()));
        // Ten pixels from the right edge, beyond the panel, which lies at the left.
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(drawer->width() - 10, 10));
        QVERIFY(!drawer->isOpen());

        drawer->openDrawer();
        QTest::mouseClick(shownButton(drawer, u"drawer_api_config"_s), Qt::LeftButton);
        QVERIFY(!drawer->isOpen());
        ApiConfigDialog *dialog = nullptr;
        // The dialog appears some time after the click. The search stands inside the condition so
        // that it is repeated on each try and leaves the pointer set once it succeeds.
        QTRY_VERIFY((dialog = shell.window.findChild<ApiConfigDialog *>()) != nullptr);
        QVERIFY(dialog->isVisible());
        dialog->close();
        // The dialog lies over the current screen and is not a route of its own.
        QCOMPARE(shell.nav.routeNames(), QStringList { u"/products"_s });
    }

    void drawerLogoutAsksFirst()
    {
        Shell shell(QSize(1024, 768));
        shell.nav.pushNamed(u"/products"_s);
        shell.nav.pushNamed(u"/customers"_s);
        LogoutProbe probe;
        QPointer<AppDrawer> drawer = new AppDrawer(contextFor(u"cashier"_s, &probe), shell.page());
        drawer->openDrawer();

        QTest::mouseClick(shownButton(drawer, u"drawer_logout"_s), Qt::LeftButton);
        QPointer<QDialog> dialog = testseam::named<QDialog>(&shell.window, u"logout_dialog"_s);
        QVERIFY(dialog && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"logout_cancel"_s), Qt::LeftButton);
        // The first dialog must be gone before the second is looked up, or the search by name
        // could return the old one.
        QTRY_VERIFY(!dialog);
        // One look would miss a logout that starts a little later, so the count has to stay at
        // zero for a while.
        QVERIFY(testsupport::holdsFor([&probe] { return probe.calls == 0; }, 100));
        QCOMPARE(shell.nav.routeNames(), (QStringList { u"/products"_s, u"/customers"_s }));
        QVERIFY(drawer);

        // The drawer is used again without being opened anew: cancelling returns to it as it was.
        QTest::mouseClick(shownButton(drawer, u"drawer_logout"_s), Qt::LeftButton);
        dialog = testseam::named<QDialog>(&shell.window, u"logout_dialog"_s);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"logout_confirm"_s), Qt::LeftButton);
        QCOMPARE(probe.calls, 1);
        // Confirming starts the logout at once, but the screens stay in place until it has ended.
        QCOMPARE(shell.nav.routeNames(), (QStringList { u"/products"_s, u"/customers"_s }));
        QTRY_COMPARE(shell.nav.routeNames(), QStringList { u"/login"_s });
        QVERIFY(probe.finished);
        // The drawer belongs to the /customers page and goes with it when /login replaces all
        // routes.
        QTRY_VERIFY(!drawer);
    }

private:
    std::unique_ptr<TranslationProvider> m_translations;
    // Held by pointer so that init() can create a new folder for each run and cleanup() can remove
    // it at a fixed point, after the database.
    std::unique_ptr<testsupport::TempDataFolder> m_folder;
};

// The widgets need a full QApplication, unlike the catalogue test, which does without a GUI.
QTEST_MAIN(TstMenus)
#include "tst_menus.moc"
