/*
 * Supplies the fixed address of the video guide and passes on the opener's answer when asked to
 * open it.
 */
#include "providers/guide/video_guide_state.h"

#include "services/guide/guide_opener.h"

QString VideoGuideState::guideUrl()
{
    return QStringLiteral("https://guide.ordelo.app/usage-instruction-media");
}

QCoro::Task<bool> VideoGuideState::openGuide()
{
    const QString url = guideUrl();
    const bool opened = co_await GuideOpener::open(url);
    co_return opened;
}
