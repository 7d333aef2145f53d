#include "screenshot_support.h"

#include "../common/layout_faults.h"

#include "core/app_scope.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/login/login_screen.h"
#include "screens/shifts/shift_open_screen.h"
#include "shell/app_startup.h"
#include "utils/translation_provider.h"

#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace shots {

QString shotFolder()
{
    return QStringLiteral(ORDELO_SCREENSHOT_DIR);
}

// Handling one event often queues others, such as a layout followed by a repaint, so a single pass
// is not enough. The fixed five rounds also end when something on the page keeps posting events.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Starts the program as a user would meet it, with the window sized before the start so that the
// first page is laid out at a picture size.
Program::Program()
{
    window.resize(kSizes.first());
    auto out = tasktest::run(AppStartup::run({}, &window));
    // The start must have finished, returned a value and led to the main application. A
    // constructor cannot hand a failure back to the test, so anything else ends the run.
    if (!out.done || !out.value || out.value->outcome != AppStartup::Outcome::MainApp)
        qFatal("the program did not start");
    app = qobject_cast<MyApp *>(window.centralWidget());
    window.show();
}

void ScreenshotTest::initTestCase()
{
    const QString dataDir = qEnvironmentVariable("ORDELO_DATA_DIR");
    QVERIFY2(!dataDir.isEmpty(), "ORDELO_DATA_DIR must name the build's data folder");
    // The host's data folder: the program finds its fonts, pictures and .env there.
    CustomIcons::setAssetRoot(dataDir);
    QVERIFY(QDir().mkpath(shotFolder()));
    // The offscreen pointer starts near the screen's top-left corner, over the back button of the
    // first window shown, which would light it up in that window's pictures: it starts where
    // shoot() rests it instead, on the title bar's middle.
    QCursor::setPos(QPoint(kSizes.last().width() / 2, 2));
}

void ScreenshotTest::init()
{
    // QFETCH needs a data row, so every test function has to have a data function with the
    // language column, which languageRows() supplies.
    QFETCH(QString, language);
    m_language = language;
    m_device = std::make_unique<authtest::DeviceWorld>();
    m_shop = std::make_unique<standin::StandinServer>();
    QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
}

void ScreenshotTest::cleanup()
{
    // A dialog left open when its window went ends its wait by a queued resume: let it run, so the
    // coroutines of the function's last dialogs finish here rather than stay suspended past the end.
    settle();
    // Taken down in the reverse order of init(), and only after the waiting coroutines above have
    // finished.
    m_shop.reset();
    m_device.reset();
}

void ScreenshotTest::languageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("th") << u"th"_s;
    QTest::newRow("en") << u"en"_s;
}

// Replaces the shop with one using other options. The program's stored address is renewed only
// after the new shop has started; false means that there is no running shop to point at.
bool ScreenshotTest::restartShop(const standin::StandinOptions &options)
{
    m_shop.reset();
    m_shop = std::make_unique<standin::StandinServer>(options);
    if (!m_shop->start())
        return false;
    pointAtShop();
    return true;
}

void ScreenshotTest::pointAtShop()
{
    logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
}

// Takes one picture per size, named for instance name-th-1024x768.png. With a layer given, only
// that widget is checked for faults, though the picture still shows the whole window.
void ScreenshotTest::shoot(Program &program, const QString &name, QWidget *layer)
{
    // Nothing of the guards' or the page's own waiting is left in the picture (work queued
    // for after the first frame starts first).
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(
        !program.scope().get<AuthProvider>().isLoading() && !program.scope().get<SettingsProvider>().isLoading(),
        10000);
    QTRY_VERIFY_WITH_TIMEOUT(!anyVisible(program, u"authWrapperProgress"_s), 10000);
    for (const QSize &size : kSizes) {
        program.window.resize(size);
        // The pointer rests on the title bar's middle, where nothing lights up under it.
        QTest::mouseMove(&program.window, QPoint(size.width() / 2, 2));
        settle();
        const QString file = QStringLiteral("%1/%2-%3-%4x%5.png")
                                 .arg(shotFolder(), name, m_language)
                                 .arg(size.width())
                                 .arg(size.height());
        if (!program.window.grab().save(file))
            m_faults << u"cannot save "_s + file;
        const QString where = QStringLiteral("%1 at %2x%3: ").arg(name).arg(size.width()).arg(size.height());
        // Qt does not shrink a window below the minimum its layout needs, so a size other than the
        // one asked for means that the content did not fit.
        if (program.window.size() != size)
            m_faults << where
                    + QStringLiteral("the window grew to %1x%2: its content does not fit")
                          .arg(program.window.width())
                          .arg(program.window.height());
        for (const QString &fault : layoutcheck::faults(layer ? layer : &program.window))
            m_faults << where + fault;
    }
}

void ScreenshotTest::shootDialog(QDialog *dialog, const QString &name)
{
    QTRY_VERIFY(dialog->isVisible());
    settle();
    dialog->grab().save(QStringLiteral("%1/%2-%3.png").arg(shotFolder(), name, m_language));
    for (const QString &fault : layoutcheck::faults(dialog))
        m_faults << name + u": "_s + fault;
    // Closed here so that whatever waits for the dialog can go on; a caller must not expect it to
    // be open afterwards.
    dialog->close();
}

// The name goes into the picture's file name and the label into the fault's text, so the two can
// differ.
void ScreenshotTest::shootWidget(QWidget *widget, const QString &name, const QString &label)
{
    widget->grab().save(QStringLiteral("%1/%2-%3.png").arg(shotFolder(), name, m_language));
    for (const QString &fault : layoutcheck::faults(widget))
        m_faults << label + u": "_s + fault;
}

// Checks that the floating button, found by its object name, hides nothing when the lists are
// scrolled to their end, where the user cannot scroll further to free what lies under it.
void ScreenshotTest::shootListEnd(Program &program, const QString &name, const QString &fab)
{
    QWidget *page = program.page();
    QWidget *button = page->findChild<QWidget *>(fab);
    QVERIFY2(button && button->isVisible(), qPrintable(fab));
    for (QSize size : kSizes) {
        program.window.resize(size);
        settle();
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        settle();
        // Worked out anew for each size, after settling, because the button moves with the window.
        // Both rectangles are in window coordinates, so they can be compared.
        const QRect under(button->mapTo(&program.window, QPoint(0, 0)), button->size());
        for (QWidget *w : page->findChildren<QWidget *>()) {
            // Chips are plain labels and do not count as controls, so they are let in by their
            // property; other labels may lie under the button.
            const bool chip = qobject_cast<QLabel *>(w) && w->property("variant").toString() == u"chip";
            if (w == button || !w->isVisible() || !(layoutcheck::isControl(w) || chip))
                continue;
            const QRect shown = layoutcheck::visibleRect(w, &program.window);
            if (shown.intersects(under))
                m_faults << QStringLiteral("%1 at %2x%3: the add button covers %4")
                                .arg(name)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(layoutcheck::describe(w));
        }
    }
    shoot(program, name);
}

// The page is popped again after the picture, so the program is back where it was and the page
// must not be used by the caller any more.
void ScreenshotTest::shootPushed(Program &program, QWidget *page, const QString &name)
{
    program.nav().push(page);
    QTRY_VERIFY(page->isVisible());
    shoot(program, name);
    program.nav().pop();
}

// For a window apart from the program's main one, with its own two sizes in place of kSizes.
void ScreenshotTest::shootDisplay(QMainWindow *window, const QString &name)
{
    for (const QSize &size : { QSize(1024, 768), QSize(1920, 1080) }) {
        window->resize(size);
        settle();
        const QString file = QStringLiteral("%1/%2-%3-%4x%5.png")
                                 .arg(shotFolder(), name, m_language)
                                 .arg(size.width())
                                 .arg(size.height());
        if (!window->grab().save(file))
            m_faults << u"cannot save "_s + file;
        for (const QString &fault : layoutcheck::faults(window))
            m_faults << QStringLiteral("%1 at %2x%3: ").arg(name).arg(size.width()).arg(size.height()) + fault;
    }
}

void ScreenshotTest::reportFaults()
{
    // The list is emptied before the check, since QVERIFY2 returns on failure and the faults would
    // otherwise show up again in the next test.
    const QStringList faults = std::exchange(m_faults, {});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void ScreenshotTest::useLanguage(Program &program)
{
    QVERIFY(languageTaken(program));
}

// Switches the texts directly, without saving a setting, and then reads back what the program
// really shows. The setting uses full words, while rows and provider use "th" and "en".
bool ScreenshotTest::languageTaken(Program &program)
{
    auto &translations = program.scope().get<TranslationProvider>();
    translations.syncFromSettings(m_language == u"en" ? u"english"_s : u"thai"_s);
    if (translations.currentLanguage() == m_language)
        return true;
    qWarning(
        "the program shows \"%s\", not \"%s\"", qPrintable(translations.currentLanguage()), qPrintable(m_language));
    return false;
}

void ScreenshotTest::openBackOffice(Program &program)
{
    QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 15000));
    QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 15000);
    // Unlike languageTaken(), this saves the language as a setting and then waits for the texts to
    // follow it.
    const auto saved = tasktest::run(program.scope().get<SettingsProvider>().updateSetting(
        u"language"_s, m_language == u"en" ? u"english"_s : u"thai"_s));
    QCOMPARE(saved.value, std::optional<bool>(true));
    QTRY_COMPARE(program.scope().get<TranslationProvider>().currentLanguage(), m_language);
    ShiftOpenScreen *shiftOpen = nullptr;
    // The screen is looked up afresh on each try, and it counts only once its body shows the form.
    QTRY_VERIFY_WITH_TIMEOUT((shiftOpen = program.page()->findChild<ShiftOpenScreen *>()) && shiftOpen->isVisible()
            && shiftOpen->body() == ShiftOpenScreen::Body::form,
        10000);
}

bool ScreenshotTest::anyVisible(Program &program, const QString &name)
{
    const QList<QWidget *> found = program.window.findChildren<QWidget *>(name);
    return std::any_of(found.cbegin(), found.cend(), [](const QWidget *w) { return w->isVisible(); });
}

LoginScreen *ScreenshotTest::loginOn(Program &program)
{
    LoginScreen *screen = nullptr;
    // Its end is read from the screen itself: one still checking its mode is not handed out.
    (void)QTest::qWaitFor(
        [&] {
            // There may be no page yet, and the login screen can be replaced while waiting, so the
            // pointer is set again on each look.
            screen = program.page() ? program.page()->findChild<LoginScreen *>() : nullptr;
            return screen && screen->isVisible() && !screen->isCheckingMode();
        },
        10000);
    // A wait that ran out ends here too: a screen still checking its mode gives null, just as a
    // missing one does.
    return screen && !screen->isCheckingMode() ? screen : nullptr;
}

bool ScreenshotTest::signIn(Program &program, const QString &user, const QString &password, int waitMs)
{
    LoginScreen *login = loginOn(program);
    if (!login)
        return false;
    logintest::typeInto(login->findChild<QLineEdit *>(u"login_username_field"_s), user);
    logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), password);
    QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
    AuthProvider &auth = program.scope().get<AuthProvider>();
    // Being authenticated is not enough, as the provider may still be loading; the next step would
    // then start too early.
    return QTest::qWaitFor([&auth] { return auth.isAuthenticated() && !auth.isLoading(); }, waitMs);
}

bool ScreenshotTest::signInTo(
    Program &program, const QString &user, const QString &password, const QString &route, int waitMs)
{
    if (!signIn(program, user, password, waitMs)) {
        qWarning("signInTo: no session for \"%s\"", qPrintable(user));
        return false;
    }
    const auto arrived = [&program, &route] {
        const QString shown = program.nav().currentRouteName();
        // With an empty route any page other than the login page will do; otherwise the name has
        // to match exactly.
        return route.isEmpty() ? !shown.isEmpty() && shown != u"/login"_s : shown == route;
    };
    if (!QTest::qWaitFor(arrived, waitMs)) {
        qWarning("signInTo: the page \"%s\" did not come (showing \"%s\")", qPrintable(route),
            qPrintable(program.nav().currentRouteName()));
        return false;
    }
    // The language is set last, on the page that was reached, and its success is the result of the
    // whole sign-in.
    return languageTaken(program);
}

} // namespace shots
