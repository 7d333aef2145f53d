#pragma once
// Salted password hashes of the stand-in's user accounts (SHA-256 over salt and password, hex text).
#include <QString>

namespace standin {

class PasswordHash final
{
public:
    PasswordHash() = delete;

    // A fresh random salt, as 32 hex characters.
    static QString newSalt();
    // The hex SHA-256 of the salt followed by the password's UTF-8 bytes.
    static QString hash(const QString &salt, const QString &password);
    // Compares in constant time for equal lengths.
    static bool verify(const QString &password, const QString &salt, const QString &expectedHash);
};

} // namespace standin
