#pragma once
// What every screenshot program shares: the program as its own start-up builds it, signed in
// against an in-process stand-in shop; the pictures of a window, a dialog and a list's end saved
// as <name>-<language>[-<width>x<height>].png under build/screenshots/; and each picture's layout
// checked: nothing lies partly outside the widget holding it, no control covers another, every
// control is tall enough to tap, no label or button cuts its text.
#include "../login/login_test_support.h"

#include "core/ui/navigator.h"
#include "shell/my_app.h"
#include "standin_server.h"

#include <QDialog>
#include <QList>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <memory>

class LoginScreen;

namespace shots {

// The two smallest screens a shop counter has.
inline const QList<QSize> kSizes { QSize(1280, 720), QSize(1366, 768) };

// Where the pictures go: build/screenshots/.
QString shotFolder();

// Lets posted layout requests and resizes run until nothing is left to do.
void settle();

// The host's window with the application the program's start-up put into it.
struct Program
{
    Program();
    core::Navigator &nav() const { return app->navigator(); }
    QWidget *page() const { return nav().currentPage(); }
    core::AppScope &scope() const { return app->scope(); }

    QMainWindow window;
    MyApp *app = nullptr;
};

// The fixture of every screenshot program: each test function runs once in Thai and once in
// English (its rows are languageRows()) on a fresh device and a fresh demo shop, and reports the
// layout faults of its pictures at its end.
class ScreenshotTest : public QObject
{
    Q_OBJECT

protected:
    QString m_language;
    QStringList m_faults;
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

    // The rows of every test function: "th" and "en" (init() takes the row's language).
    static void languageRows();
    // Replaces the demo shop by one seeded as `options` says, starts it and points the program's
    // next start at it; false when it did not start (its errorString() tells why).
    bool restartShop(const standin::StandinOptions &options = {});
    // The program's next start goes to the demo shop in local mode.
    void pointAtShop();

    // Saves the window at each size as <name>-<language>-<width>x<height>.png and records the
    // faults of `layer` (the whole window when null).
    void shoot(Program &program, const QString &name, QWidget *layer = nullptr);
    // Saves a dialog at its own size and records its faults.
    void shootDialog(QDialog *dialog, const QString &name);
    // Saves `widget` alone as <name>-<language>.png and records its faults under `label`.
    void shootWidget(QWidget *widget, const QString &name, const QString &label);
    // A list scrolled to its end under its floating add button `fab`: no control or chip of its
    // cards stays under the button (the list keeps room below its last card), then the picture.
    void shootListEnd(Program &program, const QString &name, const QString &fab);
    // A page pushed on the program's navigator, shot, and popped again.
    void shootPushed(Program &program, QWidget *page, const QString &name);
    // The customer display's own window at the sizes of a customer-facing monitor.
    void shootDisplay(QMainWindow *window, const QString &name);
    // Fails the test function with the faults recorded since the last report.
    void reportFaults();

    void useLanguage(Program &program);
    // The program's translations switched to the row's language; false, with a warning, when they
    // did not take it.
    bool languageTaken(Program &program);
    // Signs in as the administrator on the login screen, saves the row's language as a setting
    // and waits for the shift's opening form (check QTest::currentTestFailed() after the call).
    void openBackOffice(Program &program);

    static bool anyVisible(Program &program, const QString &name);
    // The login screen once its mode check is done, or null after ten seconds.
    static LoginScreen *loginOn(Program &program);
    // Signs in as `user` on the login screen; false when the login screen or the session did not
    // come within `waitMs`.
    static bool signIn(Program &program, const QString &user, const QString &password, int waitMs);
    // Signs in as `user`, waits for the page `route` (any page past the login when empty) and takes
    // the row's language; false, with a warning saying which step, when one did not come within
    // `waitMs`.
    bool signInTo(
        Program &program, const QString &user, const QString &password, const QString &route, int waitMs = 30000);

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
};

} // namespace shots
