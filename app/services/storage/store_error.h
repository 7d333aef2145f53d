#pragma once
// A failure of one of the device's local stores (database unavailable, value refused on opening).
#include <QString>
#include <stdexcept>

class StoreError final : public std::runtime_error
{
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
