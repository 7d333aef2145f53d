#pragma once
// A scale on a pseudo-terminal pair made by socat: the program opens `portPath()`, the test
// writes what a scale sends to the other end. Like a real scale it repeats its packet every 50 ms
// for as long as it lives; `setPacket` changes what it sends from the next time on.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace scaletest {

class PtyScale final
{
public:
    PtyScale()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty() || !m_dir.isValid())
            return;
        m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_socat.start(QStringLiteral("socat"),
            { QStringLiteral("pty,raw,echo=0,link=") + m_dir.filePath(QStringLiteral("scale")),
                QStringLiteral("pty,raw,echo=0,link=") + m_dir.filePath(QStringLiteral("port")) });
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { send(); });
    }
    ~PtyScale()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_socat.terminate();
        m_socat.waitForFinished(5000);
    }

    // True once both ends exist and the scale end is open.
    bool ready()
    {
        if (m_fd >= 0)
            return true;
        const QString scale = m_dir.filePath(QStringLiteral("scale"));
        if (!QFileInfo::exists(scale) || !QFileInfo::exists(m_dir.filePath(QStringLiteral("port"))))
            return false;
        m_fd = ::open(
            QFile::encodeName(QFileInfo(scale).canonicalFilePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return m_fd >= 0;
    }
    bool available() const { return m_socat.state() != QProcess::NotRunning; }
    // The port name the program is given. libserialport looks a port up under the kernel's tty
    // class (/sys/class/tty/<name after /dev/>), where pseudo-terminals are not listed; climbing
    // out of /dev and of that folder alike reaches socat's link by both ways.
    QString portPath() const { return QStringLiteral("/dev/../../..") + m_dir.filePath(QStringLiteral("port")); }

    void setPacket(const QByteArray &bytes)
    {
        m_packet = bytes;
        if (!m_timer.isActive())
            m_timer.start();
    }
    void silence() { m_timer.stop(); }

private:
    void send()
    {
        if (m_fd >= 0 && !m_packet.isEmpty()) [[maybe_unused]]
            const auto written = ::write(m_fd, m_packet.constData(), size_t(m_packet.size()));
    }

    QTemporaryDir m_dir;
    QProcess m_socat;
    QTimer m_timer;
    QByteArray m_packet;
    int m_fd = -1;
};

// A framed packet of the given text.
inline QByteArray framed(const QByteArray &text)
{
    return QByteArray("\x01\x02", 2) + text + QByteArray("\x03\x04", 2);
}

} // namespace scaletest
