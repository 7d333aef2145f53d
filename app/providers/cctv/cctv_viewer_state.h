#pragma once
// What the camera viewer shows and decides: the period of the dubious-operation log and its
// loading through the application's DubiousLogProvider, the camera's address from the shop
// settings, the recording address of a chosen entry (its five minutes from ten seconds before,
// in UTC), and the playback through a MediaPlayer: opening with a 15-second limit, stop, seek
// and volume. Each opening carries a turn of its own, so a tap while one opens supersedes it and
// its late end, failure or limit touches nothing. Every address that is logged or shown has its
// user name and password hidden. Owned by the camera viewer screen.
#include "core/change_notifier.h"
#include "models/cctv/dubious_log.h"
#include "utils/media_player.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DubiousLogProvider;
class SettingsProvider;

class CctvViewerState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CctvViewerState)

public:
    static constexpr std::chrono::milliseconds kOpenLimit { 15'000 };
    static constexpr std::chrono::milliseconds kAfterStop { 500 };
    static inline const QString kAdvice = QStringLiteral(
        "\n\nคำแนะนำ:\n- ตรวจสอบ URL, username, password\n- ตรวจสอบการเชื่อมต่อเครือข่าย\n- ลองเปิดด้วย VLC Player บนคอมพิวเตอร์");
    static inline const QString kTimeout = QStringLiteral("หมดเวลาการเชื่อมต่อ: ตรวจสอบ URL และเครือข่าย");
    static inline const QString kNoAddress = QStringLiteral("ไม่พบ RTSP URL ในการตั้งค่า กรุณาตั้งค่าใน Settings");
    static inline const QString kNotRtsp = QStringLiteral("RTSP URL ต้องเริ่มต้นด้วย rtsp://");

    // Makes the player; throws (with the reason) when it cannot.
    using PlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;

    CctvViewerState(DubiousLogProvider &logs, SettingsProvider *settings, QObject *parent = nullptr);
    ~CctvViewerState() override;

    // The camera's recording from 10 s before the logged moment to 290 s after it: the moment's
    // clock fields as the server wrote them (Thai time) less 7 hours, as "yyyyMMdd'T'HHmmss'Z'",
    // in place of the address's own query.
    static QString recordingAddress(const QString &cameraAddress, const QDateTime &loggedAt);

    // Opening the screen: the period is the last 7 days; the player is made (a failure is shown).
    void start(const PlayerFactory &makePlayer);
    // After the first frame: the camera address, then the log list.
    QCoro::Task<void> afterFirstFrame();
    void loadCameraAddress();
    QCoro::Task<void> loadLogs();

    void toggleFilter();
    void setStartDate(const QDate &date);
    void setEndDate(const QDate &date);
    // "dd/MM/yyyy - dd/MM/yyyy" when both dates are set.
    QString periodText() const;

    // A tap on an entry: stops what plays (then 500 ms), selects it and opens its recording.
    QCoro::Task<void> playLog(DubiousLog log);
    // Opens an address as the recording of the selected entry (refused when empty or not RTSP).
    void playAddress(const QString &address);
    void stop();
    void seekBy(double seconds);
    void volumeUp();
    void volumeDown();
    void playOrPause();

    MediaPlayer *player() const { return m_player.get(); }
    bool isReady() const { return m_ready; }
    bool isPlaying() const { return m_playing; }
    bool isLoading() const { return m_loading; }
    bool playerPlaying() const { return m_playerPlaying; }
    double volume() const { return m_volume; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &cameraAddress() const { return m_cameraAddress; }
    const std::optional<DubiousLog> &selectedLog() const { return m_selected; }
    bool filterShown() const { return m_filterShown; }
    const std::optional<QDate> &startDate() const { return m_startDate; }
    const std::optional<QDate> &endDate() const { return m_endDate; }
    DubiousLogProvider &logs() const { return m_logs; }

    void setOpenLimitForTests(std::chrono::milliseconds limit) { m_openLimit = limit; }

Q_SIGNALS:
    // A short message for the snack bar (red).
    void failureNotice(const QString &text, int durationMs);

private:
    void onOpened(quint64 ticket);
    void onFailed(quint64 ticket, const QString &reason);
    void onOpenLimit(quint64 turn);

    DubiousLogProvider &m_logs;
    QPointer<SettingsProvider> m_settings;
    std::unique_ptr<MediaPlayer> m_player;
    QTimer m_limit;
    std::chrono::milliseconds m_openLimit = kOpenLimit;
    bool m_ready = false;
    bool m_playing = false;
    bool m_loading = false;
    bool m_playerPlaying = false;
    double m_volume = 100;
    std::optional<QString> m_error;
    QString m_cameraAddress;
    std::optional<DubiousLog> m_selected;
    bool m_filterShown = false;
    std::optional<QDate> m_startDate;
    std::optional<QDate> m_endDate;
    quint64 m_turn = 0; // of the latest tap or opening
    quint64 m_openingTicket = 0; // the player's ticket of the opening under way
};
