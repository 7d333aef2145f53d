#include "widgets/barcode_keyboard_widget.h"

#include "core/console_log.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace {
const core::Logger kLog { QStringLiteral("BarcodeWidget") };
// The property keepKeysFrom sets on a field.
constexpr char kKeptFieldProperty[] = "ordeloBarcodeKeysKept";
// The property keepScansOutOf sets on a field.
constexpr char kScanFreeProperty[] = "ordeloBarcodeScansKeptOut";
} // namespace

BarcodeKeyboardWidget::BarcodeKeyboardWidget(
    QWidget *child, BarcodeKeyboardListener::Callback callback, QWidget *parent)
    : QWidget(parent)
    , m_listener(std::move(callback))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    _registerHandler();
    // A resumed application registers afresh, as after a sleep the platform may have dropped it.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        kLog.given(QStringLiteral("🔄 [BarcodeWidget] App resumed - re-registering keyboard handler"));
        _unregisterHandler();
        _registerHandler();
    });
}

BarcodeKeyboardWidget::~BarcodeKeyboardWidget()
{
    _unregisterHandler();
    m_listener.dispose();
}

void BarcodeKeyboardWidget::_registerHandler()
{
    if (m_registered)
        return;
    qApp->installEventFilter(this);
    m_registered = true;
    kLog.given(QStringLiteral("✅ [BarcodeWidget] Keyboard handler registered"));
}

void BarcodeKeyboardWidget::_unregisterHandler()
{
    if (!m_registered)
        return;
    qApp->removeEventFilter(this);
    m_registered = false;
    kLog.given(QStringLiteral("❌ [BarcodeWidget] Keyboard handler unregistered"));
}

bool BarcodeKeyboardWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return _handleKeyEvent(watched, event);
    if (event->type() == QEvent::KeyRelease)
        _noteRelease(event);
    return false; // the key goes on to the focused control
}

void BarcodeKeyboardWidget::_noteRelease(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    for (Release &r : m_releases)
        if (r.key == key->key()) {
            r.stamp = key->timestamp();
            r.released = true;
            return;
        }
    m_releases.append(Release { key->key(), key->timestamp(), true });
    if (m_releases.size() > 64)
        m_releases.removeFirst();
}

bool BarcodeKeyboardWidget::_isHeldRepeat(const QKeyEvent *key) const
{
    if (!key->isAutoRepeat())
        return false;
    for (const Release &r : m_releases)
        if (r.key == key->key())
            // A held key repeats either with no release between (Windows) or with a release of the
            // press's own time (X11). A press after a release of another time is a press of its own
            // that waited in the queue with the release before it.
            return !r.released || key->timestamp() == 0 || r.stamp == key->timestamp();
    return true;
}

bool BarcodeKeyboardWidget::_isSameEvent(QObject *watched, const QEvent *event)
{
    const QObject *last = m_lastReceiver.data();
    bool same = false;
    if (event == m_lastEvent && last && last != watched) {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (widget && last->isWindowType())
            same = widget->window()->windowHandle() == last;
        else if (widget && last->isWidgetType())
            same = widget->isAncestorOf(static_cast<const QWidget *>(last));
    }
    m_lastEvent = event;
    m_lastReceiver = watched;
    return same;
}

bool BarcodeKeyboardWidget::_isSecretField(const QWidget *focus)
{
    if (!focus)
        return false;
    if (const auto *edit = qobject_cast<const QLineEdit *>(focus); edit && edit->echoMode() != QLineEdit::Normal)
        return true;
    return focus->inputMethodHints() & (Qt::ImhHiddenText | Qt::ImhSensitiveData);
}

void BarcodeKeyboardWidget::keepKeysFrom(QWidget *field)
{
    if (field)
        field->setProperty(kKeptFieldProperty, true);
}

bool BarcodeKeyboardWidget::_isKeptField(const QWidget *focus)
{
    return focus && focus->property(kKeptFieldProperty).toBool();
}

void BarcodeKeyboardWidget::keepScansOutOf(QWidget *field)
{
    if (field)
        field->setProperty(kScanFreeProperty, true);
}

bool BarcodeKeyboardWidget::_handleKeyEvent(QObject *watched, QEvent *event)
{
    if (_isSameEvent(watched, event))
        return m_lastSwallowed;
    m_lastSwallowed = false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool held = _isHeldRepeat(key);
    for (Release &r : m_releases)
        if (r.key == key->key())
            r.released = false;
    if (held || key->text().isEmpty())
        return false;
    QWidget *focus = QApplication::focusWidget();
    const auto *receiver = qobject_cast<const QWidget *>(watched);
    if (_isKeptField(focus) || _isKeptField(receiver)) {
        m_listener.dispose();
        return false;
    }
    if (_isSecretField(focus) || _isSecretField(receiver)) {
        // Whatever was gathered before the password field took the focus is dropped too, so no
        // part of a password ends in a code.
        m_listener.dispose();
        return false;
    }
    const quint64 stamp = key->timestamp();
    m_lastSwallowed = _keepsScanOut(focus, key, stamp);
    m_listener.handleKeyboardInput(key->text(), stamp);
    return m_lastSwallowed;
}

bool BarcodeKeyboardWidget::_keepsScanOut(QWidget *focus, const QKeyEvent *key, quint64 stamp)
{
    auto *field = qobject_cast<QLineEdit *>(focus);
    if (!field || !field->property(kScanFreeProperty).toBool()) {
        m_guarded.clear();
        return false;
    }
    const bool fresh = m_listener.startsNewCode(stamp);
    if (fresh || m_guarded != field) {
        m_guarded = field;
        m_guardedText = field->text();
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || fresh || BarcodeKeyboardListener::codeFrom(m_listener.gathered()).isEmpty())
        return false;
    // A scan, not the cashier's typing: the field takes back what it held, and the Enter that
    // would save the editor goes no further. The code itself ends as any other.
    if (field->text() != m_guardedText)
        field->setText(m_guardedText);
    m_guarded.clear();
    return true;
}
