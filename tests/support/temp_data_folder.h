#pragma once
// A fresh, private data folder for one test: QStandardPaths is put into test mode and HOME and
// the XDG variables point into the folder, so app data, config, cache and downloads of the code
// under test land there, and TMPDIR points at its tmp/. Restores the environment and removes the folder when destroyed.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <utility>

namespace testsupport {

class TempDataFolder final
{
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder &) = delete;
    TempDataFolder &operator=(const TempDataFolder &) = delete;

    bool isValid() const;
    QString path() const; // the folder's root (also HOME while this lives)
    // QStandardPaths::writableLocation(AppDataLocation), i.e. <path>/.qttest/share/<org>/<app>;
    // follows the application and organisation names in use at the time of the call. Created.
    QString appDataPath() const;
    QString configPath() const; // writableLocation(AppConfigLocation), created
    QString cachePath() const; // writableLocation(CacheLocation)
    QString downloadPath() const; // writableLocation(DownloadLocation) = <path>/Downloads, created
    QString documentsPath() const; // writableLocation(DocumentsLocation) = <path>/Documents, created
    QString filePath(const QString &relative) const; // <path>/<relative>

private:
    QTemporaryDir m_dir;
    QString m_root;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_savedEnvironment;
    bool m_savedTestMode = false;
};

} // namespace testsupport
