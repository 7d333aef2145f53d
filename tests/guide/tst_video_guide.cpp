// The video guide: the opener gets the program and its argument list with the address as one
// argument (an address with "&" or blanks never splits); in the whole program a signed-in
// cashier opens the page from its route, each press starts the opener once more, and an opener
// that does not start shows the red notice.
#include "../common/named_widget.h"
#include "../common/whole_program.h"

#include "providers/guide/video_guide_state.h"
#include "screens/guide/video_user_guide_screen.h"
#include "services/guide/guide_opener.h"
#include "standin_server.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Program = programtest::Program;

namespace {

// The list lives in a function-local static because the starters below are plain functions that
// hold no test object. It outlasts each test, so init() has to empty it before sizes are compared.
QList<BrowserCommand> &startedCommands()
{
    static QList<BrowserCommand> commands;
    return commands;
}

// Takes the command by value, so the coroutine frame owns its copy. Answering true stands for an
// opener that started, and no real browser is launched.
QCoro::Task<bool> recordStart(BrowserCommand command)
{
    startedCommands().append(command);
    co_return true;
}

// Still records the attempt, so a refused press counts in startedCommands() too. Only the false
// answer leads the screen to its notice.
QCoro::Task<bool> refuseStart(BrowserCommand command)
{
    startedCommands().append(command);
    co_return false;
}

} // namespace

class TstVideoGuide final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        startedCommands().clear();
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        // Stored only once the server runs, since a failed start leaves init() at the check above.
        // The program built later takes its shop address from this record.
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        // The starter is set through a static call and so outlives the test's Program. An empty
        // one here keeps recordStart or refuseStart from reaching the next test.
        GuideOpener::setStarterForTests({});
        m_shop.reset();
        m_device.reset();
    }

    void theAddressIsOneArgument()
    {
        // The blank and the "&" are where a command line would split. Each expected list holds the
        // address whole, as its last element.
        const QString odd = u"https://example.test/a b?x=1&y=2"_s;
        QCOMPARE(GuideOpener::openCommand(odd, true), (BrowserCommand { u"cmd"_s, { u"/c"_s, u"start"_s, odd } }));
        QCOMPARE(GuideOpener::openCommand(odd, false), (BrowserCommand { u"xdg-open"_s, { odd } }));
        QVERIFY(VideoGuideState::guideUrl().startsWith(u"https://"_s));
        QVERIFY(VideoGuideState::guideUrl().endsWith(u"/usage-instruction-media"_s));
    }

    void theGuideOpensFromItsRoute()
    {
        GuideOpener::setStarterForTests(&recordStart);
        Program program;
        programtest::logIn(program, u"cashier"_s, u"cashier1234"_s);
        // A failed check inside logIn() returns only from that helper, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/video-user-guide"_s);
        VideoUserGuideScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (screen = program.page()->findChild<VideoUserGuideScreen *>()) && screen->isVisible(), 20000);
        auto *addressLabel = testseam::named<QLabel>(screen, u"videoGuideAddress"_s);
        QVERIFY(addressLabel);
        QCOMPARE(addressLabel->text(), VideoGuideState::guideUrl());
        QVERIFY(addressLabel->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        auto *openButton = testseam::named<QPushButton>(screen, u"videoGuideOpen"_s);
        QVERIFY(openButton);
        QTest::mouseClick(openButton, Qt::LeftButton);
        QTest::mouseClick(openButton, Qt::LeftButton);
        // Waits because the start runs as a coroutine. Two presses must give two entries: repeated
        // presses are not merged.
        QTRY_COMPARE(startedCommands().size(), 2);
        QCOMPARE(startedCommands().constFirst(), GuideOpener::openCommand(VideoGuideState::guideUrl()));
        QCOMPARE(startedCommands().constFirst().arguments.constLast(), VideoGuideState::guideUrl());

        // Swapped while the same page is open, so the third press shows that the starter is looked
        // up at each press.
        GuideOpener::setStarterForTests(&refuseStart);
        QTest::mouseClick(openButton, Qt::LeftButton);
        QTRY_COMPARE(program.snackText(), u"ไม่สามารถเปิด browser ได้ กรุณาคัดลอก URL แล้วเปิดเอง"_s);
    }
};

QTEST_MAIN(TstVideoGuide)
#include "tst_video_guide.moc"
