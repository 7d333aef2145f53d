#pragma once
// Where the system keeps the encrypted store's sealing key: one entry of the OS keychain, read and
// written whole. The program uses the system's keychain (QtKeychain, every job bounded by a
// time-out); tests hand SecureStore a stand-in that answers as they script it.
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

class SecureStoreKeychain
{
public:
    enum class Status {
        Done, // read: the entry is there (in `data`); write: the entry was stored
        NotFound, // read: no entry yet
        Failed, // the keychain refused or failed (no service, access denied, ...)
        NoAnswer, // the keychain did not answer in time
    };
    struct Answer
    {
        Status status = Status::NoAnswer;
        QByteArray data;
        QString error; // the keychain's own text, for the console
    };

    SecureStoreKeychain() = default;
    SecureStoreKeychain(const SecureStoreKeychain &) = delete;
    SecureStoreKeychain &operator=(const SecureStoreKeychain &) = delete;
    virtual ~SecureStoreKeychain() = default;

    virtual QCoro::Task<Answer> readKey() = 0;
    virtual QCoro::Task<Answer> writeKey(QByteArray key) = 0;

    // The OS keychain; a job that has not ended after `timeout` answers NoAnswer.
    static constexpr std::chrono::milliseconds kSystemTimeout { 5000 };
    static std::shared_ptr<SecureStoreKeychain> system(std::chrono::milliseconds timeout = kSystemTimeout);
};
