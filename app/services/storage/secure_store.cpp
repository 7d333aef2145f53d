#include "services/storage/secure_store.h"

#include "core/console_log.h"
#include "services/storage/local_database.h"
#include "services/storage/secure_store_keychain.h"
#include "services/storage/store_error.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <sodium.h>

#include <chrono>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const core::Logger kLog { QStringLiteral("SecureStore") };
const QString kKeyFileName = QStringLiteral("secure_store.key");
// The row of the device database that says the keychain holds the sealing key. It is not sealed
// (it must be readable before the key is), and no wipe of the stores removes it.
const QString kKeyInKeychainMark = QStringLiteral("sealing_key_in_keychain");
// A keychain known to hold the key is asked this often, this far apart, before the store gives up.
constexpr int kKeychainAttempts = 3;
constexpr std::chrono::milliseconds kKeychainRetryPause { 1000 };

constexpr qsizetype kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr qsizetype kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// The sealing key in use and where it came from. A key read from a key file belongs to that
// file's folder; a key from the keychain holds for the whole run. A locked store has no key: its
// keychain holds it but did not give it, and no other key may take its place.
struct KeyState
{
    QByteArray key;
    QString keyFile;
    bool fromKeychain = false;
    bool quietKeyFile = false; // the key-file line was already printed for this run
    std::optional<QString> locked; // why the store is locked
};

QMutex g_keyMutex;
KeyState g_keyState;

QMutex g_storeHookMutex;
SecureStore::FailureHook g_storeHook;

void checkStoreHook(SecureStore::Operation operation, const QString &key)
{
    SecureStore::FailureHook hook;
    {
        QMutexLocker lock(&g_storeHookMutex);
        hook = g_storeHook;
    }
    if (hook)
        hook(operation, key);
}

void ensureSodium()
{
    if (sodium_init() < 0)
        throw StoreError(QStringLiteral("the encryption library cannot start"));
}

QByteArray newKey()
{
    ensureSodium();
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    crypto_aead_xchacha20poly1305_ietf_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

QString keyFilePath()
{
    return LocalDatabase::folderPath() + u'/' + kKeyFileName;
}

bool keyIsInKeychain()
{
    QSqlQuery query
        = LocalDatabase::run(QStringLiteral("SELECT 1 FROM store_meta WHERE name = ?"), { kKeyInKeychainMark });
    return query.next();
}

void markKeyInKeychain()
{
    LocalDatabase::run(QStringLiteral("INSERT OR REPLACE INTO store_meta (name, value) VALUES (?, ?)"),
        { kKeyInKeychainMark, QStringLiteral("1") });
}

void writeKeyFile(const QString &path, const QByteArray &key)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw StoreError(QStringLiteral("cannot create the data folder for the key file"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StoreError(QStringLiteral("cannot create the encrypted store's key file: ") + file.errorString());
    // Narrowed before the key is written, so the key is never readable by others.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(key) != key.size()
        || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(path);
        throw StoreError(QStringLiteral("cannot write the encrypted store's key file: ") + reason);
    }
}

// Overwrites the key file with random bytes, pushes them to the disk, then deletes it, so the
// key does not linger in the file's old blocks. Never throws: a failure is a console line.
void destroyKeyFile(const QString &path)
{
    QFile file(path);
    bool overwritten = false;
    if (file.open(QIODevice::ReadWrite)) {
        QByteArray noise(qMax<qint64>(file.size(), kKeyBytes), Qt::Uninitialized);
        randombytes_buf(noise.data(), static_cast<size_t>(noise.size()));
        overwritten = file.write(noise) == noise.size() && file.flush();
#ifdef Q_OS_UNIX
        overwritten = overwritten && ::fsync(file.handle()) == 0;
#endif
        file.close();
    }
    const bool removed = QFile::remove(path);
    if (!overwritten || !removed)
        kLog.warning(QStringLiteral("The old key file could not be ")
            + (removed ? QStringLiteral("overwritten before it was deleted") : QStringLiteral("deleted")));
}

// The key of the key file at path; a missing file is created with a new key. A damaged file
// (wrong size) cannot open anything sealed with it, so it is replaced. Neither happens while the
// keychain is known to hold the key: a new key would orphan every sealed value.
QByteArray keyFromFile(const QString &path)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw StoreError(QStringLiteral("cannot read the encrypted store's key file: ") + file.errorString());
        const QByteArray key = file.readAll();
        file.close();
        if (key.size() == kKeyBytes)
            return key;
        if (keyIsInKeychain())
            throw StoreError(QStringLiteral("the encrypted store's key is kept by the keychain"));
        kLog.warning(QStringLiteral("The key file is damaged - a new key replaces it"));
        if (!QFile::remove(path))
            throw StoreError(QStringLiteral("cannot replace the damaged key file"));
    } else if (keyIsInKeychain()) {
        throw StoreError(QStringLiteral("the encrypted store's key is kept by the keychain"));
    }
    const QByteArray key = newKey();
    writeKeyFile(path, key);
    return key;
}

QByteArray currentKey()
{
    QMutexLocker lock(&g_keyMutex);
    if (g_keyState.locked)
        throw StoreError(QStringLiteral("the encrypted store is locked: ") + *g_keyState.locked);
    if (g_keyState.fromKeychain)
        return g_keyState.key;
    const QString path = keyFilePath();
    if (!g_keyState.key.isEmpty() && g_keyState.keyFile == path)
        return g_keyState.key;
    g_keyState.key = keyFromFile(path);
    g_keyState.keyFile = path;
    if (!g_keyState.quietKeyFile) {
        kLog.info(QStringLiteral("Using the key file for the encrypted store"));
        g_keyState.quietKeyFile = true;
    }
    return g_keyState.key;
}

void useKeyFileBecause(const QString &why)
{
    kLog.warning(why + QStringLiteral(" - the encrypted store uses the key file"));
    QMutexLocker lock(&g_keyMutex);
    g_keyState = KeyState {};
    g_keyState.quietKeyFile = true;
}

void useKeychainKey(const QByteArray &key)
{
    QMutexLocker lock(&g_keyMutex);
    g_keyState = KeyState {};
    g_keyState.key = key;
    g_keyState.fromKeychain = true;
}

void lockStore(const QString &why)
{
    kLog.failure(why + QStringLiteral(" - the encrypted store stays locked; start again once the keychain answers"));
    QMutexLocker lock(&g_keyMutex);
    g_keyState = KeyState {};
    g_keyState.locked = why;
}

// The key file goes once the keychain holds its key; one holding another key is left alone.
void removeKeyFileHolding(const QByteArray &key)
{
    const QString path = keyFilePath();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const bool same = file.readAll() == key;
    file.close();
    if (same)
        destroyKeyFile(path);
}

using KeychainStatus = SecureStoreKeychain::Status;

bool unanswered(const SecureStoreKeychain::Answer &answer)
{
    return answer.status == KeychainStatus::NoAnswer || answer.status == KeychainStatus::Failed;
}

// First use of a keychain: the key of an existing key file moves there (so values sealed while
// no keychain ran stay readable), or a new key is made.
QCoro::Task<void> moveKeyToKeychain(std::shared_ptr<SecureStoreKeychain> keychain)
{
    const QString path = keyFilePath();
    const bool hadFile = QFile::exists(path);
    const QByteArray key = hadFile ? keyFromFile(path) : newKey();
    const SecureStoreKeychain::Answer written = co_await keychain->writeKey(key);
    if (written.status == KeychainStatus::Done) {
        // Marked before the file goes: after a crash in between, the next start removes it.
        markKeyInKeychain();
        useKeychainKey(key);
        if (hadFile) {
            destroyKeyFile(path);
            kLog.info(QStringLiteral("The encrypted store's key moved into the keychain"));
        }
        co_return;
    }
    if (!hadFile)
        writeKeyFile(path, key);
    useKeyFileBecause(QStringLiteral("The keychain refused the key"));
}

} // namespace

QCoro::Task<bool> SecureStore::initialize()
{
    co_return co_await initialize(SecureStoreKeychain::system());
}

QCoro::Task<bool> SecureStore::initialize(std::shared_ptr<SecureStoreKeychain> keychain)
{
    try {
        ensureSodium();
        const bool marked = keyIsInKeychain();
        SecureStoreKeychain::Answer read = co_await keychain->readKey();
        // A keychain known to hold the key is asked again: nothing else can open the sealed values.
        for (int attempt = 1; marked && unanswered(read) && attempt < kKeychainAttempts; ++attempt) {
            kLog.warning(
                QStringLiteral("The keychain holds the encrypted store's key but did not answer - asking again (")
                + QString::number(attempt + 1) + u'/' + QString::number(kKeychainAttempts) + u')');
            co_await QCoro::sleepFor(kKeychainRetryPause);
            read = co_await keychain->readKey();
        }
        switch (read.status) {
        case KeychainStatus::Done:
            if (read.data.size() == kKeyBytes) {
                useKeychainKey(read.data);
                markKeyInKeychain();
                removeKeyFileHolding(read.data);
                co_return true;
            }
            if (marked) {
                lockStore(QStringLiteral("The keychain's entry for the encrypted store's key is unusable"));
                co_return false;
            }
            useKeyFileBecause(QStringLiteral("The keychain entry is unusable"));
            co_return true;
        case KeychainStatus::NotFound:
            if (marked) {
                // Nothing can open what was sealed with the lost key; the store starts empty.
                kLog.failure(
                    QStringLiteral("The keychain no longer holds the encrypted store's key - its values cannot be "
                                   "opened and are removed"));
                LocalDatabase::run(QStringLiteral("DELETE FROM secrets"));
            }
            co_await moveKeyToKeychain(keychain);
            co_return true;
        case KeychainStatus::Failed:
        case KeychainStatus::NoAnswer:
            break;
        }
        if (marked) {
            lockStore(QStringLiteral("The keychain holds the encrypted store's key but did not answer"));
            co_return false;
        }
        useKeyFileBecause(QStringLiteral("No keychain answered"));
    } catch (const StoreError &error) {
        kLog.failure(QStringLiteral("Failed to prepare the encryption key: ") + error.message());
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Failed to prepare the encryption key: ") + QString::fromUtf8(error.what()));
    }
    co_return true;
}

std::optional<QString> SecureStore::read(const QString &key)
{
    checkStoreHook(Operation::Read, key);
    QSqlQuery query
        = LocalDatabase::run(QStringLiteral("SELECT nonce, ciphertext FROM secrets WHERE key = ?"), { key });
    if (!query.next())
        return std::nullopt;
    const QByteArray nonce = query.value(0).toByteArray();
    const QByteArray sealed = query.value(1).toByteArray();
    const QByteArray sealingKey = currentKey();
    const QByteArray associated = key.toUtf8();
    if (nonce.size() != kNonceBytes || sealed.size() < kTagBytes)
        throw StoreError(QStringLiteral("the encrypted value of \"%1\" was refused").arg(key));
    QByteArray plain(sealed.size() - kTagBytes, Qt::Uninitialized);
    unsigned long long plainLength = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plain.data()),
        &plainLength, nullptr, reinterpret_cast<const unsigned char *>(sealed.constData()),
        static_cast<unsigned long long>(sealed.size()), reinterpret_cast<const unsigned char *>(associated.constData()),
        static_cast<unsigned long long>(associated.size()), reinterpret_cast<const unsigned char *>(nonce.constData()),
        reinterpret_cast<const unsigned char *>(sealingKey.constData()));
    if (rc != 0)
        throw StoreError(QStringLiteral("the encrypted value of \"%1\" was refused").arg(key));
    plain.truncate(static_cast<qsizetype>(plainLength));
    const QString text = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    return text;
}

void SecureStore::write(const QString &key, const QString &value)
{
    QByteArray plain = value.toUtf8();
    const auto clear = qScopeGuard([&plain] { sodium_memzero(plain.data(), static_cast<size_t>(plain.size())); });
    writeUtf8(key, plain);
}

void SecureStore::writeUtf8(const QString &key, QByteArrayView plain)
{
    checkStoreHook(Operation::Write, key);
    const QByteArray sealingKey = currentKey();
    const QByteArray associated = key.toUtf8();
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    randombytes_buf(nonce.data(), static_cast<size_t>(nonce.size()));
    // Kept between writes: a large value's buffer is otherwise fetched fresh from the system, page by
    // page, on every write of it. It only ever holds sealed bytes.
    thread_local QByteArray sealed;
    sealed.resize(plain.size() + kTagBytes);
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char *>(sealed.data()), &sealedLength,
        reinterpret_cast<const unsigned char *>(plain.constData()), static_cast<unsigned long long>(plain.size()),
        reinterpret_cast<const unsigned char *>(associated.constData()),
        static_cast<unsigned long long>(associated.size()), nullptr,
        reinterpret_cast<const unsigned char *>(nonce.constData()),
        reinterpret_cast<const unsigned char *>(sealingKey.constData()));
    sealed.truncate(static_cast<qsizetype>(sealedLength));
    LocalDatabase::run(QStringLiteral("INSERT INTO secrets (key, nonce, ciphertext) VALUES (?, ?, ?) "
                                      "ON CONFLICT(key) DO UPDATE SET nonce = excluded.nonce, "
                                      "ciphertext = excluded.ciphertext"),
        { key, nonce, sealed });
}

void SecureStore::remove(const QString &key)
{
    checkStoreHook(Operation::Remove, key);
    LocalDatabase::run(QStringLiteral("DELETE FROM secrets WHERE key = ?"), { key });
}

void SecureStore::removeAll()
{
    checkStoreHook(Operation::RemoveAll, QString());
    LocalDatabase::run(QStringLiteral("DELETE FROM secrets"));
}

QStringList SecureStore::keys()
{
    checkStoreHook(Operation::Read, QString());
    QSqlQuery query = LocalDatabase::run(QStringLiteral("SELECT key FROM secrets ORDER BY key"));
    QStringList result;
    while (query.next())
        result.append(query.value(0).toString());
    return result;
}

void SecureStore::setFailureHook(FailureHook hook)
{
    QMutexLocker lock(&g_storeHookMutex);
    g_storeHook = std::move(hook);
}

void SecureStore::resetForTests()
{
    QMutexLocker lock(&g_keyMutex);
    g_keyState = KeyState {};
}
