#pragma once
// Gathers the characters a keyboard-wedge scanner types into one code: a code is complete after
// 100 ms without a key, is read back from the Thai layout when it holds other characters, and is
// handed on only when it is 4 to 50 characters of A-Z, a-z, 0-9, "-", "_" and ".". Owned by the
// wrapper that feeds it (BarcodeKeyboardWidget) or by a screen's own key handler. It never writes
// the characters it is given to the console.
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

    // Appends one typed character and restarts the pause.
    void handleKeyboardInput(const QString &character);
    // Stops the pause and forgets what was gathered.
    void dispose();

    bool isIdle() const { return m_buffer.isEmpty() && !m_timer.isActive(); }

    // The code a gathered text stands for, or an empty text when it is not a valid code: line
    // breaks removed, trimmed, read back from the Thai layout when needed, then checked.
    static QString codeFrom(const QString &gathered);
    static bool isValidBarcode(const QString &code);

private:
    void _processInput();

    Callback m_callback;
    QString m_buffer;
    QTimer m_timer;
};
