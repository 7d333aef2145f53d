#include "services/devices/weight_scale_service_desktop.h"

#include "core/console_log.h"
#include "services/devices/weight_packet_reader.h"

#include <QThread>
#include <libserialport.h>

#include <cmath>
#include <stdexcept>

namespace {
const core::Logger kLog { QStringLiteral("WeightScaleServiceDesktop") };

struct LibraryError
{
    int code = -1;
    QString message = QStringLiteral("Unknown error");
};

// The library's last error; code -1 and "Unknown error" when it has none to report.
LibraryError lastError()
{
    LibraryError error;
    const int code = sp_last_error_code();
    char *message = sp_last_error_message();
    if (code != 0) {
        error.code = code;
        if (message && *message)
            error.message = QString::fromLocal8Bit(message);
    }
    if (message)
        sp_free_error_message(message);
    return error;
}

// The words for a refused library call, as the library means its return codes.
QString portFailureText(sp_return code)
{
    switch (code) {
    case SP_ERR_ARG:
        return QStringLiteral("Invalid arguments were passed to the function");
    case SP_ERR_MEM:
        return QStringLiteral("A memory allocation failed");
    case SP_ERR_SUPP:
        return QStringLiteral("The requested operation is not supported by this system or device");
    case SP_ERR_FAIL:
    default:
        return lastError().message;
    }
}

void check(sp_return code, const char *what)
{
    if (code < SP_OK)
        throw std::runtime_error(std::string(what) + ": " + portFailureText(code).toStdString());
}

// A port handle that is closed (when open) and released on every way out.
class PortHandle final
{
public:
    ~PortHandle()
    {
        if (m_port && m_open)
            sp_close(m_port);
        if (m_port)
            sp_free_port(m_port);
    }
    sp_port *&slot() { return m_port; }
    sp_port *get() const { return m_port; }
    bool open()
    {
        m_open = m_port && sp_open(m_port, SP_MODE_READ_WRITE) == SP_OK;
        return m_open;
    }

private:
    sp_port *m_port = nullptr;
    bool m_open = false;
};

// Speed, data bits, stop bits and parity, in that order; flow control and the modem lines keep
// what the port had.
void configure(sp_port *port, const WeightScaleConfig &config)
{
    sp_port_config *settings = nullptr;
    check(sp_new_config(&settings), "sp_new_config");
    try {
        // Every field of a new record means "keep what the port has", except that some library
        // releases (Debian 12's 0.1.1) leave XON/XOFF uninitialised: whatever the heap held then
        // fails sp_set_config with "Invalid XON/XOFF setting" now and then. Said explicitly here.
        check(sp_set_config_xon_xoff(settings, SP_XONXOFF_INVALID), "sp_set_config_xon_xoff");
        check(sp_set_config_baudrate(settings, config.baudRate), "sp_set_config_baudrate");
        check(sp_set_config_bits(settings, config.dataBits), "sp_set_config_bits");
        check(sp_set_config_stopbits(settings, config.stopBits), "sp_set_config_stopbits");
        check(sp_set_config_parity(settings, sp_parity(WeightScaleServiceDesktop::_convertParity(config.parity))),
            "sp_set_config_parity");
        check(sp_set_config(port, settings), "sp_set_config");
    } catch (...) {
        sp_free_config(settings);
        throw;
    }
    sp_free_config(settings);
}

// The reader worker's loop: waits for bytes or an error for at most one per-wait time-out, takes
// what is waiting and hands it over, until asked to stop or the port fails.
void readLoop(sp_port *port, int waitMs, WeightChunkSource *source)
{
    sp_event_set *events = nullptr;
    if (sp_new_event_set(&events) != SP_OK
        || sp_add_port_events(events, port, sp_event(SP_EVENT_RX_READY | SP_EVENT_ERROR)) != SP_OK) {
        Q_EMIT source->readFailed(lastError().message);
        if (events)
            sp_free_event_set(events);
        Q_EMIT source->streamEnded();
        return;
    }
    while (!QThread::currentThread()->isInterruptionRequested()) {
        sp_wait(events, unsigned(waitMs));
        const int waiting = sp_input_waiting(port);
        if (waiting < 0) {
            Q_EMIT source->readFailed(portFailureText(sp_return(waiting)));
            break;
        }
        if (waiting == 0)
            continue;
        QByteArray chunk(waiting, Qt::Uninitialized);
        const int got = sp_nonblocking_read(port, chunk.data(), size_t(waiting));
        if (got < 0) {
            Q_EMIT source->readFailed(portFailureText(sp_return(got)));
            break;
        }
        if (got > 0) {
            chunk.truncate(got);
            Q_EMIT source->chunkReceived(chunk);
        }
    }
    sp_free_event_set(events);
    Q_EMIT source->streamEnded();
}

// Looks the port up and opens it; false with the library's error when it does not open.
bool openPort(PortHandle &handle, const QString &name, LibraryError &error)
{
    const QByteArray local = name.toLocal8Bit();
    if (sp_get_port_by_name(local.constData(), &handle.slot()) != SP_OK || !handle.open()) {
        error = lastError();
        return false;
    }
    return true;
}
} // namespace

int WeightScaleServiceDesktop::_convertParity(const QString &parity)
{
    const QString name = parity.toLower();
    if (name == u"odd")
        return SP_PARITY_ODD;
    if (name == u"even")
        return SP_PARITY_EVEN;
    if (name == u"mark")
        return SP_PARITY_MARK;
    if (name == u"space")
        return SP_PARITY_SPACE;
    return SP_PARITY_NONE;
}

int WeightScaleServiceDesktop::waitMilliseconds(double timeoutSeconds)
{
    const double ms = std::trunc(timeoutSeconds * 1000.0);
    return ms < 1.0 ? 1 : (ms > 60000.0 ? 60000 : int(ms));
}

QCoro::Task<WeightResult> WeightScaleServiceDesktop::readWeight(WeightScaleConfig config)
{
    if (!config.isValid()) {
        kLog.given(core::mark::plug, QStringLiteral("Scale connection closed"));
        co_return WeightResult::failure(QStringLiteral("Invalid scale configuration"));
    }
    WeightResult result;
    {
        PortHandle handle;
        LibraryError error;
        if (!openPort(handle, config.comPort, error)) {
            const QString text
                = QStringLiteral("Failed to open port ") + config.comPort + QStringLiteral(": ") + error.message;
            kLog.given(core::mark::cross, text);
            result = WeightResult::failure(text + QStringLiteral(" (code: ") + QString::number(error.code) + u')');
        } else {
            result = co_await readOpenPort(handle.get(), config);
        }
    }
    kLog.given(core::mark::plug, QStringLiteral("Scale connection closed"));
    co_return result;
}

QCoro::Task<WeightResult> WeightScaleServiceDesktop::readOpenPort(sp_port *port, WeightScaleConfig config)
{
    try {
        configure(port, config);
    } catch (const std::exception &failure) {
        const QString text = QString::fromUtf8(failure.what());
        kLog.given(core::mark::cross, QStringLiteral("Error reading weight: ") + text);
        co_return WeightResult::failure(QStringLiteral("Error: ") + text);
    }
    kLog.given(core::mark::check, QStringLiteral("Connected to scale on ") + config.comPort);

    // Both are let go of through the event loop: the reading resumes from inside the reader's own
    // queued signal, where deleting it at once is not safe.
    const auto later = [](QObject *object) { object->deleteLater(); };
    std::unique_ptr<WeightChunkSource, decltype(later)> source(new WeightChunkSource, later);
    std::unique_ptr<WeightPacketReader, decltype(later)> reader(new WeightPacketReader(*source), later);
    const int waitMs = waitMilliseconds(config.timeout);
    std::unique_ptr<QThread> worker(QThread::create(readLoop, port, waitMs, source.get()));
    worker->setObjectName(QStringLiteral("WeightScaleReader"));
    reader->start();
    worker->start();
    const WeightResult result = co_await reader->result();
    // The worker notices the request within one per-wait time-out; the port is closed only after
    // it has let go of it.
    worker->requestInterruption();
    co_await reader->sourceEnd();
    worker->wait();
    co_return result;
}

QCoro::Task<ConnectionTestResult> WeightScaleServiceDesktop::testConnection(WeightScaleConfig config)
{
    ConnectionTestResult result;
    result.port = config.comPort;
    PortHandle handle;
    LibraryError error;
    if (!openPort(handle, config.comPort, error)) {
        result.message = QStringLiteral("Failed to open ") + config.comPort + QStringLiteral(": ") + error.message;
        co_return result;
    }
    try {
        configure(handle.get(), config);
        result.success = true;
        result.message = QStringLiteral("Successfully connected to ") + config.comPort;
    } catch (const std::exception &failure) {
        result.message = QStringLiteral("Connection error: ") + QString::fromUtf8(failure.what());
    }
    co_return result;
}

QStringList WeightScaleServiceDesktop::getAvailablePorts()
{
    QStringList names;
    sp_port **ports = nullptr;
    const sp_return listed = sp_list_ports(&ports);
    if (listed != SP_OK) {
        kLog.given(core::mark::cross, QStringLiteral("Error getting available ports: ") + portFailureText(listed));
        return {};
    }
    for (int i = 0; ports[i]; ++i)
        names << QString::fromLocal8Bit(sp_get_port_name(ports[i]));
    sp_free_port_list(ports);
    kLog.given(core::mark::plug, QStringLiteral("Available COM ports: ") + names.join(QStringLiteral(", ")));
    return names;
}
