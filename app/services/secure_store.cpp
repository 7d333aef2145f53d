/*
 * Keeps text values sealed in the local database's "secrets" table, using libsodium's
 * XChaCha20-Poly1305 under one key. SecureStore::initialize settles where that key lives: the
 * system keychain if it answers, else a key file in the data folder. It should finish before the
 * first read or write, because until then currentKey falls back to the key file even where the
 * keychain holds another key. Reads and writes take the key from the shared g_keyState, and a
 * value sealed under a different key is refused with a StoreError, not returned damaged.
 */
#include "services/secure_store.h"

#include "core/console_log.h"
#include "services/local_database.h"
#include "services/store_error.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <chrono>

namespace {

const core::Logger kLog { QStringLiteral("SecureStore") };
// The keychain entry is found by these two names. Under a changed name the entry counts as not
// found, another key may be taken up, and values sealed before would then be refused.
const QString kKeychainService = QStringLiteral("Ordelo");
const QString kKeychainKey = QStringLiteral("secure-store-key");
const QString kKeyFileName = QStringLiteral("secure_store.key");
// A keychain that has not answered by then is treated as absent, so start-up never hangs on it.
constexpr std::chrono::milliseconds kKeychainTimeout { 5000 };

// libsodium's sizes: 32 bytes of key, 24 of nonce and 16 of authentication tag.
constexpr qsizetype kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr qsizetype kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// The sealing key in use and where it came from. A key read from a key file belongs to that
// file's folder; a key from the keychain holds for the whole run.
struct KeyState
{
    // Empty until a key has been loaded, which sends currentKey to the key file.
    QByteArray key;
    // The path the key was read from; currentKey compares it with the present path, so a changed
    // data folder leads to that folder's own key.
    QString keyFile;
    bool fromKeychain = false;
    bool quietKeyFile = false; // the key-file line was already printed for this run
};

// Guards g_keyState. currentKey holds it during the file work too, so two threads cannot both set
// out to create the key file.
QMutex g_keyMutex;
KeyState g_keyState;

QMutex g_hookMutex;
SecureStore::FailureHook g_hook;

// The hook is copied under its lock and called after the lock is released, so a hook may itself
// call setFailureHook without a deadlock. The store's operations call this first, so whatever a
// hook throws leaves them before the database is touched.
void checkHook(SecureStore::Operation operation, const QString &key)
{
    SecureStore::FailureHook hook;
    {
        QMutexLocker lock(&g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        hook(operation, key);
}

void ensureSodium()
{
    // sodium_init returns 1 when the library is already running, so repeated calls are fine and
    // only a negative result is a failure.
    if (sodium_init() < 0)
        throw StoreError(QStringLiteral("the encryption library cannot start"));
}

QByteArray newKey()
{
    // Needed here as well as in initialize, since currentKey can come this way before initialize
    // has run.
    ensureSodium();
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    crypto_aead_xchacha20poly1305_ietf_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

// Built anew on each call, so that it follows the database folder if that changes.
QString keyFilePath()
{
    return LocalDatabase::folderPath() + u'/' + kKeyFileName;
}

void writeKeyFile(const QString &path, const QByteArray &key)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw StoreError(QStringLiteral("cannot create the data folder for the key file"));
    QFile file(path);
    // NewOnly makes the open fail when the file exists, so a key already on disk is not
    // overwritten; keyFromFile removes a damaged file first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StoreError(QStringLiteral("cannot create the encrypted store's key file: ") + file.errorString());
    // Narrowed before the key is written, so the key is never readable by others.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(key) != key.size()
        || !file.flush()) {
        // Taken before close(), which clears the file's error text.
        const QString reason = file.errorString();
        file.close();
        // A half-written key is removed, so the next attempt can create the file afresh.
        QFile::remove(path);
        throw StoreError(QStringLiteral("cannot write the encrypted store's key file: ") + reason);
    }
}

// The key of the key file at path; a missing file is created with a new key. A damaged file
// (wrong size) cannot open anything sealed with it, so it is replaced.
QByteArray keyFromFile(const QString &path)
{
    QFile file(path);
    if (file.exists()) {
        // A file that exists but cannot be opened is an error and not a reason for a new key: its
        // key may still open the stored values.
        if (!file.open(QIODevice::ReadOnly))
            throw StoreError(QStringLiteral("cannot read the encrypted store's key file: ") + file.errorString());
        const QByteArray key = file.readAll();
        file.close();
        if (key.size() == kKeyBytes)
            return key;
        kLog.warning(QStringLiteral("The key file is damaged - a new key replaces it"));
        if (!QFile::remove(path))
            throw StoreError(QStringLiteral("cannot replace the damaged key file"));
    }
    const QByteArray key = newKey();
    // Written before it is returned: if the write throws, no value gets sealed with a key that is
    // not on disk.
    writeKeyFile(path, key);
    return key;
}

// Returns the key to seal and open with. A keychain key is returned whatever the folder; otherwise
// the cached key counts only while its path is still the present one, and else the file is read or
// created.
QByteArray currentKey()
{
    QMutexLocker lock(&g_keyMutex);
    if (g_keyState.fromKeychain)
        return g_keyState.key;
    const QString path = keyFilePath();
    if (!g_keyState.key.isEmpty() && g_keyState.keyFile == path)
        return g_keyState.key;
    // If this throws, the state keeps its earlier key and path, and the next call tries the file
    // again.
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
    // Forgets any key held, so the next currentKey reads the file. The quiet flag is set after the
    // reset, which would clear it; the warning above already tells where the key comes from.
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

// The outcome of one keychain job; answered is false when it timed out.
struct KeychainAnswer
{
    bool answered = false;
    // Says NoError by default, so it means something only when answered is true.
    QKeychain::Error error = QKeychain::NoError;
    QByteArray data;
};

// Runs a keychain job (owned from here on) and waits for its end, at most kKeychainTimeout.
QCoro::Task<KeychainAnswer> runKeychainJob(QKeychain::Job *job)
{
    // The job must outlive its finished signal, because its error and data are read afterwards.
    job->setAutoDelete(false);
    job->setKey(kKeychainKey);
    // The wait is set up before start(), so that an early finish is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished, kKeychainTimeout);
    job->start();
    const auto result = co_await std::move(finished);
    KeychainAnswer answer;
    if (!result) {
        job->setAutoDelete(true); // it goes away by itself if it ever finishes
        co_return answer;
    }
    answer.answered = true;
    answer.error = job->error();
    // Only a read job brings data back; for a write job data stays empty.
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
        answer.data = read->textData().toLatin1();
    job->deleteLater();
    co_return answer;
}

QCoro::Task<bool> storeInKeychain(QByteArray key)
{
    auto *job = new QKeychain::WritePasswordJob(kKeychainService);
    // The key travels as base64 because the entry is text and raw bytes would not survive that; 32
    // bytes become 44 characters. initialize decodes it.
    job->setTextData(QString::fromLatin1(key.toBase64()));
    const KeychainAnswer answer = co_await runKeychainJob(job);
    co_return answer.answered &&answer.error == QKeychain::NoError;
}

} // namespace

// Standard exceptions and StoreErrors are logged and not passed on. After such a failure no key
// has been set, so the next read or write tries the key file itself.
QCoro::Task<void> SecureStore::initialize()
{
    try {
        ensureSodium();
        const KeychainAnswer read = co_await runKeychainJob(new QKeychain::ReadPasswordJob(kKeychainService));
        // EntryNotFound is let through: the keychain works and merely holds no key yet.
        if (!read.answered || (read.error != QKeychain::NoError && read.error != QKeychain::EntryNotFound)) {
            useKeyFileBecause(QStringLiteral("No keychain answered"));
            co_return;
        }
        if (read.error == QKeychain::NoError) {
            const QByteArray key = QByteArray::fromBase64(read.data);
            // Damaged base64 can decode to any length, so the size is checked before the key is
            // accepted. An unusable entry is left in place, and later starts that find it use the
            // key file again.
            if (key.size() == kKeyBytes) {
                useKeychainKey(key);
                co_return;
            }
            useKeyFileBecause(QStringLiteral("The keychain entry is unusable"));
            co_return;
        }
        // First start with a keychain: keep the key of an existing key file, so values sealed
        // while no keychain ran stay readable.
        const QString path = keyFilePath();
        const QByteArray key = QFile::exists(path) ? keyFromFile(path) : newKey();
        if (co_await storeInKeychain(key)) {
            useKeychainKey(key);
            co_return;
        }
        // A freshly made key exists only in memory at this point and must reach the file. An
        // existing file already holds this key, and writeKeyFile would refuse to replace it.
        if (!QFile::exists(path))
            writeKeyFile(path, key);
        useKeyFileBecause(QStringLiteral("The keychain refused the key"));
    } catch (const StoreError &error) {
        kLog.failure(QStringLiteral("Failed to prepare the encryption key: ") + error.message());
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Failed to prepare the encryption key: ") + QString::fromUtf8(error.what()));
    }
}

// Yields nothing only when the key has no row. A value that cannot be opened throws, so callers
// can tell "not stored" from "refused".
std::optional<QString> SecureStore::read(const QString &key)
{
    checkHook(Operation::Read, key);
    QSqlQuery query
        = LocalDatabase::run(QStringLiteral("SELECT nonce, ciphertext FROM secrets WHERE key = ?"), { key });
    if (!query.next())
        return std::nullopt;
    const QByteArray nonce = query.value(0).toByteArray();
    const QByteArray sealed = query.value(1).toByteArray();
    // Asked for only once a row is found, so looking up a missing value does not create a key
    // file.
    const QByteArray sealingKey = currentKey();
    // The row's key is authenticated along with the value, so a ciphertext moved to another row
    // fails to open. write must use the same bytes.
    const QByteArray associated = key.toUtf8();
    // Checked before the buffer is sized, as a sealed value shorter than the tag would give a
    // negative length. Exactly 16 bytes is valid and opens to an empty text.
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
    checkHook(Operation::Write, key);
    const QByteArray sealingKey = currentKey();
    QByteArray plain = value.toUtf8();
    const QByteArray associated = key.toUtf8();
    // A fresh random nonce for each write, since a nonce must not repeat under the same key; 24
    // bytes are long enough to pick at random.
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    randombytes_buf(nonce.data(), static_cast<size_t>(nonce.size()));
    // Sealing adds the tag to the text's length: 4 bytes of text become 20.
    QByteArray sealed(plain.size() + kTagBytes, Qt::Uninitialized);
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char *>(sealed.data()), &sealedLength,
        reinterpret_cast<const unsigned char *>(plain.constData()), static_cast<unsigned long long>(plain.size()),
        reinterpret_cast<const unsigned char *>(associated.constData()),
        static_cast<unsigned long long>(associated.size()), nullptr,
        reinterpret_cast<const unsigned char *>(nonce.constData()),
        reinterpret_cast<const unsigned char *>(sealingKey.constData()));
    // Wiped before the database call, so the buffer is cleared even if that call throws.
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    sealed.truncate(static_cast<qsizetype>(sealedLength));
    // Nonce and ciphertext are replaced in one statement, so a row does not pair an old nonce with
    // a new ciphertext.
    LocalDatabase::run(QStringLiteral("INSERT INTO secrets (key, nonce, ciphertext) VALUES (?, ?, ?) "
                                      "ON CONFLICT(key) DO UPDATE SET nonce = excluded.nonce, "
                                      "ciphertext = excluded.ciphertext"),
        { key, nonce, sealed });
}

// Removing a key that has no row deletes nothing and is no error.
void SecureStore::remove(const QString &key)
{
    checkHook(Operation::Remove, key);
    LocalDatabase::run(QStringLiteral("DELETE FROM secrets WHERE key = ?"), { key });
}

// Only the rows go; the sealing key stays in use for later writes.
void SecureStore::removeAll()
{
    checkHook(Operation::RemoveAll, QString());
    LocalDatabase::run(QStringLiteral("DELETE FROM secrets"));
}

// The names are stored unsealed, so no sealing key is needed. A hook sees this as a Read with an
// empty key.
QStringList SecureStore::keys()
{
    checkHook(Operation::Read, QString());
    QSqlQuery query = LocalDatabase::run(QStringLiteral("SELECT key FROM secrets ORDER BY key"));
    QStringList result;
    while (query.next())
        result.append(query.value(0).toString());
    return result;
}

// An empty hook turns the checks off again.
void SecureStore::setFailureHook(FailureHook hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_hook = std::move(hook);
}

// Forgets the cached key and the quiet flag, so the next use goes to the key file. The file, the
// keychain entry and the hook stay as they are.
void SecureStore::resetForTests()
{
    QMutexLocker lock(&g_keyMutex);
    g_keyState = KeyState {};
}
