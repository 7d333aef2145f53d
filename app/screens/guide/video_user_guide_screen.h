#pragma once
// The video guide ("/video-user-guide"): the address of the online page of video tutorials as
// selectable text and a button that opens it in the computer's browser; a red notice when the
// browser could not be started.
#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace core {
class AppScope;
}

class VideoUserGuideScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoUserGuideScreen)

public:
    explicit VideoUserGuideScreen(core::AppScope &scope, QWidget *parent = nullptr);

    QCoro::Task<void> openInBrowser();

private:
    QLabel *m_address = nullptr;
    QPushButton *m_open = nullptr;
};
