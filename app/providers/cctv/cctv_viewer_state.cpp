/*
 * Drives camera playback around a logged moment, along with the list of logs for a chosen period.
 * start builds the player and sets the period, then afterFirstFrame reads the camera address and
 * loads the logs. playLog turns a log's time into a recording address and hands it to playAddress,
 * whose attempt ends in onOpened, onFailed or onOpenLimit. Two counters keep late events out:
 * m_turn marks the newest request, and m_openingTicket names the opening whose answer still
 * counts.
 */
#include "providers/cctv/cctv_viewer_state.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"
#include "utils/stored_value_masker.h"

#include <QCoroTimer>

#include <algorithm>

namespace {

// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("CCTVViewerScreen") };

constexpr qint64 kBeforeMoment = 10;
// Counted from the start of the recording, not from the logged moment, so 290 seconds follow that
// moment.
constexpr qint64 kWindowSeconds = 300;
constexpr qint64 kThaiOffsetSeconds = 7 * 3600;
constexpr qint64 kPeriodSeconds = 7 * 24 * 3600;

QString cameraTime(const QDateTime &time)
{
    // The Z is literal text and nothing is converted here, so the caller has to pass a time
    // already in UTC.
    return time.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QString masked(const QString &text)
{
    // The camera address and the player's failure reasons pass through here before they reach the
    // console or m_error.
    return StoredValueMasker::maskAddresses(text);
}

} // namespace

CctvViewerState::CctvViewerState(DubiousLogProvider &logs, SettingsProvider *settings, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_logs(logs)
    , m_settings(settings)
{
    m_limit.setSingleShot(true);
    // Changes in the log list are passed on as this object's own, so a listener needs to watch
    // only this one.
    connect(&m_logs, &DubiousLogProvider::changed, this, &CctvViewerState::notifyListeners);
}

CctvViewerState::~CctvViewerState() = default;

QString CctvViewerState::recordingAddress(const QString &cameraAddress, const QDateTime &loggedAt)
{
    // A moment written without a zone is the shop's clock (Thai time, 7 hours ahead of the
    // camera's UTC); one written with a zone is an instant already.
    const QDateTime moment = loggedAt.timeSpec() == Qt::LocalTime
        ? QDateTime(loggedAt.date(), loggedAt.time(), Qt::UTC).addSecs(-kThaiOffsetSeconds)
        : loggedAt.toUTC();
    // For a zoneless 14:30:00 the moment is 07:30:00 UTC, so the recording runs from 07:29:50 to
    // 07:34:50. A zoneless time before 07:00 falls on the previous UTC day, which addSecs carries
    // into the date.
    const QDateTime start = moment.addSecs(-kBeforeMoment);
    const QDateTime end = start.addSecs(kWindowSeconds);
    const qsizetype query = cameraAddress.indexOf(u'?');
    // A query already in the camera address is dropped, so the result has a single question mark
    // and only these two parameters.
    const QString base = query < 0 ? cameraAddress : cameraAddress.left(query);
    return base + QStringLiteral("?starttime=") + cameraTime(start) + QStringLiteral("&endtime=") + cameraTime(end);
}

void CctvViewerState::start(const PlayerFactory &makePlayer)
{
    const QDateTime now = core::Clock::now();
    m_endDate = now.date();
    // Seven days back from now: on the 15th the period starts on the 8th.
    m_startDate = now.addSecs(-kPeriodSeconds).date();
    try {
        m_player = makePlayer();
        // A factory that returns null is treated like one that throws. Both leave m_player empty,
        // which the later methods check for, and put the reason in m_error.
        if (!m_player)
            throw std::runtime_error("no player");
        connect(m_player.get(), &MediaPlayer::opened, this, &CctvViewerState::onOpened);
        connect(m_player.get(), &MediaPlayer::failed, this, &CctvViewerState::onFailed);
        connect(m_player.get(), &MediaPlayer::playingChanged, this, [this](bool playing) {
            // This follows the player's own reports, pauses included, while m_playing says that a
            // recording has been opened and not yet stopped.
            m_playerPlaying = playing;
            notifyListeners();
        });
        connect(m_player.get(), &MediaPlayer::volumeChanged, this, [this](double volume) {
            m_volume = volume;
            notifyListeners();
        });
        m_ready = true;
        kLog.success(QStringLiteral("Media player initialized"));
    } catch (const std::exception &failure) {
        m_player.reset();
        m_error = QStringLiteral("ไม่สามารถเริ่มต้นเครื่องเล่น: ") + describeFailure(failure);
        kLog.failure(QStringLiteral("Error initializing player: ") + QString::fromUtf8(failure.what()));
    }
    notifyListeners();
}

QCoro::Task<void> CctvViewerState::afterFirstFrame()
{
    // Runs to its end before loadLogs can suspend, so the address is in place while the logs are
    // still loading.
    loadCameraAddress();
    co_await loadLogs();
}

void CctvViewerState::loadCameraAddress()
{
    if (!m_settings) {
        kLog.failure(QStringLiteral("Error loading RTSP URL from settings: the settings are gone"));
        // An unset variable gives an empty address, which playAddress later refuses with a notice.
        m_cameraAddress = qEnvironmentVariable("ORDELO_CAMERA_RTSP_URL").trimmed();
    } else {
        m_cameraAddress = m_settings->cameraRtspUrl();
        kLog.line(core::mark::info, QStringLiteral("Loaded RTSP URL from settings: ") + masked(m_cameraAddress));
    }
    notifyListeners();
}

QCoro::Task<void> CctvViewerState::loadLogs()
{
    if (!m_startDate || !m_endDate)
        co_return;
    // Both this object and the log provider may go away during the wait, so each is checked before
    // it is used again.
    const QPointer<CctvViewerState> alive(this);
    const QString start = datetime::toDateParam(*m_startDate);
    const QString end = datetime::toDateParam(*m_endDate);
    QPointer<DubiousLogProvider> logs(&m_logs);
    try {
        co_await logs->loadLogs(start, end);
        if (!alive || !logs)
            co_return;
        kLog.line(core::mark::info,
            QStringLiteral("Loaded ") + QString::number(logs->logs().size()) + QStringLiteral(" dubious logs from ")
                + start + QStringLiteral(" to ") + end);
    } catch (...) {
        // The text is taken inside the handler, while the exception is still the current one, and
        // needs nothing from this object.
        const QString text = describeCurrentFailure();
        if (!alive)
            co_return;
        kLog.failure(QStringLiteral("Error loading dubious logs: ") + text);
        Q_EMIT failureNotice(QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + text, 4000);
    }
}

void CctvViewerState::toggleFilter()
{
    m_filterShown = !m_filterShown;
    notifyListeners();
}

void CctvViewerState::setStartDate(const QDate &date)
{
    // Only stores the date; the logs for the new period come with the next loadLogs.
    m_startDate = date;
    notifyListeners();
}

void CctvViewerState::setEndDate(const QDate &date)
{
    m_endDate = date;
    notifyListeners();
}

QString CctvViewerState::periodText() const
{
    if (!m_startDate || !m_endDate)
        return {};
    return datetime::formatDate(*m_startDate) + QStringLiteral(" - ") + datetime::formatDate(*m_endDate);
}

QCoro::Task<void> CctvViewerState::playLog(DubiousLog log)
{
    const QPointer<CctvViewerState> alive(this);
    // Takes a new turn, so an earlier tap still waiting below finds its number outdated and gives
    // up.
    const quint64 turn = ++m_turn;
    if (m_playing) {
        stop();
        // With m_turn at 4, this tap takes 5 and stop raises it to 6; setting it back to 5 lets
        // the check after the wait pass. Another tap or a stop during the wait moves it on to 6,
        // and this one ends.
        m_turn = turn; // the stop is this tap's own
        co_await QCoro::sleepFor(kAfterStop);
        if (!alive || turn != m_turn)
            co_return;
    }
    m_selected = log;
    notifyListeners();
    playAddress(recordingAddress(m_cameraAddress, log.dateTime));
}

void CctvViewerState::playAddress(const QString &address)
{
    // recordingAddress adds its query even to an empty camera address, so the address alone would
    // not show that none is configured.
    if (address.isEmpty() || m_cameraAddress.isEmpty()) {
        Q_EMIT failureNotice(kNoAddress, 3000);
        return;
    }
    if (!address.startsWith(u"rtsp://")) {
        Q_EMIT failureNotice(kNotRtsp, 3000);
        return;
    }
    const quint64 turn = ++m_turn;
    m_loading = true;
    m_playing = false;
    m_error.reset();
    kLog.line(core::mark::info, QStringLiteral("Playing RTSP Playback: ") + masked(address));
    if (!m_player) {
        // With no player there is no ticket, so 0 is set on both sides to get past the check in
        // onFailed and report through the usual path.
        m_openingTicket = 0;
        onFailed(0, QStringLiteral("the player could not be started"));
        return;
    }
    m_openingTicket = m_player->open(address);
    // Removes the handler of the previous attempt; otherwise handlers would pile up on the timer,
    // each with its own old turn.
    m_limit.disconnect(this);
    connect(&m_limit, &QTimer::timeout, this, [this, turn] { onOpenLimit(turn); });
    m_limit.start(m_openLimit);
    notifyListeners();
}

void CctvViewerState::onOpened(quint64 ticket)
{
    // Answers to an opening that was replaced, stopped or timed out are ignored, since the ticket
    // or m_loading no longer matches.
    if (!m_loading || ticket != m_openingTicket)
        return;
    m_limit.stop();
    m_player->play();
    m_loading = false;
    m_playing = true;
    kLog.success(QStringLiteral("RTSP stream started successfully"));
    notifyListeners();
}

void CctvViewerState::onFailed(quint64 ticket, const QString &reason)
{
    if (!m_loading || ticket != m_openingTicket)
        return;
    m_limit.stop();
    m_loading = false;
    const QString text = masked(reason);
    m_error = QStringLiteral("ไม่สามารถเชื่อมต่อกับกล้อง: ") + text + kAdvice;
    kLog.failure(QStringLiteral("Error playing RTSP stream: ") + text);
    notifyListeners();
}

void CctvViewerState::onOpenLimit(quint64 turn)
{
    // The turn captured when the timer was armed must still be the current one, so a limit set for
    // an older attempt cannot end a newer one.
    if (!m_loading || turn != m_turn)
        return;
    m_loading = false;
    m_error = kTimeout;
    kLog.failure(QStringLiteral("Connection timeout: the camera did not answer within ")
        + QString::number(m_openLimit.count() / 1000.0) + QStringLiteral(" s"));
    // The late opening must not start playing behind the banner.
    m_openingTicket = 0;
    if (m_player)
        m_player->stop();
    notifyListeners();
}

void CctvViewerState::stop()
{
    try {
        // Moving the turn on also cancels a playLog that is waiting to start.
        ++m_turn;
        m_limit.stop();
        m_openingTicket = 0;
        if (m_player)
            m_player->stop();
        m_playing = false;
        m_loading = false;
        m_selected.reset();
        kLog.line(core::mark::info, QStringLiteral("Video stopped"));
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Error stopping video: ") + QString::fromUtf8(failure.what()));
    }
    // Outside the try, so listeners are told even when stopping the player threw.
    notifyListeners();
}

void CctvViewerState::seekBy(double seconds)
{
    // Negative seconds go back; the target is not limited to the recording's bounds here.
    if (m_player)
        m_player->seek(m_player->position() + seconds);
}

void CctvViewerState::volumeUp()
{
    if (m_player)
        m_player->setVolume(std::min(100.0, m_volume + 10));
}

void CctvViewerState::volumeDown()
{
    if (m_player)
        m_player->setVolume(std::max(0.0, m_volume - 10));
}

void CctvViewerState::playOrPause()
{
    if (m_player)
        m_player->playOrPause();
}
