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
        _handleKeyEvent(watched, event);
    return false; // the key goes on to the focused control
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

void BarcodeKeyboardWidget::_handleKeyEvent(QObject *watched, QEvent *event)
{
    if (_isSameEvent(watched, event))
        return;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat() || key->text().isEmpty())
        return;
    const QWidget *focus = QApplication::focusWidget();
    const auto *receiver = qobject_cast<const QWidget *>(watched);
    if (_isKeptField(focus) || _isKeptField(receiver)) {
        m_listener.dispose();
        return;
    }
    if (_isSecretField(focus) || _isSecretField(receiver)) {
        // Whatever was gathered before the password field took the focus is dropped too, so no
        // part of a password ends in a code.
        m_listener.dispose();
        return;
    }
    m_listener.handleKeyboardInput(key->text());
}
