#include "core/console_log.h"

#include <atomic>
#include <cstdio>

namespace core {

namespace {
std::atomic<ConsoleLog::Sink> g_sink { nullptr };
}

QString ConsoleLog::markerText(LogMark mark)
{
    switch (mark) {
    case LogMark::Success:
        return QStringLiteral("✅");
    case LogMark::Failure:
        return QStringLiteral("❌");
    case LogMark::Warning:
        return QStringLiteral("⚠️");
    case LogMark::Session:
        return QStringLiteral("🔐");
    case LogMark::Info:
        return QStringLiteral("ℹ️");
    }
    return {};
}

QString ConsoleLog::format(LogMark mark, const QString &className, const QString &message)
{
    return markerText(mark) + QStringLiteral(" [") + className + QStringLiteral("] ") + message;
}

void ConsoleLog::write(LogMark mark, const QString &className, const QString &message)
{
    raw(format(mark, className, message));
}

void ConsoleLog::raw(const QString &line)
{
    if (auto sink = g_sink.load()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

void ConsoleLog::setSink(Sink sink)
{
    g_sink.store(sink);
}

} // namespace core
