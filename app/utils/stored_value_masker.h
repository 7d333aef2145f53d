#pragma once
// Hides the secrets inside values the device keeps before they are shown on screen: values whose
// key names a secret (tokens, passwords, keys, PINs...), such members of JSON objects (also inside
// JSON texts), the value of a settings record ({"variable_name","variable_value"}) that names a
// secret, and the credentials of an address ("rtsp://user:pass@host"). Everything else is
// returned as it was. Stateless.
#include <QJsonValue>
#include <QString>

class StoredValueMasker final
{
public:
    StoredValueMasker() = delete;

    // The run of bullets a hidden value is shown as, whatever its length.
    static QString bullets();
    // True when the name's words (split at "_", "-", ".", blanks and lower-to-upper case changes)
    // include a secret's word: token, password, secret, key, pin, ...
    static bool isSecretName(const QString &name);
    // The value of the entry `key` with every secret inside replaced by bullets().
    static QJsonValue mask(const QString &key, const QJsonValue &value);
    // The text with the user name and password of every address in it hidden
    // ("Playing rtsp://admin:pw@cam/x" -> "Playing rtsp://••••••••@cam/x"), for console lines and
    // messages that name an address (a camera's, a player's own log lines).
    static QString maskAddresses(const QString &text);
};
