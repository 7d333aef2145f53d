// The connection-error overlay (hidden clear of the device's data) and the API information dialog.
#include "config/api_config.h"
#include "core/console_log.h"
#include "icons/custom_icons.h"
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_error.h"
#include "temp_data_folder.h"
#include "wait_for.h"
#include "widgets/dialogs/api_config_dialog.h"
#include "widgets/server_error_overlay.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Drives the server error overlay and the API settings dialog as a user would, with mouse clicks
// on widgets found by object name, then checks the widgets, the two stores and the captured log.
// Each test starts with a new data folder, a new window holding one overlay, an empty log and a
// dismiss count of zero. The clear runs asynchronously, so tests wait on its last visible effect
// (the dismiss callback, a log line or an emptied store) before checking the rest. Teardown drops
// the window first and the data folder last.
QStringList g_lines;
void captureLine(const QString &line)
{
    g_lines.append(line);
}

const QString kMessage = QStringLiteral("ไม่สามารถเชื่อมต่อกับเซิร์ฟเวอร์ได้ กรุณาตรวจสอบการเชื่อมต่อ");

// Searches the whole subtree and gives null when no object has both this type and this name. The
// names are therefore a contract with the widgets: rename one there and it must be renamed here.
template <typename T> T *child(QWidget *root, const char *name)
{
    return root->findChild<T *>(QString::fromLatin1(name));
}

// Hidden labels are collected too, so finding a text here proves that it exists, not that it is on
// screen. Visibility is checked separately on the panels.
QStringList labelTexts(QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

class TstOverlay final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The icon font lies in the build's data folder, not next to the test.
        const QString dataDir = qEnvironmentVariable("ORDELO_DATA_DIR");
        // With the variable unset the asset root stays as it was.
        if (!dataDir.isEmpty())
            CustomIcons::setAssetRoot(dataDir);
    }

    void init()
    {
        m_folder = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_folder->isValid());
        g_lines.clear();
        core::ConsoleLog::setSink(captureLine);
        m_dismissCount = 0;
        m_window = std::make_unique<QWidget>();
        m_window->resize(1024, 700);
        // The window is the parent and owns the overlay. The callback only counts, so a test can
        // tell a finished clear (1) from a cancelled or failed one (0).
        m_overlay = new ServerErrorOverlay(
            kMessage, [this] { ++m_dismissCount; }, m_window.get());
        // Shown after the overlay was made, so the overlay appears together with its window and
        // needs no show() of its own.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Deletes the overlay as well, while the log sink and the stores are still in place.
        m_window.reset();
        core::ConsoleLog::setSink(nullptr);
        // A test that stops early at a failed check never reaches its own reset, and its hook
        // would otherwise make the next test fail.
        SecureStore::setFailureHook({});
        LocalDatabase::resetForTests();
        m_folder.reset();
    }

    void coversWindowWithNarrowCard()
    {
        QCOMPARE(m_overlay->geometry(), m_window->rect());
        m_window->resize(360, 640);
        QTRY_COMPARE(m_overlay->geometry(), m_window->rect());
        auto *panel = child<QFrame>(m_overlay, "errorPanel");
        QVERIFY(panel->isVisible());
        // The card must leave at least 24 pixels on each side: in a window 360 wide it may take
        // 312 at most.
        QVERIFY(panel->width() <= 360 - 2 * 24);
        m_window->resize(1200, 800);
        QTRY_COMPARE(m_overlay->geometry(), m_window->rect());
        // The card stops growing at 400, however wide the window is.
        QCOMPARE(panel->width(), 400);
        QVERIFY(labelTexts(m_overlay).contains(QStringLiteral("ไม่สามารถเชื่อมต่อ Server ได้")));
        QCOMPARE(child<QLabel>(m_overlay, "errorMessageLabel")->text(), kMessage);

        // A page added to the window later stays below the layer.
        auto *page = new QWidget(m_window.get());
        page->setGeometry(m_window->rect());
        page->show();
        // Qt stacks a newer sibling on top, so the overlay has to raise itself again. The point
        // (5, 5) lies in the corner, away from the card, where the overlay itself is the topmost
        // widget.
        QTRY_COMPARE(m_window->childAt(QPoint(5, 5)), static_cast<QWidget *>(m_overlay));
    }

    void eighthTapRevealsClearCache()
    {
        auto *badge = child<QToolButton>(m_overlay, "serverErrorBadge");
        auto *clearCache = child<QPushButton>(m_overlay, "clearCacheButton");
        QVERIFY(badge && clearCache);
        // Seven is written out here instead of being taken from kTapsToReveal, so a change of that
        // constant makes this test fail.
        for (int i = 0; i < 7; ++i)
            QTest::mouseClick(badge, Qt::LeftButton);
        QCOMPARE(m_overlay->tapCount(), 7);
        QVERIFY(!clearCache->isVisible());
        QVERIFY(!m_overlay->isClearCacheButtonShown());

        QTest::mouseClick(badge, Qt::LeftButton);
        QVERIFY(clearCache->isVisible());
        QCOMPARE(clearCache->text(), QStringLiteral("Clear Cache"));
        // A ninth tap must not hide the button again.
        QTest::mouseClick(badge, Qt::LeftButton);
        QVERIFY(clearCache->isVisible());

        saveScreenshot(QStringLiteral("server_error_overlay.png"));
    }

    void cancelKeepsCountAndButton()
    {
        revealAndOpenConfirmation();
        auto *confirmation = child<QFrame>(m_overlay, "confirmationPanel");
        QVERIFY(confirmation->isVisible());
        QVERIFY(!child<QFrame>(m_overlay, "errorPanel")->isVisible());
        const QStringList texts = labelTexts(confirmation);
        QVERIFY(texts.contains(QStringLiteral("ยืนยันการลบข้อมูล")));
        QVERIFY(texts.contains(QStringLiteral("การลบ Cache จะทำให้คุณต้อง Login ใหม่")));
        QVERIFY(texts.contains(QStringLiteral("และข้อมูลที่บันทึกไว้จะถูกลบทั้งหมด")));
        saveScreenshot(QStringLiteral("server_error_overlay_confirmation.png"));

        QTest::mouseClick(child<QPushButton>(m_overlay, "cancelClearButton"), Qt::LeftButton);
        QVERIFY(!m_overlay->isConfirmationShowing());
        QVERIFY(child<QFrame>(m_overlay, "errorPanel")->isVisible());
        QVERIFY(child<QPushButton>(m_overlay, "clearCacheButton")->isVisible());
        // The eight taps made by revealAndOpenConfirmation() still count after cancelling.
        QCOMPARE(m_overlay->tapCount(), 8);
        QCOMPARE(m_dismissCount, 0);
    }

    void clearKeepsOnlyLocalModeRecord()
    {
        const QJsonObject localMode { { QStringLiteral("api_base_url"), QStringLiteral("10.0.0.2:3000") },
            { QStringLiteral("database_name"), QStringLiteral("shop1") } };
        // The one record that must survive. The entries after it hold a string, a number and an
        // array, and all of them must go.
        PreferenceStore::setValue(QStringLiteral("local_mode_data"), localMode);
        PreferenceStore::setValue(QStringLiteral("products"), QStringLiteral("[{\"id\":1}]"));
        PreferenceStore::setValue(QStringLiteral("products_timestamp"), 1700000000000.0);
        PreferenceStore::setValue(QStringLiteral("held_bills"), QJsonArray { 1, 2 });
        SecureStore::write(QStringLiteral("auth_token"), QStringLiteral("t0k3n"));
        SecureStore::write(QStringLiteral("shop_info_server_ip"), QStringLiteral("10.0.0.5"));

        revealAndOpenConfirmation();
        QTest::mouseClick(child<QPushButton>(m_overlay, "confirmClearButton"), Qt::LeftButton);
        // The checks below do not wait, so the stores must be cleared and the log lines written
        // before the overlay calls back.
        QTRY_COMPARE(m_dismissCount, 1);

        QCOMPARE(PreferenceStore::keys(), QStringList { QStringLiteral("local_mode_data") });
        QCOMPARE(PreferenceStore::value(QStringLiteral("local_mode_data")), std::optional<QJsonValue>(localMode));
        QVERIFY(SecureStore::keys().isEmpty());
        QVERIFY(!m_overlay->isConfirmationShowing());
        QVERIFY(g_lines.contains(QStringLiteral("💾 [ClearCache] Local Mode data preserved")));
        QVERIFY(
            g_lines.contains(QStringLiteral("✅ [ClearCache] Secure Storage cleared (JWT token + shop_info removed)")));
        QVERIFY(g_lines.contains(QStringLiteral("🔄 [ClearCache] Cache cleared - redirecting to login")));
        // Joining the lines lets one search cover the whole log: the token's value must not appear
        // in any of them.
        QVERIFY(!g_lines.join(u'\n').contains(QStringLiteral("t0k3n")));
    }

    void clearWithoutLocalModeLeavesNothing()
    {
        PreferenceStore::setValue(QStringLiteral("categories"), QString());
        revealAndOpenConfirmation();
        QTest::mouseClick(child<QPushButton>(m_overlay, "confirmClearButton"), Qt::LeftButton);
        QTRY_COMPARE(m_dismissCount, 1);
        QVERIFY(PreferenceStore::keys().isEmpty());
        QVERIFY(!g_lines.contains(QStringLiteral("💾 [ClearCache] Local Mode data preserved")));
    }

    void clearFailureReturnsToErrorPanel()
    {
        const QJsonObject localMode { { QStringLiteral("api_base_url"), QStringLiteral("10.0.0.2") },
            { QStringLiteral("database_name"), QStringLiteral("shop1") } };
        PreferenceStore::setValue(QStringLiteral("local_mode_data"), localMode);
        PreferenceStore::setValue(QStringLiteral("workers"), QStringLiteral("[]"));
        SecureStore::write(QStringLiteral("auth_token"), QStringLiteral("t0k3n"));
        // Throws for RemoveAll alone, so only the step that empties the secure store fails.
        SecureStore::setFailureHook([](SecureStore::Operation op, const QString &) {
            if (op == SecureStore::Operation::RemoveAll)
                throw StoreError(QStringLiteral("keychain unavailable"));
        });

        revealAndOpenConfirmation();
        QTest::mouseClick(child<QPushButton>(m_overlay, "confirmClearButton"), Qt::LeftButton);
        // The dismiss callback does not come on this path, so the error line is what tells that
        // the clear has ended.
        QTRY_VERIFY(g_lines.contains(QStringLiteral("❌ [ClearCache] Error: keychain unavailable")));
        QCOMPARE(m_dismissCount, 0);
        QVERIFY(!m_overlay->isConfirmationShowing());
        QVERIFY(child<QFrame>(m_overlay, "errorPanel")->isVisible());
        // What was cleared before the failure stays cleared.
        QCOMPARE(PreferenceStore::keys(), QStringList { QStringLiteral("local_mode_data") });
        // The hook comes off before the read, which then shows the token still stored after the
        // failed removal.
        SecureStore::setFailureHook({});
        QCOMPARE(SecureStore::read(QStringLiteral("auth_token")), std::optional<QString>(QStringLiteral("t0k3n")));
    }

    void clearOutlivesOverlay()
    {
        PreferenceStore::setValue(QStringLiteral("products"), QStringLiteral("[]"));
        SecureStore::write(QStringLiteral("auth_token"), QStringLiteral("t0k3n"));
        revealAndOpenConfirmation();
        QTest::mouseClick(child<QPushButton>(m_overlay, "confirmClearButton"), Qt::LeftButton);
        // Deleting a child also takes it out of its parent, so cleanup() does not delete it twice.
        // m_overlay must not be used after this line.
        delete m_overlay; // the root removes the overlay before the clear has run
        // With no callback to wait for, the secure store is watched. The preferences are checked
        // next without waiting, as they are cleared before it.
        QTRY_VERIFY(SecureStore::keys().isEmpty());
        QVERIFY(PreferenceStore::keys().isEmpty());
        // Lets queued calls run first, so a count of zero means that the callback was dropped and
        // is not merely late.
        testsupport::deliverQueued();
        QCOMPARE(m_dismissCount, 0);
        QVERIFY(!g_lines.contains(QStringLiteral("🔄 [ClearCache] Cache cleared - redirecting to login")));
    }

    void dismissMayDeleteOverlay()
    {
        // The callback deletes the overlay that is calling it, so the overlay may not touch its
        // own members afterwards. The lambda holds the pointer by reference and reads it only when
        // called, after it has been set.
        QPointer<ServerErrorOverlay> overlay(new ServerErrorOverlay(
            kMessage, [&overlay] { delete overlay.data(); }, m_window.get()));
        // The window is already visible, and a child added to a visible window stays hidden until
        // it is shown.
        overlay->show();
        for (int i = 0; i < ServerErrorOverlay::kTapsToReveal; ++i)
            QTest::mouseClick(child<QToolButton>(overlay, "serverErrorBadge"), Qt::LeftButton);
        // Starts the clear directly, without going through the confirmation panel.
        overlay->startClear();
        QTRY_VERIFY(overlay.isNull());
        QVERIFY(g_lines.contains(QStringLiteral("🔄 [ClearCache] Cache cleared - redirecting to login")));
    }

    void laterMessageReplacesShownOne()
    {
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(child<QToolButton>(m_overlay, "serverErrorBadge"), Qt::LeftButton);
        m_overlay->setMessage(QStringLiteral("second"));
        QCOMPARE(child<QLabel>(m_overlay, "errorMessageLabel")->text(), QStringLiteral("second"));
        // A new message changes the text only; the three taps made so far still count.
        QCOMPARE(m_overlay->tapCount(), 3);
    }

    void apiConfigDialogShowsFixedSettings()
    {
        // The dialog deletes itself on closing, and the guarded pointer then turns null, which the
        // last check waits for.
        QPointer<ApiConfigDialog> dialog = ApiConfigDialog::show(m_window.get());
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("API Configuration"));
        const QStringList texts = labelTexts(dialog);
        for (const QString &expected : { QStringLiteral("Server Information"), QStringLiteral("Timeout Settings"),
                 QStringLiteral("Debug Settings"), QStringLiteral("Host:"), ApiConfig::centralHost(),
                 QStringLiteral("Port:"), QStringLiteral("8080"), QStringLiteral("HTTP"), QStringLiteral("Base URL:"),
                 ApiConfig::centralBaseUrl(), QStringLiteral("Send:"), QStringLiteral("30s"),
                 QStringLiteral("API Logging:"), QStringLiteral("Enabled") })
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        const auto buttons = dialog->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("ปิด"));
        // Taken before the click, since the dialog is gone after it.
        dialog->grab().save(screenshotDir() + QStringLiteral("/api_config_dialog.png"));
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull()); // closed and deleted
    }

private:
    // A failed check in here returns from this helper only; the calling test is marked as failed
    // but runs on.
    void revealAndOpenConfirmation()
    {
        auto *badge = child<QToolButton>(m_overlay, "serverErrorBadge");
        for (int i = 0; i < ServerErrorOverlay::kTapsToReveal; ++i)
            QTest::mouseClick(badge, Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(m_overlay, "clearCacheButton"), Qt::LeftButton);
        QVERIFY(m_overlay->isConfirmationShowing());
    }

    static QString screenshotDir()
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        // Succeeds as well when the folder already exists, so each screenshot may call this.
        QDir().mkpath(dir);
        return dir;
    }

    void saveScreenshot(const QString &name) { QVERIFY(m_window->grab().save(screenshotDir() + u'/' + name)); }

    // Declared before m_window and so destroyed after it, the same order as in cleanup().
    std::unique_ptr<testsupport::TempDataFolder> m_folder;
    std::unique_ptr<QWidget> m_window;
    // Not owned here: it dangles once m_window is reset, until the next init() sets it.
    ServerErrorOverlay *m_overlay = nullptr;
    int m_dismissCount = 0;
};

QTEST_MAIN(TstOverlay)
#include "tst_overlay.moc"
