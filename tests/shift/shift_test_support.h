#pragma once
// Helpers of the shift tests: running any service task on the test's event loop, records built
// from small JSON objects, and pointing the REST client at a test server.
#include "../api/api_test_support.h"

#include "config/local_mode_config.h"
#include "models/pos_terminal.h"
#include "models/shift.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>

namespace shifttest {

// How one task ended.
template <typename T> struct Outcome
{
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;

    QString failureText() const
    {
        if (!failure)
            return {};
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
        }
        return QStringLiteral("<not a std::exception>");
    }

    template <typename E> bool failedWith() const
    {
        if (!failure)
            return false;
        try {
            std::rethrow_exception(failure);
        } catch (const E &) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

template <typename T> QCoro::Task<void> captureInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}

// Starts awaiting the task; it runs while the test processes events.
template <typename T> std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    captureInto(std::move(task), out);
    return out;
}

template <typename T> bool finish(const std::shared_ptr<Outcome<T>> &out, int timeoutMs = 5000)
{
    return QTest::qWaitFor([&out] { return out->done; }, timeoutMs);
}

template <typename T> Outcome<T> run(QCoro::Task<T> task, int timeoutMs = 5000)
{
    auto out = start(std::move(task));
    if (!finish(out, timeoutMs))
        qWarning("task did not finish in %d ms", timeoutMs);
    return *out;
}

inline void pointAt(const QString &apiUrl)
{
    LocalModeConfig::setLocalMode(apiUrl, QStringLiteral("test"));
}

inline QJsonObject terminalJson(qint64 id, const QString &name)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("description"), QJsonValue::Null }, { QStringLiteral("stock_location_id"), 1 },
        { QStringLiteral("stock_location_name"), QStringLiteral("คลังหน้าร้าน") },
        { QStringLiteral("printer_name"), QJsonValue::Null }, { QStringLiteral("is_active"), true },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-02T03:04:05.000Z") },
        { QStringLiteral("updated_at"), QStringLiteral("2025-01-02T03:04:05.000Z") } };
}

inline QJsonObject shiftJson(qint64 id, qint64 userId, const QJsonValue &username = QJsonValue::Undefined)
{
    QJsonObject json { { QStringLiteral("id"), id }, { QStringLiteral("pos_terminal_id"), 3 },
        { QStringLiteral("pos_terminal_name"), QStringLiteral("POS-จากกะ") }, { QStringLiteral("user_id"), userId },
        { QStringLiteral("start_time"), QStringLiteral("2025-03-01T08:00:00.000Z") },
        { QStringLiteral("opening_balance"), 500 }, { QStringLiteral("status"), QStringLiteral("open") },
        { QStringLiteral("created_at"), QStringLiteral("2025-03-01T08:00:00.000Z") } };
    if (!username.isUndefined())
        json.insert(QStringLiteral("username"), username);
    return json;
}

inline QJsonObject envelope(const QJsonValue &data)
{
    return QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), data } };
}

} // namespace shifttest
