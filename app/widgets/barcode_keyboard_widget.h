#pragma once
// Wraps a screen and feeds a BarcodeKeyboardListener with every key press of the application,
// whichever control has the focus and whatever page or dialog lies over the screen; the key still
// reaches the focused control. Keys typed into a password field or a field marked with
// keepKeysFrom are never taken, and no key is written to the console. A field marked with
// keepScansOutOf takes no scan: a burst the listener reads as a code and that ends with Enter
// leaves the field as it was, and its Enter reaches neither the field nor its dialog. Presses
// queued behind a busy window that the platform took for a held key's repeats are each a
// character of their own. Owns its listener; the handler is removed when the wrapper goes.
#include "utils/barcode_keyboard_listener.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QEvent;
class QKeyEvent;
class QLineEdit;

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
    // Marks a field a scan must not be typed into (the line editor's quantity and price): the code
    // still goes to the screen, the field keeps the text it had before the burst.
    static void keepScansOutOf(QWidget *field);

    BarcodeKeyboardListener &listener() { return m_listener; }
    bool isRegistered() const { return m_registered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _registerHandler();
    void _unregisterHandler();
    // True when the key is kept from the focused control (the Enter that ends a scan in a field
    // marked with keepScansOutOf).
    bool _handleKeyEvent(QObject *watched, QEvent *event);
    void _noteRelease(const QEvent *event);
    // Whether a press the platform marked as a repeat is the held key's repeat, not a new press.
    bool _isHeldRepeat(const QKeyEvent *key) const;
    bool _keepsScanOut(QWidget *focus, const QKeyEvent *key, quint64 stamp);
    // The same press seen again while it travels from the window to the focused control and up.
    bool _isSameEvent(QObject *watched, const QEvent *event);
    static bool _isSecretField(const QWidget *focus);
    static bool _isKeptField(const QWidget *focus);

    BarcodeKeyboardListener m_listener;
    bool m_registered = false;
    const QEvent *m_lastEvent = nullptr;
    QPointer<QObject> m_lastReceiver;
    bool m_lastSwallowed = false;
    // The last release of each key: a held key's repeat is a release and a press of one time.
    struct Release
    {
        int key = 0;
        quint64 stamp = 0;
        bool released = false;
    };
    QList<Release> m_releases;
    // The marked field's text when the burst now gathered began.
    QPointer<QLineEdit> m_guarded;
    QString m_guardedText;
};
