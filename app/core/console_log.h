#pragma once
// Console lines of the whole program: a marker emoji, the writer's class name in brackets and the
// message. There are no levels. Callers must never pass a secret (token, password, codes, keys).
#include <QByteArrayView>
#include <QString>
#include <span>

namespace core {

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
inline const QString phone = QStringLiteral("📱");
inline const QString package = QStringLiteral("📦");
inline const QString globe = QStringLiteral("🌐");
inline const QString noEntry = QStringLiteral("🚫");
inline const QString outbox = QStringLiteral("📤");
inline const QString stopwatch = QStringLiteral("⏱️");
inline const QString printer = QStringLiteral("🖨️");
} // namespace mark

// Writes the console lines of one class; every line of the program goes through one of these.
// Held as a constant of the writing file (`const core::Logger kLog { u"ShiftProvider"_s };`) or as
// a member of a class whose name is chosen at run time.
class Logger final
{
public:
    explicit Logger(QString className);

    const QString &className() const { return m_className; }

    // "<marker> [ClassName] message", the house form; without a marker "[ClassName] message".
    void line(const QString &marker, const QString &message) const;
    void line(const QString &message) const;

    void success(const QString &message) const { line(mark::check, message); }
    void failure(const QString &message) const { line(mark::cross, message); }
    void warning(const QString &message) const { line(mark::warning, message); }
    void session(const QString &message) const { line(mark::lock, message); }
    void info(const QString &message) const { line(mark::info, message); }

    // "<marker> ClassName: message" (or "ClassName: message"), the wording some fixed lines use.
    void named(const QString &marker, const QString &message) const;
    void named(const QString &message) const;

    // Lines whose whole wording is fixed and carries no class name: "<marker> text" or the text
    // exactly as given (banners, lines that stand alone).
    void given(const QString &marker, const QString &text) const;
    void given(const QString &text) const;

    // A continuation of the line before: "   <marker> text" or "   text".
    void detail(const QString &marker, const QString &text) const;
    void detail(const QString &text) const;

    // Lines already made as UTF-8, written exactly as given (a continuation begins with
    // detailIndent), all in one write: for a record that logs a block of lines for each record
    // of a large answer.
    void lines(std::span<const QByteArrayView> utf8Lines) const;
    static constexpr QByteArrayView detailIndent { "   " };

private:
    QString lineText(const QString &marker, const QString &message) const;
    QString namedText(const QString &marker, const QString &message) const;

    QString m_className;
};

// Where console lines go: stderr, or the sink tests set to capture them.
class ConsoleLog final
{
public:
    using Sink = void (*)(const QString &line);
    static void setSink(Sink sink);
    // Lines a ConsoleHold took (each ended by a newline), written now as if written now: to the
    // sink, into this thread's batch, or to stderr.
    static void writeHeld(QByteArrayView lines);

private:
    friend class Logger;
    static void write(const QString &line);
    static void write(std::span<const QByteArrayView> utf8Lines);
};

// While one lives, the console lines its thread writes to stderr are gathered and written in a
// few large writes (as its buffer fills, and when it goes), in their order: reading a list of
// 100,000 records that each log a block of lines would otherwise spend more on one write per line
// than on the reading. A sink still gets each line at once. Nests; lives on the stack.
class ConsoleBatch final
{
public:
    ConsoleBatch();
    ~ConsoleBatch();
    ConsoleBatch(const ConsoleBatch &) = delete;
    ConsoleBatch &operator=(const ConsoleBatch &) = delete;
};

// While one lives, the console lines its thread writes are held back, sink or not, for its owner
// to take and write later with ConsoleLog::writeHeld: records read on several threads can then
// log in the order of the records. A batch (or hold) around it keeps its own lines apart; lives on
// the stack.
class ConsoleHold final
{
public:
    ConsoleHold();
    ~ConsoleHold(); // writes what was not taken
    ConsoleHold(const ConsoleHold &) = delete;
    ConsoleHold &operator=(const ConsoleHold &) = delete;
    // The lines held so far, each ended by a newline.
    QByteArray take() const;

private:
    QByteArray m_outer; // the lines of the batch around it
    bool m_outerHolding = false;
};

} // namespace core
