// The dot-matrix settings page in the whole program's window against the stand-in shop: the first
// load of a shop without a stored layout and the save that creates it (which the sale form then
// prints with), a stored layout missing keys, a failed load that keeps every save away, one PUT
// for two presses, a reset that stays unsaved, and a real drag on the zoomed and panned canvas
// followed by typing in the Manual tab.
#include "../common/named_widget.h"
#include "../common/pdf_pages.h"
#include "../common/pdf_text.h"
#include "../common/question_buttons.h"
#include "../common/whole_program.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "json_reply.h"
#include "printing/print_fonts.h"
#include "providers/dotmatrix/dot_matrix_settings_state.h"
#include "providers/sales/sale_reprint.h"
#include "providers/settings/settings_provider.h"
#include "routes/shop_settings_routes.h"
#include "screens/dotmatrix/dot_matrix_canvas.h"
#include "screens/dotmatrix/dot_matrix_settings_screen.h"
#include "screens/dotmatrix/dot_matrix_visual_editor.h"
#include "services/sales/sale_service.h"
#include "services/settings/shop_setting_service.h"
#include "standin_server.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/question_dialog.h"
#include "widgets/toggle_switch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSlider>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

template <> struct testseam::Access<DotMatrixSettingsScreen>
{
    // Hands the page's save coroutine to a test, which can then start a save that no enabled
    // button would start. The caller decides whether to wait for the task, as authtest::run does,
    // or to let it run on its own.
    static QCoro::Task<void> _saveConfig(DotMatrixSettingsScreen &x) { return x._saveConfig(); }
};
using Seam = testseam::Access<DotMatrixSettingsScreen>;

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for waits that depend on a request. The waits end as soon as their
// condition holds, so a large value costs time only when a test fails.
constexpr int kWait = 20000;

// The console sink is a plain function and carries no object, so the lines it receives are kept
// here. The test that installs it empties the list first, because the list outlives a data row.
QStringList g_lines;
void keepLine(const QString &line)
{
    g_lines << line;
}

} // namespace

class TstDotMatrixSettingsScreen final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;

    // Made before the shop in init() and dropped after it in cleanup(); keep that order when
    // adding to either.
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;
    // Counts PUTs of the layout setting only, and starts again from 0 for every test and data row.
    int m_puts = 0;

    // The stored text of the layout setting, or none while the shop has none.
    std::optional<QString> storedLayout()
    {
        // Reads the shop's table directly, so the answer does not depend on what the program
        // believes it saved. A query that fails gives none, just as a missing row does.
        QSqlQuery query(m_shop->database());
        query.prepare(u"SELECT variable_value FROM shop_settings WHERE variable_name = ?"_s);
        query.addBindValue(DotMatrixConfig::kSettingName);
        if (!query.exec() || !query.next())
            return std::nullopt;
        // A row with an empty text comes back as an empty string, not as none, so the two cases
        // stay apart.
        return query.value(0).toString();
    }
    // A missing row or a text that is not a JSON object gives an empty object, where a number
    // reads as 0. The tests therefore compare with values other than 0, such as 33 or 250.5.
    QJsonObject storedObject() { return QJsonDocument::fromJson(storedLayout().value_or(QString()).toUtf8()).object(); }
    // Writes through the shop's own function and not through a request, so m_puts stays at 0. A
    // failed check here marks the test as failed but returns only from this helper.
    void store(const QString &text)
    {
        QString error;
        QVERIFY2(standin::ShopSettingsRoutes::store(*m_shop, DotMatrixConfig::kSettingName, text, &error),
            qPrintable(error));
    }

    // Gives null when the log-in fails or the page is not ready in time, so each caller checks the
    // pointer before using it.
    DotMatrixSettingsScreen *open(Program &program)
    {
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        // A failed check inside logIn() returns only from logIn(), so the result has to be asked
        // for before going on.
        if (QTest::currentTestFailed())
            return nullptr;
        program.app->navigator().pushNamed(u"/dotmatrix-settings"_s);
        DotMatrixSettingsScreen *screen = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    // Looked up again on every poll, because the page may not exist yet right
                    // after the push. Waiting for loading to end keeps a test from reading the
                    // fields before the shop has answered; a failed load ends it too.
                    screen = program.page() ? program.page()->findChild<DotMatrixSettingsScreen *>() : nullptr;
                    return screen && screen->isVisible() && !screen->state().isLoading();
                },
                kWait))
            return nullptr;
        return screen;
    }

private Q_SLOTS:
    // Loaded once for the whole run, from the same folder the sale form's PDF is later made with.
    void initTestCase() { PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR")); }
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        // The record carries the address of the started shop, so it is written after start() and
        // before a test builds its Program.
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        // Every PUT of a setting is counted on its way to the stand-in's own route.
        m_puts = 0;
        const QString pattern = u"/api/settings/:name"_s;
        // Fetched before the route is replaced and captured by value. Looked up afterwards, it
        // could be the counting handler itself, which would then call itself without end.
        const standin::RouteHandler put = m_shop->router().handler(standin::HttpMethod::Put, pattern);
        QVERIFY(put);
        m_shop->router().addRoute(
            standin::HttpMethod::Put, pattern, [this, put](const standin::RequestContext &ctx) -> QHttpServerResponse {
                // The pattern matches every setting name, so other settings pass through
                // uncounted. The count goes up before the request is handed on, which means a PUT
                // the shop refuses is counted as well.
                if (ctx.param(u"name"_s) == DotMatrixConfig::kSettingName)
                    ++m_puts;
                return put(ctx);
            });
    }
    void cleanup()
    {
        // The shop goes first, and with it the route that captured this object.
        m_shop.reset();
        m_device.reset();
    }

    // No layout stored yet: the page opens on the default layout without a message; the save
    // creates the setting with what was typed and switched, and the sale form prints with it.
    void aMissingLayoutIsCreatedBySaving()
    {
        // Shows that a new shop has no row, so the row found after the save can only come from
        // that save.
        QVERIFY(!storedLayout());
        Program program;
        DotMatrixSettingsScreen *screen = open(program);
        QVERIFY(screen);
        QVERIFY(testseam::named<QLabel>(screen, u"dotMatrixLoadError"_s)->isHidden());
        QVERIFY(testseam::named<QLineEdit>(screen, u"dotMatrixField_headerX"_s));
        QCOMPARE(testseam::named<QLineEdit>(screen, u"dotMatrixField_headerX"_s)->text(), u"20.0"_s);
        QVERIFY(testseam::named<QLineEdit>(screen, u"dotMatrixField_footerY"_s));
        QCOMPARE(testseam::named<QLineEdit>(screen, u"dotMatrixField_footerY"_s)->text(), u"350.0"_s);
        QVERIFY(testseam::named<QLineEdit>(screen, u"dotMatrixField_bodyX"_s));
        // 250.5 fits the one decimal the fields show and has an exact binary form, so it passes
        // through text and JSON without a rounding difference.
        logintest::typeInto(testseam::named<QLineEdit>(screen, u"dotMatrixField_bodyX"_s), u"250.5"_s);
        QVERIFY(testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s));
        // The tabs are Manual at 0, the switches at 1 and the canvas at 2. The save is pressed on
        // another tab than the one typed in, so the typed value must already be in the shared
        // state.
        testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s)->setCurrentIndex(1);
        QVERIFY(testseam::named<ToggleSwitch>(screen, u"dotMatrixSwitch_showPageNumber"_s));
        testseam::named<ToggleSwitch>(screen, u"dotMatrixSwitch_showPageNumber"_s)->click();
        // The switch starts on, so one click turns it off. The state follows within the click,
        // which is why nothing is waited for.
        QCOMPARE(screen->state().config().showPageNumber, false);
        auto *visibilitySave = testseam::named<QPushButton>(screen, u"dotMatrixVisibilitySave"_s);
        QVERIFY(visibilitySave);
        QVERIFY(visibilitySave->isEnabled());
        QTest::mouseClick(visibilitySave, Qt::LeftButton);
        // The message appears once the save has succeeded, so the count and the stored row can be
        // read right after it.
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"✅ บันทึกการตั้งค่า Dot Matrix สำเร็จ"_s, kWait);
        QCOMPARE(m_puts, 1);
        const QJsonObject stored = storedObject();
        QCOMPARE(stored.value(u"bodyX"_s).toDouble(), 250.5);
        QCOMPARE(stored.value(u"showPageNumber"_s), QJsonValue(false));
        // The whole layout is written, not just the two changed keys.
        QCOMPARE(stored.size(), 74);

        // The sale form follows the saved layout: no page number line.
        SettingsProvider &settings = program.scope().get<SettingsProvider>();
        // The provider holds the layout as JSON text, so the search uses the compact spelling
        // without a space after the colon. It is a wait because the message seen above does not
        // prove that the provider has the new text yet.
        QTRY_VERIFY_WITH_TIMEOUT(settings.dotmatrixConfig().contains(u"\"showPageNumber\":false"_s), kWait);
        SaleRequest request;
        CartItem item;
        item.productId = 1;
        item.quantity = 2;
        // 2 pieces at 40 make 80, the same as the total, the money received and the single cash
        // payment, so the sale's numbers agree.
        item.price = 40;
        request.items = { item };
        request.total = 80;
        request.receivedAmount = 80;
        Payment cash;
        cash.methodId = 1;
        cash.amount = 80;
        request.payments = { cash };
        const auto recorded = authtest::run(SaleService().createSale(request));
        QVERIFY2(recorded.value, qPrintable(recorded.failureText()));
        const auto pdf = authtest::run(
            SaleReprint::dotMatrixPdf(*recorded.value, &settings, qEnvironmentVariable("ORDELO_DATA_DIR")));
        QVERIFY2(pdf.value, qPrintable(pdf.failureText()));
        const QStringList pages = pdftext::pagesOfBytes(*pdf.value);
        QCOMPARE(pages.size(), 1);
        // This positive check has to come first: it proves that text can be read from the page.
        // Without it, the missing page word below would also pass on a page that gave no text at
        // all.
        QVERIFY(pdftext::has(pages.first(), u"80.00"_s));
        QVERIFY(!pdftext::has(pages.first(), u"หน้า"_s));
    }

    // Keys the stored layout lacks take their missing-key values (the footer's differ from the
    // reset's); text that is not JSON leaves the default layout and may be saved over.
    void storedLayoutsLoad_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("headerX");
        QTest::addColumn<double>("footerY");
        QTest::addColumn<double>("subtotalX");
        // Only headerX is stored, so it gives 33, while footerY and subtotalX take 700 and 400.
        // The rows below load the default layout instead, where the same two are 350 and 0.
        QTest::newRow("missing keys") << u"{\"headerX\": 33}"_s << 33.0 << 700.0 << 400.0;
        QTest::newRow("not json") << u"{not json"_s << 20.0 << 350.0 << 0.0;
        // Loads the default layout like the unreadable text, but leaves no line in the console.
        QTest::newRow("empty") << QString() << 20.0 << 350.0 << 0.0;
    }
    void storedLayoutsLoad()
    {
        QFETCH(QString, stored);
        QFETCH(double, headerX);
        QFETCH(double, footerY);
        QFETCH(double, subtotalX);
        store(stored);
        g_lines.clear();
        // Installed before the Program exists, because the load to be watched runs inside open().
        core::ConsoleLog::setSink(&keepLine);
        Program program;
        DotMatrixSettingsScreen *screen = open(program);
        // Taken out before the first check, since a failing check returns at once and would leave
        // the sink in place for later tests.
        core::ConsoleLog::setSink(nullptr);
        QVERIFY(screen);
        // Only the unreadable text is written to the console.
        const bool logged = std::any_of(g_lines.cbegin(), g_lines.cend(),
            [](const QString &line) { return line.startsWith(u"Error loading Dot Matrix config: "_s); });
        // Checks both directions: the line must be there for the unreadable text and must be
        // absent for the other rows. The tag is a char pointer, so it is wrapped to compare the
        // text and not the address.
        QCOMPARE(logged, QLatin1String(QTest::currentDataTag()) == QLatin1String("not json"));
        QCOMPARE(screen->state().config().headerX, headerX);
        QCOMPARE(screen->state().config().footerY, footerY);
        QCOMPARE(screen->state().config().subtotalX, subtotalX);
        QVERIFY(testseam::named<QLineEdit>(screen, u"dotMatrixField_footerY"_s));
        QCOMPARE(testseam::named<QLineEdit>(screen, u"dotMatrixField_footerY"_s)->text(),
            DotMatrixSettingsState::fieldText(footerY));
        QVERIFY(testseam::named<QLabel>(screen, u"dotMatrixLoadError"_s)->isHidden());
        QVERIFY(screen->state().canSave());
    }

    // A failed request is shown in red and nothing can be saved, so the default layout never
    // overwrites the stored one.
    void aFailedLoadSendsNoPut()
    {
        // 33 differs from the default 20, so a default layout written over the stored one would
        // show in the last check.
        store(u"{\"headerX\": 33}"_s);
        // Replaces the shop's own route before the Program starts. The pattern covers every
        // setting, so reads of other settings fail in this test too.
        m_shop->router().addRoute(standin::HttpMethod::Get, u"/api/settings/:name"_s,
            [](const standin::RequestContext &) -> QHttpServerResponse {
                return standin::JsonReply::failure(standin::HttpStatus::InternalServerError, u"ฐานข้อมูลล่ม"_s);
            });
        Program program;
        DotMatrixSettingsScreen *screen = open(program);
        QVERIFY(screen);
        QVERIFY(testseam::named<QLabel>(screen, u"dotMatrixLoadError"_s)->isVisible());
        QVERIFY(!testseam::named<QLabel>(screen, u"dotMatrixLoadError"_s)->text().isEmpty());
        for (const QString &name : { u"dotMatrixManualSave"_s, u"dotMatrixVisibilitySave"_s }) {
            auto *button = testseam::named<QPushButton>(screen, name);
            QVERIFY2(button, qPrintable(name));
            QVERIFY(!button->isEnabled());
        }
        QVERIFY(testseam::named<QPushButton>(screen, u"dotMatrixEditorSave"_s));
        QVERIFY(!testseam::named<QPushButton>(screen, u"dotMatrixEditorSave"_s)->isEnabled());
        // Goes past the disabled buttons to show that the save itself refuses after a failed load.
        // The call is run to its end, so a PUT sent by it would already be counted on the next
        // line.
        authtest::run(Seam::_saveConfig(*screen));
        QCOMPARE(m_puts, 0);
        QCOMPARE(storedObject().value(u"headerX"_s).toDouble(), 33.0);
    }

    // While the first save runs, two more are tried: one by the editor's button and one by calling
    // the save directly. The buttons and the save itself must each hold back a second request.
    void aSecondPressDuringASaveSendsOnePut()
    {
        Program program;
        DotMatrixSettingsScreen *screen = open(program);
        QVERIFY(screen);
        QPushButton *save = testseam::named<QPushButton>(screen, u"dotMatrixManualSave"_s);
        QVERIFY(save);
        // The click runs the save up to its first wait before it returns, so the saving state, the
        // disabled button and its new text can be checked without the event loop.
        save->click();
        QVERIFY(screen->state().isSaving());
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->text(), u"กำลังบันทึก..."_s);
        QVERIFY(testseam::named<QPushButton>(screen, u"dotMatrixEditorSave"_s));
        // click() does nothing on a disabled button, so this press counts only if the editor's
        // button had stayed enabled.
        testseam::named<QPushButton>(screen, u"dotMatrixEditorSave"_s)->click();
        // Runs from the event loop once the wait below lets it turn, and calls the save without
        // any button in between. It is detached because nothing here waits for its result.
        QTimer::singleShot(0, screen, [screen] { core::runDetached(Seam::_saveConfig(*screen), u"test"_s); });
        QTRY_VERIFY_WITH_TIMEOUT(!screen->state().isSaving(), kWait);
        // A later request is answered after any the presses sent before it.
        QVERIFY(authtest::run(ShopSettingService().getShopSettingByName(DotMatrixConfig::kSettingName)).value);
        QCOMPARE(m_puts, 1);
        QVERIFY(save->isEnabled());
    }

    // "ยกเลิก" changes nothing; "รีเซ็ต" gives the built-in layout on every tab, and leaving
    // without saving keeps the stored one.
    void aResetStaysUnsaved()
    {
        // Both values differ from the built-in layout, so the reset can be seen on the Manual tab
        // (33 to 20) and on the switch tab (off to on).
        store(u"{\"headerX\": 33, \"showTax\": false}"_s);
        Program program;
        DotMatrixSettingsScreen *screen = open(program);
        QVERIFY(screen);
        QVERIFY(testseam::named<QToolButton>(screen, u"dotMatrixResetButton"_s)->isVisible());
        QVERIFY(testseam::named<QLineEdit>(screen, u"dotMatrixField_headerX"_s));
        QCOMPARE(testseam::named<QLineEdit>(screen, u"dotMatrixField_headerX"_s)->text(), u"33.0"_s);
        QuestionDialog *dialog = nullptr;
        testseam::named<QToolButton>(screen, u"dotMatrixResetButton"_s)->click();
        // The assignment inside the condition is intended, and the extra parentheses say so: the
        // lookup repeats until a dialog is found, and dialog keeps it.
        QTRY_VERIFY((dialog = programtest::shownDialog<QuestionDialog>(program.window, u"dotMatrixResetDialog"_s)));
        testseam::cancelOf(dialog)->click();
        // The first dialog must be gone before the button is pressed again, or the next lookup
        // could return the old one.
        QTRY_VERIFY(!programtest::shownDialog<QuestionDialog>(program.window, u"dotMatrixResetDialog"_s));
        QCOMPARE(screen->state().config().headerX, 33.0);
        testseam::named<QToolButton>(screen, u"dotMatrixResetButton"_s)->click();
        QTRY_VERIFY((dialog = programtest::shownDialog<QuestionDialog>(program.window, u"dotMatrixResetDialog"_s)));
        dialog->confirmButton()->click();
        QTRY_COMPARE(screen->state().config().headerX, 20.0);
        QCOMPARE(screen->state().config().footerY, 350.0);
        QCOMPARE(testseam::named<QLineEdit>(screen, u"dotMatrixField_headerX"_s)->text(), u"20.0"_s);
        QVERIFY(testseam::named<ToggleSwitch>(screen, u"dotMatrixSwitch_showTax"_s)->isChecked());
        program.app->navigator().pop();
        // The count and the stored row are read only after the page has gone, so leaving it is
        // part of what they cover.
        QTRY_VERIFY(!program.page()->findChild<DotMatrixSettingsScreen *>());
        QCOMPARE(m_puts, 0);
        QCOMPARE(storedObject().value(u"headerX"_s).toDouble(), 33.0);
    }

    // A real drag at zoom 2 after a pan changes exactly the dragged box's two keys; the Manual
    // tab's fields show the drop at once, and typing the row's Y keeps the dropped X.
    void aDragOnTheZoomedCanvas()
    {
        Program program;
        DotMatrixSettingsScreen *screen = open(program);
        QVERIFY(screen);
        QVERIFY(testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s));
        testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s)->setCurrentIndex(2);
        DotMatrixCanvas *canvas = testseam::named<DotMatrixCanvas>(screen, u"dotMatrixCanvas"_s);
        // The drag runs from pixel (50, 40) to (131, 100), so the canvas must be laid out wide
        // enough before events are sent to it.
        QTRY_VERIFY(canvas->isVisible() && canvas->width() > 200);
        // Zooming about the origin leaves the pan at zero, so the pan that follows is exactly the
        // amount passed to panBy().
        canvas->setZoom(2, QPointF(0, 0));
        canvas->panBy(QPointF(-30, -20));
        QCOMPARE(canvas->zoom(), 2.0);
        QCOMPARE(canvas->pan(), QPointF(-30, -20));
        const QRectF before = canvas->sectionRect(0);
        // The box starts at 25, 25 in layout points. At zoom 2 and with the pan added, that is -30
        // + 50 = 20 and -20 + 50 = 30 pixels.
        QCOMPARE(before.topLeft(), QPointF(-30 + 25 * 2, -20 + 25 * 2));
        // A copy taken before the drag, compared with the layout after it.
        const DotMatrixConfig layout = screen->state().config();
        const QPoint grab = (before.topLeft() + QPointF(30, 10)).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
        QTest::mouseMove(canvas, grab + QPoint(40, 30));
        // Both moves are measured from the grab point, and only the last one counts. Adding them
        // up would give 40 + 81 = 121 pixels, or 60.5 points. The odd 81 also shows that half
        // points are kept.
        QTest::mouseMove(canvas, grab + QPoint(81, 60));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, grab + QPoint(81, 60));
        // 81 and 60 pixels at zoom 2 are 40.5 and 30 points.
        QCOMPARE(screen->state().config().billNumberX, 45.5);
        QCOMPARE(screen->state().config().billNumberY, 35.0);
        // With the two moved keys taken out of both maps, one comparison covers all the remaining
        // keys.
        QJsonObject was = layout.toMap();
        QJsonObject now = screen->state().config().toMap();
        for (const QString &key : { u"billNumberX"_s, u"billNumberY"_s }) {
            was.remove(key);
            now.remove(key);
        }
        QCOMPARE(now, was);

        testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s)->setCurrentIndex(0);
        QVERIFY(testseam::named<QLineEdit>(screen, u"dotMatrixField_billNumberX"_s));
        QCOMPARE(testseam::named<QLineEdit>(screen, u"dotMatrixField_billNumberX"_s)->text(), u"45.5"_s);
        QVERIFY(testseam::named<QLineEdit>(screen, u"dotMatrixField_billNumberY"_s));
        QCOMPARE(testseam::named<QLineEdit>(screen, u"dotMatrixField_billNumberY"_s)->text(), u"35.0"_s);
        logintest::typeInto(testseam::named<QLineEdit>(screen, u"dotMatrixField_billNumberY"_s), u"12"_s);
        // The row's X must come from the drop and not from an older value kept by the field.
        QCOMPARE(screen->state().config().billNumberX, 45.5);
        QCOMPARE(screen->state().config().billNumberY, 12.0);
    }

    // The form picture: a cancel changes nothing, a failure is shown in red, a picture shows the
    // slider, and removing it and loading another keeps the opacity last chosen. It never reaches
    // the stored setting.
    void theFormPicture()
    {
        Program program;
        DotMatrixSettingsScreen *screen = open(program);
        QVERIFY(screen);
        QVERIFY(testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s));
        testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s)->setCurrentIndex(2);
        DotMatrixVisualEditor *editor = testseam::named<DotMatrixVisualEditor>(screen, u"dotMatrixVisualEditor"_s);
        QTRY_VERIFY(testseam::named<QPushButton>(editor, u"dotMatrixUploadForm"_s)->isVisible());
        QVERIFY(testseam::named<QSlider>(editor, u"dotMatrixOpacitySlider"_s));
        QVERIFY(!testseam::named<QSlider>(editor, u"dotMatrixOpacitySlider"_s)->isVisible());

        // Stands in for the file dialog and has to be set before the button is pressed. None means
        // that the user cancelled, which must leave no picture and no message.
        PicturePicker::setNextAnswer(std::nullopt);
        QVERIFY(testseam::named<QPushButton>(editor, u"dotMatrixUploadForm"_s));
        testseam::named<QPushButton>(editor, u"dotMatrixUploadForm"_s)->click();
        QVERIFY(!screen->state().backgroundPath());
        QCOMPARE(program.snackText(), QString());

        PicturePicker::setNextFailure(u"อ่านไฟล์ไม่ได้"_s);
        testseam::named<QPushButton>(editor, u"dotMatrixUploadForm"_s)->click();
        QTRY_COMPARE(program.snackText(), u"เกิดข้อผิดพลาด: อ่านไฟล์ไม่ได้"_s);
        QVERIFY(!screen->state().backgroundPath());

        // Lives until the test ends, because the same file is loaded a second time further down.
        QTemporaryDir folder;
        // 600 pixels is below the 1200 the page allows as the greatest width.
        QImage form(600, 848, QImage::Format_RGB32);
        form.fill(Qt::white);
        const QString path = folder.filePath(u"form.png"_s);
        QVERIFY(form.save(path));
        PicturePicker::setNextAnswer(PickedPicture { u"form.png"_s, path, 0, {} });
        testseam::named<QPushButton>(editor, u"dotMatrixUploadForm"_s)->click();
        QTRY_COMPARE(program.snackText(), u"โหลดรูปพื้นหลังสำเร็จ"_s);
        QCOMPARE(PicturePicker::lastLimits().maxWidth, 1200);
        QVERIFY(testseam::named<DotMatrixCanvas>(editor, u"dotMatrixCanvas"_s));
        QVERIFY(!testseam::named<DotMatrixCanvas>(editor, u"dotMatrixCanvas"_s)->background().isNull());
        QVERIFY(testseam::named<QSlider>(editor, u"dotMatrixOpacitySlider"_s)->isVisible());
        // The upload button and the slider take turns: with a picture loaded only the slider
        // shows, and after the picture is removed the upload button is used again.
        QVERIFY(!testseam::named<QPushButton>(editor, u"dotMatrixUploadForm"_s)->isVisible());
        QVERIFY(testseam::named<QLabel>(editor, u"dotMatrixOpacityText"_s));
        QCOMPARE(testseam::named<QLabel>(editor, u"dotMatrixOpacityText"_s)->text(), u"30%"_s);
        // One slider step is a tenth, so 9 gives an opacity of 0.9 and the text 90%.
        testseam::named<QSlider>(editor, u"dotMatrixOpacitySlider"_s)->setValue(9);
        QCOMPARE(screen->state().backgroundOpacity(), 0.9);
        QCOMPARE(testseam::named<QLabel>(editor, u"dotMatrixOpacityText"_s)->text(), u"90%"_s);
        QVERIFY(testseam::named<QPushButton>(editor, u"dotMatrixRemoveForm"_s));
        testseam::named<QPushButton>(editor, u"dotMatrixRemoveForm"_s)->click();
        QVERIFY(testseam::named<DotMatrixCanvas>(editor, u"dotMatrixCanvas"_s)->background().isNull());
        QVERIFY(!testseam::named<QSlider>(editor, u"dotMatrixOpacitySlider"_s)->isVisible());
        PicturePicker::setNextAnswer(PickedPicture { u"form.png"_s, path, 0, {} });
        testseam::named<QPushButton>(editor, u"dotMatrixUploadForm"_s)->click();
        // Waits for the slider and not for the message, because the success message of the first
        // load has the same text and may still be showing.
        QTRY_VERIFY(testseam::named<QSlider>(editor, u"dotMatrixOpacitySlider"_s)->isVisible());
        // The default of 30% would be step 3, so 9 shows that the chosen opacity outlived the
        // removal.
        QCOMPARE(testseam::named<QSlider>(editor, u"dotMatrixOpacitySlider"_s)->value(), 9);
        // Switching tabs keeps the picture; saving stores the layout alone.
        testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s)->setCurrentIndex(0);
        testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s)->setCurrentIndex(2);
        QVERIFY(!testseam::named<DotMatrixCanvas>(editor, u"dotMatrixCanvas"_s)->background().isNull());
        QVERIFY(testseam::named<QPushButton>(editor, u"dotMatrixEditorSave"_s));
        testseam::named<QPushButton>(editor, u"dotMatrixEditorSave"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"✅ บันทึกการตั้งค่า Dot Matrix สำเร็จ"_s, kWait);
        // The same 74 keys as a save without a picture, so neither the picture nor its opacity
        // adds one.
        QCOMPARE(storedObject().size(), 74);
        QVERIFY(!storedLayout().value_or(QString()).contains(u"form.png"_s));
    }
};

// Creates a QApplication, which the widgets need, before the tests run.
QTEST_MAIN(TstDotMatrixSettingsScreen)
#include "tst_dot_matrix_settings_screen.moc"
