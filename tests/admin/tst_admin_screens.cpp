// The administration pages driven through their widgets: the database page's backup, restore
// and reset flows with their confirmations, the local-mode console (address checks, storing the
// record, the stored-data viewer with its masking, the wipe), the service-settings page and the
// API information page. Saves screenshots under build/tests/screenshots for review.
#include "../common/named_widget.h"
#include "../common/question_buttons.h"
#include "../common/screen_host.h"
#include "admin_test_base.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/app_scope.h"
#include "providers/settings/settings_provider.h"
#include "screens/settings/api_parameter_info_screen.h"
#include "screens/settings/database_management_screen.h"
#include "screens/settings/service_settings_screen.h"
#include "scripted_http_server.h"
#include "services/settings/database_reset_phrase.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_error.h"
#include "standin_client.h"
#include "standin_server.h"
#include "utils/translation_provider.h"
#include "wait_for.h"
#include "widgets/dialogs/cached_data_dialog.h"
#include "widgets/dialogs/local_mode_dialog.h"
#include "widgets/question_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The shown top-level widget of that type and object name; null when there is none.
template <class T> T *shown(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(widget); typed && typed->objectName() == name && typed->isVisible())
            return typed;
    }
    return nullptr;
}

template <class T> T *waitShown(const QString &name)
{
    T *found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = shown<T>(name)) != nullptr; }, testsupport::kWaitLimitMs))
        return nullptr;
    return found;
}

bool answer(const QString &dialogName, bool yes)
{
    auto *dialog = waitShown<QuestionDialog>(dialogName);
    if (!dialog)
        return false;
    QTest::mouseClick(yes ? dialog->confirmButton() : testseam::cancelOf(dialog), Qt::LeftButton);
    return true;
}

// Saves a window of its own (a dialog) under build/tests/screenshots/<name>.png for review.
void screenshotOf(QWidget *window, const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
    QDir().mkpath(dir);
    window->grab().save(dir + u'/' + name + u".png"_s);
}

QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        texts.append(QString(label->text()).remove(QChar(0x200B))); // the viewer's line-break hints
    return texts;
}

} // namespace

class TstAdminScreens final : public admintest::AdminTestBase
{
    Q_OBJECT

private:
    DatabaseManagementScreen *openDatabasePage()
    {
        auto *page = new DatabaseManagementScreen(m_scope);
        m_host->show(page, u"/database"_s);
        return page;
    }

    LocalModeDialog *openConsole()
    {
        auto *console = new LocalModeDialog(&m_host->window);
        console->setAttribute(Qt::WA_DeleteOnClose);
        console->open();
        return console;
    }

    // The console's widgets the tests drive, found by their object names.
    struct ConsoleWidgets
    {
        QTabWidget *tabs = nullptr;
        QLineEdit *apiUrl = nullptr;
        QLineEdit *databaseName = nullptr;
        QCheckBox *createConfig = nullptr;
        QPushButton *create = nullptr;
        QPushButton *clearCache = nullptr;
        QPushButton *viewCachedData = nullptr;

        bool found() const
        {
            return tabs && apiUrl && databaseName && createConfig && create && clearCache && viewCachedData;
        }
    };
    static ConsoleWidgets widgetsOf(const LocalModeDialog *console)
    {
        return ConsoleWidgets { testseam::named<QTabWidget>(console, u"localModeTabs"_s),
            testseam::named<QLineEdit>(console, u"apiBaseUrlField"_s),
            testseam::named<QLineEdit>(console, u"databaseNameField"_s),
            testseam::named<QCheckBox>(console, u"createServerConfigBox"_s),
            testseam::named<QPushButton>(console, u"createButton"_s),
            testseam::named<QPushButton>(console, u"clearCacheButton"_s),
            testseam::named<QPushButton>(console, u"viewCachedDataButton"_s) };
    }

    QString snackText() const { return m_host->snackBars->currentText(); }

    // Presses the page's window beside the dialog over it, through the window system as a tap
    // there arrives (a modal dialog blocks it there).
    void pressBeside() const
    {
        QWindow *window = m_host->window.windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(4, window->height() - 4));
        testsupport::deliverQueued();
    }

    // The time a service-settings row shows.
    static QString shownTime(QWidget *page, const QString &row)
    {
        auto *text = page->findChild<QLabel *>(row + u"Text"_s);
        return text ? text->text() : u"(no row)"_s;
    }
    // Taps a time row and picks `time` in its picker.
    static void pickTime(QWidget *page, const QString &row, QTime time)
    {
        auto *tapRow = page->findChild<QWidget *>(row);
        QVERIFY(tapRow);
        QTest::mouseClick(tapRow, Qt::LeftButton);
        QDialog *picker = nullptr;
        QTRY_VERIFY((picker = page->findChild<QDialog *>(u"timePickerDialog"_s)) != nullptr && picker->isVisible());
        auto *edit = picker->findChild<QTimeEdit *>(u"timePickerEdit"_s);
        QVERIFY(edit);
        edit->setTime(time);
        picker->accept();
        QTRY_VERIFY(!page->findChild<QDialog *>(u"timePickerDialog"_s));
    }

    std::unique_ptr<screentest::ScreenHost> m_host;
    core::AppScope m_scope;
    QList<int> m_exitCodes;

private Q_SLOTS:
    void initTestCase()
    {
        m_scope.registerFactory<TranslationProvider>(
            u"TranslationProvider"_s, [](core::AppScope &) { return std::make_unique<TranslationProvider>(); });
        m_scope.registerFactory<SettingsProvider>(u"SettingsProvider"_s, [](core::AppScope &scope) {
            auto settings = std::make_unique<SettingsProvider>();
            settings->setTranslationProvider(&scope.get<TranslationProvider>());
            return settings;
        });
    }

    void init()
    {
        initBackends();
        m_exitCodes.clear();
        LocalModeDialog::setExitHandler([this](int code) { m_exitCodes.append(code); });
        m_host = std::make_unique<screentest::ScreenHost>();
    }

    void cleanup()
    {
        m_host.reset();
        m_scope.clear();
        LocalModeDialog::setExitHandler({});
        cleanupBackends();
    }

    // ---- Database page ----

    void backupThenResetOnTheStandin()
    {
        startShop(u"admin"_s);
        QSqlQuery setup(m_shop->database());
        QVERIFY(setup.exec(u"INSERT INTO sales (bill_number, user_id, total_amount, created_at, record)"
                           " VALUES ('B1', 1, 10, '2025-01-01', '{}')"_s));
        DatabaseManagementScreen *page = openDatabasePage();
        QVERIFY(page->lastBackupText().isEmpty());

        QVERIFY(testseam::named<QPushButton>(page, u"backupButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"backupButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!page->isBackupBusy());
        QVERIFY(page->lastBackupFileName());
        const QString name = *page->lastBackupFileName();
        QVERIFY(QFile::exists(QDir(m_stores->folder.downloadPath()).filePath(name)));
        QCOMPARE(snackText(), u"✅ สำรองข้อมูลสำเร็จ: "_s + name);
        QCOMPARE(page->lastBackupText(), u"ไฟล์: "_s + name + u"\nเวลา: 1/5/2024 09:00"_s);
        m_host->screenshot(u"database_management"_s);

        QVERIFY(testseam::named<QPushButton>(page, u"resetButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"resetButton"_s), Qt::LeftButton);
        QVERIFY(answer(u"confirmResetDialog"_s, true));
        auto *last = waitShown<QuestionDialog>(u"resetPhraseDialog"_s);
        QVERIFY(last);
        auto *entry = last->findChild<QLineEdit *>(u"resetPhraseInput"_s);
        QVERIFY(!last->confirmButton()->isEnabled());
        entry->setText(admintest::resetPhrase().toLower());
        QVERIFY(!last->confirmButton()->isEnabled());
        entry->setText(admintest::resetPhrase() + u' ');
        QVERIFY(!last->confirmButton()->isEnabled());
        entry->setText(admintest::resetPhrase());
        QVERIFY(last->confirmButton()->isEnabled());
        screenshotOf(last, u"database_reset_phrase"_s);
        QTest::mouseClick(last->confirmButton(), Qt::LeftButton);

        QPointer<QuestionDialog> done = waitShown<QuestionDialog>(u"resetDoneDialog"_s);
        QVERIFY(done);
        // The backup's message is read to its end first; the reset's comes after it.
        QTRY_VERIFY_WITH_TIMEOUT(snackText().startsWith(u"✅ ล้างข้อมูลสำเร็จ!\n\nตารางที่ล้าง: "_s), 10000);
        QVERIFY(snackText().endsWith(u"\nดำเนินการโดย: admin"_s));
        QVERIFY(page->isResetBusy()); // until the notice is closed
        QSqlQuery count(m_shop->database());
        QVERIFY(count.exec(u"SELECT COUNT(*) FROM sales"_s) && count.next());
        QCOMPARE(count.value(0).toInt(), 0);
        // A press beside the notice closes it, and the page under it is not pressed meanwhile.
        pressBeside();
        QTRY_VERIFY(!page->isResetBusy());
        QTRY_VERIFY(!done);
        QVERIFY(testseam::named<QPushButton>(page, u"resetButton"_s)->isEnabled());
    }

    void cancelledRestoreSendsNothing()
    {
        pointAtScripted();
        DatabaseManagementScreen *page = openDatabasePage();
        QVERIFY(testseam::named<QPushButton>(page, u"restoreButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"restoreButton"_s), Qt::LeftButton);
        QVERIFY(answer(u"confirmRestoreDialog"_s, false));
        testsupport::deliverQueued();
        QVERIFY(!shown<QFileDialog>(u"restoreFileDialog"_s));

        QTest::mouseClick(testseam::named<QPushButton>(page, u"restoreButton"_s), Qt::LeftButton);
        QVERIFY(answer(u"confirmRestoreDialog"_s, true));
        auto *picker = waitShown<QFileDialog>(u"restoreFileDialog"_s);
        QVERIFY(picker);
        picker->reject();
        testsupport::deliverQueued();
        QVERIFY(!page->isRestoreBusy());
        QCOMPARE(m_scripted->requestCount(), 0);
        QVERIFY(!m_host->snackBars->isShowing());
    }

    void restoreThroughTheFileDialog()
    {
        m_scripted->respondJson("POST", "/api/database/restore", 200,
            QJsonObject { { u"success"_s, true },
                { u"data"_s,
                    QJsonObject { { u"shop_name"_s, u"demo"_s }, { u"sql_file"_s, u"shop.sql"_s },
                        { u"uploads_restored"_s, false }, { u"timestamp"_s, u"2024-05-01T02:00:00Z"_s },
                        { u"performed_by"_s, u"admin"_s } } } });
        pointAtScripted();
        const QString archive = m_files.filePath(u"backup.zip"_s);
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK");
        file.close();

        DatabaseManagementScreen *page = openDatabasePage();
        QVERIFY(testseam::named<QPushButton>(page, u"restoreButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"restoreButton"_s), Qt::LeftButton);
        QVERIFY(answer(u"confirmRestoreDialog"_s, true));
        auto *picker = waitShown<QFileDialog>(u"restoreFileDialog"_s);
        QVERIFY(picker);
        // The picker opens as the active window with its name field focused, which selectFile
        // leaves alone: the path is typed there, as a user would.
        auto *typed = picker->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(typed);
        typed->setText(archive);
        static_cast<QDialog *>(picker)->accept(); // the dialog's own check runs too
        auto *done = waitShown<QuestionDialog>(u"restoreDoneDialog"_s);
        QVERIFY(done);
        QCOMPARE(snackText(), u"✅ กู้คืนข้อมูลสำเร็จ!\n\nร้านค้า: demo\nไฟล์ SQL: shop.sql\nไฟล์อัปโหลด: ไม่มี"_s);
        QVERIFY(m_scripted->lastRequest().body.contains("filename=\"backup.zip\""));
        // Unlike the reset's, this notice stays through a press beside it: only its button ends it.
        pressBeside();
        QVERIFY(done->isVisible());
        QVERIFY(page->isRestoreBusy());
        QTest::mouseClick(done->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isRestoreBusy());
    }

    void failedResetShowsTheFailure()
    {
        m_scripted->respondJson(
            "POST", "/api/database/reset-transactions", 500, QJsonObject { { u"message"_s, u"boom"_s } });
        pointAtScripted();
        DatabaseManagementScreen *page = openDatabasePage();
        QVERIFY(testseam::named<QPushButton>(page, u"resetButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"resetButton"_s), Qt::LeftButton);
        QVERIFY(answer(u"confirmResetDialog"_s, true));
        auto *last = waitShown<QuestionDialog>(u"resetPhraseDialog"_s);
        QVERIFY(last);
        last->findChild<QLineEdit *>(u"resetPhraseInput"_s)->setText(admintest::resetPhrase());
        QTest::mouseClick(last->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), u"❌ ล้างข้อมูลล้มเหลว: เกิดข้อผิดพลาดจากเซิร์ฟเวอร์ (500)"_s);
        QVERIFY(!page->isResetBusy());
        QVERIFY(testseam::named<QPushButton>(page, u"resetButton"_s)->isEnabled());
        QCOMPARE(m_scripted->lastRequest().jsonObject().value(u"confirm_token"_s).toString(), admintest::resetPhrase());
    }

    void aRunningBackupLeavesTheOtherButtonsEnabled()
    {
        m_scripted->respond("POST", "/api/database/backup",
            testsupport::ScriptedResponse::raw(200, "zip", "application/zip").withDelay(400));
        pointAtScripted();
        DatabaseManagementScreen *page = openDatabasePage();
        QVERIFY(testseam::named<QPushButton>(page, u"backupButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"backupButton"_s), Qt::LeftButton);
        QVERIFY(page->isBackupBusy());
        QVERIFY(!testseam::named<QPushButton>(page, u"backupButton"_s)->isEnabled());
        QCOMPARE(testseam::named<QPushButton>(page, u"backupButton"_s)->text(), u"กำลังสำรองข้อมูล..."_s);
        QVERIFY(testseam::named<QPushButton>(page, u"restoreButton"_s)->isEnabled());
        QVERIFY(testseam::named<QPushButton>(page, u"resetButton"_s)->isEnabled());
        QTRY_VERIFY(!page->isBackupBusy());
        QVERIFY(testseam::named<QPushButton>(page, u"backupButton"_s)->isEnabled());
    }

    void unwritableBackupCountsAsFailed()
    {
        m_scripted->respond(
            "POST", "/api/database/backup", testsupport::ScriptedResponse::raw(200, "zip", "application/zip"));
        pointAtScripted();
        DatabaseManagementService::setDownloadsFolderProvider([] { return QString(); });
        DatabaseManagementScreen *page = openDatabasePage();
        QVERIFY(testseam::named<QPushButton>(page, u"backupButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"backupButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!page->isBackupBusy());
        QCOMPARE(snackText(), u"❌ สำรองข้อมูลล้มเหลว: Cannot access downloads directory"_s);
        QVERIFY(page->lastBackupText().isEmpty());
    }

    // ---- Local-mode console ----

    void addressCheck_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString publicIp = u"Public IP addresses are not allowed. Use private IP (10.x.x.x, 172.16-31.x.x, "
                                 "192.168.x.x) or loopback (127.x.x.x) only."_s;
        const QString domain = u"Domain names are not allowed. Use localhost or private IP only."_s;
        QTest::newRow("192.168 with port and path") << u"http://192.168.1.50:8080/api"_s << QString();
        QTest::newRow("bare 10.x") << u"10.0.0.2"_s << QString();
        QTest::newRow("172.16 over https") << u"https://172.16.0.9"_s << QString();
        QTest::newRow("loopback other port") << u"http://127.0.0.1:9000"_s << QString();
        QTest::newRow("LOCALHOST") << u"  HTTP://LOCALHOST:8080/api "_s << QString();
        QTest::newRow("172.31 edge") << u"172.31.255.255"_s << QString();
        QTest::newRow("172.32") << u"http://172.32.0.1"_s << publicIp;
        QTest::newRow("172.15") << u"172.15.0.1"_s << publicIp;
        QTest::newRow("google dns") << u"8.8.8.8"_s << publicIp;
        QTest::newRow("192.169") << u"192.169.0.1"_s << publicIp;
        QTest::newRow("host name") << u"http://shop.local:8080/api"_s << domain;
        QTest::newRow("three groups") << u"10.0.0"_s << domain;
        QTest::newRow("group above 255") << u"192.168.1.300"_s << u"Invalid IP address format"_s;
    }

    void addressCheck()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        LocalModeDialog *console = openConsole();
        const ConsoleWidgets shown = widgetsOf(console);
        QVERIFY(shown.found());
        shown.apiUrl->setText(address);
        // An empty database name keeps the create action from going on past the checks.
        shown.databaseName->clear();
        QTest::mouseClick(shown.create, Qt::LeftButton);
        QVERIFY(!console->databaseNameError().isEmpty());
        QCOMPARE(console->apiUrlError(), message);
        QVERIFY(!console->isCreating());
    }

    void databaseNameCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("letters digits underscores") << u"shop_01"_s << true;
        QTest::newRow("capital") << u"Shop1"_s << false;
        QTest::newRow("hyphen") << u"shop-1"_s << false;
        QTest::newRow("blank inside") << u"shop 1"_s << false;
        QTest::newRow("thai") << u"ร้าน"_s << false;
    }

    void databaseNameCheck()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const std::optional<QString> refusal = LocalModeDialog::validateDatabaseName(name);
        QCOMPARE(!refusal.has_value(), accepted);
        if (refusal)
            QCOMPARE(*refusal, u"Database name must be lowercase letters, numbers, and underscores only"_s);
    }

    void refusedFieldsStoreNothing()
    {
        LocalModeDialog *console = openConsole();
        const ConsoleWidgets shown = widgetsOf(console);
        QVERIFY(shown.found());
        shown.apiUrl->setText(u"8.8.8.8"_s);
        shown.databaseName->clear();
        QTest::mouseClick(shown.create, Qt::LeftButton);
        QVERIFY(console->apiUrlError().startsWith(u"Public IP addresses are not allowed."_s));
        QCOMPARE(console->databaseNameError(), u"Please enter database name"_s);
        shown.apiUrl->clear();
        QTest::mouseClick(shown.create, Qt::LeftButton);
        QCOMPARE(console->apiUrlError(), u"Please enter API base URL"_s);
        QVERIFY(console->isVisible());
        QVERIFY(!PreferenceStore::contains(u"local_mode_data"_s));
        QVERIFY(!LocalModeConfig::isLocalMode());
        QVERIFY(testsupport::holdsFor([this] { return m_exitCodes.isEmpty(); }, LocalModeDialog::kExitDelayMs + 100));
    }

    void createStoresTheRecordAndEndsTheProcess()
    {
        apitest::ProbeService existing; // made before the switch
        m_scripted->respondJson("GET", "/api/ping", 200, QJsonObject { { u"success"_s, true } });
        const QString address = m_scripted->baseUrl().toString() + u"/api"_s;

        LocalModeDialog *console = openConsole();

        const ConsoleWidgets shown = widgetsOf(console);

        QVERIFY(shown.found());
        QSignalSpy finished(console, &QDialog::finished);
        QCOMPARE(shown.apiUrl->text(), u"http://localhost:8080/api"_s);
        QCOMPARE(shown.databaseName->text(), u"shop1"_s);
        QVERIFY(shown.createConfig->isChecked());
        console->resize(1024, 700);
        screenshotOf(console, u"local_mode_console"_s);
        shown.apiUrl->setText(u"  "_s + address + u" "_s);
        shown.databaseName->setText(u"branch_2"_s);
        // Kept by the handler, which may outlive a failed test.
        auto sinceCreate = std::make_shared<QElapsedTimer>();
        auto exitAfter = std::make_shared<qint64>(-1);
        LocalModeDialog::setExitHandler([this, sinceCreate, exitAfter](int code) {
            m_exitCodes.append(code);
            *exitAfter = sinceCreate->elapsed();
        });
        sinceCreate->start();
        QTest::mouseClick(shown.create, Qt::LeftButton);

        QCOMPARE(finished.count(), 1);
        QCOMPARE(snackText(), u"Local mode configuration created successfully"_s);
        const std::optional<QJsonValue> record = PreferenceStore::value(u"local_mode_data"_s);
        QVERIFY(record && record->isObject());
        QCOMPARE(record->toObject(),
            (QJsonObject { { u"api_base_url"_s, address }, { u"database_name"_s, u"branch_2"_s } }));

        QFile config(LocalModeDialog::serverConfigFilePath());
        QVERIFY2(config.open(QIODevice::ReadOnly), qPrintable(config.fileName()));
        QVERIFY(config.fileName().startsWith(m_stores->folder.path()));
        const QByteArray text = config.readAll();
        QVERIFY(text.startsWith("{\n  \"database_name\": \"branch_2\""));
        const QJsonObject written = QJsonDocument::fromJson(text).object();
        QCOMPARE(written.value(u"api_base_url"_s).toString(), address);
        QCOMPARE(written.value(u"created_at"_s).toString(), u"2024-05-01T09:00:00.000"_s);

        // The service made before the switch asks the new server at its next request.
        const apitest::Outcome ping = apitest::run(existing.get(u"/ping"_s));
        QVERIFY2(ping.response, qPrintable(ping.failureText()));
        QCOMPARE(m_scripted->requestCount("GET", "/api/ping"), 1);

        QTRY_COMPARE_WITH_TIMEOUT(m_exitCodes, QList<int> { 0 }, testsupport::kWaitLimitMs);
        QVERIFY2(*exitAfter >= LocalModeDialog::kExitDelayMs,
            qPrintable(QString::number(*exitAfter))); // not before the pause
    }

    void viewerMasksSecretsAndFoldsLongValues()
    {
        const QString longText = QString(501, u'a');
        PreferenceStore::setValue(u"long_text"_s, longText);
        PreferenceStore::setValue(u"exact_100"_s, QString(100, u'b'));
        PreferenceStore::setValue(
            u"print_settings"_s, QJsonObject { { u"printer"_s, u"front"_s }, { u"api_key"_s, u"k-123"_s } });
        PreferenceStore::setValue(u"settings_copy"_s,
            QJsonArray { QJsonObject { { u"variable_name"_s, u"telegram_bot_token"_s },
                             { u"variable_value"_s, u"999:SECRET"_s } },
                QJsonObject { { u"variable_name"_s, u"shop_name"_s }, { u"variable_value"_s, u"ร้านเดโม"_s } },
                QJsonObject { { u"variable_name"_s, u"kshop_config"_s },
                    { u"variable_value"_s, u"{\"merchant_id\":\"m1\",\"secret_key\":\"sk-777\"}"_s } } });
        PreferenceStore::setValue(u"camera_address"_s, u"rtsp://viewer:pw-555@10.0.0.5/live"_s);
        PreferenceStore::setValue(u"staff_pin"_s, 4321);
        PreferenceStore::setValue(u"weight_scale_config"_s, true);
        SecureStore::write(u"auth_token"_s, u"tok-secret-1"_s);
        SecureStore::write(u"shop_settings"_s, u"[{\"variable_name\":\"x\"}]"_s);

        LocalModeDialog *console = openConsole();

        const ConsoleWidgets shown = widgetsOf(console);

        QVERIFY(shown.found());
        shown.tabs->setCurrentIndex(1);
        QTest::mouseClick(shown.viewCachedData, Qt::LeftButton);
        auto *viewer = waitShown<CachedDataDialog>(u"cachedDataDialog"_s);
        QVERIFY(viewer);
        auto *viewerTabs = testseam::named<QTabWidget>(viewer, u"cachedDataTabs"_s);
        QVERIFY(viewerTabs);
        QCOMPARE(viewerTabs->tabText(0), u"Preferences (7)"_s);
        QCOMPARE(viewerTabs->tabText(1), u"Secure Storage (2)"_s);

        QStringList keys;
        QHash<QString, CacheDataItem *> items;
        for (CacheDataItem *item : viewer->shownItems(0)) {
            keys.append(item->key());
            items.insert(item->key(), item);
        }
        QCOMPARE(keys,
            (QStringList { u"camera_address"_s, u"exact_100"_s, u"long_text"_s, u"print_settings"_s, u"settings_copy"_s,
                u"staff_pin"_s, u"weight_scale_config"_s }));
        QCOMPARE(items.value(u"long_text"_s)->shownText(), QString(100, u'a') + u"..."_s);
        items.value(u"long_text"_s)->toggle();
        QCOMPARE(items.value(u"long_text"_s)->shownText(), QString(500, u'a') + u"... (501 chars)"_s);
        QVERIFY(!items.value(u"exact_100"_s)->canExpand());
        QCOMPARE(items.value(u"exact_100"_s)->shownText(), QString(100, u'b'));
        QCOMPARE(items.value(u"weight_scale_config"_s)->shownText(), u"true"_s);

        // No secret reaches the screen, even unfolded, nor the clipboard.
        for (CacheDataItem *item : viewer->shownItems(0)) {
            if (item->canExpand() && !item->isExpanded())
                item->toggle();
        }
        const QStringList texts = labelTexts(viewer);
        for (const QString &secret :
            { u"k-123"_s, u"999:SECRET"_s, u"sk-777"_s, u"pw-555"_s, u"4321"_s, u"tok-secret-1"_s }) {
            for (const QString &text : texts)
                QVERIFY2(!text.contains(secret), qPrintable(secret + u" shown in "_s + text));
        }
        QVERIFY(items.value(u"settings_copy"_s)->shownText().contains(u"ร้านเดโม"_s));
        QVERIFY(items.value(u"settings_copy"_s)->shownText().contains(u"m1"_s));
        QVERIFY(items.value(u"camera_address"_s)->shownText().contains(u"10.0.0.5/live"_s));
        QTest::mouseClick(
            items.value(u"print_settings"_s)->findChild<QAbstractButton *>(u"copyValueButton"_s), Qt::LeftButton);
        QVERIFY(QGuiApplication::clipboard()->text().contains(u"front"_s));
        QVERIFY(!QGuiApplication::clipboard()->text().contains(u"k-123"_s));
        QCOMPARE(snackText(), u"Copied to clipboard"_s);

        for (CacheDataItem *item : viewer->shownItems(1)) {
            QCOMPARE(item->shownText(), QString(8, QChar(0x2022)));
            QVERIFY(!item->findChild<QAbstractButton *>(u"copyValueButton"_s));
            QVERIFY(!item->canExpand());
        }
        viewerTabs->setCurrentIndex(0);
        testsupport::deliverQueued(); // let the unfolded items lay out
        screenshotOf(viewer, u"local_mode_cached_data"_s);

        viewer->setSearchText(u"TOKEN"_s);
        QCOMPARE(viewerTabs->tabText(0), u"Preferences (0)"_s);
        QCOMPARE(viewer->shownItems(1).size(), 1);
        QCOMPARE(viewer->shownItems(1).first()->key(), u"auth_token"_s);
        QVERIFY(labelTexts(viewerTabs->widget(0)).contains(u"No matching keys"_s));
    }

    void wipeAsksFirst()
    {
        PreferenceStore::setValue(u"products"_s, u"[]"_s);
        SecureStore::write(u"auth_token"_s, u"t"_s);
        LocalModeDialog *console = openConsole();
        const ConsoleWidgets shown = widgetsOf(console);
        QVERIFY(shown.found());
        QSignalSpy finished(console, &QDialog::finished);
        shown.tabs->setCurrentIndex(1);

        QTest::mouseClick(shown.clearCache, Qt::LeftButton);
        QVERIFY(answer(u"confirmClearCacheDialog"_s, false));
        testsupport::deliverQueued();
        QVERIFY(PreferenceStore::contains(u"products"_s));
        QCOMPARE(SecureStore::read(u"auth_token"_s), std::optional<QString>(u"t"_s));
        QCOMPARE(finished.count(), 0);

        QTest::mouseClick(shown.clearCache, Qt::LeftButton);
        QVERIFY(answer(u"confirmClearCacheDialog"_s, true));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(PreferenceStore::keys().isEmpty());
        QVERIFY(SecureStore::keys().isEmpty());
        QCOMPARE(snackText(), u"Cached data cleared successfully"_s);
        QVERIFY(m_exitCodes.isEmpty());
    }

    void failedWipeKeepsTheConsoleOpen()
    {
        SecureStore::write(u"auth_token"_s, u"t"_s);
        SecureStore::setFailureHook([](SecureStore::Operation operation, const QString &) {
            if (operation == SecureStore::Operation::RemoveAll)
                throw StoreError(u"disk full"_s);
        });
        LocalModeDialog *console = openConsole();
        const ConsoleWidgets shown = widgetsOf(console);
        QVERIFY(shown.found());
        QTest::mouseClick(shown.clearCache, Qt::LeftButton);
        QVERIFY(answer(u"confirmClearCacheDialog"_s, true));
        QTRY_COMPARE(snackText(), u"Error clearing cache: disk full"_s);
        QVERIFY(console->isVisible());
        QVERIFY(!console->isClearing());
        QVERIFY(shown.clearCache->isEnabled());
    }

    // ---- Service settings ----

    void serviceSettingsDefaultsAndSave()
    {
        startShop(u"admin"_s);
        auto *page = new ServiceSettingsScreen(m_scope);
        m_host->show(page, u"/service-settings"_s);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(shownTime(page, u"startTimeRow"_s), u"08:00"_s);
        QCOMPARE(shownTime(page, u"endTimeRow"_s), u"20:00"_s);
        QCOMPARE(page->precision(), 15);
        QCOMPARE(page->rounding(), u"half"_s);
        pickTime(page, u"startTimeRow"_s, QTime(7, 5));
        QCOMPARE(shownTime(page, u"startTimeRow"_s), u"07:05"_s);
        QVERIFY(page->summaryText().startsWith(u"ทรัพยากรสามารถจองได้ระหว่าง 07:05 - 20:00\n"_s));
        m_host->screenshot(u"service_settings"_s);
        pickTime(page, u"startTimeRow"_s, QTime(8, 0));
        QVERIFY(testseam::named<QPushButton>(page, u"saveButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(snackText(), u"บันทึกเวลาทำการสำเร็จ: 08:00 - 20:00"_s);
        const StandinClient::Result stored
            = m_client.signedCall(*m_shop, "GET", u"/api/settings/resource_working_hour"_s);
        QCOMPARE(stored.body.value(u"data"_s).toObject().value(u"variable_value"_s).toString(),
            u"{\"start\":\"08:00\",\"end\":\"20:00\",\"time_precision\":15,\"time_rounding\":\"half\"}"_s);
    }

    void serviceSettingsReadsTheSetting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("rounding");
        QTest::newRow("all members")
            << u"{\"start\":\"09:30\",\"end\":\"18:00\",\"time_precision\":30,\"time_rounding\":\"up\"}"_s << u"09:30"_s
            << u"18:00"_s << 30 << u"up"_s;
        QTest::newRow("no rounding") << u"{\"start\":\"07:00\",\"end\":\"22:15\",\"time_precision\":10}"_s << u"07:00"_s
                                     << u"22:15"_s << 10 << u"half"_s;
        QTest::newRow("one-digit end hour") << u"{\"start\":\"09:00\",\"end\":\"9:00\",\"time_rounding\":\"down\"}"_s
                                            << u"08:00"_s << u"20:00"_s << 15 << u"down"_s;
        QTest::newRow("blanks after colons")
            << u"{\"start\": \"09:00\", \"end\": \"18:00\"}"_s << u"08:00"_s << u"20:00"_s << 15 << u"half"_s;
        QTest::newRow("odd precision") << u"{\"start\":\"10:00\",\"end\":\"11:00\",\"time_precision\":5}"_s
                                       << u"10:00"_s << u"11:00"_s << 5 << u"half"_s;
    }

    void serviceSettingsReadsTheSetting()
    {
        QFETCH(QString, value);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, precision);
        QFETCH(QString, rounding);
        startShop(u"admin"_s);
        const StandinClient::Result put = m_client.signedCall(*m_shop, "PUT", u"/api/settings/resource_working_hour"_s,
            QJsonDocument(QJsonObject { { u"variable_value"_s, value } }).toJson());
        QVERIFY2(put.status == 200, qPrintable(QString::number(put.status)));
        auto *page = new ServiceSettingsScreen(m_scope);
        m_host->show(page, u"/service-settings"_s);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(shownTime(page, u"startTimeRow"_s), start);
        QCOMPARE(shownTime(page, u"endTimeRow"_s), end);
        QCOMPARE(page->precision(), precision);
        QCOMPARE(page->rounding(), rounding);
        QVERIFY(testseam::named<QComboBox>(page, u"precisionBox"_s));
        QCOMPARE(testseam::named<QComboBox>(page, u"precisionBox"_s)->currentData().toInt(), precision);
        QVERIFY(testseam::named<QComboBox>(page, u"roundingBox"_s));
        QCOMPARE(testseam::named<QComboBox>(page, u"roundingBox"_s)->currentData().toString(), rounding);
    }

    void serviceSettingsRefusedSave()
    {
        startShop(u"cashier"_s);
        auto *page = new ServiceSettingsScreen(m_scope);
        m_host->show(page, u"/service-settings"_s);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(testseam::named<QPushButton>(page, u"saveButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(m_host->snackBars->isShowing());
        QCOMPARE(m_host->snackBars->currentKind(), core::SnackBarHost::Kind::Error);
        QVERIFY(snackText().startsWith(TranslationExtension::tr(u"error"_s) + u": "_s));
        QVERIFY(!snackText().contains(u"บันทึกเวลาทำการสำเร็จ"_s));
    }

    // ---- API information ----

    void apiInformationIgnoresTheServer()
    {
        LocalModeConfig::setLocalMode(u"http://10.0.0.9:8080/api"_s, u"one"_s);
        ApiParameterInfoScreen first(m_scope);
        const QStringList before = labelTexts(&first);
        LocalModeConfig::disable();
        ApiConfig::setShopServerIp(u"192.168.7.7"_s);
        ApiParameterInfoScreen second(m_scope);
        QCOMPARE(labelTexts(&second), before);
        QVERIFY(before.contains(ApiParameterInfoScreen::baseUrl() + u"/products"_s));
        QVERIFY(!before.join(u'\n').contains(u"10.0.0.9"_s));
        QVERIFY(before.contains(u"Bearer {jwt_token}"_s));
        QVERIFY(before.contains(u"GET /api/products?category_id=1&search=ชา"_s));
    }
};

QTEST_MAIN(TstAdminScreens)
#include "tst_admin_screens.moc"
