#pragma once
// Reads a large JSON answer into its records on the worker thread that parses it, so that the UI
// thread only receives the finished records: the parsed answer is freed there too, and what the
// request hands back holds the answer with its long lists emptied (its flags, message and totals
// kept for the usual checks). Made for one request by the service operation that sends it:
//     AsideReading<Page> reading([](const ApiResponse &answer) { return pageOf(answer); });
//     RequestOptions options = reading.options(); // a named local, not a temporary in the await
//     const ApiResponse answer = co_await get(path, query, std::move(options));
//     Page page = reading.take(answer);
#include "services/api/api_failure.h"
#include "services/api/api_transport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace asidereading {
// The value with every list of more than `longest` entries, down to six levels, emptied.
QJsonValue withoutLongLists(const QJsonValue &value, qsizetype longest = 64);
} // namespace asidereading

template <typename T> class AsideReading final
{
public:
    // Reads the records from an answer as the service would; runs on a worker thread, so it may
    // throw as the service's own reading does, and must touch nothing else.
    using Read = std::function<T(const ApiResponse &answer)>;

    explicit AsideReading(Read read)
        : m_state(std::make_shared<State>())
    {
        m_state->read = std::move(read);
    }

    // `options` with the body reader that reads the records.
    RequestOptions options(RequestOptions options = {}) const
    {
        options.readJsonBody = [state = m_state](QByteArray body) {
            ApiResponse parsed;
            parsed.statusCode = 200;
            parsed.data = ApiTransport::parseJsonBody(body);
            body = QByteArray();
            try {
                state->value.emplace(state->read(parsed));
            } catch (...) {
                state->failure = std::current_exception();
            }
            return asidereading::withoutLongLists(parsed.data);
        };
        return options;
    }

    // The records of `answer` (the one the request with options() completed with); rethrows what
    // the reading threw. An answer the body reader did not see is read here.
    T take(const ApiResponse &answer)
    {
        if (m_state->failure)
            std::rethrow_exception(std::exchange(m_state->failure, {}));
        if (m_state->value) {
            T value = std::move(*m_state->value);
            m_state->value.reset();
            return value;
        }
        return m_state->read(answer);
    }

private:
    struct State
    {
        Read read;
        std::optional<T> value;
        std::exception_ptr failure;
    };
    std::shared_ptr<State> m_state;
};
