/*
 * Gives a fuzzing process its environment and then its application object before the first input,
 * and aborts it at the first broken property.
 */
#include "fuzz_support.h"

#include "core/console_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace fuzz {

namespace {

void dropLine(const QString &) { }

} // namespace

void setUp()
{
    qputenv("TZ", "Asia/Bangkok");
    tzset();
    // Each fuzzing process keeps its stores in a folder of its own, removed when it ends.
    static QTemporaryDir home;
    // Statics are destroyed in reverse order, so home, built before app, keeps its folder until
    // the application is gone.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QStandardPaths::setTestModeEnabled(true);
    // QCoreApplication keeps references to argc and argv, so both must outlive it.
    static int argc = 1;
    static char name[] = "ordelo-fuzz";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("ORDELO_FUZZ_LOG"))
        core::ConsoleLog::setSink(&dropLine);
}

void fail(const char *property, const QString &detail)
{
    // Straight to stderr, so the sink that drops console lines cannot hide the finding.
    std::fprintf(stderr, "\n==ordelo-fuzz== property broken: %s\n", property);
    if (!detail.isEmpty())
        std::fprintf(stderr, "==ordelo-fuzz== %s\n", detail.left(2000).toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

Split splitAtNul(const QByteArray &input)
{
    // Later NULs stay in the tail: a, NUL, b, NUL, c gives "a" and the three bytes b, NUL, c.
    const qsizetype nul = input.indexOf('\0');
    if (nul < 0)
        return { input, {} };
    return { input.left(nul), input.mid(nul + 1) };
}

} // namespace fuzz
