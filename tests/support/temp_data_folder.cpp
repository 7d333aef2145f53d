#include "temp_data_folder.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace testsupport {

namespace {

// In test mode Qt 6.4 on Linux ignores the XDG variables and derives every location from HOME
// (<HOME>/.qttest/share, /config, /cache, <HOME>/Downloads). The XDG variables are set to the
// same places so code that turns test mode off, or a child process, still stays inside.
QList<std::pair<QByteArray, QString>> environmentFor(const QString &root)
{
    return {
        { "HOME", root },
        { "XDG_DATA_HOME", root + QStringLiteral("/.qttest/share") },
        { "XDG_CONFIG_HOME", root + QStringLiteral("/.qttest/config") },
        { "XDG_CACHE_HOME", root + QStringLiteral("/.qttest/cache") },
        { "XDG_DOWNLOAD_DIR", root + QStringLiteral("/Downloads") },
        // Pictures made for a print (kept when the print fails) and anything else put in the
        // temporary folder go with the test's folder rather than pile up in the machine's.
        { "TMPDIR", root + QStringLiteral("/tmp") },
    };
}

QString createdLocation(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    QDir().mkpath(path);
    return path;
}

void pointSettingsAt(const QString &configRoot)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configRoot);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configRoot);
}

} // namespace

TempDataFolder::TempDataFolder()
    : m_dir(QDir::tempPath() + QStringLiteral("/ordelo-test-XXXXXX"))
{
    m_savedTestMode = QStandardPaths::isTestModeEnabled();
    if (!m_dir.isValid()) {
        qWarning("TempDataFolder: cannot create a temporary folder: %s", qPrintable(m_dir.errorString()));
        return;
    }
    m_root = QDir(m_dir.path()).canonicalPath();
    for (const auto &[name, value] : environmentFor(m_root)) {
        std::optional<QByteArray> previous;
        if (qEnvironmentVariableIsSet(name.constData()))
            previous = qgetenv(name.constData());
        m_savedEnvironment.append({ name, previous });
        qputenv(name.constData(), value.toLocal8Bit());
    }
    QStandardPaths::setTestModeEnabled(true);
    // QSettings caches its user folder on first use; point it here too.
    pointSettingsAt(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    createdLocation(QStandardPaths::AppDataLocation);
    createdLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(m_root + QStringLiteral("/tmp"));
}

TempDataFolder::~TempDataFolder()
{
    for (auto it = m_savedEnvironment.crbegin(); it != m_savedEnvironment.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
    QStandardPaths::setTestModeEnabled(m_savedTestMode);
    if (!m_savedEnvironment.isEmpty())
        pointSettingsAt(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // m_dir removes the folder.
}

bool TempDataFolder::isValid() const
{
    return m_dir.isValid();
}

QString TempDataFolder::path() const
{
    return m_root;
}

QString TempDataFolder::appDataPath() const
{
    return createdLocation(QStandardPaths::AppDataLocation);
}

QString TempDataFolder::configPath() const
{
    return createdLocation(QStandardPaths::AppConfigLocation);
}

QString TempDataFolder::cachePath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString TempDataFolder::downloadPath() const
{
    return createdLocation(QStandardPaths::DownloadLocation);
}

QString TempDataFolder::documentsPath() const
{
    return createdLocation(QStandardPaths::DocumentsLocation);
}

QString TempDataFolder::filePath(const QString &relative) const
{
    return path() + u'/' + relative;
}

} // namespace testsupport
