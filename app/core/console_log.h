#pragma once
// Console lines of the whole program: a marker emoji, the writer's class name in brackets and the
// message. There are no levels. Callers must never pass a secret (token, password, codes, keys).
#include <QString>

namespace core {

enum class LogMark { Success, Failure, Warning, Session, Info };

class ConsoleLog final
{
public:
    // Writes "<mark> [className] message" to stderr, one line.
    static void write(LogMark mark, const QString &className, const QString &message);
    // Writes "[className] message" with a marker the caller puts into the message itself.
    static void raw(const QString &line);

    static QString markerText(LogMark mark);
    static QString format(LogMark mark, const QString &className, const QString &message);

    // Tests capture lines here instead of stderr when a sink is set.
    using Sink = void (*)(const QString &line);
    static void setSink(Sink sink);
};

// The markers console lines begin with, shared so every writer spells them the same.
namespace mark {
inline const QString check = QStringLiteral("✅");
inline const QString cross = QStringLiteral("❌");
inline const QString warning = QStringLiteral("⚠️");
inline const QString info = QStringLiteral("ℹ️");
inline const QString lock = QStringLiteral("🔐");
inline const QString closedLock = QStringLiteral("🔒");
inline const QString key = QStringLiteral("🔑");
inline const QString magnifier = QStringLiteral("🔍");
inline const QString disk = QStringLiteral("💾");
inline const QString clipboard = QStringLiteral("📋");
inline const QString wastebasket = QStringLiteral("🗑️");
inline const QString refresh = QStringLiteral("🔄");
inline const QString plus = QStringLiteral("➕");
inline const QString plug = QStringLiteral("🔌");
inline const QString wrench = QStringLiteral("🔧");
inline const QString cabinet = QStringLiteral("🗄️");
inline const QString broom = QStringLiteral("🧹");
inline const QString door = QStringLiteral("🚪");
inline const QString explosion = QStringLiteral("💥");
inline const QString memo = QStringLiteral("📝");
} // namespace mark

// "<marker> [className] message" with any marker.
inline void logLine(const QString &marker, const QString &who, const QString &msg)
{
    ConsoleLog::raw(marker + QStringLiteral(" [") + who + QStringLiteral("] ") + msg);
}

inline void logSuccess(const QString &who, const QString &msg)
{
    ConsoleLog::write(LogMark::Success, who, msg);
}
inline void logFailure(const QString &who, const QString &msg)
{
    ConsoleLog::write(LogMark::Failure, who, msg);
}
inline void logWarning(const QString &who, const QString &msg)
{
    ConsoleLog::write(LogMark::Warning, who, msg);
}
inline void logSession(const QString &who, const QString &msg)
{
    ConsoleLog::write(LogMark::Session, who, msg);
}
inline void logInfo(const QString &who, const QString &msg)
{
    ConsoleLog::write(LogMark::Info, who, msg);
}

} // namespace core
