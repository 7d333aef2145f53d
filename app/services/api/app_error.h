#pragma once
// The base of the user-facing failures (services/api/api_exceptions.h), on its own so that the
// text of any failure (failure_text.h) can tell one without the typed failures built on it.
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
