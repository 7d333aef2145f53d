/*
 * A GStreamer RTSP server runs on a GLib loop in a thread of its own and serves a generated test
 * picture. Every client that connects gets a handler for its describe requests, which notes the
 * time window in the query. The notes are written on the loop thread and read by callers, so a
 * mutex guards them. start() is meant to be called once per object, and the destructor ends the
 * thread before it releases what the thread uses.
 */
#include "devices/rtsp_camera.h"

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#pragma pop_macro("signals")

#include <QByteArray>
#include <QUrlQuery>

#include <cstdio>
#include <mutex>
#include <thread>

namespace standin {

struct RtspCamera::Private
{
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    GstRTSPServer *server = nullptr;
    std::thread thread;
    quint16 port = 0;
    mutable std::mutex mutex;
    QStringList asked;
};

namespace {

// The window of a recording asked for: its query's "starttime" and "endtime", logged and kept.
void rtspCameraDescribed(GstRTSPClient *, GstRTSPContext *context, gpointer data)
{
    auto *d = static_cast<RtspCamera::Private *>(data);
    // A viewer may send no query at all; the window is then noted as "starttime=&endtime=".
    const QUrlQuery query(context->uri && context->uri->query ? QString::fromUtf8(context->uri->query) : QString());
    const QString window = QStringLiteral("starttime=") + query.queryItemValue(QStringLiteral("starttime"))
        + QStringLiteral("&endtime=") + query.queryItemValue(QStringLiteral("endtime"));
    std::fprintf(stderr, "📹 [RtspCamera] recording asked: %s\n", window.toUtf8().constData());
    const std::lock_guard lock(d->mutex);
    d->asked.append(window);
}

void rtspCameraClientConnected(GstRTSPServer *, GstRTSPClient *client, gpointer data)
{
    // Describe requests are signalled by the client object, not the server, so each new client has
    // to be hooked up here.
    g_signal_connect(client, "describe-request", G_CALLBACK(rtspCameraDescribed), data);
}

} // namespace

RtspCamera::RtspCamera()
    : d(std::make_unique<Private>())
{
}

RtspCamera::~RtspCamera()
{
    if (d->loop) {
        // The order matters: the loop is told to quit, the thread is joined, and only then is the
        // loop released, since the thread runs inside it.
        g_main_loop_quit(d->loop);
        if (d->thread.joinable())
            d->thread.join();
        g_main_loop_unref(d->loop);
    }
    if (d->server)
        g_object_unref(d->server);
    if (d->context)
        g_main_context_unref(d->context);
}

bool RtspCamera::start(quint16 port)
{
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return false;
    // A context of its own keeps the server's events off the default GLib context, which Qt may be
    // running.
    d->context = g_main_context_new();
    d->server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(d->server, "127.0.0.1");
    gst_rtsp_server_set_service(d->server, QByteArray::number(port).constData());
    GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(d->server);
    GstRTSPMediaFactory *factory = gst_rtsp_media_factory_new();
    // The RTSP library finds the stream by the payloader's name, so pay0 must stay; 26 is the
    // standard RTP payload type for JPEG.
    gst_rtsp_media_factory_set_launch(factory,
        "( videotestsrc is-live=true pattern=smpte ! video/x-raw,format=I420,width=320,height=240,framerate=10/1"
        " ! jpegenc ! rtpjpegpay name=pay0 pt=26 )");
    // The mount points take over the factory's reference, so only mounts is released here.
    gst_rtsp_mount_points_add_factory(mounts, "/recording", factory);
    g_object_unref(mounts);
    g_signal_connect(d->server, "client-connected", G_CALLBACK(rtspCameraClientConnected), d.get());
    // Zero means the server could not be attached; what was created so far is left to the
    // destructor.
    if (gst_rtsp_server_attach(d->server, d->context) == 0)
        return false;
    d->port = quint16(gst_rtsp_server_get_bound_port(d->server));
    d->loop = g_main_loop_new(d->context, FALSE);
    d->thread = std::thread([loop = d->loop] { g_main_loop_run(loop); });
    return d->port != 0;
}

quint16 RtspCamera::port() const
{
    return d->port;
}

QStringList RtspCamera::askedWindows() const
{
    const std::lock_guard lock(d->mutex);
    return d->asked;
}

} // namespace standin
