#pragma once
// What the device learns of the shop servers from their answers, for settling writes whose answer
// was lost: which server addresses honour "Idempotency-Key" (one answered a keyed request with
// the key echoed in its own "Idempotency-Key" header; kept per address in the preference store
// under "idempotency_key_servers", so a restart still knows), and how far the server's clock is
// from the device's (its "Date" header against the device clock when the answer came; kept for
// this run only). Fed by every answer BaseApiService receives. Stateless apart from a memo.
#include "services/api/api_failure.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

class KeyedWriteServers final
{
public:
    KeyedWriteServers() = delete;

    static QString storeKey(); // "idempotency_key_servers"
    // The clock difference a look-up allows for at most.
    static constexpr std::chrono::seconds kMaxClockOffset { 300 };

    // One answer of a request sent to `baseUrl` (with `sentKey`, empty when none), received at
    // `receivedAt` by the device clock.
    static void noteAnswer(
        const QString &baseUrl, const QString &sentKey, const ApiResponse &answer, const QDateTime &receivedAt);
    // Whether the server at this address was seen to honour the key.
    static bool honoursKeys(const QString &baseUrl);
    // The server's clock less the device's, from the latest answer with a readable "Date";
    // none before such an answer. Bounded to kMaxClockOffset either way.
    static std::optional<std::chrono::seconds> clockOffset();

    static void resetForTests(); // forgets the memo of this run (the store stays)

private:
    static QString addressOf(const QString &baseUrl);
};
