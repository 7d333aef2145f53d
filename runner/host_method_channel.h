#pragma once
// A named method channel served by the host: decodes each call on the engine's messenger and
// hands it, with the result it owes, to the channel's handler. Removes its handler when destroyed.
#include "core/method_codec.h"
#include "method_result.h"

#include <QPointer>

#include <functional>

class HostMethodChannel final
{
    Q_DISABLE_COPY_MOVE(HostMethodChannel)

public:
    using Handler = std::function<void(const core::MethodCall &call, MethodResultPtr result)>;

    HostMethodChannel(EngineMessenger *messenger, QString name);
    ~HostMethodChannel();

    const QString &name() const { return m_name; }
    // A message that is not a method call is answered as "not implemented".
    void setMethodCallHandler(Handler handler);

private:
    QPointer<EngineMessenger> m_messenger;
    QString m_name;
};
