#pragma once
// The encrypted store: text values, each sealed on its own (XChaCha20-Poly1305, the key name as
// associated data) in the device database. The sealing key is kept by the OS keychain, or in a
// user-only key file where no keychain runs. A value that was altered or moved to another key is
// refused (StoreError), never half-read. Every operation throws StoreError when the store fails.
#include <QByteArrayView>
#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class SecureStoreKeychain;

class SecureStore final
{
public:
    enum class Operation { Read, Write, Remove, RemoveAll };

    // Loads the sealing key from the OS keychain; awaited once at start-up. On the keychain's
    // first use the key of the key file moves there (the file is then overwritten and deleted) or a
    // new key is made. Where no keychain answers, or when never called (tests), the key file is
    // used, unless the keychain is known to hold the key: then it is asked a few times and, when
    // it stays silent, the store stays locked (every operation throws StoreError) rather than
    // make a key that could open none of the sealed values. False when the store stays locked.
    static QCoro::Task<bool> initialize();
    static QCoro::Task<bool> initialize(std::shared_ptr<SecureStoreKeychain> keychain);

    static std::optional<QString> read(const QString &key); // none when absent
    static void write(const QString &key, const QString &value);
    // The same for a value already in UTF-8 (a large text is then not converted twice). The
    // caller keeps, and clears if it must, its own copy.
    static void writeUtf8(const QString &key, QByteArrayView value);
    static void remove(const QString &key);
    static void removeAll();
    static QStringList keys();

    // Tests: called before each operation; throwing from it makes that operation fail.
    using FailureHook = std::function<void(Operation, const QString &key)>;
    static void setFailureHook(FailureHook hook);

    // Tests: forgets the loaded sealing key (as a restart would); the next use loads it again.
    static void resetForTests();
};
