// The widget half of the thin framework: the page stack, the guard base, the snack bar and the
// dialog frame.
#include "../common/question_buttons.h"
#include "core/coro.h"
#include "core/ui/click_shield.h"
#include "core/ui/dialog_end.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/guard_widget.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "wait_for.h"
#include "widgets/charts/painted_chart.h"
#include "widgets/question_dialog.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using core::Navigator;
using core::RoutePage;
using core::RouteSettings;
using core::SnackBarHost;

namespace {

// A navigator over its own stack whose generator makes a labelled page per name; a name that
// starts with "!" gives a page without settings (as error pages are).
struct NavFixture
{
    NavFixture()
    {
        nav.setRouteGenerator([this](const RouteSettings &settings) -> RoutePage {
            auto *page = new QLabel(settings.name);
            page->setObjectName(settings.name);
            page->setProperty("arguments", settings.arguments);
            pages.append(page);
            if (settings.name.startsWith(u'!'))
                return RoutePage::withoutSettings(page);
            return page;
        });
    }

    QString stackText() const
    {
        QStringList names = nav.routeNames();
        for (QString &name : names) {
            if (name.isEmpty())
                name = u"-"_s;
        }
        return names.join(u'>');
    }

    int livePages() const
    {
        int count = 0;
        for (const QPointer<QWidget> &page : pages)
            count += page ? 1 : 0;
        return count;
    }

    QStackedWidget stack;
    Navigator nav { &stack };
    QList<QPointer<QWidget>> pages;
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Outcome
{
    bool done = false;
    QVariant result;
};

// A caller that opens a page and waits for what it hands back.
QCoro::Task<void> awaitPage(Navigator *nav, QString name, std::shared_ptr<Outcome> outcome)
{
    QVariant result = co_await nav->pushNamedForResult(name);
    outcome->result = result;
    outcome->done = true;
}

struct DialogOutcome
{
    bool done = false;
    std::optional<int> result;
};

// A caller that waits for a dialog's end; `token` lives in its frame, so it is released only
// when the frame is.
QCoro::Task<void> awaitDialog(
    QPointer<QDialog> dialog, std::shared_ptr<int> token, std::shared_ptr<DialogOutcome> outcome)
{
    outcome->result = co_await core::dialogEnd(dialog);
    outcome->done = true;
    Q_UNUSED(token);
}

struct QuestionOutcome
{
    bool done = false;
    bool yes = false;
};

// A caller that asks `question` over `parent` and keeps its answer.
QCoro::Task<void> awaitQuestion(
    QWidget *parent, questionkit::Question question, std::shared_ptr<QuestionOutcome> outcome)
{
    const bool yes = co_await questionkit::ask(parent, std::move(question));
    outcome->yes = yes;
    outcome->done = true;
}

// A chart with a tip over its left half only.
class LeftHalfTipChart final : public PaintedChart
{
public:
    QString tipAt(const QPoint &place) const override { return place.x() < width() / 2 ? u"left half"_s : QString(); }
};

void movePointer(QWidget *widget, QPoint place)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(place), QPointF(widget->mapToGlobal(place)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

class TestCoreUi final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stackOperations_data();
    void stackOperations();
    void signalsOfPops();
    void generatorWithoutPage();
    void popResult_data();
    void popResult();
    void navigationFromPageButton_data();
    void navigationFromPageButton();
    void navigatorOfPage();
    void repeatedClickStaysOffTheNewPage_data();
    void repeatedClickStaysOffTheNewPage();
    void repeatedClickStaysOffThePageBehindADialog();
    void guardSwapsWhatItShows();
    void afterFrameRunsLaterAndOnlyWithContext();
    void dialogEndEndsOnFinishOrDestruction_data();
    void dialogEndEndsOnFinishOrDestruction();
    void questionAnswersYesOnlyForItsConfirmButton_data();
    void questionAnswersYesOnlyForItsConfirmButton();

    void snackBarQueues();
    void snackBarMessagesOfPages();
    void snackBarFollowsWindow();
    void snackBarAction();
    void snackBarOf();

    void dialogFrameHeaderShapes();
    void dialogFrameWithoutHeader();

    void chartTipFollowsPointer();
};

// Each step is "op" or "op:name" or "op:name:keep"; after it the stack must read as given
// (bottom to top, "-" for an unnamed page).
void TestCoreUi::stackOperations_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("stacks");

    QTest::newRow("push, replace, pop down to the last page")
        << QStringList { u"push:/pos"_s, u"push:/products"_s, u"push:/sales"_s, u"pop"_s, u"replace:/customers"_s,
               u"pop"_s, u"pop=false"_s, u"pop=false"_s }
        << QStringList { u"/pos"_s, u"/pos>/products"_s, u"/pos>/products>/sales"_s, u"/pos>/products"_s,
               u"/pos>/customers"_s, u"/pos"_s, u"/pos"_s, u"/pos"_s };
    QTest::newRow("pop on an empty stack") << QStringList { u"pop=false"_s } << QStringList { QString() };
    QTest::newRow("replace on an empty stack pushes")
        << QStringList { u"replace:/login"_s } << QStringList { u"/login"_s };
    QTest::newRow("replace keeps the pages below") << QStringList { u"push:/"_s, u"push:/404"_s,
        u"replace:/products"_s } << QStringList { u"/"_s, u"/>/404"_s, u"/>/products"_s };
    QTest::newRow("remove all and push") << QStringList {
        u"push:/pos"_s, u"push:/sales"_s, u"push:/debts"_s, u"removeAll:/login"_s, u"pop=false"_s
    } << QStringList { u"/pos"_s, u"/pos>/sales"_s, u"/pos>/sales>/debts"_s, u"/login"_s, u"/login"_s };
    QTest::newRow("push and remove until a named route") << QStringList { u"push:/pos"_s, u"push:/a"_s, u"push:/b"_s,
        u"pushUntil:/c:/pos"_s } << QStringList { u"/pos"_s, u"/pos>/a"_s, u"/pos>/a>/b"_s, u"/pos>/c"_s };
    QTest::newRow("push and remove until a name not on the stack removes all") << QStringList { u"push:/a"_s,
        u"push:/b"_s, u"pushUntil:/c:/none"_s } << QStringList { u"/a"_s, u"/a>/b"_s, u"/c"_s };
    QTest::newRow("push and remove until the top keeps everything") << QStringList { u"push:/a"_s, u"push:/b"_s,
        u"pushUntil:/c:/b"_s } << QStringList { u"/a"_s, u"/a>/b"_s, u"/a>/b>/c"_s };
    QTest::newRow("pop until a named route")
        << QStringList { u"push:/pos"_s, u"push:/a"_s, u"push:/b"_s, u"push:/c"_s, u"popUntil:/a"_s }
        << QStringList { u"/pos"_s, u"/pos>/a"_s, u"/pos>/a>/b"_s, u"/pos>/a>/b>/c"_s, u"/pos>/a"_s };
    QTest::newRow("pop until stops at the last page") << QStringList { u"push:/pos"_s, u"push:/a"_s,
        u"popUntil:/none"_s } << QStringList { u"/pos"_s, u"/pos>/a"_s, u"/pos"_s };
    QTest::newRow("pop until the top pops nothing") << QStringList { u"push:/a"_s, u"push:/a"_s, u"popUntil:/a"_s }
                                                    << QStringList { u"/a"_s, u"/a>/a"_s, u"/a>/a"_s };
    QTest::newRow("pages without settings have no name") << QStringList { u"push:/pos"_s, u"push:!error"_s,
        u"popUntil:/pos"_s, u"replace:!error"_s } << QStringList { u"/pos"_s, u"/pos>-"_s, u"/pos"_s, u"-"_s };
    QTest::newRow("a page pushed directly") << QStringList { u"push:/pos"_s, u"widget:/dialog"_s, u"pop"_s }
                                            << QStringList { u"/pos"_s, u"/pos>/dialog"_s, u"/pos"_s };
}

void TestCoreUi::stackOperations()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, stacks);
    QCOMPARE(steps.size(), stacks.size());

    NavFixture f;
    QSignalSpy changed(&f.nav, &Navigator::routeChanged);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QStringList parts = steps.at(i).split(u':');
        const QString op = parts.at(0);
        const QString name = parts.value(1);
        const qsizetype signalsBefore = changed.size();
        bool expectChange = true;
        if (op == u"push")
            QVERIFY(f.nav.pushNamed(name, i));
        else if (op == u"replace")
            QVERIFY(f.nav.pushReplacementNamed(name, i));
        else if (op == u"removeAll")
            QVERIFY(f.nav.removeAllAndPush(name, i));
        else if (op == u"pushUntil")
            QVERIFY(f.nav.pushNamedAndRemoveUntil(name, Navigator::withName(parts.value(2)), i));
        else if (op == u"widget") {
            auto *page = new QLabel(name);
            f.pages.append(page);
            QCOMPARE(f.nav.push(page, RouteSettings { name, {} }), page);
        } else if (op == u"pop")
            QVERIFY(f.nav.pop());
        else if (op == u"pop=false") {
            QVERIFY(!f.nav.pop());
            expectChange = false;
        } else if (op == u"popUntil") {
            const int before = f.nav.depth();
            f.nav.popUntil(Navigator::withName(name));
            expectChange = f.nav.depth() != before;
        } else
            QFAIL("unknown step");

        const QString where = u"after step %1 (%2)"_s.arg(i).arg(steps.at(i));
        QVERIFY2(f.stackText() == stacks.at(i), qPrintable(where + u": "_s + f.stackText()));
        QCOMPARE(f.nav.depth(), f.nav.routeNames().size());
        QCOMPARE(f.nav.canPop(), f.nav.depth() > 1);
        QCOMPARE(f.nav.currentRouteName(), f.nav.routeNames().value(f.nav.depth() - 1));
        QCOMPARE(f.stack.count(), f.nav.depth());
        QCOMPARE(f.stack.currentWidget(), f.nav.currentPage());
        const bool generated = op == u"push" || op == u"replace" || op == u"removeAll" || op == u"pushUntil";
        if (generated) // the generator saw the step's arguments
            QCOMPARE(f.nav.currentPage()->property("arguments"), QVariant(i));
        QCOMPARE(changed.size(), signalsBefore + (expectChange ? 1 : 0));
        if (expectChange)
            QCOMPARE(changed.last().at(0).toString(), f.nav.currentRouteName());
    }

    // Every page that left the stack is deleted once the event loop gets to it, and no other.
    flushDeletes();
    QCOMPARE(f.livePages(), f.nav.depth());
    for (const QPointer<QWidget> &page : std::as_const(f.pages)) {
        if (page)
            QVERIFY(f.stack.indexOf(page) >= 0);
    }
}

void TestCoreUi::signalsOfPops()
{
    NavFixture f;
    f.nav.pushNamed(u"/pos"_s);
    f.nav.pushNamed(u"/a"_s);
    f.nav.pushNamed(u"/b"_s);
    f.nav.pushNamed(u"/c"_s);
    QSignalSpy popped(&f.nav, &Navigator::routePopped);
    QSignalSpy changed(&f.nav, &Navigator::routeChanged);

    QVERIFY(f.nav.pop(u"picked"_s));
    QCOMPARE(popped.size(), 1);
    QCOMPARE(popped.at(0).at(0).toString(), u"/c"_s);
    QCOMPARE(popped.at(0).at(1), QVariant(u"picked"_s));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), u"/b"_s);

    f.nav.popUntil(Navigator::withName(u"/pos"_s));
    QCOMPARE(popped.size(), 3);
    QCOMPARE(popped.at(1).at(0).toString(), u"/b"_s);
    QCOMPARE(popped.at(2).at(0).toString(), u"/a"_s);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toString(), u"/pos"_s);

    // Replacing is not popping.
    f.nav.pushReplacementNamed(u"/login"_s);
    QCOMPARE(popped.size(), 3);
    QVERIFY(!f.nav.pop());
    QCOMPARE(popped.size(), 3);
}

void TestCoreUi::generatorWithoutPage()
{
    QStackedWidget stack;
    Navigator nav(&stack);
    QCOMPARE(nav.pushNamed(u"/pos"_s), nullptr); // no generator yet
    nav.setRouteGenerator([](const RouteSettings &s) -> RoutePage { return s.name == u"/pos" ? new QLabel : nullptr; });
    QVERIFY(nav.pushNamed(u"/pos"_s));
    QSignalSpy changed(&nav, &Navigator::routeChanged);
    QCOMPARE(nav.pushReplacementNamed(u"/nothing"_s), nullptr);
    QCOMPARE(nav.removeAllAndPush(u"/nothing"_s), nullptr);
    QCOMPARE(nav.routeNames(), QStringList { u"/pos"_s });
    QCOMPARE(changed.size(), 0);
}

void TestCoreUi::popResult_data()
{
    QTest::addColumn<QString>("howItLeaves");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("popped with a result") << u"pop"_s << QVariant(42);
    QTest::newRow("popped while its push was being announced") << u"popAtOnce"_s << QVariant(7);
    QTest::newRow("popped by popUntil") << u"popUntil"_s << QVariant();
    QTest::newRow("replaced") << u"replace"_s << QVariant();
    QTest::newRow("removed with all others") << u"removeAll"_s << QVariant();
    QTest::newRow("page deleted elsewhere") << u"deleted"_s << QVariant();
    QTest::newRow("navigator went away") << u"navigatorGone"_s << QVariant();
}

void TestCoreUi::popResult()
{
    QFETCH(QString, howItLeaves);
    QFETCH(QVariant, expected);

    auto f = std::make_unique<NavFixture>();
    f->nav.pushNamed(u"/pos"_s);
    if (howItLeaves == u"popAtOnce") {
        connect(&f->nav, &Navigator::routeChanged, &f->nav, [nav = &f->nav](const QString &name) {
            if (name == u"/pick")
                nav->pop(7);
        });
    }
    auto outcome = std::make_shared<Outcome>();
    QCoro::Task<void> task = awaitPage(&f->nav, u"/pick"_s, outcome);

    if (howItLeaves != u"popAtOnce") {
        QCOMPARE(f->nav.currentRouteName(), u"/pick"_s); // pushed before the first suspension
        testsupport::deliverQueued();
        QVERIFY(!outcome->done);
    }

    if (howItLeaves == u"pop")
        QVERIFY(f->nav.pop(42));
    else if (howItLeaves == u"popUntil")
        f->nav.popUntil(Navigator::withName(u"/pos"_s));
    else if (howItLeaves == u"replace")
        f->nav.pushReplacementNamed(u"/other"_s);
    else if (howItLeaves == u"removeAll")
        f->nav.removeAllAndPush(u"/login"_s);
    else if (howItLeaves == u"deleted") {
        delete f->nav.currentPage();
        QCOMPARE(f->nav.currentRouteName(), u"/pos"_s);
        f->nav.pushNamed(u"/next"_s); // the navigator notices on its next change
    } else if (howItLeaves == u"navigatorGone")
        f.reset();

    QTRY_VERIFY(task.isReady());
    QVERIFY(outcome->done);
    QCOMPARE(outcome->result, expected);
    if (f)
        QVERIFY(f->nav.currentRouteName() != u"/pick");
}

// A page's own button navigates away from that page; the page must survive its slot.
void TestCoreUi::navigationFromPageButton_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("stackAfter");

    QTest::newRow("back") << u"pop"_s << QStringList { u"/pos"_s };
    QTest::newRow("replace") << u"replace"_s << QStringList { u"/pos"_s, u"/next"_s };
    QTest::newRow("home, removing every other page") << u"home"_s << QStringList { u"/pos"_s };
}

void TestCoreUi::navigationFromPageButton()
{
    QFETCH(QString, action);
    QFETCH(QStringList, stackAfter);

    QStackedWidget stack;
    Navigator nav(&stack);
    nav.setRouteGenerator([&nav, action](const RouteSettings &settings) -> RoutePage {
        auto *page = new QWidget;
        auto *button = new QPushButton(u"go"_s, page);
        button->setObjectName(u"go"_s);
        QObject::connect(button, &QPushButton::clicked, page, [&nav, action, page] {
            if (action == u"pop")
                nav.pop();
            else if (action == u"replace")
                nav.pushReplacementNamed(u"/next"_s);
            else
                nav.removeAllAndPush(u"/pos"_s);
            // Still inside the page's slot: the page must not be gone yet.
            page->setProperty("handled", true);
        });
        Q_UNUSED(settings);
        return page;
    });
    stack.resize(400, 300);
    stack.show();
    nav.pushNamed(u"/pos"_s);
    QPointer<QWidget> page = nav.pushNamed(u"/detail"_s);
    QVERIFY(QTest::qWaitForWindowExposed(&stack));

    auto *button = page->findChild<QPushButton *>(u"go"_s);
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(nav.routeNames(), stackAfter);
    QVERIFY(page);
    QVERIFY(page->property("handled").toBool());
    QVERIFY(nav.currentPage() != page.data());
    QTRY_VERIFY(page.isNull());
    QCOMPARE(stack.currentWidget(), nav.currentPage());
}

namespace {

// A double-click interval long enough that a loaded machine's delays never make a test's double
// click two clicks; the input's timestamps, not the clock, say how far apart two presses are.
struct LongDoubleClickInterval
{
    LongDoubleClickInterval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(10000); }
    ~LongDoubleClickInterval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_was); }
    Q_DISABLE_COPY_MOVE(LongDoubleClickInterval)

    const int m_was = QGuiApplication::styleHints()->mouseDoubleClickInterval();
};

// The next click comes `after` ms after the last one in the input's time (a click of QTest
// otherwise comes 500 ms after the one before, so that it never makes a double click).
void nextClickAfter(int after)
{
    QTest::lastMouseTimestamp += after - QTest::mouseDoubleClickInterval;
}

} // namespace

// A click that opens a page, then a second click: at the same place within the double-click
// interval it is the double click's second half and presses nothing; elsewhere, or later, it is a
// click of its own.
void TestCoreUi::repeatedClickStaysOffTheNewPage_data()
{
    QTest::addColumn<bool>("samePlace");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("pressed");

    QTest::newRow("repeat at once") << true << 50 << 0;
    QTest::newRow("elsewhere at once") << false << 50 << 1;
    QTest::newRow("same place later") << true << 10001 << 1;
}

void TestCoreUi::repeatedClickStaysOffTheNewPage()
{
    QFETCH(bool, samePlace);
    QFETCH(int, after);
    QFETCH(int, pressed);

    const LongDoubleClickInterval interval;
    QStackedWidget stack;
    stack.resize(300, 200);
    Navigator nav(&stack);
    auto *open = new QPushButton(u"open"_s);
    auto *detail = new QWidget;
    auto *remove = new QPushButton(u"delete"_s, detail);
    remove->setGeometry(100, 50, 100, 100); // under the middle, where the first click was
    auto *other = new QPushButton(u"other"_s, detail);
    other->setGeometry(0, 0, 60, 40);
    nav.setRouteGenerator([&](const RouteSettings &s) -> RoutePage { return s.name == u"/list" ? open : detail; });
    nav.pushNamed(u"/list"_s);
    stack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stack));
    connect(open, &QPushButton::clicked, &nav, [&nav] { nav.pushNamed(u"/detail"_s); });
    QSignalSpy removed(remove, &QPushButton::clicked);
    QSignalSpy otherPressed(other, &QPushButton::clicked);

    QTest::mouseClick(stack.windowHandle(), Qt::LeftButton, {}, stack.rect().center());
    QCOMPARE(nav.currentPage(), detail);
    QVERIFY(core::ClickShield::instance().isArmed());
    const QPoint second = samePlace ? stack.rect().center() : other->geometry().center();
    nextClickAfter(after);
    QTest::mouseClick(stack.windowHandle(), Qt::LeftButton, {}, second);
    QCOMPARE(removed.size() + otherPressed.size(), pressed);

    // Whatever the second click met, the watch is over: the next one is a click of its own.
    QVERIFY(!core::ClickShield::instance().isArmed());
    nextClickAfter(50);
    QTest::mouseClick(stack.windowHandle(), Qt::LeftButton, {}, stack.rect().center());
    QCOMPARE(removed.size() + otherPressed.size(), pressed + 1);
}

// A dialog's button that closes it: the second half of a double click on it does not press the
// page that was behind the dialog.
void TestCoreUi::repeatedClickStaysOffThePageBehindADialog()
{
    const LongDoubleClickInterval interval;
    QWidget window;
    window.resize(300, 200);
    auto *behind = new QPushButton(u"delete"_s, &window);
    behind->setGeometry(window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy pressed(behind, &QPushButton::clicked);

    auto *dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *ok = new QPushButton(u"OK"_s, dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->move(window.mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(window.rect().contains(window.mapFromGlobal(ok->mapToGlobal(ok->rect().center()))));
    const QPoint where = ok->mapToGlobal(ok->rect().center());

    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(!dialog->isVisible());
    nextClickAfter(50);
    QTest::mouseClick(behind, Qt::LeftButton, {}, behind->mapFromGlobal(where));
    QCOMPARE(pressed.size(), 0);
    nextClickAfter(50);
    QTest::mouseClick(behind, Qt::LeftButton, {}, behind->mapFromGlobal(where));
    QCOMPARE(pressed.size(), 1);
}

void TestCoreUi::navigatorOfPage()
{
    NavFixture f;
    auto *page = new core::GuardWidget(new QLabel(u"inner"_s));
    page->showPage();
    f.nav.push(page, RouteSettings { u"/pos"_s, {} });
    QCOMPARE(Navigator::of(page->page()), &f.nav);
    QCOMPARE(Navigator::of(&f.stack), &f.nav);

    QStackedWidget unmanaged;
    auto *elsewhere = new QLabel;
    unmanaged.addWidget(elsewhere);
    QCOMPARE(Navigator::of(elsewhere), nullptr);
    QCOMPARE(Navigator::of(nullptr), nullptr);

    // A navigator with a stack of its own deletes it, pages included.
    auto own = std::make_unique<Navigator>();
    QPointer<QStackedWidget> ownStack = own->stack();
    QPointer<QWidget> ownPage = own->push(new QLabel, RouteSettings { u"/a"_s, {} });
    own.reset();
    QVERIFY(ownStack.isNull());
    QVERIFY(ownPage.isNull());
}

void TestCoreUi::guardSwapsWhatItShows()
{
    QPointer<QLabel> screen = new QLabel(u"screen"_s);
    core::GuardWidget guard(screen);
    guard.resize(300, 200);
    guard.show();
    QCOMPARE(screen->parentWidget(), &guard);
    QVERIFY(!screen->isVisible());
    QCOMPARE(guard.currentChild(), nullptr);

    QPointer<QLabel> progress = new QLabel(u"progress"_s);
    guard.showChild(progress);
    QCOMPARE(guard.currentChild(), progress.data());
    QVERIFY(progress->isVisible());

    QPointer<QLabel> login = new QLabel(u"login"_s);
    guard.showChild(login);
    guard.showChild(login); // showing the shown one again changes nothing
    QVERIFY(login->isVisible());
    QTRY_VERIFY(progress.isNull()); // a replaced stand-in is released

    guard.showPage();
    QCOMPARE(guard.currentChild(), screen.data());
    QVERIFY(screen->isVisible());
    QTRY_VERIFY(login.isNull());

    guard.showChild(new QLabel(u"progress again"_s));
    QVERIFY(!screen->isVisible());
    flushDeletes();
    QVERIFY(screen); // the wrapped page is kept while hidden
    guard.showPage();
    QVERIFY(screen->isVisible());
}

void TestCoreUi::afterFrameRunsLaterAndOnlyWithContext()
{
    int runs = 0;
    QObject context;
    core::afterFrame(&context, [&runs] { ++runs; });
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);

    auto gone = std::make_unique<QObject>();
    core::afterFrame(gone.get(), [&runs] { ++runs; });
    gone.reset();
    testsupport::deliverQueued();
    QCOMPARE(runs, 1);
}

void TestCoreUi::dialogEndEndsOnFinishOrDestruction_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<std::optional<int>>("result");
    QTest::newRow("accepted") << u"accept"_s << std::optional<int>(QDialog::Accepted);
    QTest::newRow("rejected") << u"reject"_s << std::optional<int>(QDialog::Rejected);
    QTest::newRow("closed with another code") << u"done"_s << std::optional<int>(7);
    QTest::newRow("its window closes first") << u"parent"_s << std::optional<int>();
    QTest::newRow("deleted unanswered") << u"delete"_s << std::optional<int>();
    QTest::newRow("deleted on closing") << u"closeDeletes"_s << std::optional<int>(QDialog::Rejected);
    QTest::newRow("gone before the wait") << u"gone"_s << std::optional<int>();
}

void TestCoreUi::dialogEndEndsOnFinishOrDestruction()
{
    QFETCH(QString, end);
    QFETCH(std::optional<int>, result);
    auto window = std::make_unique<QWidget>();
    window->show();
    QPointer<QDialog> dialog = new QDialog(window.get());
    if (end == u"closeDeletes")
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    if (end == u"gone")
        delete dialog.data();

    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> frame = token;
    auto outcome = std::make_shared<DialogOutcome>();
    core::runDetached(awaitDialog(dialog, std::move(token), outcome), u"test"_s);
    if (end != u"gone")
        QVERIFY(!outcome->done);

    if (end == u"accept")
        dialog->accept();
    else if (end == u"reject" || end == u"closeDeletes")
        dialog->reject();
    else if (end == u"done")
        dialog->done(7);
    else if (end == u"parent")
        window.reset();
    else if (end == u"delete")
        delete dialog.data();

    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->result, result);
    QVERIFY(frame.expired()); // the waiting frame has ended and freed what it held
    if (end == u"closeDeletes")
        QTRY_VERIFY(!dialog);
}

void TestCoreUi::questionAnswersYesOnlyForItsConfirmButton_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("yes");
    QTest::newRow("confirm button") << u"confirm"_s << true;
    QTest::newRow("cancel button") << u"cancel"_s << false;
    QTest::newRow("Escape") << u"escape"_s << false;
    QTest::newRow("its window closes first") << u"window"_s << false;
}

void TestCoreUi::questionAnswersYesOnlyForItsConfirmButton()
{
    QFETCH(QString, end);
    QFETCH(bool, yes);
    auto window = std::make_unique<QWidget>();
    auto *page = new QWidget(window.get());
    window->show();
    auto outcome = std::make_shared<QuestionOutcome>();
    const questionkit::Question question = questionkit::confirmDelete(u"testQuestion"_s, u"ลบหรือไม่?"_s);
    core::runDetached(awaitQuestion(page, question, outcome), u"test"_s);

    QPointer<QuestionDialog> dialog = window->findChild<QuestionDialog *>(u"testQuestion"_s);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), window.get()); // over the window, not the page asking
    QCOMPARE(dialog->findChild<QLabel *>(u"dialogText"_s)->text(), u"ลบหรือไม่?"_s);
    QVERIFY(!outcome->done);
    if (end == u"confirm")
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    else if (end == u"cancel")
        QTest::mouseClick(testseam::cancelOf(dialog), Qt::LeftButton);
    else if (end == u"escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (end == u"window")
        window.reset();

    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->yes, yes);
    QTRY_VERIFY(!dialog); // deleted once its answer was read
}

void TestCoreUi::snackBarQueues()
{
    QWidget window;
    window.resize(800, 600);
    auto *host = new SnackBarHost(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!host->isShowing());
    QCOMPARE(host->currentText(), QString());
    QSignalSpy seen(host, &SnackBarHost::messageShown);

    host->show(u"บันทึกสำเร็จ"_s, SnackBarHost::Kind::Success, 60000);
    QVERIFY(host->isShowing());
    QVERIFY(host->isVisible());
    QCOMPARE(host->currentText(), u"บันทึกสำเร็จ"_s);
    QCOMPARE(host->currentKind(), SnackBarHost::Kind::Success);
    QVERIFY(!host->actionButton()->isVisible());

    // A new message waits for the shown one; hiding the shown one brings it up with its own
    // duration, and the bar hides once nothing is left.
    host->show(u"Login failed. Please try again."_s, SnackBarHost::Kind::Error, 80);
    QCOMPARE(host->currentText(), u"บันทึกสำเร็จ"_s);
    QCOMPARE(host->waitingCount(), 1);
    host->dismiss();
    QCOMPARE(host->currentText(), u"Login failed. Please try again."_s);
    QCOMPARE(host->currentKind(), SnackBarHost::Kind::Error);
    QTRY_VERIFY(!host->isShowing());
    QVERIFY(!host->isVisible());
    QCOMPARE(host->currentText(), QString());

    // Each message keeps its own duration: a short one is not stretched by the long one behind it,
    // and the long one is not cut short by the short one's timer.
    host->show(u"first"_s, SnackBarHost::Kind::Warning, 50);
    host->show(u"second"_s, SnackBarHost::Kind::Info, 60000);
    QTRY_COMPARE(host->currentText(), u"second"_s);
    QVERIFY(testsupport::holdsFor([host] { return host->isShowing() && host->currentText() == u"second"; }, 200));

    host->dismiss();
    QVERIFY(!host->isShowing());
    QVERIFY(!host->isVisible());
    QStringList order;
    for (const QList<QVariant> &shown : std::as_const(seen))
        order.append(shown.at(0).toString());
    QCOMPARE(order, QStringList({ u"บันทึกสำเร็จ"_s, u"Login failed. Please try again."_s, u"first"_s, u"second"_s }));
}

void TestCoreUi::snackBarMessagesOfPages()
{
    QWidget window;
    window.resize(800, 600);
    auto *layout = new QVBoxLayout(&window);
    NavFixture f;
    layout->addWidget(&f.stack);
    auto *host = new SnackBarHost(&window);
    host->follow(&f.nav);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    f.nav.pushNamed(u"/list"_s);
    QWidget *form = f.nav.pushNamed(u"/form"_s);
    auto *field = new QLabel(form);
    // A form's warning, then its success, and the form closes: both are read, in order, on the
    // list it returns to.
    core::showSnack(field, u"warning"_s, SnackBarHost::Kind::Warning, 60000);
    core::showSnack(form, u"saved"_s, SnackBarHost::Kind::Success, 60000);
    QVERIFY(f.nav.pop(true));
    QTRY_VERIFY(f.livePages() == 1);
    QCOMPARE(host->currentText(), u"warning"_s);
    host->dismiss();
    QCOMPARE(host->currentText(), u"saved"_s);

    // A page replaced hands its waiting messages to the page in its place (a success told just
    // before leaving is read there); one destroyed behind the navigator's back takes them along.
    QWidget *detail = f.nav.pushNamed(u"/detail"_s);
    core::showSnack(detail, u"of the replaced page"_s);
    host->show(u"of the window"_s);
    QWidget *other = f.nav.pushReplacementNamed(u"/other"_s);
    QTRY_VERIFY(f.livePages() == 2);
    core::showSnack(other, u"of the page shown"_s);
    auto *stray = f.nav.pushNamed(u"/stray"_s);
    core::showSnack(stray, u"of a destroyed page"_s);
    delete stray;
    QCOMPARE(host->waitingCount(), 4);
    for (const QString &next : { u"of the replaced page"_s, u"of the window"_s, u"of the page shown"_s }) {
        host->dismiss();
        QCOMPARE(host->currentText(), next);
    }
    host->dismiss();
    QVERIFY(!host->isShowing());
    QCOMPARE(host->waitingCount(), 0);

    // Nothing at all from a widget that has gone before telling.
    core::showSnack(nullptr, u"from nobody"_s);
    QVERIFY(!host->isShowing());
    layout->removeWidget(&f.stack);
    f.stack.setParent(nullptr);
}

void TestCoreUi::snackBarFollowsWindow()
{
    QWidget window;
    window.resize(1000, 700);
    auto *host = new SnackBarHost(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    host->show(u"message"_s, SnackBarHost::Kind::Info, 0);

    const QRect wide = host->geometry();
    QVERIFY(window.rect().contains(wide));
    QVERIFY(wide.height() > 0);
    QCOMPARE(wide.center().x(), window.rect().center().x());
    QVERIFY(wide.bottom() > window.height() * 3 / 4);

    window.resize(300, 400);
    QTRY_COMPARE(window.size(), QSize(300, 400));
    const QRect narrow = host->geometry();
    QVERIFY(window.rect().contains(narrow));
    QVERIFY(narrow.width() < wide.width());
    QVERIFY(narrow.bottom() > window.height() * 3 / 4);

    // A page added to the window later does not cover the bar.
    auto *late = new QLabel(u"late"_s, &window);
    late->setGeometry(window.rect());
    late->show();
    QTRY_COMPARE(window.children().last(), host);
    QVERIFY(host->isVisible());
}

void TestCoreUi::snackBarAction()
{
    QWidget window;
    window.resize(600, 400);
    auto *host = new SnackBarHost(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    int cleared = 0;
    host->show(
        u"Login failed. Please try again."_s, SnackBarHost::Kind::Error, 0, u"ตกลง"_s, [&cleared] { ++cleared; });
    QCOMPARE(host->currentActionLabel(), u"ตกลง"_s);
    QVERIFY(host->actionButton()->isVisible());
    QVERIFY(testsupport::holdsFor(
        [host] { return host->isShowing(); }, 200)); // no duration: stays until replaced or pressed

    QTest::mouseClick(host->actionButton(), Qt::LeftButton);
    QCOMPARE(cleared, 1);
    QVERIFY(!host->isShowing());

    // An action that shows the next message leaves that message up.
    host->show(u"first"_s, SnackBarHost::Kind::Error, 0, u"ตกลง"_s,
        [host] { host->show(u"next"_s, SnackBarHost::Kind::Info, 0); });
    host->actionButton()->click();
    QVERIFY(host->isShowing());
    QCOMPARE(host->currentText(), u"next"_s);
    QVERIFY(!host->actionButton()->isVisible());

    // A message waiting behind one with an action comes up without that action.
    host->dismiss();
    host->show(u"with action"_s, SnackBarHost::Kind::Error, 0, u"ตกลง"_s, [&cleared] { ++cleared; });
    host->show(u"without"_s, SnackBarHost::Kind::Info, 0);
    host->actionButton()->click();
    QCOMPARE(cleared, 2);
    QCOMPARE(host->currentText(), u"without"_s);
    QVERIFY(!host->actionButton()->isVisible());
}

void TestCoreUi::snackBarOf()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new QWidget;
    layout->addWidget(panel);
    auto *deep = new QLabel(panel);
    QCOMPARE(SnackBarHost::of(deep), nullptr);

    auto *host = new SnackBarHost(&window);
    QCOMPARE(SnackBarHost::of(deep), host);
    QCOMPARE(SnackBarHost::of(&window), host);

    // A dialog is a window of its own; its owner's host serves it.
    QDialog dialog(&window);
    auto *field = new QLabel(&dialog);
    QCOMPARE(SnackBarHost::of(field), host);

    // A page inside the navigator's stack in that window finds it too.
    NavFixture f;
    layout->addWidget(&f.stack);
    QWidget *page = f.nav.pushNamed(u"/pos"_s);
    QCOMPARE(SnackBarHost::of(page), host);
    layout->removeWidget(&f.stack);
    f.stack.setParent(nullptr);

    QWidget otherWindow;
    auto *stranger = new QLabel(&otherWindow);
    QCOMPARE(SnackBarHost::of(stranger), nullptr);
    QCOMPARE(SnackBarHost::of(nullptr), nullptr);
}

void TestCoreUi::dialogFrameHeaderShapes()
{
    QDialog dialog;
    core::DialogFrame frame(&dialog, u"Title"_s);
    QLabel *icon = frame.setIcon(u"inbox"_s, Qt::blue, 24);
    QLabel *subtitle = frame.addSubtitle(u"Under it"_s);
    QToolButton *close = frame.addCloseButton(u"closeButton"_s, 20, true);
    auto *body = new QLabel(u"body"_s, &dialog);
    frame.column()->addWidget(body);
    QPushButton *ok = frame.addAction(u"OK"_s, u"okButton"_s);

    // The header reads icon, then the title with its subtitle under it, then the close button.
    QHBoxLayout *header = frame.header();
    QCOMPARE(header->count(), 3);
    QCOMPARE(header->itemAt(0)->widget(), icon);
    QLayout *titles = header->itemAt(1)->layout();
    QVERIFY(titles);
    QCOMPARE(header->stretch(1), 1);
    QCOMPARE(titles->itemAt(0)->widget(), frame.title());
    QCOMPARE(titles->itemAt(1)->widget(), subtitle);
    QCOMPARE(header->itemAt(2)->widget(), close);
    QCOMPARE(subtitle->textFormat(), Qt::PlainText);
    QVERIFY(!close->autoRaise());

    // The column: the header, the body, then the footer.
    QVBoxLayout *column = frame.column();
    QCOMPARE(column->itemAt(0)->layout(), header);
    QCOMPARE(column->itemAt(1)->widget(), body);
    QVERIFY(column->itemAt(2)->layout()->indexOf(ok) >= 0);

    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.open();
    close->click();
    QCOMPARE(rejected.count(), 1);
}

void TestCoreUi::dialogFrameWithoutHeader()
{
    QDialog dialog;
    core::DialogFrame frame(&dialog);
    QCOMPARE(frame.header(), nullptr);
    QCOMPARE(frame.title(), nullptr);
    auto *body = new QLabel(u"body"_s, &dialog);
    frame.column()->addWidget(body);
    QPushButton *cancel = frame.addCancel(u"Cancel"_s, u"cancelButton"_s);

    // The dialog holds only its body and the footer: no empty header row takes room above them.
    QCOMPARE(frame.column()->count(), 2);
    QCOMPARE(frame.column()->itemAt(0)->widget(), body);
    QVERIFY(frame.column()->itemAt(1)->layout()->indexOf(cancel) >= 0);

    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.open();
    cancel->click();
    QCOMPARE(rejected.count(), 1);
}

// The tip shows over a place that has one, goes over a place without one and goes when the
// pointer leaves the chart.
void TestCoreUi::chartTipFollowsPointer()
{
    LeftHalfTipChart chart;
    chart.resize(200, 150);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QVERIFY(chart.hasMouseTracking());

    movePointer(&chart, QPoint(20, 40));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), u"left half"_s);
    movePointer(&chart, QPoint(180, 40));
    QTRY_VERIFY(!QToolTip::isVisible());

    movePointer(&chart, QPoint(30, 40));
    QTRY_VERIFY(QToolTip::isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&chart, &leave);
    QTRY_VERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(TestCoreUi)
#include "tst_core_ui.moc"
