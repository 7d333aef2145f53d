#pragma once
// The base of the user-facing failures: thrown as it is by any layer whose failure a person reads
// (a label that cannot be drawn, a file that cannot be saved), and the base of the services' typed
// failures (services/api/api_exceptions.h).
#include <QByteArray>
#include <QString>
#include <exception>

// A failure a screen can show: the text is already the user's message.
class AppError : public std::exception
{
public:
    explicit AppError(QString message);

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
