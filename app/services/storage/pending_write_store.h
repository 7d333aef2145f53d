#pragma once
// The writes that move money outside a sale (debt payments, drawer cash), each kept on the device
// from the moment its action began (the dialog was confirmed) until a definite answer: its
// "Idempotency-Key" and its body, per slot (what the write is for: "debt_payment:12",
// "drawer_cash:5"). Every retry of the action (a second tap, after a time-out, after a restart)
// sends the kept body with the kept key, so the server applies it once; a write of other words
// for the same slot is refused until the kept one is settled (a new amount is a new write, never
// the kept body under the user's new words). Held in the encrypted store under "pending_writes"
// (one object, slot to record); the logout, shift-close and cart clears leave it. One request per
// slot at a time. Stateless apart from the running slots and the change signal; store failures
// (StoreError) reach the caller of begin.
#include "core/change_notifier.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

struct PendingWrite final
{
    QString slot;
    QString key;
    QJsonObject body;
    QDateTime createdAt; // UTC
    QString label; // what it was, for the user: "ชำระ 50.00 บาท"; empty for a kind that shows none

    // "รอผลจากเซิร์ฟเวอร์: " and the label ("รอผลจากเซิร์ฟเวอร์" alone without one).
    QString awaitingText() const;
};

class PendingWriteStore final
{
public:
    PendingWriteStore() = delete;

    static QString storeKey(); // "pending_writes"

    // "มีรายการที่รอผลจากเซิร์ฟเวอร์ กรุณาส่งอีกครั้งก่อนบันทึกรายการใหม่": a new write refused
    // while a kept one of the same thing waits.
    static QString keptFirstText();

    // The kept write of the slot, if any.
    static std::optional<PendingWrite> load(const QString &slot);
    // Every kept write whose slot starts with `prefix` (all of them for an empty one), oldest first.
    static QList<PendingWrite> kept(const QString &prefix = {});
    // Starts a request of the slot's write: the kept write when it holds the same body (the same
    // action tried again), else a new one for `body`, kept under a new key before it is sent. A
    // kept write of another body is not replaced: the start throws a refusal (WriteFailure) with
    // keptFirstText(). None while a request of the slot is running: the second start is refused.
    static std::optional<PendingWrite> begin(const QString &slot, const QJsonObject &body, const QString &label = {});
    // Keeps a write that was sent under a key made elsewhere (an after-effect's, from its sale's
    // key) and ended unclear, to be sent again with that key; a write already kept in the slot stays.
    static void keep(const QString &slot, const QString &key, const QJsonObject &body, const QString &label);
    // Starts the re-send of the slot's kept write, as it was kept. None when nothing is kept or a
    // request of the slot is running.
    static std::optional<PendingWrite> resend(const QString &slot);
    // The request ended: a success (no failure) or a refusal that says nothing was applied ends
    // the write; any other failure keeps it for the retry.
    static void end(const QString &slot, const std::exception_ptr &failure = nullptr);
    static bool isRunning(const QString &slot);
    // Told whenever a write is kept, starts, ends or goes, so every screen showing kept writes follows.
    static core::ChangeNotifier &changes();

    static void resetForTests(); // forgets the running slots (the store stays)
};
