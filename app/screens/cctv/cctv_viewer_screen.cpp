/*
 * Lists suspicious actions of a chosen period beside a video area that plays the recording for the
 * one tapped. The constructor builds all widgets once, has CctvViewerState create its player and
 * hands that player to the view; the first show then starts the loading. Buttons and cards call
 * the state, and its changed signal leads back to refresh(), which sets the widgets from the state
 * and rebuilds the log cards. The player belongs to the state's side, so the view must let go of
 * it first when the screen ends.
 */
#include "screens/cctv/cctv_viewer_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/settings/settings_provider.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/mpv_player.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tag_kit.h"
#include "widgets/tap_row.h"
#include "widgets/video_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCctvOwner = QStringLiteral("CCTVViewerScreen");
// The values are page numbers of the two stacked widgets, so each list has to keep the order in
// which the constructor adds the pages.
enum LogFace { LogsLoading, LogsEmpty, LogsList };
enum VideoFace { VideoStarting, VideoShown, VideoIdle };

// QColor built from a QRgb ignores the alpha part, so the icons come out in solid colours.
QPixmap cctvIcon(const QString &name, QRgb color, int px = AppTheme::kIconSize)
{
    return CustomIcons::materialIcon(name, px, QColor(color));
}

// The default player factory, a plain function whose address can be wrapped in a PlayerFactory.
std::unique_ptr<MediaPlayer> makeMpvPlayer()
{
    return std::make_unique<MpvPlayer>();
}

} // namespace

// Passes the mpv factory on to the other constructor, which does all the building and accepts a
// factory for any other MediaPlayer.
CCTVViewerScreen::CCTVViewerScreen(core::AppScope &scope, QWidget *parent)
    : CCTVViewerScreen(scope, CctvViewerState::PlayerFactory(&makeMpvPlayer), parent)
{
}

// The state is created as a child of the screen, so Qt deletes it with the screen. The widgets
// come next, then the signals, and the player last, since starting it may already report through
// those signals.
CCTVViewerScreen::CCTVViewerScreen(
    core::AppScope &scope, const CctvViewerState::PlayerFactory &makePlayer, QWidget *parent)
    : QWidget(parent)
    , m_state(new CctvViewerState(scope.get<DubiousLogProvider>(), &scope.get<SettingsProvider>(), this))
{
    setObjectName(kCctvOwner);
    auto *scaffold = PageScaffold::fill(this, QStringLiteral("ดูกล้องวงจรปิด (CCTV)"));
    listpage::addMenus(scaffold, this);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    scaffold->bodyLayout()->addLayout(row, 1);

    // The log of the period.
    QFrame *left = cardkit::card(scaffold->body());
    // Relies on the card coming with a QVBoxLayout: the cast gives null for another layout, and
    // the column is used right away.
    auto *leftColumn = qobject_cast<QVBoxLayout *>(left->layout());
    leftColumn->addWidget(detailkit::line(QStringLiteral("พฤติกรรมน่าสงสัย"), QStringLiteral("subtitle"), left));
    // A tap just flips the flag in the state; the panel itself is shown or hidden by refresh().
    m_filterBar = new TapRow([this] { m_state->toggleFilter(); }, left);
    m_filterBar->setObjectName(QStringLiteral("cctvFilterBar"));
    auto *barRow = new QHBoxLayout(m_filterBar);
    barRow->setContentsMargins(8, 6, 8, 6);
    m_filterArrow = new QLabel(m_filterBar);
    barRow->addWidget(m_filterArrow);
    barRow->addWidget(detailkit::line(QStringLiteral("ตัวกรอง"), QStringLiteral("strong"), m_filterBar));
    barRow->addStretch(1);
    m_period = detailkit::line(QString(), QStringLiteral("caption"), m_filterBar);
    m_period->setObjectName(QStringLiteral("cctvPeriod"));
    barRow->addWidget(m_period);
    leftColumn->addWidget(m_filterBar);
    m_filterPanel = new QWidget(left);
    auto *filterColumn = new QVBoxLayout(m_filterPanel);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    filterColumn->addWidget(detailkit::line(QStringLiteral("วันที่เริ่มต้น"), QStringLiteral("fieldLabel"), m_filterPanel));
    m_startButton = new QPushButton(m_filterPanel);
    m_startButton->setObjectName(QStringLiteral("cctvStartDate"));
    AppTheme::setVariant(m_startButton, QStringLiteral("secondary"));
    // Both date buttons share pickDate(), where true stands for the start of the period and false
    // for its end.
    connect(m_startButton, &QPushButton::clicked, this, [this] { core::runDetached(pickDate(true), kCctvOwner); });
    filterColumn->addWidget(m_startButton);
    filterColumn->addWidget(detailkit::line(QStringLiteral("วันที่สิ้นสุด"), QStringLiteral("fieldLabel"), m_filterPanel));
    m_endButton = new QPushButton(m_filterPanel);
    m_endButton->setObjectName(QStringLiteral("cctvEndDate"));
    AppTheme::setVariant(m_endButton, QStringLiteral("secondary"));
    connect(m_endButton, &QPushButton::clicked, this, [this] { core::runDetached(pickDate(false), kCctvOwner); });
    filterColumn->addWidget(m_endButton);
    auto *search = new QPushButton(
        QIcon(cctvIcon(QStringLiteral("search"), AppTheme::kOnPrimary)), QStringLiteral("ค้นหา"), m_filterPanel);
    search->setObjectName(QStringLiteral("cctvSearch"));
    // Loads the logs for the period held by the state; the date buttons only store their dates
    // there.
    connect(search, &QPushButton::clicked, this, [this] { core::runDetached(m_state->loadLogs(), kCctvOwner); });
    filterColumn->addWidget(search);
    leftColumn->addWidget(m_filterPanel);
    // Pages in the order of LogFace: the spinner, the empty text, then the scrolled list.
    m_logFaces = new QStackedWidget(left);
    auto *loading = new QWidget(m_logFaces);
    (new QVBoxLayout(loading))
        ->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 32, loading), 0, Qt::AlignCenter);
    m_logFaces->addWidget(loading);
    auto *empty = detailkit::line(QStringLiteral("ไม่พบข้อมูลพฤติกรรมน่าสงสัย"), QStringLiteral("muted"), m_logFaces);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    m_logFaces->addWidget(empty);
    auto *scroll = new QScrollArea(m_logFaces);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_logCards = new QWidget(scroll);
    // rebuildLogs() empties and refills this column, while the scroll area and the widget around
    // it stay.
    m_logColumn = new QVBoxLayout(m_logCards);
    m_logColumn->setContentsMargins(0, 0, 0, 0);
    m_logColumn->setSpacing(8);
    scroll->setWidget(m_logCards);
    m_logFaces->addWidget(scroll);
    leftColumn->addWidget(m_logFaces, 1);
    row->addWidget(left, 1);

    // The recording.
    auto *right = new QWidget(scaffold->body());
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    // The banner and the status bar below are built once and stay hidden unless refresh() finds an
    // error or some activity to show.
    m_banner = new QFrame(right);
    m_banner->setObjectName(QStringLiteral("cctvErrorBanner"));
    AppTheme::setVariant(m_banner, QStringLiteral("panel"), QStringLiteral("error"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    auto *bannerIcon = new QLabel(m_banner);
    bannerIcon->setPixmap(cctvIcon(QStringLiteral("error"), AppTheme::kDanger, 28));
    bannerRow->addWidget(bannerIcon, 0, Qt::AlignTop);
    m_bannerText = detailkit::line(QString(), QStringLiteral("errorBody"), m_banner);
    m_bannerText->setObjectName(QStringLiteral("cctvErrorText"));
    m_bannerText->setWordWrap(true);
    bannerRow->addWidget(m_bannerText, 1);
    rightColumn->addWidget(m_banner);
    m_status = new QFrame(right);
    m_status->setObjectName(QStringLiteral("cctvStatusBar"));
    auto *statusRow = new QHBoxLayout(m_status);
    m_statusIcon = new QLabel(m_status);
    statusRow->addWidget(m_statusIcon);
    m_statusText = detailkit::line(QString(), QStringLiteral("success"), m_status);
    m_statusText->setObjectName(QStringLiteral("cctvStatusText"));
    statusRow->addWidget(m_statusText);
    m_statusDetail = detailkit::line(QString(), QString(), m_status);
    m_statusDetail->setObjectName(QStringLiteral("cctvStatusDetail"));
    statusRow->addWidget(m_statusDetail, 1);
    rightColumn->addWidget(m_status);
    // Pages in the order of VideoFace: starting, the video itself, then the idle hint.
    m_videoFaces = new QStackedWidget(right);
    m_videoFaces->setObjectName(QStringLiteral("cctvVideoArea"));
    // Every face of the video area is black: the starting and idle ones are views without a player.
    auto *starting = new VideoView(m_videoFaces);
    auto *startingColumn = new QVBoxLayout(starting);
    startingColumn->addStretch(1);
    startingColumn->addWidget(new BusyIndicator(QColor(AppTheme::kOnPrimary), 40, starting), 0, Qt::AlignCenter);
    startingColumn->addWidget(
        detailkit::line(QStringLiteral("กำลังเริ่มต้นเครื่องเล่น..."), QStringLiteral("onPrimary"), starting), 0,
        Qt::AlignCenter);
    startingColumn->addStretch(1);
    m_videoFaces->addWidget(starting);
    // The one view that is given a player; it stays in the stack when another face is up, so the
    // player keeps its target.
    m_video = new VideoView(m_videoFaces);
    m_video->setObjectName(QStringLiteral("cctvVideoView"));
    m_videoFaces->addWidget(m_video);
    auto *idle = new VideoView(m_videoFaces);
    auto *idleColumn = new QVBoxLayout(idle);
    idleColumn->addStretch(1);
    idleColumn->addWidget(detailkit::bigIcon(QStringLiteral("videocam_off"), AppTheme::kTextHint, idle));
    auto *hint = detailkit::line(QStringLiteral("เลือกรายการพฤติกรรมน่าสงสัยด้านซ้าย"), QStringLiteral("onPrimary"), idle);
    hint->setAlignment(Qt::AlignCenter);
    idleColumn->addWidget(hint);
    auto *hintMore = detailkit::line(QStringLiteral("เพื่อดูวิดีโอย้อนหลังในช่วงเวลานั้น"), QStringLiteral("onPrimary"), idle);
    hintMore->setAlignment(Qt::AlignCenter);
    idleColumn->addWidget(hintMore);
    idleColumn->addStretch(1);
    m_videoFaces->addWidget(idle);
    rightColumn->addWidget(m_videoFaces, 1);
    m_controls = new QWidget(right);
    m_controls->setObjectName(QStringLiteral("cctvControls"));
    auto *controlRow = new QHBoxLayout(m_controls);
    controlRow->addStretch(1);
    // Builds one playback button and returns it. The state is the context of the connection, so
    // the action is not called once the state is gone. Five of the callers ignore the result, as
    // their buttons keep the same look.
    const auto addControl = [&](const QString &name, const QString &icon, const QString &tip, auto action) {
        auto *button = new QToolButton(m_controls);
        button->setObjectName(name);
        AppTheme::setVariant(button, QStringLiteral("icon"));
        button->setIcon(QIcon(cctvIcon(icon, AppTheme::kPrimary, 28)));
        button->setIconSize(QSize(28, 28));
        button->setToolTip(tip);
        connect(button, &QToolButton::clicked, m_state, action);
        controlRow->addWidget(button);
        return button;
    };
    addControl(QStringLiteral("cctvStop"), QStringLiteral("stop"), QStringLiteral("หยุด"), [this] { m_state->stop(); });
    // Seeks are relative to the current position: a negative number goes back, a positive one
    // forward.
    addControl(QStringLiteral("cctvBack10"), QStringLiteral("replay_10"), QStringLiteral("ย้อนกลับ 10 วินาที"),
        [this] { m_state->seekBy(-10); });
    // Kept in a member because refresh() swaps its icon and tooltip between play and pause.
    m_playPause = addControl(QStringLiteral("cctvPlayPause"), QStringLiteral("play_arrow"), QStringLiteral("เล่น"),
        [this] { m_state->playOrPause(); });
    addControl(QStringLiteral("cctvForward10"), QStringLiteral("forward_10"), QStringLiteral("เดินหน้า 10 วินาที"),
        [this] { m_state->seekBy(10); });
    addControl(QStringLiteral("cctvVolumeDown"), QStringLiteral("volume_down"), QStringLiteral("ลดเสียง"),
        [this] { m_state->volumeDown(); });
    addControl(QStringLiteral("cctvVolumeUp"), QStringLiteral("volume_up"), QStringLiteral("เพิ่มเสียง"),
        [this] { m_state->volumeUp(); });
    controlRow->addStretch(1);
    rightColumn->addWidget(m_controls);
    row->addWidget(right, 3);

    // Connected before start(), so that a change or a failure reported while the player is being
    // created is not missed.
    connect(m_state, &CctvViewerState::changed, this, &CCTVViewerScreen::refresh);
    connect(m_state, &CctvViewerState::failureNotice, this, [this](const QString &text, int durationMs) {
        core::showSnack(this, text, core::SnackKind::Error, durationMs);
    });
    // The order matters: start() gets the factory first, and only then is player() asked for what
    // the view should show. The closing refresh() fills in the texts and faces, which have been
    // left blank so far.
    m_state->start(makePlayer);
    m_video->setPlayer(m_state->player());
    refresh();
}

// This body runs before the base class deletes the child objects. The state and the view are both
// still alive here, so the link between them can be cut whatever order they are deleted in.
CCTVViewerScreen::~CCTVViewerScreen()
{
    // The view lets go of the player before the state releases it.
    m_video->setPlayer(nullptr);
}

// Qt sends a show event each time the screen appears again, for instance after being hidden.
// m_started lets the first one through, so that coming back does not load everything a second
// time.
void CCTVViewerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // After the first frame: the camera address, then the log list.
    QTimer::singleShot(0, this, [this] { core::runDetached(m_state->afterFirstFrame(), kCctvOwner); });
}

// Lets the user choose one end of the period and stores it in the state, whose change signal
// brings the new text to the button.
QCoro::Task<void> CCTVViewerScreen::pickDate(bool start)
{
    const QPointer<CCTVViewerScreen> alive(this);
    const QDate today = core::Clock::now().date();
    // Copied before the dialog opens, so nothing read from the state has to stay valid during the
    // wait.
    const std::optional<QDate> current = start ? m_state->startDate() : m_state->endDate();
    // The dialog opens on the date already set, or on today if there is none, and takes dates from
    // 1 January 2020 up to today.
    const std::optional<QDate> picked
        = co_await DatePickerDialog::pick(this, current.value_or(today), QDate(2020, 1, 1), today);
    // Closing the dialog without a choice leaves the old date as it is. The guard comes first
    // because the screen may be gone by then, and m_state with it.
    if (!alive || !picked)
        co_return;
    if (start)
        m_state->setStartDate(*picked);
    else
        m_state->setEndDate(*picked);
}

// Sets the widgets from the state alone, with no memory of what was shown before, so it can be run
// after any change and in any number.
void CCTVViewerScreen::refresh()
{
    const CctvViewerState &s = *m_state;
    m_filterArrow->setPixmap(
        cctvIcon(s.filterShown() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), AppTheme::kPrimary));
    m_period->setText(s.periodText());
    m_filterPanel->setVisible(s.filterShown());
    // A missing date shows the prompt to choose one, and the test also keeps the dereference
    // valid.
    m_startButton->setText(s.startDate() ? datetime::formatDate(*s.startDate()) : QStringLiteral("เลือกวันที่"));
    m_endButton->setText(s.endDate() ? datetime::formatDate(*s.endDate()) : QStringLiteral("เลือกวันที่"));
    rebuildLogs();

    m_banner->setVisible(s.error().has_value());
    m_bannerText->setText(s.error().value_or(QString()));
    // Serves twice: it shows the status bar here and picks between the video and the idle hint
    // further down.
    const bool busy = s.isLoading() || s.isPlaying();
    m_status->setVisible(busy);
    AppTheme::setVariant(
        m_status, QStringLiteral("panel"), s.isLoading() ? QStringLiteral("warning") : QStringLiteral("neutral"));
    // Loading is tested first, so when the state is loading and playing at once the bar reports
    // the loading.
    if (s.isLoading()) {
        m_statusIcon->setPixmap(cctvIcon(QStringLiteral("hourglass_top"), AppTheme::kWarning));
        m_statusText->setText(QStringLiteral("กำลังโหลด..."));
        // The same label serves both states, so its variant has to be set again in each branch, or
        // the last colour would stay.
        AppTheme::setVariant(m_statusText, QStringLiteral("warning"));
        // Removes the user and time left over from an earlier playback.
        m_statusDetail->clear();
    } else if (s.isPlaying()) {
        m_statusIcon->setPixmap(cctvIcon(QStringLiteral("play_arrow"), AppTheme::kSuccess));
        m_statusText->setText(QStringLiteral("PLAYBACK"));
        AppTheme::setVariant(m_statusText, QStringLiteral("success"));
        // Playback can be on with no log selected, in which case the detail is left blank.
        const std::optional<DubiousLog> &log = s.selectedLog();
        m_statusDetail->setText(log ? log->username + QStringLiteral(" - ")
                    + core::Clock::inShop(log->dateTime).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                    : QString());
    }
    // Readiness is decided first: a player that is not ready shows the starting face even while
    // loading. Once it is ready, loading or playing gives the video and neither gives the hint.
    m_videoFaces->setCurrentIndex(!s.isReady() ? VideoStarting : (busy ? VideoShown : VideoIdle));
    // Loading alone does not bring up the buttons, although it already shows the video face.
    m_controls->setVisible(s.isPlaying());
    // Differs from isPlaying() above, which concerns the playback as a whole. When that is true
    // and this is false, the buttons stay up and this one offers to play.
    const bool playing = s.playerPlaying();
    m_playPause->setIcon(
        QIcon(cctvIcon(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), AppTheme::kPrimary, 28)));
    m_playPause->setToolTip(playing ? QStringLiteral("หยุดชั่วคราว") : QStringLiteral("เล่น"));
}

// Refills the list from the provider on each refresh, since the highlighted card depends on the
// selection as well as on the logs.
void CCTVViewerScreen::rebuildLogs()
{
    const DubiousLogProvider &provider = m_state->logs();
    // Loading and an empty result return early without touching the column. Old cards stay there
    // behind the other face until the next list replaces them.
    if (provider.isLoading()) {
        m_logFaces->setCurrentIndex(LogsLoading);
        return;
    }
    if (provider.logs().isEmpty()) {
        m_logFaces->setCurrentIndex(LogsEmpty);
        return;
    }
    // The cards and the stretch below them have to go first, or each refresh would add the whole
    // list again.
    listpage::clearLayout(m_logColumn);
    const std::optional<DubiousLog> &selected = m_state->selectedLog();
    for (const DubiousLog &log : provider.logs()) {
        // The tap is handled after the click's own event: the list is rebuilt by what it starts.
        auto *card = new TapRow(
            [this, log] {
                // The inner call holds its own copy of the log, because the card and the copy in
                // its handler may be deleted before the timer fires. The screen is the context, so
                // the call lapses if the screen goes away.
                QTimer::singleShot(0, this, [this, log] { core::runDetached(m_state->playLog(log), kCctvOwner); });
            },
            m_logCards);
        card->setObjectName(QStringLiteral("cctvLog_") + QString::number(log.id));
        // Matched by id, not by position, so the highlight stays on the same log when the list is
        // loaded again in another order.
        const bool chosen = selected && selected->id == log.id;
        AppTheme::setVariant(card, chosen ? QStringLiteral("panel") : QStringLiteral("card"),
            chosen ? QStringLiteral("info") : QString());
        card->setProperty("selected", chosen);
        auto *column = new QVBoxLayout(card);
        column->setSpacing(2);
        column->addWidget(detailkit::line(log.username, QStringLiteral("strong"), card));
        // The shift, the amount and the notes are optional and get a line only when present. The
        // test is for presence, so an amount of 0 is still shown.
        if (log.shiftId)
            column->addWidget(detailkit::line(
                QStringLiteral("กะ #") + QString::number(*log.shiftId), QStringLiteral("caption"), card));
        // The time is converted to the shop's clock before it is written, as in the status bar, so
        // both show the same time for a log.
        column->addWidget(
            detailkit::line(core::Clock::inShop(log.dateTime).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                QStringLiteral("caption"), card));
        column->addWidget(tagkit::tag(log.getOperationDisplayName(), QStringLiteral("error"), card), 0, Qt::AlignLeft);
        if (log.amount)
            column->addWidget(detailkit::line(
                QStringLiteral("฿") + numfmt::formatGrouped(*log.amount, 2), QStringLiteral("strong"), card));
        // Notes that are present but empty are skipped as well, as they would leave a blank line
        // in the card.
        if (log.notes && !log.notes->isEmpty()) {
            auto *notes = detailkit::line(*log.notes, QStringLiteral("muted"), card);
            notes->setWordWrap(true);
            // Holds the notes to about two lines: a line spacing of 16 gives 34 pixels, and longer
            // text is cut off.
            notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 2 + 2);
            column->addWidget(notes);
        }
        m_logColumn->addWidget(card);
    }
    // Takes up the spare height, so that a few cards sit at the top and do not stretch to fill the
    // column.
    m_logColumn->addStretch(1);
    // Switched to last, when the cards are all in place, so the list does not appear half filled.
    m_logFaces->setCurrentIndex(LogsList);
}
