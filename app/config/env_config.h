#pragma once
// The KEY=VALUE environment asset (".env" in the asset bundle), loaded once at start-up by the
// main window's engine and read by its owners for the life of the process.
#include <QHash>
#include <QString>

class EnvConfig final
{
public:
    EnvConfig() = delete;

    // Reads `path`; true on success. On failure the previous values are dropped, `error` gets
    // the reason and isLoaded() is false. Blank lines and lines starting with "#" are skipped;
    // a value may be wrapped in matching single or double quotes.
    static bool load(const QString &path, QString *error = nullptr);
    static bool isLoaded();
    // The value of `key`, or a null string when it is absent or nothing was loaded.
    static QString value(const QString &key);
    static void resetForTests();
};
