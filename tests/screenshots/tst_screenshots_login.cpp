// Pictures of the pages before and around the sign-in: the login and sign-up pages with their
// messages and dialogs, and the user pages with the menus, the blocked terminal and the page
// refused to a role.
#include "screenshot_support.h"

#include "models/shifts/shift_ownership_result.h"
#include "screens/login/login_screen.h"
#include "screens/login/register_shop_screen.h"
#include "screens/login/shop_created_dialog.h"
#include "screens/login/staff_verification_dialog.h"
#include "screens/login/terminal_blocked_screen.h"
#include "screens/users/change_password_screen.h"
#include "screens/users/user_detail_screen.h"
#include "screens/users/user_form_screen.h"
#include "screens/users/user_list_screen.h"
#include "theme/app_theme.h"
#include "widgets/app_drawer.h"
#include "widgets/dialogs/api_config_dialog.h"
#include "widgets/dialogs/cached_data_dialog.h"
#include "widgets/dialogs/local_mode_dialog.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/question_dialog.h"
#include "widgets/wrappers/access_denied_screen.h"

#include <QColor>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>
#include <utility>

using namespace Qt::StringLiterals;
using namespace shots;

// Walks the login, sign-up and user pages and opens their dialogs over the program's window,
// taking pictures on the way. The first and third tests stay at the login side and set the
// language themselves; the second enters the back office and moves from page to page by route.
// Several dialogs and the pages that turn a user away are built directly from fixed values, so no
// shop has to be created and no one really blocked to show them. reportFaults() closes a test once
// its pictures are taken.
class TestScreenshotsLogin final : public ScreenshotTest
{
    Q_OBJECT

private Q_SLOTS:
    void signInPages_data() { languageRows(); }
    void signInPages()
    {
        Program program;
        useLanguage(program);
        LoginScreen *login = loginOn(program);
        QVERIFY(login);
        shoot(program, u"login"_s);

        // A failed check shows the messages under the entries.
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_password_field"_s), QString());
        logintest::typeInto(login->findChild<QLineEdit *>(u"login_shopname_field"_s), u"Bad Name"_s);
        // The password was emptied above, so the check fails on it whatever the field held before.
        QTest::mouseClick(login->findChild<QPushButton *>(u"login_signin_button"_s), Qt::LeftButton);
        // The label is used without a null check at each poll, so the page must have made it
        // before the button is pressed.
        QTRY_VERIFY(login->findChild<QLabel *>(u"login_password_error"_s)->isVisible());
        shoot(program, u"login_errors"_s);

        QTest::mouseClick(login->findChild<QPushButton *>(u"login_register_button"_s), Qt::LeftButton);
        RegisterShopScreen *signUp = nullptr;
        QTRY_VERIFY((signUp = qobject_cast<RegisterShopScreen *>(program.page())) && signUp->isVisible());
        shoot(program, u"signup"_s);
        // Pressed on an untouched form, so the check answers with messages under the entries.
        QTest::mouseClick(signUp->findChild<QPushButton *>(u"register_send_otp_button"_s), Qt::LeftButton);
        QTRY_VERIFY(signUp->findChild<QLabel *>(u"register_shopname_field_error"_s)->isVisible());
        shoot(program, u"signup_errors"_s);

        auto *staff = new StaffVerificationDialog(&program.window);
        staff->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, while exec() would wait here until the dialog is closed and the
        // picture would not be reached. With WA_DeleteOnClose the dialog frees itself on closing;
        // the window as parent covers the case where it stays open.
        staff->open();
        shootDialog(staff, u"dialog_staff_verification"_s);
        auto *console = new LocalModeDialog(&program.window);
        console->setAttribute(Qt::WA_DeleteOnClose);
        console->open();
        shootDialog(console, u"dialog_local_mode"_s);
        QMap<QString, QJsonValue> preferences { { u"language"_s, u"thai"_s },
            { u"last_selected_menu_section"_s, u"sales_section"_s } };
        auto *cached = new CachedDataDialog(preferences, { { u"auth_token"_s, u"secret"_s } }, &program.window);
        cached->open();
        shootDialog(cached, u"dialog_cached_data"_s);
        auto *created = new ShopCreatedDialog(u"Shop created successfully"_s,
            QJsonObject { { u"shop_name"_s, u"my_coffee_shop"_s }, { u"status_name"_s, u"active"_s } }, u"0812345678"_s,
            u"owner@example.com"_s, &program.window);
        created->setAttribute(Qt::WA_DeleteOnClose);
        created->open();
        shootDialog(created, u"dialog_shop_created"_s);
        reportFaults();
    }

    // The user list with the menu drawer and the full-screen menu over it, the server address
    // dialog, the user form, detail and password pages, and the pages that turn a user away.
    void userPages_data() { languageRows(); }
    void userPages()
    {
        pointAtShop();
        Program program;
        openBackOffice(program);
        // A QVERIFY failing inside a helper returns from that helper only, so the test has to look
        // for the failure and stop by itself.
        if (QTest::currentTestFailed())
            return;
        // The user pages are reached from the settings: their title bars have a way back.
        program.nav().pushNamed(u"/settings"_s);
        // Replaces only the settings page on top; the page under it stays, and that is where the
        // way back leads.
        program.nav().pushReplacementNamed(u"/users"_s);
        UserListScreen *users = nullptr;
        // An empty list is waited out as well, because the first user is taken from it next.
        QTRY_VERIFY_WITH_TIMEOUT((users = program.page()->findChild<UserListScreen *>()) && users->isVisible()
                && !users->isLoading() && !users->users().isEmpty(),
            10000);
        shoot(program, u"users"_s);
        // Held by value: the form, detail and password pages below use this user after the list
        // page has been replaced.
        const User someone = users->users().constFirst();

        auto *drawer = users->findChild<AppDrawer *>();
        QVERIFY(drawer);
        drawer->openDrawer();
        QWidget *panel = drawer->findChild<QWidget *>(u"Drawer"_s);
        // The panel is shot only when it has reached the window's left edge, not while it is still
        // on the way in.
        QTRY_COMPARE(panel->pos(), QPoint(0, 0));
        shoot(program, u"menu_drawer"_s, drawer);
        drawer->closeDrawer();

        // A QPointer becomes null if the overlay is deleted, where a plain pointer would be left
        // dangling.
        QPointer<FullScreenMenuOverlay> menu = FullScreenMenuOverlay::show(users);
        QVERIFY(menu);
        shoot(program, u"menu_full_screen"_s, menu);
        // Every section's grid: the longest ones scroll, the others stand without a scroll bar.
        for (const QString &section : menu->listedSections()) {
            // The section's own name ends the picture's name, so the sections do not share one.
            menu->selectSection(section);
            shoot(program, u"menu_full_screen_"_s + section, menu);
        }
        menu->closeMenu();

        auto *api = ApiConfigDialog::show(users);
        shootDialog(api, u"dialog_api_config"_s);
        program.nav().pushReplacementNamed(u"/users"_s);
        // A new list page has taken the old one's place, so the pointer is looked up afresh.
        QTRY_VERIFY_WITH_TIMEOUT((users = program.page()->findChild<UserListScreen *>()) && users->isVisible(), 10000);
        // The user form loads its terminal choices as it opens: shoot it once they are there.
        for (const auto &[user, name] : { std::pair { std::optional<User>(), u"user_form"_s },
                 std::pair { std::optional<User>(someone), u"user_form_edit"_s } }) {
            // Without a user the form is for a new one, with someone it edits. It is pushed by
            // hand and not through shootPushed(), to wait for its terminals before the picture.
            auto *form = new UserFormScreen(program.scope(), user);
            program.nav().push(form);
            QTRY_VERIFY_WITH_TIMEOUT(form->isVisible() && !form->isLoadingTerminals(), 30000);
            shoot(program, name);
            program.nav().pop();
        }
        shootPushed(program, new UserDetailScreen(program.scope(), someone), u"user_detail"_s);
        shootPushed(program, new ChangePasswordScreen(program.scope(), someone), u"change_password"_s);
        // The time handed over lies 5400 seconds, an hour and a half, before now.
        shootPushed(program,
            new TerminalBlockedScreen(program.scope(),
                ShiftOwnershipResult(ShiftOwnershipStatus::blocked, u"cashier"_s, u"POS-01"_s,
                    QDateTime::currentDateTime().addSecs(-5400))),
            u"terminal_blocked"_s);
        shootPushed(program, new AccessDeniedScreen(u"Users"_s, { u"admin"_s }, u"cashier"_s), u"access_denied"_s);
        reportFaults();
    }

    // The yes/no question in its faces (a delete question, a green one with a warning line, a
    // notice with one button, a long text that wraps) over the window at each size.
    void questionDialogs_data() { languageRows(); }
    void questionDialogs()
    {
        Program program;
        useLanguage(program);
        QVERIFY(loginOn(program));
        // The helper supplies a complete question; the two fields set after it change the confirm
        // button's look and add the warning line.
        questionkit::Question green = questionkit::confirmQuestion(u"greenQuestion"_s, u"ยืนยันการสร้างสินค้า"_s,
            u"ต้องการสร้างสินค้าจากตัวเลือกที่เลือกไว้ 12 รายการหรือไม่?"_s, u"สร้างสินค้า"_s);
        green.confirmVariant = u"success"_s;
        green.notice = u"สินค้าที่มีอยู่แล้วจะไม่ถูกสร้างซ้ำ"_s;
        // Started from a bare Question, so its name and texts are set one by one. Clearing the
        // cancel label is what leaves a single button.
        questionkit::Question notice;
        notice.objectName = u"oneButtonNotice"_s;
        notice.iconColor = QColor(AppTheme::kWarning);
        notice.title = u"ข้อมูล Serial Number ไม่ครบถ้วน"_s;
        notice.text = u"กรุณากรอก Serial Number ให้ครบถ้วนสำหรับสินค้าต่อไปนี้:\n\nโทรศัพท์ (ต้องการ 2, มี 1)"_s;
        notice.cancelLabel = QString();
        notice.confirmLabel = u"ตกลง"_s;
        notice.confirmVariant = QString();
        questionkit::Question wrapping = questionkit::confirmQuestion(u"wrappingQuestion"_s, u"ประเภทราคาไม่ตรงกัน"_s,
            u"ประเภทราคาที่เลือกไม่ตรงกับลูกค้า \"บริษัท ตัวอย่างการค้าและบริการ จำกัด (สำนักงานใหญ่)\"\n\n"
            "ต้องการยกเลิกเลือกลูกค้าและใช้ประเภทราคาใหม่หรือไม่?"_s,
            u"ยกเลิกเลือกลูกค้า"_s);
        wrapping.iconColor = QColor(AppTheme::kWarning);
        const QList<std::pair<QString, questionkit::Question>> faces {
            { u"dialog_question_delete"_s,
                questionkit::confirmDelete(u"deleteQuestion"_s, u"คุณต้องการลบสินค้า \"กาแฟเย็น\" หรือไม่?"_s) },
            { u"dialog_question_green"_s, green },
            { u"dialog_question_notice"_s, notice },
            { u"dialog_question_wrapping"_s, wrapping },
        };
        for (const QSize &size : kSizes) {
            // The window takes its size and settles before a dialog opens, so the dialog is placed
            // against the final size.
            program.window.resize(size);
            settle();
            for (const auto &[name, question] : faces) {
                // The questions are made once and reused, but each face gets a new dialog at each
                // size. At 800 by 600 the green one would be named dialog_question_green_800x600,
                // so the sizes do not share a name.
                auto *dialog = new QuestionDialog(question, &program.window);
                dialog->open();
                shootDialog(dialog, QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
            }
        }
        reportFaults();
    }
};

QTEST_MAIN(TestScreenshotsLogin)
#include "tst_screenshots_login.moc"
