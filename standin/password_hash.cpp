/*
 * Makes salts and hashes, and verifies a password by hashing it again with the stored salt.
 */
#include "password_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace standin {

QString PasswordHash::newSalt()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 16 bytes are 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

QString PasswordHash::hash(const QString &salt, const QString &password)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    sha.addData(salt.toUtf8());
    sha.addData(password.toUtf8());
    return QString::fromLatin1(sha.result().toHex());
}

bool PasswordHash::verify(const QString &password, const QString &salt, const QString &expectedHash)
{
    const QString actual = hash(salt, password);
    if (actual.size() != expectedHash.size())
        return false;
    // Collects the differences of all characters without stopping early, so timing does not show
    // where the first mismatch is.
    ushort diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        diff |= actual[i].unicode() ^ expectedHash[i].unicode();
    return diff == 0;
}

} // namespace standin
