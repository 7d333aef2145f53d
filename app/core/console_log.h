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

inline void logSuccess(const QString &who, const QString &msg) { ConsoleLog::write(LogMark::Success, who, msg); }
inline void logFailure(const QString &who, const QString &msg) { ConsoleLog::write(LogMark::Failure, who, msg); }
inline void logWarning(const QString &who, const QString &msg) { ConsoleLog::write(LogMark::Warning, who, msg); }
inline void logSession(const QString &who, const QString &msg) { ConsoleLog::write(LogMark::Session, who, msg); }
inline void logInfo(const QString &who, const QString &msg) { ConsoleLog::write(LogMark::Info, who, msg); }

} // namespace core
