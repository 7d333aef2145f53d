#pragma once
// The host's side of the printer channel "com.kerrowin.pos/printer": turns each call into calls
// of the printer SDK and answers it once. Owned by HostWindow; lives on the main thread, where
// its fields are written. Every SDK call on its handle runs on one FIFO worker, so a drawer pulse
// and an image never interleave; connection tests and network searches, which use no shared
// handle, run on a second worker. Destroying the plug-in waits for the running jobs before it
// closes the port and releases the handle; their late replies are dropped.
#include "host_method_channel.h"
#include "printer_sdk/printer_sdk.h"
#include "serial_job_queue.h"

#include <QObject>
#include <QString>

#include <memory>

class EngineMessenger;

class PrinterPlugin final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrinterPlugin)

public:
    static inline const QString kChannelName = QStringLiteral("com.kerrowin.pos/printer");
    // How long a network search for printers may last, in seconds.
    static constexpr int kNetworkSearchSeconds = 3;

    PrinterPlugin(EngineMessenger *messenger, std::shared_ptr<PrinterSdk> sdk, QObject *parent = nullptr);
    ~PrinterPlugin() override;

    // The channel's handler: answers at once or hands the result to a worker.
    void dispatchCall(const core::MethodCall &call, MethodResultPtr result);

    PrinterSdk::Handle sdkHandle() const { return m_sdkHandle; }
    bool isConnected() const { return m_connected; }
    const QString &connectionType() const { return m_connectionType; }
    const QString &address() const { return m_address; }

private:
    // The handle and whether its port is open, as the handle's worker sees them; touched only by
    // jobs of m_handleJobs (and by the destructor once that worker has ended).
    struct PortState
    {
        PrinterSdk::Handle handle = 0;
        bool portOpen = false;
    };

    void connectPrinter(const QCborValue &arguments, MethodResultPtr result);
    void disconnectPrinter(MethodResultPtr result);
    void openCashDrawer(MethodResultPtr result);
    void printImage(const QCborValue &arguments, MethodResultPtr result);
    void testPrint(MethodResultPtr result);
    void testConnection(const QCborValue &arguments, MethodResultPtr result);
    void scanPrinters(const QCborValue &arguments, MethodResultPtr result);
    void listUsbPrinters(const MethodResultPtr &result);
    // Back on the main thread after a connect or disconnect job.
    void applyPortState(
        PrinterSdk::Handle handle, bool connected, const QString &type, const QString &address, bool keepTarget);

    // Gives the handle of the opened port, or 0.
    static PrinterSdk::Handle openPortFor(
        PrinterSdk &sdk, PortState &state, const QString &type, const QString &address);

    std::shared_ptr<PrinterSdk> m_sdk;
    std::shared_ptr<PortState> m_port;
    PrinterSdk::Handle m_sdkHandle = 0;
    bool m_connected = false;
    QString m_connectionType;
    QString m_address;
    HostMethodChannel m_channel;
    SerialJobQueue m_handleJobs { QStringLiteral("PrinterPlugin") };
    SerialJobQueue m_sideJobs { QStringLiteral("PrinterPlugin") };
};
