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
    m_timer.setInterval(kPauseMs);
    connect(&m_timer, &QTimer::timeout, this, &BarcodeKeyboardListener::_processInput);
}

BarcodeKeyboardListener::~BarcodeKeyboardListener() = default;

void BarcodeKeyboardListener::handleKeyboardInput(const QString &character)
{
    m_buffer += character;
    m_timer.start();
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
