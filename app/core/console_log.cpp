#include "core/console_log.h"

#include <atomic>
#include <cstdio>

namespace core {

namespace {
std::atomic<ConsoleLog::Sink> g_sink { nullptr };

const QString kDetailIndent = QStringLiteral("   ");

QString withMarker(const QString &marker, const QString &text)
{
    return marker.isEmpty() ? text : marker + u' ' + text;
}
} // namespace

Logger::Logger(QString className)
    : m_className(std::move(className))
{
}

QString Logger::lineText(const QString &marker, const QString &message) const
{
    return withMarker(marker, u'[' + m_className + QStringLiteral("] ") + message);
}

QString Logger::namedText(const QString &marker, const QString &message) const
{
    return withMarker(marker, m_className + QStringLiteral(": ") + message);
}

void Logger::line(const QString &marker, const QString &message) const
{
    ConsoleLog::write(lineText(marker, message));
}

void Logger::line(const QString &message) const
{
    ConsoleLog::write(lineText({}, message));
}

void Logger::named(const QString &marker, const QString &message) const
{
    ConsoleLog::write(namedText(marker, message));
}

void Logger::named(const QString &message) const
{
    ConsoleLog::write(namedText({}, message));
}

void Logger::given(const QString &marker, const QString &text) const
{
    ConsoleLog::write(withMarker(marker, text));
}

void Logger::given(const QString &text) const
{
    ConsoleLog::write(text);
}

void Logger::detail(const QString &marker, const QString &text) const
{
    ConsoleLog::write(kDetailIndent + withMarker(marker, text));
}

void Logger::detail(const QString &text) const
{
    ConsoleLog::write(kDetailIndent + text);
}

void ConsoleLog::write(const QString &line)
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
