#pragma once
// Gathers the characters a keyboard-wedge scanner types into one code: a code is complete after
// 100 ms without a key, is read back from the Thai layout when it holds other characters, and is
// handed on only when it is 4 to 50 characters of A-Z, a-z, 0-9, "-", "_" and ".". The 100 ms are
// measured between the keys' own timestamps where the keys carry them, so a window busy for a
// while neither splits a code whose keys waited in the queue nor joins two codes typed apart; the
// pause timer only ends a code once the event loop runs on time again. Owned by the wrapper that
// feeds it (BarcodeKeyboardWidget) or by a screen's own key handler. It never writes the
// characters it is given to the console.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class BarcodeKeyboardListener final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarcodeKeyboardListener)

public:
    static constexpr int kPauseMs = 100;
    static constexpr int kMinLength = 4;
    static constexpr int kMaxLength = 50;

    using Callback = std::function<void(const QString &code)>;
    explicit BarcodeKeyboardListener(Callback callback, QObject *parent = nullptr);
    ~BarcodeKeyboardListener() override;

    // Appends one typed character and restarts the pause. `timestamp` is the key event's own time
    // in milliseconds (0: unknown, the time it is handled stands for it); a key more than the
    // pause after the one before first ends the code gathered so far.
    void handleKeyboardInput(const QString &character, quint64 timestamp = 0);
    // Whether a key of that time would start a new code rather than continue the gathered one.
    bool startsNewCode(quint64 timestamp) const;
    // The text gathered for the code in progress.
    const QString &gathered() const { return m_buffer; }
    // Stops the pause and forgets what was gathered.
    void dispose();

    bool isIdle() const { return m_buffer.isEmpty() && !m_timer.isActive(); }

    // The code a gathered text stands for, or an empty text when it is not a valid code: line
    // breaks removed, trimmed, read back from the Thai layout when needed, then checked.
    static QString codeFrom(const QString &gathered);
    static bool isValidBarcode(const QString &code);

private:
    // How late the pause timer may run and still show the event loop on time: later than this, keys
    // typed meanwhile may still wait in the queue, so the code is looked at again shortly after.
    static constexpr int kLateMs = 30;
    static constexpr int kRecheckMs = 20;

    void _processInput();
    void _onPause();
    void _armPause(int ms);
    quint64 _keyTime(quint64 timestamp) const;

    Callback m_callback;
    QString m_buffer;
    QTimer m_timer;
    QElapsedTimer m_armed;
    QElapsedTimer m_clock;
    quint64 m_lastKeyTime = 0;
    bool m_stamped = false;
};
