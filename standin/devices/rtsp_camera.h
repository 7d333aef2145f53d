#pragma once
// The stand-in network camera: an RTSP server on loopback (GStreamer's RTSP server library) that
// answers every recording query at "/recording" with a moving test pattern in Motion JPEG, and
// keeps the "starttime" and "endtime" each viewer asked for. It runs its own GLib loop on a thread
// of its own; the asked windows are read from any thread.
#include <QString>
#include <QStringList>

#include <memory>

namespace standin {

class RtspCamera final
{
public:
    RtspCamera();
    ~RtspCamera();
    RtspCamera(const RtspCamera &) = delete;
    RtspCamera &operator=(const RtspCamera &) = delete;

    // Listens on 127.0.0.1 (`port` 0: one the system chooses). False when it cannot.
    bool start(quint16 port = 0);
    quint16 port() const;
    // "starttime=<...>&endtime=<...>" of each recording asked for, in order.
    QStringList askedWindows() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace standin
