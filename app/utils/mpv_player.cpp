/*
 * Drives one libmpv player by asynchronous commands and reports what came of them as signals. A
 * wakeup from mpv queues drainEvents on this object's thread, where the events update the pause
 * and loaded state and are turned into signals. An opening's ticket travels with its load command,
 * is tied to a playlist entry by the reply, and is found again when that entry starts or ends.
 * Pictures take a separate path: a render callback announces them and renderFrame draws on
 * request.
 */
#include "utils/mpv_player.h"

#include "core/console_log.h"
#include "utils/media_playback.h"
#include "utils/stored_value_masker.h"

#include <QMetaObject>
#include <QPointer>

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>

namespace {

const core::Logger kLog { QStringLiteral("MpvPlayer") };

// These ids come back as reply_userdata of property events and tell the two observed properties
// apart.
enum MpvProperty : quint64 { propertyPause = 1, propertyVolume = 2 };

QString mpvErrorText(int code)
{
    return QString::fromUtf8(mpv_error_string(code));
}

// The "playlist_entry_id" of a loadfile command's answer; -1 when it has none.
qint64 entryOfReply(const mpv_node &result)
{
    if (result.format != MPV_FORMAT_NODE_MAP || !result.u.list)
        return -1;
    for (int i = 0; i < result.u.list->num; ++i) {
        if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0
            && result.u.list->values[i].format == MPV_FORMAT_INT64)
            return result.u.list->values[i].u.int64;
    }
    return -1;
}

} // namespace

MpvPlayer::MpvPlayer(QObject *parent)
    : MediaPlayer(parent)
{
    // This must come before mpv_create, since it sets the numeric locale that libmpv demands.
    MediaPlayback::ensureInitialized();
    m_mpv = mpv_create();
    if (!m_mpv)
        throw MediaPlaybackError("libmpv could not make a player");
    // The pictures go to our video view through the render API, never to a window of mpv's own.
    mpv_set_option_string(m_mpv, "vo", "libmpv");
    mpv_request_log_messages(m_mpv, "info");
    if (const int code = mpv_initialize(m_mpv); code < 0) {
        // A constructor that throws never gets its destructor run, so the handle has to be
        // released here.
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        throw MediaPlaybackError("libmpv could not start a player: " + mpvErrorText(code).toStdString());
    }
    char software[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = { { MPV_RENDER_PARAM_API_TYPE, software }, { MPV_RENDER_PARAM_INVALID, nullptr } };
    if (const int code = mpv_render_context_create(&m_render, m_mpv, params); code < 0) {
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        throw MediaPlaybackError("libmpv could not make its video output: " + mpvErrorText(code).toStdString());
    }
    // Observing also reports the current value once, so m_paused and the volume listeners start
    // from mpv's real state.
    mpv_observe_property(m_mpv, propertyPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, propertyVolume, "volume", MPV_FORMAT_DOUBLE);
    // Both callbacks come on mpv's own threads: they only post to the UI thread.
    mpv_set_wakeup_callback(
        m_mpv,
        [](void *self) {
            // Queued, so the events are read later on this object's thread and never inside mpv's
            // callback.
            QMetaObject::invokeMethod(static_cast<MpvPlayer *>(self), &MpvPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
    mpv_render_context_set_update_callback(
        m_render,
        [](void *self) {
            QMetaObject::invokeMethod(
                static_cast<MpvPlayer *>(self),
                [player = static_cast<MpvPlayer *>(self)] { Q_EMIT player->frameReady(); }, Qt::QueuedConnection);
        },
        this);
    kLog.success(QStringLiteral("Player created"));
}

MpvPlayer::~MpvPlayer()
{
    // The callbacks are taken away first (the calls they posted die with this object), then the
    // render context goes before the player, as libmpv asks.
    if (m_mpv)
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    if (m_render) {
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        mpv_render_context_free(m_render);
    }
    if (m_mpv)
        mpv_terminate_destroy(m_mpv);
}

quint64 MpvPlayer::open(const QString &address)
{
    // Tickets start at 1, which leaves 0 for commands whose replies are ignored.
    const quint64 ticket = ++m_lastTicket;
    // Until the new file is loaded, renderFrame gives a null image and pause changes are not
    // announced.
    m_loaded = false;
    const QByteArray url = address.toUtf8();
    const char *command[] = { "loadfile", url.constData(), "replace", nullptr };
    if (const int code = mpv_command_async(m_mpv, ticket, command); code < 0) {
        const QString reason = mpvErrorText(code);
        // Posted rather than emitted at once, so the caller already holds the ticket when failed
        // arrives.
        QMetaObject::invokeMethod(
            this, [this, ticket, reason] { Q_EMIT failed(ticket, reason); }, Qt::QueuedConnection);
    }
    return ticket;
}

void MpvPlayer::play()
{
    setPaused(false);
}

void MpvPlayer::setPaused(bool paused)
{
    // This is only a request: m_paused changes when mpv reports the property back.
    int flag = paused ? 1 : 0;
    mpv_set_property_async(m_mpv, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::stop()
{
    const char *command[] = { "stop", nullptr };
    mpv_command_async(m_mpv, 0, command);
    m_loaded = false;
    // Listeners hear of the stop at once, without waiting for mpv's end-of-file event.
    Q_EMIT playingChanged(false);
}

void MpvPlayer::playOrPause()
{
    // The opposite of the state mpv last reported, not of the one last requested.
    setPaused(!m_paused);
}

void MpvPlayer::seek(double seconds)
{
    // QByteArray::number writes a decimal point in any locale: 12.5 becomes "12.500". With
    // "absolute" mpv counts it from the start of the file.
    const QByteArray to = QByteArray::number(seconds, 'f', 3);
    const char *command[] = { "seek", to.constData(), "absolute", nullptr };
    mpv_command_async(m_mpv, 0, command);
}

void MpvPlayer::setVolume(double volume)
{
    double level = std::clamp(volume, 0.0, 100.0);
    mpv_set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &level);
}

double MpvPlayer::position() const
{
    double seconds = 0;
    // The property cannot be read while nothing is playing; the position is then 0.
    if (mpv_get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
        return 0;
    return seconds;
}

QImage MpvPlayer::renderFrame(const QSize &size)
{
    if (!m_render || size.isEmpty() || !m_loaded)
        return {};
    // Four bytes a pixel in the order red, green, blue, unused, which is the layout "rgb0" names.
    // The two must change together, or the colours and row sizes no longer match.
    QImage picture(size, QImage::Format_RGBX8888);
    int dimensions[2] = { size.width(), size.height() };
    char format[] = "rgb0";
    size_t stride = size_t(picture.bytesPerLine());
    mpv_render_param params[] = { { MPV_RENDER_PARAM_SW_SIZE, dimensions }, { MPV_RENDER_PARAM_SW_FORMAT, format },
        { MPV_RENDER_PARAM_SW_STRIDE, &stride }, { MPV_RENDER_PARAM_SW_POINTER, picture.bits() },
        { MPV_RENDER_PARAM_INVALID, nullptr } };
    if (mpv_render_context_render(m_render, params) < 0)
        return {};
    return picture;
}

void MpvPlayer::drainEvents()
{
    // One wakeup can stand for several events, so the queue is read until it is empty. The zero
    // timeout keeps the UI thread from waiting.
    while (m_mpv) {
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_COMMAND_REPLY: {
            const quint64 ticket = event->reply_userdata;
            // Replies to stop and seek carry 0 and need no answer.
            if (ticket == 0)
                break;
            if (event->error < 0) {
                Q_EMIT failed(ticket, mpvErrorText(event->error));
                break;
            }
            // Later file events name the playlist entry, not the ticket, so the pair is kept here.
            const qint64 entry = entryOfReply(static_cast<mpv_event_command *>(event->data)->result);
            if (entry >= 0)
                m_ticketOfEntry.insert(entry, ticket);
            break;
        }
        case MPV_EVENT_START_FILE: {
            const qint64 entry = static_cast<mpv_event_start_file *>(event->data)->playlist_entry_id;
            // An entry with no recorded ticket is taken to belong to the latest opening.
            m_startingTicket = m_ticketOfEntry.value(entry, m_lastTicket);
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            // This event carries no entry id, so the ticket noted at the file's start is used.
            m_loaded = true;
            Q_EMIT opened(m_startingTicket);
            Q_EMIT playingChanged(!m_paused);
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            // Taking the pair out keeps the table from growing with every opening. An unknown
            // entry gives 0, never a real ticket, and a failure is then reported under the opening
            // that started last.
            const quint64 ticket = m_ticketOfEntry.take(end->playlist_entry_id);
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                Q_EMIT failed(ticket ? ticket : m_startingTicket, mpvErrorText(end->error));
            else
                Q_EMIT playingChanged(false);
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *property = static_cast<mpv_event_property *>(event->data);
            // The format is checked before the data is read, because a property without a value
            // comes with no data.
            if (event->reply_userdata == propertyPause && property->format == MPV_FORMAT_FLAG) {
                m_paused = *static_cast<int *>(property->data) != 0;
                // Before a file is loaded the pause state is only remembered; the loaded event
                // announces it.
                if (m_loaded)
                    Q_EMIT playingChanged(!m_paused);
            } else if (event->reply_userdata == propertyVolume && property->format == MPV_FORMAT_DOUBLE) {
                Q_EMIT volumeChanged(*static_cast<double *>(property->data));
            }
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *message = static_cast<mpv_event_log_message *>(event->data);
            const QString text = QString::fromUtf8(message->prefix) + QStringLiteral(": ")
                + QString::fromUtf8(message->text).trimmed();
            kLog.line(core::mark::info, StoredValueMasker::maskAddresses(text));
            break;
        }
        default:
            break;
        }
    }
}
