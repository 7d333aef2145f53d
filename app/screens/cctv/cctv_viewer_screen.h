#pragma once
// The camera viewer ("/cctv-viewer"): the dubious-operation log of a chosen period on the left, and
// on the right the camera's recording of the tapped entry's five minutes, with its status, error
// banner and player controls. A view of CctvViewerState.
#include "providers/cctv/cctv_viewer_state.h"

#include <QCoroTask>
#include <QWidget>

class PageScaffold;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class VideoView;

namespace core {
class AppScope;
}

class CCTVViewerScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CCTVViewerScreen)

public:
    // `makePlayer` stands in for the libmpv player (tests); empty: the real one.
    CCTVViewerScreen(core::AppScope &scope, QWidget *parent = nullptr);
    CCTVViewerScreen(
        core::AppScope &scope, const CctvViewerState::PlayerFactory &makePlayer, QWidget *parent = nullptr);
    ~CCTVViewerScreen() override;

    CctvViewerState &state() const { return *m_state; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildLogs();
    QCoro::Task<void> pickDate(bool start);

    CctvViewerState *m_state = nullptr;
    bool m_started = false;
    QWidget *m_filterBar = nullptr;
    QLabel *m_filterArrow = nullptr;
    QLabel *m_period = nullptr;
    QWidget *m_filterPanel = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_endButton = nullptr;
    QStackedWidget *m_logFaces = nullptr;
    QWidget *m_logCards = nullptr;
    QVBoxLayout *m_logColumn = nullptr;
    QFrame *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QFrame *m_status = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_statusDetail = nullptr;
    QStackedWidget *m_videoFaces = nullptr;
    VideoView *m_video = nullptr;
    QWidget *m_controls = nullptr;
    QToolButton *m_playPause = nullptr;
};
