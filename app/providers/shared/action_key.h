#pragma once
// The "Idempotency-Key" of one user action of a form that moves money or stock (a save, a confirm,
// a receipt): made when the action begins, sent with every attempt until a definite answer, and
// kept after an unclear one, while the form stays locked (its body cannot change, so the retry
// sends the same body under the same key and the server applies it once). It also says whether an
// attempt is running, so a second start is refused. Owned by the form's state, for its life.
#include <QString>
#include <exception>

class ActionKey final
{
public:
    // Starts an attempt and answers its key: the kept one, else a new one. Refuse the start instead
    // while isRunning().
    QString begin();
    // Ends the attempt. A success or a refusal drops the key (the next attempt is a new action); an
    // unclear failure keeps it.
    void succeeded();
    void failed(const std::exception_ptr &failure);
    // The attempt went nowhere (refused before sending): the key is as it was before begin().
    void notSent();

    bool isRunning() const { return m_running; }
    // An attempt ended without a definite answer: the form is locked until a retry settles it.
    bool isUnclear() const { return !m_running && !m_key.isEmpty(); }
    bool isHeld() const { return !m_key.isEmpty(); }
    const QString &key() const { return m_key; }
    // A key kept elsewhere for the same action (a form opened again), taken as this one's.
    void adopt(QString key);

private:
    QString m_key;
    bool m_running = false;
    bool m_heldBefore = false; // a key was kept when the running attempt began
};
