#include "utils/stored_value_masker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

const QString kVariableName = QStringLiteral("variable_name");
const QString kVariableValue = QStringLiteral("variable_value");

QStringList wordsOf(const QString &name)
{
    static const QRegularExpression camel(QStringLiteral("([a-z0-9])([A-Z])"));
    static const QRegularExpression separators(QStringLiteral("[_\\-.\\s]+"));
    QString spaced = name;
    spaced.replace(camel, QStringLiteral("\\1_\\2"));
    return spaced.toLower().split(separators, Qt::SkipEmptyParts);
}

// "scheme://user:password@host..." keeps its scheme and host; the user part is hidden.
QString maskAddressCredentials(const QString &text)
{
    static const QRegularExpression credentials(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]+@"));
    QString masked = text;
    masked.replace(credentials, QStringLiteral("\\1") + StoredValueMasker::bullets() + QLatin1Char('@'));
    return masked;
}

QJsonValue maskValue(const QJsonValue &value);

QJsonObject maskObject(const QJsonObject &object)
{
    QJsonObject masked;
    const bool settingRecord = object.value(kVariableName).isString() && object.contains(kVariableValue);
    const bool secretSetting = settingRecord && StoredValueMasker::isSecretName(object.value(kVariableName).toString());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const bool hide = (secretSetting && it.key() == kVariableValue)
            || (StoredValueMasker::isSecretName(it.key()) && !it.value().isNull());
        masked.insert(it.key(), hide ? QJsonValue(StoredValueMasker::bullets()) : maskValue(it.value()));
    }
    return masked;
}

// A text that holds a JSON object or list is masked inside and written back compact.
QString maskText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError) {
            const QJsonValue masked
                = maskValue(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
            const QJsonDocument out
                = masked.isObject() ? QJsonDocument(masked.toObject()) : QJsonDocument(masked.toArray());
            return QString::fromUtf8(out.toJson(QJsonDocument::Compact));
        }
    }
    return maskAddressCredentials(text);
}

QJsonValue maskValue(const QJsonValue &value)
{
    if (value.isObject())
        return maskObject(value.toObject());
    if (value.isArray()) {
        QJsonArray masked;
        for (const QJsonValue &item : value.toArray())
            masked.append(maskValue(item));
        return masked;
    }
    if (value.isString())
        return maskText(value.toString());
    return value;
}

} // namespace

QString StoredValueMasker::bullets()
{
    return QString(8, QChar(0x2022));
}

bool StoredValueMasker::isSecretName(const QString &name)
{
    static const QSet<QString> secretWords { QStringLiteral("token"), QStringLiteral("tokens"),
        QStringLiteral("password"), QStringLiteral("passwd"), QStringLiteral("pwd"), QStringLiteral("passcode"),
        QStringLiteral("secret"), QStringLiteral("key"), QStringLiteral("apikey"), QStringLiteral("pin"),
        QStringLiteral("credential"), QStringLiteral("credentials"), QStringLiteral("otp"), QStringLiteral("signature"),
        QStringLiteral("authorization") };
    for (const QString &word : wordsOf(name)) {
        if (secretWords.contains(word))
            return true;
    }
    return false;
}

QJsonValue StoredValueMasker::mask(const QString &key, const QJsonValue &value)
{
    if (isSecretName(key) && !value.isNull() && !value.isUndefined())
        return bullets();
    return maskValue(value);
}

QString StoredValueMasker::maskAddresses(const QString &text)
{
    // After a scheme ("rtsp://", also percent-encoded or JSON-escaped), everything up to the last
    // "@" (or "%40") before the next address is the user part: a password may hold "@", "/" and
    // blanks of its own. Hiding a little too much of a console line is the lesser harm.
    static const QRegularExpression withScheme(
        QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.-]*(?:://|:\\\\/\\\\/|%3A%2F%2F))"
                       "((?:(?!://|:\\\\/\\\\/|%3A%2F%2F)[^\\n])*)(@|%40)"),
        QRegularExpression::CaseInsensitiveOption);
    // Without a scheme ("admin:pw@192.168.1.20:554/x"): a word, a colon followed by neither "//"
    // nor a blank, and the rest of that word up to its last "@" before a host (a blank cannot be
    // told from the text around it here).
    static const QRegularExpression withoutScheme(
        QStringLiteral("(^|[\\s\"'(<\\[=,;])([^\\s:/@\"'<>()\\[\\]]+):(?!//|\\\\/|%2F|\\s)"
                       "(?:(?!://|:\\\\/\\\\/|%3A%2F%2F)\\S)*(@|%40)(?=[A-Za-z0-9\\[])"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(withScheme, QStringLiteral("\\1") + bullets() + QStringLiteral("\\3"));
    masked.replace(withoutScheme, QStringLiteral("\\1") + bullets() + QStringLiteral("\\3"));
    return masked;
}
