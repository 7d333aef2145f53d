/*
 * Opens customer displays as extra top-level windows of this process and reaches them by integer
 * id. Installing registers the single host both as the window facility and as the messenger's
 * delivery target. From then on createWindow hands out ids, and the other calls look them up in
 * m_windows. That map holds QPointers, so a window that has been destroyed reads as missing, not
 * as a dangling pointer.
 */
#include "shell/display_window_host.h"

#include "core/console_log.h"
#include "core/window_messenger.h"
#include "shell/customer_display_app.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace {
const core::Logger kLog { QStringLiteral("DisplayWindowHost") };
} // namespace

DisplayWindowHost &DisplayWindowHost::instance()
{
    static DisplayWindowHost host;
    return host;
}

void DisplayWindowHost::installForProgram()
{
    core::WindowHost::install(&instance());
    core::WindowMessenger::setDelivery([](int windowId, const QString &method, const QString &argument) {
        instance()._deliver(windowId, method, argument);
    });
}

int DisplayWindowHost::createWindow(const QString &argument)
{
    // closeAll leaves this counter alone, so an id kept from a closed window does not reach a
    // newer one.
    const int id = m_nextId++;
    auto *window = new QMainWindow;
    // Closing destroys the window along with its CustomerDisplayApp; the map entry stays behind as
    // a null pointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("customerDisplayWindow") + QString::number(id));
    // The display ignores the id and the argument text; the counter's route for it says what it is.
    window->setProperty(
        "multiWindowArguments", QStringList { QStringLiteral("multi_window"), QString::number(id), argument });
    window->setWindowTitle(CustomerDisplayApp::kTitle);
    window->setCentralWidget(new CustomerDisplayApp);
    m_windows.insert(id, window);
    kLog.success(QStringLiteral("Window ") + QString::number(id) + QStringLiteral(" created"));
    return id;
}

// Turns an unknown id and an already destroyed window into the same not-found error.
QMainWindow &DisplayWindowHost::_require(int windowId) const
{
    QMainWindow *found = window(windowId);
    if (!found)
        throw core::WindowMessageError(core::WindowMessenger::kNotFoundCode, core::WindowMessenger::kNotFoundMessage);
    return *found;
}

void DisplayWindowHost::setFrame(int windowId, const QRect &frame)
{
    _require(windowId).setGeometry(frame);
}

void DisplayWindowHost::center(int windowId)
{
    QMainWindow &window = _require(windowId);
    // The display faces the customer: on the second monitor when there is one.
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *target = screens.size() > 1 ? screens.at(1) : QGuiApplication::primaryScreen();
    if (!target)
        return;
    QRect frame = window.geometry();
    // An 800x600 window on a 1920x1080 area starting at x=1920 lands at (2480, 240), its size
    // unchanged.
    frame.moveCenter(target->availableGeometry().center());
    window.setGeometry(frame);
}

void DisplayWindowHost::setTitle(int windowId, const QString &title)
{
    _require(windowId).setWindowTitle(title);
}

void DisplayWindowHost::show(int windowId)
{
    QMainWindow &window = _require(windowId);
    window.show();
    window.raise();
}

QMainWindow *DisplayWindowHost::window(int windowId) const
{
    // An absent id yields a default, null QPointer, so callers need a single null check.
    const QPointer<QMainWindow> found = m_windows.value(windowId);
    return found.data();
}

CustomerDisplayApp *DisplayWindowHost::displayApp(int windowId) const
{
    QMainWindow *found = window(windowId);
    return found ? qobject_cast<CustomerDisplayApp *>(found->centralWidget()) : nullptr;
}

void DisplayWindowHost::closeAll()
{
    for (const QPointer<QMainWindow> &window : std::as_const(m_windows))
        if (window)
            window->close();
    m_windows.clear();
}

void DisplayWindowHost::_deliver(int windowId, const QString &method, const QString &argument) const
{
    CustomerDisplayApp *app = displayApp(windowId);
    if (!app)
        throw core::WindowMessageError(core::WindowMessenger::kNotFoundCode, core::WindowMessenger::kNotFoundMessage);
    try {
        app->handleMethodCall(method, argument);
    } catch (const std::exception &error) {
        // Rethrown under the code "error", which keeps a failing call distinct from the not-found
        // case above.
        throw core::WindowMessageError(QStringLiteral("error"), QString::fromUtf8(error.what()));
    }
}
