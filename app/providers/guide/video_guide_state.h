#pragma once
// The video guide's page: its address, and opening it in the computer's browser through the
// platform's opener (`GuideOpener`).
#include <QCoroTask>
#include <QString>

class VideoGuideState final
{
public:
    VideoGuideState() = delete;

    static QString guideUrl();

    // Opens the guide's address; false when the opener did not start.
    static QCoro::Task<bool> openGuide();
};
