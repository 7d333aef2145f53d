#pragma once
// Wraps a screen and feeds a BarcodeKeyboardListener with every key press of the application,
// whichever control has the focus and whatever page or dialog lies over the screen; the key still
// reaches the focused control. Keys typed into a password field or a field marked with
// keepKeysFrom are never taken, and no key is written to the console. Owns its listener; the handler is removed when
// the wrapper goes.
#include "utils/barcode_keyboard_listener.h"

#include <QPointer>
#include <QWidget>

class QEvent;

class BarcodeKeyboardWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarcodeKeyboardWidget)

public:
    // `child` is shown unchanged inside the wrapper (and owned by it).
    BarcodeKeyboardWidget(QWidget *child, BarcodeKeyboardListener::Callback callback, QWidget *parent = nullptr);
    ~BarcodeKeyboardWidget() override;

    // Marks a field whose keys are the cashier's own typing (a payment at the checkout, a cash
    // count, the drawer's cash): while it has the focus the listener takes none of them, so
    // "201.90" or "1269" typed briskly is no code. The stock forms' fields stay unmarked, as
    // their pages take scans whatever has the focus.
    static void keepKeysFrom(QWidget *field);

    BarcodeKeyboardListener &listener() { return m_listener; }
    bool isRegistered() const { return m_registered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _registerHandler();
    void _unregisterHandler();
    void _handleKeyEvent(QObject *watched, QEvent *event);
    // The same press seen again while it travels from the window to the focused control and up.
    bool _isSameEvent(QObject *watched, const QEvent *event);
    static bool _isSecretField(const QWidget *focus);
    static bool _isKeptField(const QWidget *focus);

    BarcodeKeyboardListener m_listener;
    bool m_registered = false;
    const QEvent *m_lastEvent = nullptr;
    QPointer<QObject> m_lastReceiver;
};
