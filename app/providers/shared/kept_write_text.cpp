/*
 * Turns the failures and the stored list of keyed writes into the text a screen shows. Whether a
 * write is still open is decided from the failure itself, while isAwaiting later recognises the
 * finished message by its opening words.
 */
#include "providers/shared/kept_write_text.h"

#include "services/api/failure_text.h"
#include "services/api/write_answer.h"

#include <QStringList>

namespace keptwrite {

bool leftOpen(const std::exception_ptr &failure)
{
    return writeAnswerOf(failure) == WriteAnswer::Unclear;
}

QString failureText(const std::exception_ptr &failure, const QString &awaiting)
{
    if (leftOpen(failure))
        return awaiting;
    QString reason;
    try {
        // Thrown again only to be caught at once: describeCurrentFailure reads the exception being
        // handled, so it has to run inside a catch.
        std::rethrow_exception(failure);
    } catch (...) {
        reason = describeCurrentFailure();
    }
    if (reason == PendingWriteStore::keptFirstText())
        return reason;
    return QStringLiteral("เกิดข้อผิดพลาด: ") + reason;
}

bool isAwaiting(const QString &message)
{
    // The text of a write with no field set serves as the prefix, so the wording stays in
    // awaitingText alone.
    return message.startsWith(PendingWrite { {}, {}, {}, {}, {} }.awaitingText());
}

QString awaitingLines(const QList<PendingWrite> &writes)
{
    QStringList lines;
    for (const PendingWrite &write : writes)
        lines.append(write.awaitingText());
    return lines.join(QLatin1Char('\n'));
}

QString startupNotice()
{
    QList<PendingWrite> writes;
    try {
        writes = PendingWriteStore::kept();
    } catch (const std::exception &) {
        return {}; // an unreadable store tells nothing here; each screen reads it again
    }
    if (writes.isEmpty())
        return {};
    QStringList lines { QStringLiteral("มี ") + QString::number(writes.size())
        + QStringLiteral(" รายการที่รอผลจากเซิร์ฟเวอร์") };
    // The heading counts every write, but one without a label gets no line: three writes, one
    // unlabelled, give "3" and two bullets.
    for (const PendingWrite &write : std::as_const(writes)) {
        if (!write.label.isEmpty())
            lines.append(QStringLiteral("• ") + write.label);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace keptwrite
