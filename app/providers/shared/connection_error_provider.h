#pragma once
// Holds whether the shop server could not be reached while a user is logged in, and the message
// to show. Created by the application root; its overlay covers every page while hasError() holds.
#include "core/change_notifier.h"

#include <QString>

struct ConnectionErrorEvent;

class ConnectionErrorProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectionErrorProvider)

public:
    // Subscribes to ConnectionErrorEvent on the global event bus at once, for its whole life.
    explicit ConnectionErrorProvider(QObject *parent = nullptr);

    bool hasError() const { return m_hasError; }
    QString errorMessage() const { return m_errorMessage; }

    // Lowers the flag and empties the message; notifies even when nothing was set.
    void clearError();

private:
    void onConnectionError(const ConnectionErrorEvent &event);

    bool m_hasError = false;
    QString m_errorMessage;
};
