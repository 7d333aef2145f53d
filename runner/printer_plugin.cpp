/*
 * Answers the printer channel's calls, with the slow SDK work queued on two workers. dispatchCall
 * picks a handler by method name; the handler checks arguments and connection on the main thread,
 * then posts a job holding the reply and what else it needs. Jobs on the shared handle read
 * PortState, while m_sdkHandle, m_connected and the target are main-thread copies that
 * applyPortState refreshes after a connect or disconnect job. So a connect has to be answered
 * before an image, a drawer pulse or a test page is accepted; connection tests and scans need no
 * connection.
 */
#include "printer_plugin.h"

#include "platform/host_platform.h"
#include "printer_test_page.h"

#include <QCborArray>
#include <QCborMap>
#include <QMetaObject>
#include <QSysInfo>

#include <limits>
#include <mutex>
#include <vector>

namespace {

const QString kInvalidArgs = QStringLiteral("INVALID_ARGS");
const QString kInvalidType = QStringLiteral("INVALID_TYPE");
const QString kNotConnected = QStringLiteral("NOT_CONNECTED");

// The text under `key`, or nothing when the key is missing or holds another type.
std::optional<QString> textArgument(const QCborMap &map, const QString &key)
{
    const QCborValue value = map.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A missing key or a value that is not a CBOR integer, such as text or 2.0, gives the fallback
// without an error reply.
int intArgument(const QCborMap &map, const QString &key, int fallback)
{
    const QCborValue value = map.value(key);
    if (!value.isInteger())
        return fallback;
    // CBOR integers can exceed int: 3000000000 is held to 2147483647 instead of wrapping.
    return int(
        qBound(qint64(std::numeric_limits<int>::min()), value.toInteger(), qint64(std::numeric_limits<int>::max())));
}

QString codeText(int code)
{
    return QString::number(code);
}

// The "connectionType" and "address" of a connect or connection test; empty, with the error
// answered, when the arguments are not a map or lack either text.
struct PortTarget
{
    QString type;
    QString address;
};

// An empty result means the error reply has already been sent, so the caller must return without
// answering again. Only presence and text type are checked: empty texts pass, and unknown
// connection types are dealt with where the port text is built.
std::optional<PortTarget> portTarget(const QCborValue &arguments, MethodResult &result)
{
    if (!arguments.isMap()) {
        result.error(kInvalidArgs, QStringLiteral("Arguments must be a map"));
        return std::nullopt;
    }
    const QCborMap map = arguments.toMap();
    const std::optional<QString> address = textArgument(map, QStringLiteral("address"));
    const std::optional<QString> type = textArgument(map, QStringLiteral("connectionType"));
    if (!address || !type) {
        result.error(kInvalidArgs, QStringLiteral("Missing address or connectionType"));
        return std::nullopt;
    }
    return PortTarget { *type, *address };
}

// The address and type have the form connectPrinter takes as address and connectionType, so a
// found printer can be passed back unchanged.
QCborMap scanResult(const QString &name, const QString &address, const QString &type)
{
    return QCborMap { { QStringLiteral("name"), name }, { QStringLiteral("address"), address },
        { QStringLiteral("type"), type } };
}

// The strip's temporary file, removed when its job has printed it or was dropped unrun.
struct TemporaryPng
{
    explicit TemporaryPng(std::string filePath)
        : path(std::move(filePath))
    {
    }
    ~TemporaryPng() { host_platform::removeFile(path); }
    // A copy would delete the file while the other object still needs it.
    TemporaryPng(const TemporaryPng &) = delete;
    TemporaryPng &operator=(const TemporaryPng &) = delete;

    std::string path;
};

QString platformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Windows");
#else
    return QSysInfo::kernelType();
#endif
}

} // namespace

// The first handle is made on the main thread before any job exists, so m_port can be written here
// without its worker.
PrinterPlugin::PrinterPlugin(EngineMessenger *messenger, std::shared_ptr<PrinterSdk> sdk, QObject *parent)
    : QObject(parent)
    , m_sdk(std::move(sdk))
    , m_port(std::make_shared<PortState>())
    , m_channel(messenger, kChannelName)
{
    m_channel.setMethodCallHandler(
        [this](const core::MethodCall &call, MethodResultPtr result) { dispatchCall(call, std::move(result)); });
    // A 0 handle is kept; the next connection asks the SDK again.
    m_sdkHandle = m_sdk->initPrinter("");
    m_port->handle = m_sdkHandle;
}

PrinterPlugin::~PrinterPlugin()
{
    // Cleared first, so that no new call posts to queues that are about to shut down.
    m_channel.setMethodCallHandler({});
    // Running jobs end first (waiting ones are dropped, their replies with them); only then is the
    // handle's port closed and the handle released, here, with no worker left to use it.
    m_sideJobs.shutdown();
    m_handleJobs.shutdown();
    if (m_port->handle != 0) {
        if (m_port->portOpen)
            m_sdk->closePort(m_port->handle);
        m_sdk->releasePrinter(m_port->handle);
        m_port->handle = 0;
        m_port->portOpen = false;
    }
    m_sdkHandle = 0;
    m_connected = false;
}

// Names are compared with case. isConnected is answered from the main-thread copy, so it still
// gives the old state while a connect or disconnect job is waiting or running.
void PrinterPlugin::dispatchCall(const core::MethodCall &call, MethodResultPtr result)
{
    const QString &method = call.method;
    if (method == u"getPlatformVersion")
        result->success(platformName());
    else if (method == u"scanPrinters")
        scanPrinters(call.arguments, std::move(result));
    else if (method == u"connectPrinter")
        connectPrinter(call.arguments, std::move(result));
    else if (method == u"disconnectPrinter")
        disconnectPrinter(std::move(result));
    else if (method == u"testConnection")
        testConnection(call.arguments, std::move(result));
    else if (method == u"testPrint")
        testPrint(std::move(result));
    else if (method == u"isConnected")
        result->success(m_connected);
    else if (method == u"printImage")
        printImage(call.arguments, std::move(result));
    else if (method == u"openCashDrawer")
        openCashDrawer(std::move(result));
    else
        result->notImplemented();
}

// Runs on the handle's worker. Address "X" becomes "USB,X" for "usb" and "NET,X" for "lan", and
// stays "X" for "serial". A result of 0 covers an unsupported type, a missing handle and a failed
// open alike. The first two leave state.portOpen as it was, so the caller must close the old port
// and clear the flag beforehand.
PrinterSdk::Handle PrinterPlugin::openPortFor(
    PrinterSdk &sdk, PortState &state, const QString &type, const QString &address)
{
    if (state.handle == 0)
        state.handle = sdk.initPrinter("");
    QString port;
    if (type == u"usb")
        port = QStringLiteral("USB,") + address;
    else if (type == u"lan")
        port = QStringLiteral("NET,") + address;
    else if (type == u"serial")
        port = address;
    else
        return 0; // "bluetooth" and anything else: nothing to open
    if (state.handle == 0)
        return 0;
    state.portOpen = sdk.openPort(state.handle, reinterpret_cast<const char16_t *>(port.utf16())) == 0;
    return state.portOpen ? state.handle : 0;
}

// Copies the worker's outcome into the fields the main thread reads. With keepTarget, used after a
// failed connect, connectionType() and address() still give the previous target although
// isConnected() is false.
void PrinterPlugin::applyPortState(
    PrinterSdk::Handle handle, bool connected, const QString &type, const QString &address, bool keepTarget)
{
    m_sdkHandle = handle;
    m_connected = connected;
    if (!keepTarget) {
        m_connectionType = type;
        m_address = address;
    }
}

// Closing the old port and opening the new one are one job, so no print can run between them. A
// port that does not open, or an unsupported type, is answered with success(false); only malformed
// arguments give an error.
void PrinterPlugin::connectPrinter(const QCborValue &arguments, MethodResultPtr result)
{
    const std::optional<PortTarget> target = portTarget(arguments, *result);
    if (!target)
        return;
    // The job may use this, since the destructor waits for a running job. The queued call has this
    // as its context, so Qt drops it once the object is gone.
    m_handleJobs.post([this, sdk = m_sdk, state = m_port, type = target->type, address = target->address, result] {
        // An open port is closed first, even when the new one then fails to open.
        if (state->portOpen && state->handle != 0) {
            sdk->closePort(state->handle);
            state->portOpen = false;
        }
        const PrinterSdk::Handle opened = openPortFor(*sdk, *state, type, address);
        if (opened != 0)
            sdk->printerInitialize(opened);
        // Kept even when the port did not open; opened is 0 then, but the handle serves the next
        // attempt.
        const PrinterSdk::Handle handle = state->handle;
        const bool connected = state->portOpen;
        // The fields change on the main thread, before the reply leaves.
        QMetaObject::invokeMethod(
            this,
            [this, handle, connected, opened, type, address, result] {
                applyPortState(handle, connected, type, address, opened == 0);
                result->success(opened != 0);
            },
            Qt::QueuedConnection);
    });
}

// Handle jobs posted earlier finish first. The answer is true even when no port was open.
void PrinterPlugin::disconnectPrinter(MethodResultPtr result)
{
    m_handleJobs.post([this, sdk = m_sdk, state = m_port, result] {
        if (state->handle != 0 && state->portOpen) {
            sdk->closePort(state->handle);
            state->portOpen = false;
        }
        const PrinterSdk::Handle handle = state->handle;
        QMetaObject::invokeMethod(
            this,
            [this, handle, result] {
                // The handle stays for the next connection.
                applyPortState(handle, false, QString(), QString(), false);
                result->success(true);
            },
            Qt::QueuedConnection);
    });
}

// The check reads main-thread copies, so it is only a first filter: a disconnect queued earlier
// may close the port before this job runs. With EscPosPrinterSdk the write then gives -6, reported
// as OPEN_DRAWER_FAILED.
void PrinterPlugin::openCashDrawer(MethodResultPtr result)
{
    if (!m_connected || m_sdkHandle == 0) {
        result->error(kNotConnected, QStringLiteral("Printer is not connected"));
        return;
    }
    m_handleJobs.post([sdk = m_sdk, state = m_port, result] {
        // ESC p: pulse drawer pin m = 0 with on and off times of 25 units each.
        static const unsigned char kPulse[] = { 0x1B, 0x70, 0x00, 0x19, 0x19 };
        const int code = sdk->writeData(state->handle, kPulse, int(sizeof kPulse));
        if (code == 0)
            result->success(true);
        else
            result->error(QStringLiteral("OPEN_DRAWER_FAILED"),
                QStringLiteral("Failed to send open drawer command: ") + codeText(code));
    });
}

// Prints one strip of a printout that may arrive as several calls. Each strip is its own job and
// they print in the order of the calls; chunkIndex does not sort them. The defaults mean strip 0
// of 1, so a single image needs only imageBytes and is both reset before and cut after.
void PrinterPlugin::printImage(const QCborValue &arguments, MethodResultPtr result)
{
    if (!m_connected || m_sdkHandle == 0) {
        result->error(kNotConnected, QStringLiteral("Printer not connected"));
        return;
    }
    if (!arguments.isMap()) {
        result->error(kInvalidArgs, QStringLiteral("Arguments must be a map"));
        return;
    }
    const QCborMap map = arguments.toMap();
    const QCborValue bytesValue = map.value(QStringLiteral("imageBytes"));
    if (!bytesValue.isByteArray()) {
        result->error(kInvalidArgs, QStringLiteral("Missing imageBytes"));
        return;
    }
    const int chunkIndex = intArgument(map, QStringLiteral("chunkIndex"), 0);
    const int totalChunks = intArgument(map, QStringLiteral("totalChunks"), 1);
    const int feedLines = intArgument(map, QStringLiteral("feedLines"), 2);
    const QByteArray image = bytesValue.toByteArray();
    // The SDK takes a file path, not bytes, so the strip is written out before the job is posted.
    const std::optional<std::string> path = host_platform::writeTemporaryPng(
        reinterpret_cast<const std::uint8_t *>(image.constData()), std::size_t(image.size()));
    if (!path) {
        result->error(QStringLiteral("FILE_ERROR"), QStringLiteral("Cannot create temp file"));
        return;
    }
    // The guard cannot be copied, so sharing it lets the lambda that captures it be copied.
    auto file = std::make_shared<TemporaryPng>(*path);
    m_handleJobs.post([sdk = m_sdk, state = m_port, file, chunkIndex, totalChunks, feedLines, result]() mutable {
        const PrinterSdk::Handle handle = state->handle;
        // The printer is reset before the first strip of every printout.
        if (chunkIndex == 0)
            sdk->printerInitialize(handle);
        const int code = sdk->printImage(handle, file->path.c_str(), 0);
        file.reset(); // deleted whatever the outcome
        // A failed strip is neither fed nor cut, and strips already queued behind it still run.
        if (code != 0) {
            result->error(
                QStringLiteral("PRINT_IMAGE_FAILED"), QStringLiteral("PrintImage returned ") + codeText(code));
            return;
        }
        // Feed and cut follow only the last strip.
        if (totalChunks == chunkIndex + 1) {
            // With totalChunks 3 this is reached for chunkIndex 2. Three lines are added to the
            // requested feed, so the default of 2 feeds 5.
            sdk->feedLine(handle, feedLines + 3);
            sdk->cutPaper(handle, 1);
        }
        result->success(true);
    });
}

// The worker must not read the plug-in's fields, so type and address go into the job as UTF-8
// copies.
void PrinterPlugin::testPrint(MethodResultPtr result)
{
    if (!m_connected || m_sdkHandle == 0) {
        result->error(kNotConnected, QStringLiteral("Printer not connected. Please connect first."));
        return;
    }
    // The connection as it is now: a later connect or disconnect does not change the printed page.
    m_handleJobs.post([sdk = m_sdk, state = m_port, type = m_connectionType.toStdString(),
                          address = m_address.toStdString(), result] {
        printer_test_page::print(*sdk, state->handle, type, address);
        result->success(true);
    });
}

// Opens a port, prints the test page and closes it again within one side job. Only "usb" and "lan"
// can be tested; any other type, "serial" included, gives INVALID_TYPE. The handle belongs to the
// job alone, so every way out after it is made has to release it, closing an opened port first.
void PrinterPlugin::testConnection(const QCborValue &arguments, MethodResultPtr result)
{
    const std::optional<PortTarget> target = portTarget(arguments, *result);
    if (!target)
        return;
    // A handle of its own: the plug-in's connection and fields stay as they are.
    m_sideJobs.post([sdk = m_sdk, type = target->type, address = target->address, result] {
        const PrinterSdk::Handle handle = sdk->initPrinter("");
        if (handle == 0) {
            result->error(QStringLiteral("INIT_FAILED"), QStringLiteral("Failed to initialize printer handle"));
            return;
        }
        QString port;
        if (type == u"usb") {
            port = QStringLiteral("USB,"); // the first USB printer, whatever address was given
        } else if (type == u"lan") {
            port = QStringLiteral("NET,") + address;
        } else {
            sdk->releasePrinter(handle);
            result->error(kInvalidType, QStringLiteral("Unsupported type: ") + type);
            return;
        }
        const int code = sdk->openPort(handle, reinterpret_cast<const char16_t *>(port.utf16()));
        if (code != 0) {
            sdk->releasePrinter(handle);
            result->error(
                QStringLiteral("CONNECTION_FAILED"), QStringLiteral("Cannot open port. Code: ") + codeText(code));
            return;
        }
        printer_test_page::print(*sdk, handle, type.toStdString(), address.toStdString());
        sdk->closePort(handle);
        sdk->releasePrinter(handle);
        result->success(true);
    });
}

// USB devices are listed at once on the main thread. A network search can take seconds, so it goes
// to the side worker.
void PrinterPlugin::scanPrinters(const QCborValue &arguments, MethodResultPtr result)
{
    if (!arguments.isMap()) {
        result->error(kInvalidArgs, QStringLiteral("Arguments must be a map"));
        return;
    }
    const std::optional<QString> type = textArgument(arguments.toMap(), QStringLiteral("connectionType"));
    if (!type) {
        result->error(kInvalidArgs, QStringLiteral("Missing connectionType"));
        return;
    }
    if (*type == u"usb") {
        listUsbPrinters(result);
        return;
    }
    if (*type != u"lan") {
        result->error(kInvalidType, QStringLiteral("Unknown connectionType: ") + *type);
        return;
    }
    m_sideJobs.post([sdk = m_sdk, result] {
        // The SDK may call back on a thread of its own: the lock guards the list between calls.
        auto found = std::make_shared<QCborArray>();
        auto lock = std::make_shared<std::mutex>();
        // Shared pointers keep the list and its lock alive for a copy of the callback that the SDK
        // may still hold. An address reported twice is listed twice.
        PrinterSdk::NetworkFound callback = [found, lock](unsigned char *text) {
            if (!text || !*text)
                return;
            const QString address = QString::fromUtf8(reinterpret_cast<const char *>(text));
            const std::lock_guard guard(*lock);
            found->append(
                scanResult(QStringLiteral("Network Printer (") + address + u')', address, QStringLiteral("lan")));
        };
        sdk->searchEscNetDevice(kNetworkSearchSeconds, &callback);
        // A callback on another thread could still be appending while the array is copied for the
        // reply.
        const std::lock_guard guard(*lock);
        result->success(*found);
    });
}

// Runs on the main thread and needs no handle. A buffer of "ab", NUL, "c", NUL, NUL is read as two
// printers, numbered 1 and 2. When the second call fails, as when the list has grown since the
// first and no longer fits, the reply is an empty list, not an error.
void PrinterPlugin::listUsbPrinters(const MethodResultPtr &result)
{
    // First the size the list needs, then the list itself in a buffer a little larger.
    int size = 0;
    m_sdk->listPrinters(nullptr, 0, &size);
    if (size <= 0) {
        result->success(QCborArray());
        return;
    }
    // The spare units are zero and not counted in the size given to the SDK, so the loop meets a
    // NUL even after a list without its closing one.
    std::vector<char16_t> buffer(std::size_t(size) + 4, u'\0');
    if (m_sdk->listPrinters(buffer.data(), size, &size) != 0) {
        result->success(QCborArray());
        return;
    }
    QCborArray printers;
    std::size_t position = 0;
    int number = 1;
    while (position < buffer.size()) {
        std::size_t end = position;
        while (end < buffer.size() && buffer[end] != u'\0')
            ++end;
        // With no devices the empty text comes first, and the reply is an empty array.
        if (end == position)
            break;
        const QString device = QString::fromUtf16(buffer.data() + position, qsizetype(end - position));
        printers.append(
            scanResult(QStringLiteral("USB Printer ") + QString::number(number++), device, QStringLiteral("usb")));
        position = end + 1;
    }
    result->success(printers);
}
