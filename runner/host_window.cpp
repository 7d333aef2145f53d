/*
 * Ties the life of the engine and the printer plug-in to a Qt main window. openWindow sets the
 * geometry, then onWindowCreated starts the engine, registers the plug-ins and arms the reveal.
 * The window appears through reveal, which is queued once at the start and again for each child
 * added while waiting, and which acts only when a central widget is set.
 */
#include "host_window.h"

#include "app_engine.h"
#include "core/console_log.h"
#include "host_plugins.h"
#include "platform/host_platform.h"
#include "printer_plugin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
const core::Logger kWindowLog { QStringLiteral("HostWindow") };
} // namespace

HostWindow::HostWindow(EngineProject project)
    : m_project(std::move(project))
{
}

HostWindow::~HostWindow()
{
    // The plug-in first: it waits for its running jobs, closes the port and releases the handle.
    m_printerPlugin.reset();
    m_engine.reset();
}

bool HostWindow::openWindow(const QString &title, int x, int y, int width, int height)
{
    // Drops the engine of an earlier call before a new one starts; on the first call there is
    // none.
    onWindowDestroyed();
    setWindowTitle(title);
    // Logical pixels: the toolkit scales them by the monitor's factor.
    setGeometry(x, y, width, height);
#ifdef Q_OS_WIN
    // winId() makes Qt create the native window if there is none yet, so it can be placed and
    // themed while still hidden.
    void *native = reinterpret_cast<void *>(winId());
    host_platform::placeWindow(native, { x, y, width, height });
    host_platform::applyTitleBarTheme(native);
#endif
    return onWindowCreated();
}

bool HostWindow::onWindowCreated()
{
    auto engine = std::make_unique<AppEngine>(m_project);
    m_engine = std::move(engine);
    QString error;
    if (!m_engine->start(this, &error)) {
        kWindowLog.failure(error);
        m_engine.reset();
        return false;
    }
    HostPlugins::registerAll(*m_engine);
    m_printerPlugin = std::make_unique<PrinterPlugin>(m_engine->messenger(), PrinterSdk::create());
    revealOnceContentArrives();
    return true;
}

void HostWindow::onWindowDestroyed()
{
    m_engine.reset();
}

void HostWindow::revealOnceContentArrives()
{
    m_waitingForContent = true;
    // The content may already be there, or it arrives once the application's start-up has run.
    QTimer::singleShot(0, this, &HostWindow::reveal);
}

void HostWindow::reveal()
{
    // Several calls may be queued; the first to find a central widget clears the flag, and the
    // later ones return here.
    if (!m_waitingForContent || !centralWidget())
        return;
    m_waitingForContent = false;
    if (QLayout *frame = layout())
        frame->activate();
    showNormal();
    kWindowLog.success(QStringLiteral("Window shown with the application's first page"));
}

bool HostWindow::event(QEvent *event)
{
    // ChildAdded can arrive before the child is fully constructed or made the central widget, so
    // the check waits for the event loop.
    if (event->type() == QEvent::ChildAdded && m_waitingForContent)
        QTimer::singleShot(0, this, &HostWindow::reveal);
    return QMainWindow::event(event);
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // A refused close keeps the engine running.
    if (!event->isAccepted())
        return;
    onWindowDestroyed();
    if (m_quitWhenClosed)
        QCoreApplication::exit(0);
}

bool HostWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef Q_OS_WIN
    const auto *msg = static_cast<const MSG *>(message);
    // The event type is tested first, because it tells whether the pointer may be read as a MSG.
    if (eventType == "windows_generic_MSG" && host_platform::isColorizationChange(msg->message))
        host_platform::applyTitleBarTheme(reinterpret_cast<void *>(winId()));
#endif
    return QMainWindow::nativeEvent(eventType, message, result);
}
