/*
 * Resolves the application library's entry symbol, hands it the window and the messenger, and on
 * destruction takes the content down before the messenger.
 */
#include "app_engine.h"

#include "app_entry.h"

#include <QMainWindow>

#include <vector>

AppEngine::AppEngine(EngineProject project)
    : m_project(std::move(project))
    , m_messenger(std::make_unique<EngineMessenger>())
{
}

AppEngine::~AppEngine()
{
    // Null when start never resolved the entry point or the window was destroyed first.
    if (m_window) {
        if (QWidget *content = m_window->centralWidget()) {
            m_window->takeCentralWidget();
            delete content;
        }
    }
    m_messenger.reset();
}

bool AppEngine::start(QMainWindow *window, QString *error)
{
    m_library.setFileName(m_project.appLibraryPath);
    auto entry = reinterpret_cast<OrdeloAppMainFn>(m_library.resolve(ORDELO_APP_MAIN_SYMBOL));
    if (!entry) {
        *error = QStringLiteral("cannot load the application: ") + m_library.errorString();
        return false;
    }
    // Set before the entry point runs, so content left by a refused start is still removed by the
    // destructor.
    m_window = window;
    // The pointers borrow the project's strings, but this array ends with the call.
    std::vector<const char *> arguments;
    arguments.reserve(m_project.entryPointArguments.size());
    for (const std::string &argument : m_project.entryPointArguments)
        arguments.push_back(argument.c_str());
    const OrdeloEngineStart start { int(arguments.size()), arguments.data(), window, m_messenger->interface() };
    if (entry(&start) != 0) {
        *error = QStringLiteral("the application did not start");
        return false;
    }
    return true;
}

void AppEngine::registerPlugin(const QString &name)
{
    m_plugins << name;
}
