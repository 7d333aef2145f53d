#include "utils/barcode_keyboard_listener.h"

#include "core/console_log.h"
#include "utils/thai_to_english_mapper.h"

namespace {

const core::Logger kLog { QStringLiteral("BarcodeKeyboardListener") };

bool accepted(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_'
        || u == u'.';
}

bool allAccepted(const QString &text)
{
    for (const QChar c : text)
        if (!accepted(c))
            return false;
    return true;
}

QString cleaned(const QString &gathered)
{
    QString text = gathered;
    text.remove(u'\n');
    text.remove(u'\r');
    text = text.trimmed();
    if (!text.isEmpty() && !allAccepted(text))
        text = ThaiToEnglishMapper::convert(text);
    return text;
}

} // namespace

BarcodeKeyboardListener::BarcodeKeyboardListener(Callback callback, QObject *parent)
    : QObject(parent)
    , m_callback(std::move(callback))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &BarcodeKeyboardListener::_onPause);
    m_clock.start();
}

BarcodeKeyboardListener::~BarcodeKeyboardListener() = default;

quint64 BarcodeKeyboardListener::_keyTime(quint64 timestamp) const
{
    return timestamp != 0 ? timestamp : quint64(m_clock.elapsed());
}

bool BarcodeKeyboardListener::startsNewCode(quint64 timestamp) const
{
    if (m_buffer.isEmpty())
        return true;
    // Times of one kind only are compared: the keys' own, or the times they were handled.
    if ((timestamp != 0) != m_stamped)
        return false;
    const quint64 at = _keyTime(timestamp);
    return at > m_lastKeyTime && at - m_lastKeyTime > quint64(kPauseMs);
}

void BarcodeKeyboardListener::handleKeyboardInput(const QString &character, quint64 timestamp)
{
    if (!m_buffer.isEmpty() && startsNewCode(timestamp)) {
        m_timer.stop();
        _processInput();
    }
    m_buffer += character;
    m_stamped = timestamp != 0;
    m_lastKeyTime = _keyTime(timestamp);
    _armPause(kPauseMs);
}

void BarcodeKeyboardListener::_armPause(int ms)
{
    m_armed.start();
    m_timer.start(ms);
}

void BarcodeKeyboardListener::_onPause()
{
    // A timer that ran late means the event loop was held up: keys typed meanwhile may wait in
    // the queue behind it, and they belong to this code when their own times say so. They are
    // handed over once the loop runs on time again.
    if (m_armed.elapsed() > m_timer.interval() + kLateMs) {
        _armPause(kRecheckMs);
        return;
    }
    _processInput();
}

void BarcodeKeyboardListener::dispose()
{
    m_timer.stop();
    m_buffer.clear();
}

bool BarcodeKeyboardListener::isValidBarcode(const QString &code)
{
    return code.size() >= kMinLength && code.size() <= kMaxLength && allAccepted(code);
}

QString BarcodeKeyboardListener::codeFrom(const QString &gathered)
{
    const QString code = cleaned(gathered);
    return isValidBarcode(code) ? code : QString();
}

void BarcodeKeyboardListener::_processInput()
{
    const QString gathered = std::exchange(m_buffer, QString());
    if (gathered.isEmpty())
        return;
    const QString text = cleaned(gathered);
    if (text.isEmpty())
        return;
    if (!isValidBarcode(text)) {
        // What was typed is not a code and may be anything a person typed: only its length is
        // written.
        kLog.given(QStringLiteral("⚠️ Invalid barcode rejected (length: ") + QString::number(text.size())
            + QStringLiteral(")"));
        return;
    }
    kLog.given(QStringLiteral("✅ Barcode accepted: \"") + text + QStringLiteral("\" (length: ")
        + QString::number(text.size()) + QStringLiteral(")"));
    if (m_callback)
        m_callback(text);
}
