#pragma once
// The writes that move money outside a sale (debt payments, drawer cash), each kept on the device
// from the moment its action began (the dialog was confirmed) until a definite answer: its
// "Idempotency-Key" and its body, per slot (what the write is for: "debt_payment:12",
// "drawer_cash:5"). Every retry of the action (a second tap, after a time-out, after a restart)
// sends the kept body with the kept key, so the server applies it once. Held in the encrypted
// store under "pending_writes" (one object, slot to record); the logout, shift-close and cart
// clears leave it. One request per slot at a time. Stateless apart from the running slots; store
// failures (StoreError) reach the caller of begin.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>

struct PendingWrite final
{
    QString slot;
    QString key;
    QJsonObject body;
    QDateTime createdAt; // UTC
};

class PendingWriteStore final
{
public:
    PendingWriteStore() = delete;

    static QString storeKey(); // "pending_writes"

    // The kept write of the slot, if any.
    static std::optional<PendingWrite> load(const QString &slot);
    // Starts a request of the slot's write: the kept write when there is one (its key and body,
    // whatever `body` says), else a new one for `body`, kept before it is sent. None while a
    // request of the slot is running: the second start is refused.
    static std::optional<PendingWrite> begin(const QString &slot, const QJsonObject &body);
    // The request ended: a success (no failure) or a refusal that says nothing was applied ends
    // the write; any other failure keeps it for the retry.
    static void end(const QString &slot, const std::exception_ptr &failure = nullptr);
    static bool isRunning(const QString &slot);

    static void resetForTests(); // forgets the running slots (the store stays)
};
