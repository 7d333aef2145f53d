/*
 * Parses a KEY=VALUE file into one process-wide table that load() replaces as a whole. Lookups
 * answer from that table and give a null string until a load has succeeded.
 */
#include "config/env_config.h"

#include <QFile>

namespace {
struct EnvState
{
    bool loaded = false;
    QHash<QString, QString> values;
};
EnvState &state()
{
    static EnvState s;
    return s;
}

QString unquoted(QString value)
{
    // The length check keeps a lone quote from counting as both its opening and closing mark.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}
} // namespace

bool EnvConfig::load(const QString &path, QString *error)
{
    state() = EnvState {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString() + QStringLiteral(" (") + path + u')';
        return false;
    }
    QHash<QString, QString> values;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Covers a line without "=" (-1) and one with an empty key (0).
        if (eq <= 0)
            continue;
        // Splitting at the first "=" keeps later ones in the value: "A=b=c" gives "b=c". A
        // repeated key takes its last value.
        values.insert(line.left(eq).trimmed(), unquoted(line.mid(eq + 1).trimmed()));
    }
    state().values = std::move(values);
    state().loaded = true;
    return true;
}

bool EnvConfig::isLoaded()
{
    return state().loaded;
}

QString EnvConfig::value(const QString &key)
{
    return state().loaded ? state().values.value(key) : QString();
}

void EnvConfig::resetForTests()
{
    state() = EnvState {};
}
