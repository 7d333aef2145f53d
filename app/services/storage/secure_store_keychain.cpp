/*
 * Reads and writes one fixed entry of the system keychain as coroutines. Both directions build a
 * QtKeychain job and hand it to run(), which starts it, waits for its end or the time-out, and
 * turns the outcome into an Answer.
 */
#include "services/storage/secure_store_keychain.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

const QString kKeychainService = QStringLiteral("Ordelo");
const QString kKeychainKey = QStringLiteral("secure-store-key");

class SystemKeychain final : public SecureStoreKeychain
{
public:
    explicit SystemKeychain(std::chrono::milliseconds timeout)
        : m_timeout(timeout)
    {
    }

    QCoro::Task<Answer> readKey() override
    {
        co_return co_await run(new QKeychain::ReadPasswordJob(kKeychainService), m_timeout);
    }

    QCoro::Task<Answer> writeKey(QByteArray key) override
    {
        auto *job = new QKeychain::WritePasswordJob(kKeychainService);
        // The entry is text while the key is raw bytes, so it travels as Base64: the bytes 00 FF
        // become "AP8=", and run() decodes them on a read.
        job->setTextData(QString::fromLatin1(key.toBase64()));
        co_return co_await run(job, m_timeout);
    }

private:
    // Runs a job (owned from here on) and waits for its end, at most `timeout`.
    static QCoro::Task<Answer> run(QKeychain::Job *job, std::chrono::milliseconds timeout)
    {
        // The job would otherwise delete itself after finishing, before error() and textData() are
        // read below.
        job->setAutoDelete(false);
        job->setKey(kKeychainKey);
        auto finished = qCoro(job, &QKeychain::Job::finished, timeout);
        job->start();
        const auto result = co_await std::move(finished);
        Answer answer;
        // On a time-out the status stays NoAnswer. The job is not cancelled, so a write may still
        // reach the keychain later.
        if (!result) {
            job->setAutoDelete(true); // it goes away by itself if it ever finishes
            co_return answer;
        }
        switch (job->error()) {
        case QKeychain::NoError:
            answer.status = Status::Done;
            break;
        case QKeychain::EntryNotFound:
            answer.status = Status::NotFound;
            break;
        default:
            answer.status = Status::Failed;
            answer.error = job->errorString();
            break;
        }
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job); read && answer.status == Status::Done)
            answer.data = QByteArray::fromBase64(read->textData().toLatin1());
        // Deleted later, as the job may still be emitting the signal that resumed this coroutine.
        job->deleteLater();
        co_return answer;
    }

    std::chrono::milliseconds m_timeout;
};

} // namespace

std::shared_ptr<SecureStoreKeychain> SecureStoreKeychain::system(std::chrono::milliseconds timeout)
{
    return std::make_shared<SystemKeychain>(timeout);
}
