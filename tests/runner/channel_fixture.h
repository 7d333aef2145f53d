/*
 * Runs a PrinterPlugin over a given PrinterSdk inside the test process and turns the outcome of
 * each method call into a plain struct. Building the fixture creates the messenger, then the
 * plug-in on it, and installs the messenger's interface. call() is static and holds no fixture, so
 * it depends on one being alive with its interface installed.
 */
#pragma once
// A printer plug-in on a messenger, called as the application calls it: through the
// application's own MethodChannel over the messenger's C interface.
#include "../api/api_test_support.h"
#include "core/method_channel.h"
#include "core/platform_messenger.h"
#include "engine_messenger.h"
#include "printer_plugin.h"

#include <QCborMap>

#include <memory>

struct ChannelReply
{
    bool success = false;
    bool missing = false; // not implemented, or no handler
    QCborValue value;
    QString code;
    QString message;
};

class ChannelFixture final
{
public:
    explicit ChannelFixture(std::shared_ptr<PrinterSdk> sdk)
        : messenger(std::make_unique<EngineMessenger>())
        , plugin(std::make_unique<PrinterPlugin>(messenger.get(), std::move(sdk)))
    {
        core::PlatformMessenger::install(messenger->interface());
    }
    ~ChannelFixture()
    {
        // The plug-in holds a raw messenger pointer, so it goes first; the interface is withdrawn
        // before the messenger itself is destroyed.
        plugin.reset();
        core::PlatformMessenger::install(nullptr);
    }

    static ChannelReply call(const QString &method, const QCborValue &arguments = {})
    {
        // With neither a value nor a failure, the reply keeps these defaults: not successful, not
        // missing, no code.
        ChannelReply reply;
        const core::MethodChannel channel(PrinterPlugin::kChannelName);
        const auto outcome = tasktest::run(channel.invokeMethod(method, arguments), 15000);
        if (outcome.value) {
            reply.value = *outcome.value;
            reply.success = true;
        } else if (outcome.failure) {
            try {
                std::rethrow_exception(outcome.failure);
            } catch (const core::PlatformException &error) {
                reply.code = error.code();
                reply.message = error.message();
            } catch (const core::MissingPluginException &) {
                reply.missing = true;
            } catch (const std::exception &error) {
                reply.message = QString::fromUtf8(error.what());
            }
        }
        return reply;
    }

    static QCborMap connection(const QString &type, const QString &address)
    {
        return QCborMap { { QStringLiteral("connectionType"), type }, { QStringLiteral("address"), address } };
    }

    // Declared before plugin, since members are built in that order.
    std::unique_ptr<EngineMessenger> messenger;
    std::unique_ptr<PrinterPlugin> plugin;
};
