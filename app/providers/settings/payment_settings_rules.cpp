/*
 * Checks the payment form's fields and words the outcome, with no state kept between calls. Each
 * check runs its tests in a fixed order and returns the first message that applies, or nullopt
 * when the text passes. saveFailureMessage() works the same way on the text of a failed save: its
 * first matching marker decides the message.
 */
#include "providers/settings/payment_settings_rules.h"

#include <QRegularExpression>

namespace paymentrules {

namespace {
bool lettersAndDigits(const QString &text)
{
    // Static, so the pattern is compiled at the first call and reused. The + refuses an empty
    // text, and a blank inside, as in "AB 1", fails too.
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9]+$"));
    return pattern.match(text).hasMatch();
}
const QString kLettersOnly = QStringLiteral("ใช้ได้เฉพาะตัวอักษรภาษาอังกฤษและตัวเลข");
} // namespace

std::optional<QString> promptPayIdError(const QString &kind, const QString &id, const QString &label)
{
    // Trimming serves this emptiness test alone. The length tests below count the text as typed,
    // so a ten-digit phone number followed by a blank has size 11 and is refused.
    if (id.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอก") + label;
    if (kind == u"phone") {
        if (id.size() != 10)
            return QStringLiteral("เบอร์โทรศัพท์ต้องเป็น 10 หลัก");
        if (!id.startsWith(u'0'))
            return QStringLiteral("เบอร์โทรศัพท์ต้องขึ้นต้นด้วย 0");
        return std::nullopt;
    }
    // Any kind other than "phone" lands here and is measured as a 13-digit card number.
    if (id.size() != 13)
        return QStringLiteral("เลขบัตรประชาชนต้องเป็น 13 หลัก");
    return std::nullopt;
}

std::optional<QString> systemIdError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอก System ID");
    // Length comes before the character test, so "ABC-1234" (8 characters) is told about its
    // length and not about the dash.
    if (text.size() > 6)
        return QStringLiteral("System ID ต้องไม่เกิน 6 ตัวอักษร");
    if (!lettersAndDigits(text))
        return kLettersOnly;
    return std::nullopt;
}

std::optional<QString> shopIdError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอก Shop ID");
    if (text.size() > 20)
        return QStringLiteral("Shop ID ต้องไม่เกิน 20 ตัวอักษร");
    if (!lettersAndDigits(text))
        return kLettersOnly;
    return std::nullopt;
}

QPair<QString, std::optional<QString>> splitClientId(const QString &value)
{
    const qsizetype dash = value.indexOf(u'-');
    if (dash < 0)
        return { value, std::nullopt };
    // Only the first dash separates. "ABC-" gives "ABC" and an empty but present second part,
    // which differs from the nullopt of a value without a dash.
    return { value.left(dash), value.mid(dash + 1) };
}

QString saveFailureMessage(const QString &failureText, const QString &settingName, const QString &subject)
{
    const QString endpoint = QStringLiteral("PUT /api/settings/") + settingName;
    // This wording is tested before the status numbers, so a text holding both it and "404" gets
    // the message about the unsupported setting.
    if (failureText.contains(QStringLiteral("Backend ยังไม่รองรับ")))
        return QStringLiteral("⚠️ Backend ยังไม่รองรับการตั้งค่า ")
            + subject + QStringLiteral("\n\nกรุณาติดต่อ Admin เพื่ออัปเดต Backend API:\n") + endpoint;
    // The numbers are searched as plain substrings anywhere in the text, in the order 404, 400,
    // then 401 or 403.
    if (failureText.contains(QStringLiteral("404")))
        return QStringLiteral(
                   "⚠️ API Endpoint ยังไม่พร้อม\n\nBackend ต้องมี endpoint:\n")
            + endpoint;
    if (failureText.contains(QStringLiteral("400")))
        return QStringLiteral(
                   "⚠️ ข้อมูลไม่ถูกต้อง (HTTP 400)\n\nBackend อาจยังไม่รองรับ ")
            + settingName + QStringLiteral("\nหรือ format ข้อมูลไม่ถูกต้อง");
    if (failureText.contains(QStringLiteral("401")) || failureText.contains(QStringLiteral("403")))
        return QStringLiteral("🔒 ไม่มีสิทธิ์เข้าถึง\n\nToken หมดอายุหรือไม่มีสิทธิ์แก้ไข setting นี้");
    return QStringLiteral("❌ เกิดข้อผิดพลาด: ") + failureText;
}

} // namespace paymentrules
