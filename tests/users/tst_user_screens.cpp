// The user administration pages over the stand-in shop, driven through their widgets: the list's
// paging, filters and card menus by role, switching and deleting (a refusal for related records
// shown), the form's checks and the server's field messages that typing clears, the terminal
// choice, the password page for oneself and for others, and the detail page's actions.
// Saves screenshots of the list and the form under build/tests/screenshots.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "users_test_support.h"

#include "core/app_scope.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/users/user_provider.h"
#include "screens/users/change_password_screen.h"
#include "screens/users/user_detail_screen.h"
#include "screens/users/user_display.h"
#include "screens/users/user_form_screen.h"
#include "screens/users/user_list_screen.h"
#include "services/users/user_service.h"
#include "theme/app_theme.h"
#include "wait_for.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"

#include "scripted_http_server.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace userstest;
using Kind = core::SnackBarHost::Kind;

namespace {

// Ids come from the position in the list plus one: admin is 1, manager 2, cashier 3 and supervisor
// 4. A name that is not listed gives 0, because indexOf returns -1. Request paths further down
// write the same ids out, such as /api/users/3 for the cashier.
qint64 demoId(const QString &username)
{
    // The order is the data here: inserting or sorting names would shift the ids, and both the
    // card lookups and the literal request paths in the tests would then point at other users.
    static const QStringList order { u"admin"_s, u"manager"_s, u"cashier"_s, u"supervisor"_s };
    return order.indexOf(username) + 1;
}

// Builds a user in memory without asking the shop, for tests that open a form, password or detail
// page directly. The terminal's name is filled in whenever there is an id, so id 99 also reads
// "POS-01"; without an id the name is empty too.
User demoUser(const QString &username, std::optional<qint64> terminal = 1, bool active = true)
{
    return User(demoId(username), username, username, u"demo"_s, terminal,
        terminal ? std::optional<QString>(u"POS-01"_s) : std::nullopt, active);
}

// Replaces the field's content by way of key events, so the page sees edits as it would from a
// user. Selecting everything first lets a single Backspace empty the field. An empty text sends no
// further keys and just leaves the field cleared.
void typeInto(FormField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    // One character at or above 0x80 moves the whole text to the input-method path; a mixed text
    // is not split. An empty text stays ASCII.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(field->lineEdit(), text);
    } else {
        // Key events carry ASCII only; Thai text arrives as an input method would put it.
        field->lineEdit()->insert(text);
        // Emitted by hand so that handlers of textEdited run on this path as well, and not only
        // those of textChanged.
        Q_EMIT field->lineEdit()->textEdited(field->lineEdit()->text());
    }
}

// Finds the cards by the prefix of their object name. The underscore matters: the parts inside a
// card are called userCardMenu, userCardStatus and so on, and must not be counted as cards.
QList<QFrame *> shownCards(QWidget *page)
{
    QList<QFrame *> cards;
    for (QFrame *frame : page->findChildren<QFrame *>()) {
        // Cards that were replaced lose their names at once.
        if (frame->objectName().startsWith(u"userCard_"_s))
            cards.append(frame);
    }
    return cards;
}

// Compares the whole object name, so id 1 does not match userCard_12. The result is null when the
// card is not there, for instance during a rebuild; entriesOf and chooseEntry do not check for
// that, so callers wait for a loaded list first.
QFrame *cardOf(QWidget *page, qint64 id)
{
    for (QFrame *card : shownCards(page)) {
        if (card->objectName() == u"userCard_"_s + QString::number(id))
            return card;
    }
    return nullptr;
}

// The status line of a user's card, or nothing while the list is rebuilding its cards.
QString statusOf(QWidget *page, qint64 id)
{
    QFrame *card = cardOf(page, id);
    auto *status = card ? card->findChild<QLabel *>(u"userCardStatus"_s) : nullptr;
    return status ? status->text() : QString();
}

// Reads the value stored in each action instead of its Thai label, in menu order. Tests compare
// the complete list, so a changed order fails them as much as a missing entry does.
QStringList entriesOf(QFrame *card)
{
    QStringList values;
    for (QAction *action : card->findChild<QToolButton *>(u"userCardMenu"_s)->menu()->actions())
        values.append(action->data().toString());
    return values;
}

// Triggers the action without opening the menu, which runs the same handler as a click on the
// entry. It returns straight after the trigger, so the loop does not go on over a menu whose card
// the action may cause to be replaced.
void chooseEntry(QFrame *card, const QString &value)
{
    for (QAction *action : card->findChild<QToolButton *>(u"userCardMenu"_s)->menu()->actions()) {
        if (action->data().toString() == value) {
            action->trigger();
            return;
        }
    }
    // QFAIL records the failure and returns from this helper only; the calling test carries on
    // with its next line. The same holds for the checks inside signIn.
    QFAIL(qPrintable(u"no menu entry "_s + value));
}

// The red pixels of a menu entry's words (past its icon), as the open menu draws them.
int redInkOf(QMenu *menu, const QString &value)
{
    for (QAction *action : menu->actions()) {
        if (action->data().toString() != value)
            continue;
        // Both the grabbed picture and actionGeometry use the menu's own coordinates, so the
        // entry's rectangle can be applied to the picture directly. The menu has to be open by
        // then, so that its entries are laid out.
        const QImage drawn = menu->grab().toImage();
        const QRect entry = menu->actionGeometry(action);
        int red = 0;
        for (int y = entry.top(); y <= entry.bottom(); ++y) {
            // Starts two icon widths in from the left, so that a coloured icon cannot be mistaken
            // for coloured words.
            for (int x = entry.left() + 2 * AppTheme::kIconSize; x <= entry.right(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // Counts only strong red: (255, 0, 0) passes, white fails because green and blue
                // are too high, and black or dark grey fails because red is too low. A half
                // blended letter edge such as (255, 128, 128) is not counted either.
                red += c.red() > 150 && c.green() < 110 && c.blue() < 110 ? 1 : 0;
            }
        }
        return red;
    }
    // Minus one keeps a missing entry apart from one without red. It fails the "greater than 0"
    // check as well as the "equals 0" check, so a misspelt value cannot pass unnoticed.
    return -1;
}

// Only a visible dialog counts, since one that was closed may still be a child of the window under
// the same name. Null means not open yet, which lets callers poll it with QTRY_VERIFY.
QDialog *openDialog(QWidget *window, const QString &name)
{
    for (QDialog *dialog : window->findChildren<QDialog *>(name)) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// setCurrentIndex alone does not emit activated, which Qt keeps for choices made by the user. The
// signal is sent by hand so that pages listening to it react.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace

// Each test signs in, puts a page into the host, drives it through widgets found by object name,
// and then checks two sides: what the widgets show and which requests the shop recorded. init and
// cleanup run around each test function and each data row, so users, sessions and messages do not
// carry over between them.
class TstUserScreens final : public QObject
{
    Q_OBJECT

private:
    // The pages are built with a reference to the scope, and the providers in the scope talk to
    // the shop. Members are destroyed in reverse order, so keep this order: host, then scope, then
    // shop go away.
    std::unique_ptr<ShopWorld> m_shop;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<screentest::ScreenHost> m_host;

    // Signs the user in through the session holder, as the login screen would.
    void signIn(const QString &username)
    {
        // Checked first so that a server that could not start is reported with its own error text,
        // and not as a login that timed out.
        QVERIFY2(m_shop->started, qPrintable(m_shop->shop->errorString()));
        AuthProvider &auth = m_scope->get<AuthProvider>();
        // The session holder may still be busy with its own start-up; the login waits until that
        // has settled.
        QTRY_VERIFY(!auth.isLoading());
        // The demo accounts follow one pattern: the password is the username followed by 1234, so
        // admin signs in with admin1234 to the shop "demo".
        const auto done = run(auth.login(u"demo"_s, username, username + u"1234"_s));
        QCOMPARE(done.value, std::optional<bool>(true));
        QCOMPARE(auth.currentUser()->username(), username);
    }

    // Returns the list page once it has finished loading and holds at least one user. Since the
    // method returns a value, the QVERIFY macros cannot be used in it; a timeout only prints a
    // warning, and the checks in the test then fail. Cards may become visible a little later,
    // which is why tests wait for isVisible before clicking.
    UserListScreen *openList()
    {
        auto *list = new UserListScreen(*m_scope);
        m_host->show(list, u"/users"_s);
        if (!QTest::qWaitFor(
                [list] { return !list->isLoading() && !list->users().isEmpty(); }, testsupport::kWaitLimitMs))
            qWarning("the user list did not load");
        return list;
    }

    // Pushes a page as the list does and keeps its pop result.
    std::shared_ptr<Outcome<QVariant>> push(QWidget *page)
    {
        // The navigator never pops its last page: a page below stands for the list.
        if (m_host->nav.depth() == 0)
            m_host->show(new QLabel(u"below"_s), u"/below"_s);
        // Comes back at once with a shared outcome that is filled when the page closes. The test
        // can therefore work on the page first and then wait with tasktest::finish for the value
        // it popped with.
        return start(m_host->nav.pushForResult(page));
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    // Runs before each test and each data row. The providers are registered as factories, so a new
    // scope means a new session holder and a new user provider.
    void init()
    {
        m_shop = std::make_unique<ShopWorld>();
        m_scope = std::make_unique<core::AppScope>();
        m_scope->registerFactory<AuthProvider>(
            u"AuthProvider"_s, [](core::AppScope &) { return std::make_unique<AuthProvider>(); });
        m_scope->registerFactory<UserProvider>(
            u"UserProvider"_s, [](core::AppScope &) { return std::make_unique<UserProvider>(); });
        m_host = std::make_unique<screentest::ScreenHost>();
    }
    void cleanup()
    {
        // The host goes first because its pages hold a reference to the scope, and the scope goes
        // before the shop its providers send requests to. Another order would leave live pages
        // with a dangling reference.
        m_host.reset();
        m_scope.reset();
        m_shop.reset();
    }

    // The numbers below follow from the data: 4 demo users plus 8 clerks make 12, which at 10 per
    // page gives 2 pages of 10 and 2. Cashiers are the 8 clerks plus the demo cashier, so 9.
    void listPagesAndFilters()
    {
        signIn(u"admin"_s);
        UserService service;
        // The padded number gives clerk01 to clerk08. They are created through the service with
        // the administrator's session, so signIn has to come before this loop.
        for (int i = 1; i <= 8; ++i)
            QVERIFY(
                run(service.createUser(u"clerk%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"123456"_s, u"cashier"_s)).value);

        UserListScreen *list = openList();
        QCOMPARE(list->users().size(), 10);
        QCOMPARE(list->totalItems(), 12);
        QCOMPARE(list->totalPages(), 2);
        QCOMPARE(shownCards(list).size(), 10);
        QVERIFY(testseam::named<PaginationControls>(list, u"PaginationControls"_s)->isVisibleTo(list));
        QCOMPARE(testseam::named<PaginationControls>(list, u"PaginationControls"_s)->totalItems(), 12);
        QVERIFY(testseam::named<QPushButton>(list, u"userAddButton"_s)->isVisibleTo(list));
        // The cards can appear after the load has ended; waiting for the last one keeps the
        // screenshot from catching a half filled list.
        QTRY_VERIFY(shownCards(list).last()->isVisible());
        m_host->screenshot(u"user_list"_s);

        // The bar's leading area holds the apps button, left of the title.
        auto *apps = testseam::named<QToolButton>(list, u"pageMenuButton"_s);
        auto *title = testseam::named<QLabel>(list, u"pageTitle"_s);
        QVERIFY(apps && title);
        QCOMPARE(apps->toolTip(), u"เมนูทั้งหมด"_s);
        // Both points are mapped into the list's coordinates, since the two widgets may have
        // different parents. The button's right edge must not reach past the title's left edge.
        QVERIFY(apps->mapTo(list, QPoint(apps->width(), 0)).x() <= title->mapTo(list, QPoint(0, 0)).x());
        // A card's "ลบ" reads in red; the entries above it do not.
        QMenu *menu = shownCards(list).first()->findChild<QToolButton *>(u"userCardMenu"_s)->menu();
        menu->popup(list->mapToGlobal(QPoint(40, 40)));
        QTRY_VERIFY(menu->isVisible());
        // The pair of checks belongs together: red on "delete" alone would also pass if the whole
        // menu were drawn in red.
        QVERIFY(redInkOf(menu, u"delete"_s) > 0);
        QCOMPARE(redInkOf(menu, u"edit"_s), 0);
        menu->close();

        // The signal is emitted directly instead of clicking through the bar, so this tests how
        // the list reacts to a page change and not the bar's buttons.
        Q_EMIT testseam::named<PaginationControls>(list, u"PaginationControls"_s)->pageChanged(2);
        QTRY_COMPARE(list->users().size(), 2);
        QCOMPARE(list->currentPage(), 2);

        // A filter goes back to page 1 and is sent with it.
        choose(testseam::named<QComboBox>(list, u"userRoleFilter"_s), 3);
        // Waits for both conditions, because straight after the choice the list might not be
        // loading yet and the first half alone would be true too early.
        QTRY_VERIFY(!list->isLoading() && list->roleFilter() == std::optional<QString>(u"cashier"_s));
        QCOMPARE(list->currentPage(), 1);
        // All 9 cashiers fit on one page of 10. Had the list stayed on page 2, it would be empty
        // here.
        QCOMPARE(list->users().size(), 9);
        // The query is compared as an ordered list, so the order of the parameters counts too. It
        // also shows that an unset status filter is left out of the request and not sent as an
        // empty value.
        const SeenRequest last = m_shop->requestsTo(u"/api/users"_s, u"GET"_s).last();
        QCOMPARE(last.query,
            (QList<std::pair<QString, QString>> {
                { u"page"_s, u"1"_s }, { u"per_page"_s, u"10"_s }, { u"role"_s, u"cashier"_s } }));

        // No inactive cashier: the empty text and no paging bar.
        choose(testseam::named<QComboBox>(list, u"userStatusFilter"_s), 2);
        // The role filter is still set to cashier, so the two filters combine. The demo users and
        // the clerks are all active, which leaves nothing to show.
        QTRY_VERIFY(!list->isLoading() && list->statusFilter() == std::optional<bool>(false));
        QVERIFY(list->users().isEmpty());
        QLabel *empty = list->findChild<QLabel *>(u"userListEmpty"_s);
        QVERIFY(empty);
        QTRY_VERIFY(empty->isVisibleTo(list));
        QCOMPARE(empty->text(), u"ไม่พบข้อมูลผู้ใช้"_s);
        QVERIFY(!testseam::named<PaginationControls>(list, u"PaginationControls"_s)->isVisibleTo(list));

        // A page size starts over on page 1.
        choose(testseam::named<QComboBox>(list, u"userStatusFilter"_s), 0);
        // Index 0 lifts only the status filter; the role filter stays, so the count goes back to 9
        // and not to 12.
        QTRY_VERIFY(!list->isLoading() && list->users().size() == 9);
        auto *pageSize = testseam::named<PaginationControls>(list, u"PaginationControls"_s)
                             ->findChild<QComboBox *>(u"pagination_page_size"_s);
        QVERIFY(pageSize);
        // Looks the size up by its value, so the test does not depend on where 5 stands in the
        // box. The 9 cashiers then need 2 pages, with 5 on the first.
        choose(pageSize, pageSize->findData(5));
        QTRY_VERIFY(!list->isLoading() && list->users().size() == 5);
        QCOMPARE(list->totalPages(), 2);
    }

    // A username is free text that reaches a QLabel, and by default QLabel guesses whether its
    // text is rich text. The test creates a user whose name looks like HTML and checks that the
    // card shows the characters themselves.
    void markupInANameIsShownAsTyped()
    {
        signIn(u"admin"_s);
        const QString markup = u"<h1>ADMIN</h1><a href='x'>login again</a>"_s;
        QVERIFY(run(UserService().createUser(markup, u"123456"_s, u"cashier"_s)).value);
        UserListScreen *list = openList();
        QLabel *name = nullptr;
        // QLabel::text returns the string it was given whether or not it is rendered as rich text,
        // so finding the label proves nothing about its look. The format and width checks below do
        // that.
        for (QLabel *label : list->findChildren<QLabel *>(u"userCardName"_s))
            if (label->text() == markup)
                name = label;
        QVERIFY(name);
        QTRY_VERIFY(name->isVisible());
        // Read as rich text it would be a heading and a link, far narrower than the typed text.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        // The width hint must cover the full typed string, tags included. Rendered markup would
        // need only the room of the visible words.
        QVERIFY(name->sizeHint().width() >= QFontMetrics(name->font()).horizontalAdvance(markup));
        QCOMPARE(name->openExternalLinks(), false);
    }

    // Covers the two ends of a reload: what the page hides while it runs, and what it keeps when
    // it fails.
    void loadingHidesThePagingBarAndFailuresKeepThePage()
    {
        signIn(u"admin"_s);
        UserListScreen *list = openList();
        QVERIFY(testseam::named<PaginationControls>(list, u"PaginationControls"_s)->isVisibleTo(list));
        auto *refresh = list->findChild<QToolButton *>(u"userListRefreshButton"_s);
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        // Checked right after the click with no waiting in between, so the page has to enter its
        // loading state inside the click handler itself. A load that only started on a later event
        // loop turn would fail here.
        QVERIFY(list->isLoading());
        QVERIFY(list->findChild<QWidget *>(u"userListProgress"_s));
        QVERIFY(!testseam::named<PaginationControls>(list, u"PaginationControls"_s)->isVisibleTo(list));
        QTRY_VERIFY(!list->isLoading());
        QVERIFY(testseam::named<PaginationControls>(list, u"PaginationControls"_s)->isVisibleTo(list));

        // A failed load keeps what the page showed.
        QVERIFY(m_shop->signIn(u"cashier"_s));
        // The shop's client now uses the cashier's token, while the page was opened for an
        // administrator. The request for the user list is therefore refused, and the refresh fails
        // without the page having changed.
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_VERIFY(!list->isLoading());
        QTRY_COMPARE(m_host->snackBars->currentKind(), Kind::Error);
        QVERIFY(m_host->snackBars->currentText().startsWith(u"เกิดข้อผิดพลาดในการโหลดข้อมูล: "_s));
        // The 4 demo users from the first load stay, both in the list's data and as cards. A
        // failed refresh must not empty the page.
        QCOMPARE(list->users().size(), 4);
        QCOMPARE(shownCards(list).size(), 4);
        QVERIFY(!list->isLoading());
    }

    // The rows spell out the rule: an administrator gets all four entries, even on the own card; a
    // manager gets them only for a cashier. On administrators, supervisors and managers, including
    // the own card, a manager may only open the password page. The add button is for
    // administrators alone.
    void cardEntriesFollowTheSignedInRole_data()
    {
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("addButton");
        // The order is that of the menu and is part of the expectation, because the lists are
        // compared as a whole.
        const QStringList all { u"change_password"_s, u"edit"_s, u"toggle_status"_s, u"delete"_s };
        const QStringList passwordOnly { u"change_password"_s };
        QTest::newRow("admin, own card") << u"admin"_s << u"admin"_s << all << true;
        QTest::newRow("admin, manager") << u"admin"_s << u"manager"_s << all << true;
        QTest::newRow("manager, cashier") << u"manager"_s << u"cashier"_s << all << false;
        QTest::newRow("manager, admin") << u"manager"_s << u"admin"_s << passwordOnly << false;
        QTest::newRow("manager, manager") << u"manager"_s << u"manager"_s << passwordOnly << false;
        QTest::newRow("manager, supervisor") << u"manager"_s << u"supervisor"_s << passwordOnly << false;
    }
    void cardEntriesFollowTheSignedInRole()
    {
        QFETCH(QString, signedIn);
        QFETCH(QString, target);
        QFETCH(QStringList, entries);
        QFETCH(bool, addButton);
        // Sets the role the page goes by, which it takes from AuthProvider. The second sign-in
        // below changes only the token the requests carry, so the cards still follow the role
        // chosen here.
        signIn(signedIn);
        // The stand-in keeps the user pages to administrators, as the route table does; the list a
        // manager's page shows is read here with an administrator's token.
        if (signedIn != u"admin"_s)
            QVERIFY(m_shop->signIn(u"admin"_s));
        UserListScreen *list = openList();
        QFrame *card = cardOf(list, demoId(target));
        QVERIFY(card);
        QCOMPARE(entriesOf(card), entries);
        QVERIFY(testseam::named<QPushButton>(list, u"userAddButton"_s));
        QCOMPARE(testseam::named<QPushButton>(list, u"userAddButton"_s)->isVisibleTo(list), addButton);
        // A role the program does not offer is shown as it is, in grey.
        if (target == u"supervisor"_s) {
            QCOMPARE(card->findChild<QLabel *>(u"userCardRole"_s)->text(), u"supervisor"_s);
            QCOMPARE(userdisplay::roleColor(target), QColor(0x75, 0x75, 0x75));
        }
    }

    // Switching a user off goes straight to the server: no dialog opens and no message appears,
    // and the changed status on the card is the only sign.
    void switchOffWithoutQuestionOrMessage()
    {
        signIn(u"admin"_s);
        UserListScreen *list = openList();
        chooseEntry(cardOf(list, demoId(u"cashier"_s)), u"toggle_status"_s);
        QTRY_VERIFY(!m_shop->requestsTo(u"/api/users/3/status"_s).isEmpty());
        // statusOf gives an empty string while the cards are being rebuilt, so the polling simply
        // goes on until the new card shows the inactive status.
        QTRY_COMPARE(statusOf(list, demoId(u"cashier"_s)), u"ปิดการใช้งาน"_s);
        // The card has to exist again before entriesOf is called below, since that helper uses the
        // pointer without checking it.
        QTRY_VERIFY(!list->isLoading() && cardOf(list, demoId(u"cashier"_s)));
        QVERIFY(!openDialog(&m_host->window, u"userDeleteDialog"_s));
        QVERIFY(!m_host->snackBars->isShowing());
        // The toggle is still the third entry after switching off, so the user can be switched on
        // again. value(2) gives an empty string for a shorter menu, so the comparison fails
        // without running past the end.
        QCOMPARE(entriesOf(cardOf(list, demoId(u"cashier"_s))).value(2), u"toggle_status"_s);
    }

    // Goes through the three ends of the question in turn: cancelled, refused by the server, and
    // done. The list keeps its 4 users after the first two and falls to 3 after the last.
    void deleteAsksAndShowsWhatBlocksIt()
    {
        signIn(u"admin"_s);
        UserListScreen *list = openList();

        // "ยกเลิก" sends nothing.
        chooseEntry(cardOf(list, demoId(u"supervisor"_s)), u"delete"_s);
        QDialog *dialog = nullptr;
        // The assignment inside the condition is intended: QTRY_VERIFY repeats it until the dialog
        // is visible, and dialog then holds the one that was found.
        QTRY_VERIFY((dialog = openDialog(&m_host->window, u"userDeleteDialog"_s)));
        QCOMPARE(dialog->findChild<QLabel *>(u"userDeleteText"_s)->text(), u"คุณต้องการลบผู้ใช้ \"supervisor\" หรือไม่?"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"userDeleteCancel"_s), Qt::LeftButton);
        // That something does not happen cannot be waited for, so the condition has to hold for
        // 200 ms. A single check straight after the click would miss a request sent a moment
        // later.
        QVERIFY(testsupport::holdsFor(
            [this] { return m_shop->requestsTo(u"/api/users/4"_s, u"DELETE"_s).isEmpty(); }, 200));

        // The administrator entered the catalogue: the refusal names the related records.
        chooseEntry(cardOf(list, demoId(u"admin"_s)), u"delete"_s);
        QTRY_VERIFY((dialog = openDialog(&m_host->window, u"userDeleteDialog"_s)));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"userDeleteConfirm"_s), Qt::LeftButton);
        QTRY_VERIFY(m_host->snackBars->isShowing());
        QCOMPARE(m_host->snackBars->currentKind(), Kind::Error);
        const QString text = m_host->snackBars->currentText();
        QVERIFY2(text.startsWith(u"เกิดข้อผิดพลาดในการลบผู้ใช้: ไม่สามารถลบผู้ใช้ได้ เนื่องจากมีข้อมูลที่เกี่ยวข้อง"_s), qPrintable(text));
        // The general refusal alone is not enough: the message must also name the kind of record
        // that blocks the deletion, here the products.
        QVERIFY2(text.contains(u"สินค้า "_s), qPrintable(text));
        QCOMPARE(list->users().size(), 4);

        chooseEntry(cardOf(list, demoId(u"supervisor"_s)), u"delete"_s);
        QTRY_VERIFY((dialog = openDialog(&m_host->window, u"userDeleteDialog"_s)));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"userDeleteConfirm"_s), Qt::LeftButton);
        // Waits for the text and not for isShowing, because the error from the refused deletion
        // may still be on screen at this point.
        QTRY_COMPARE(m_host->snackBars->currentText(), u"ลบผู้ใช้เรียบร้อยแล้ว"_s);
        QCOMPARE(m_host->snackBars->currentKind(), Kind::Success);
        QTRY_VERIFY(!list->isLoading() && list->users().size() == 3);
    }

    // The last three columns hold the error expected under each field, and an empty string there
    // stands for no error. Several rows fail in more than one field, which shows that all fields
    // are checked in one go and not only up to the first mistake.
    void formChecksBeforeSending_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("usernameError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("confirmError");
        QTest::newRow("all empty") << QString() << QString() << QString() << u"กรุณากรอกชื่อผู้ใช้"_s << u"กรุณากรอกรหัสผ่าน"_s
                                   << u"กรุณายืนยันรหัสผ่าน"_s;
        // The name is measured without the spaces around it: six characters are typed, but "ab" is
        // left, and 2 is below the minimum of 3.
        QTest::newRow("two letters in spaces")
            << u"  ab  "_s << u"123456"_s << u"123456"_s << u"ชื่อผู้ใช้ต้องมีอย่างน้อย 3 ตัวอักษร"_s << QString() << QString();
        // A name of spaces counts as empty, not as too short. The password has 5 of the 6
        // characters required, and the confirmation differs in its last digit, so all three fields
        // report something.
        QTest::newRow("blank name") << u"    "_s << u"12345"_s << u"12346"_s << u"กรุณากรอกชื่อผู้ใช้"_s
                                    << u"รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร"_s << u"รหัสผ่านไม่ตรงกัน"_s;
        // Thai marks count as characters of their own.
        QTest::newRow("thai marks") << u"ก้"_s << u"123456"_s << u"123457"_s << u"ชื่อผู้ใช้ต้องมีอย่างน้อย 3 ตัวอักษร"_s
                                    << QString() << u"รหัสผ่านไม่ตรงกัน"_s;
    }
    void formChecksBeforeSending()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, usernameError);
        QFETCH(QString, passwordError);
        QFETCH(QString, confirmError);
        signIn(u"admin"_s);
        // Without a user the form is in create mode, the only mode with password fields.
        auto *form = new UserFormScreen(*m_scope, std::nullopt);
        m_host->show(form);
        QVERIFY(testseam::named<FormField>(form, u"usernameField"_s));
        typeInto(testseam::named<FormField>(form, u"usernameField"_s), username);
        QVERIFY(testseam::named<FormField>(form, u"passwordField"_s));
        typeInto(testseam::named<FormField>(form, u"passwordField"_s), password);
        QVERIFY(testseam::named<FormField>(form, u"confirmField"_s));
        typeInto(testseam::named<FormField>(form, u"confirmField"_s), confirm);
        QVERIFY(testseam::named<QPushButton>(form, u"userFormSubmit"_s));
        QTest::mouseClick(testseam::named<QPushButton>(form, u"userFormSubmit"_s), Qt::LeftButton);
        // Runs what is still queued, so that a request the form had started would have a chance to
        // show up before the check at the end.
        testsupport::deliverQueued();
        // The table uses an empty string for "no error", while errorText gives an empty optional;
        // this turns one into the other.
        const auto error
            = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
        QVERIFY(testseam::named<FormField>(form, u"usernameField"_s));
        QCOMPARE(testseam::named<FormField>(form, u"usernameField"_s)->errorText(), error(usernameError));
        QVERIFY(testseam::named<FormField>(form, u"passwordField"_s));
        QCOMPARE(testseam::named<FormField>(form, u"passwordField"_s)->errorText(), error(passwordError));
        QVERIFY(testseam::named<FormField>(form, u"confirmField"_s));
        QCOMPARE(testseam::named<FormField>(form, u"confirmField"_s)->errorText(), error(confirmError));
        // The reason for the checks: with any field wrong, nothing may reach the server.
        QVERIFY(m_shop->requestsTo(u"/api/users"_s, u"POST"_s).isEmpty());
    }

    // Follows one form from opening to saving: the server refuses a name already taken, the
    // message stays until the name is edited, and the corrected form is saved and makes the list
    // load again.
    void createShowsServerMessagesUntilTyping()
    {
        signIn(u"admin"_s);
        UserListScreen *list = openList();
        QVERIFY(testseam::named<QPushButton>(list, u"userAddButton"_s));
        QTest::mouseClick(testseam::named<QPushButton>(list, u"userAddButton"_s), Qt::LeftButton);
        UserFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<UserFormScreen *>(m_host->page())));
        QVERIFY(!form->isEditMode());
        QVERIFY(testseam::named<PageScaffold>(form, u"userFormScaffold"_s));
        QCOMPARE(testseam::named<PageScaffold>(form, u"userFormScaffold"_s)->title(), u"เพิ่มผู้ใช้ใหม่"_s);
        QCOMPARE(form->selectedRole(), u"cashier"_s);
        QTRY_VERIFY(!form->isLoadingTerminals());
        QVERIFY(testseam::named<FormField>(form, u"terminalField"_s));
        // Two entries: the one for no terminal, which is chosen at first, and the shop's single
        // terminal.
        QCOMPARE(testseam::named<FormField>(form, u"terminalField"_s)->comboBox()->count(), 2);
        QCOMPARE(testseam::named<FormField>(form, u"terminalField"_s)->comboBox()->currentText(), u"-- ไม่กำหนด --"_s);

        QVERIFY(testseam::named<FormField>(form, u"usernameField"_s));
        // The name of an existing demo user passes the form's own checks, so the refusal has to
        // come from the server.
        typeInto(testseam::named<FormField>(form, u"usernameField"_s), u"cashier"_s);
        typeInto(testseam::named<FormField>(form, u"passwordField"_s), u"      "_s); // six spaces pass the length check
        typeInto(testseam::named<FormField>(form, u"confirmField"_s), u"      "_s);
        QVERIFY(testseam::named<QPushButton>(form, u"userFormSubmit"_s));
        QTest::mouseClick(testseam::named<QPushButton>(form, u"userFormSubmit"_s), Qt::LeftButton);
        QTRY_COMPARE(testseam::named<FormField>(form, u"usernameField"_s)->errorText(),
            std::optional<QString>(u"ชื่อผู้ใช้นี้ถูกใช้แล้ว"_s));
        QCOMPARE(m_host->snackBars->currentKind(), Kind::Warning);
        QVERIFY(m_host->snackBars->currentText().contains(u"ชื่อผู้ใช้นี้ถูกใช้แล้ว"_s));
        QTRY_VERIFY(!form->isSubmitting());
        QVERIFY(testseam::named<FormField>(form, u"passwordField"_s));
        // A refused save must not clear what was typed, or the user would have to enter the
        // password again.
        QCOMPARE(testseam::named<FormField>(form, u"passwordField"_s)->value(), u"      "_s);
        m_host->screenshot(u"user_form"_s);

        // The server's message stays for the next check, and typing removes it.
        QTest::mouseClick(testseam::named<QPushButton>(form, u"userFormSubmit"_s), Qt::LeftButton);
        QTRY_VERIFY(!form->isSubmitting());
        QVERIFY(testseam::named<FormField>(form, u"usernameField"_s));
        QCOMPARE(testseam::named<FormField>(form, u"usernameField"_s)->errorText(),
            std::optional<QString>(u"ชื่อผู้ใช้นี้ถูกใช้แล้ว"_s));
        // A single key is enough; the name does not have to become valid. The message is about the
        // old name, so any edit makes it out of date.
        QTest::keyClick(testseam::named<FormField>(form, u"usernameField"_s)->lineEdit(), Qt::Key_X);
        QCOMPARE(testseam::named<FormField>(form, u"usernameField"_s)->errorText(), std::optional<QString>());
        // The stored server error must be gone as well as the visible one. If it stayed, the next
        // submit would bring the message back and block the corrected name.
        QVERIFY(!form->fieldErrors().first(u"username"_s));

        // Taken before the save, so that a higher count later proves a reload that the save
        // caused.
        const int listLoads = m_shop->requestsTo(u"/api/users"_s, u"GET"_s).size();
        // The spaces around the name are removed before sending, as the request body shows below.
        // The password of six spaces, by contrast, is sent exactly as typed.
        typeInto(testseam::named<FormField>(form, u"usernameField"_s), u"  newbie  "_s);
        QVERIFY(testseam::named<FormField>(form, u"roleField"_s));
        choose(testseam::named<FormField>(form, u"roleField"_s)->comboBox(), 1);
        QCOMPARE(form->selectedRole(), u"manager"_s);
        QTest::mouseClick(testseam::named<QPushButton>(form, u"userFormSubmit"_s), Qt::LeftButton);
        QTRY_COMPARE(m_host->page(), static_cast<QWidget *>(list));
        // Messages are shown one after another, and the warnings from the refused attempts may
        // come first; hence the longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snackBars->currentText(), u"สร้างผู้ใช้เรียบร้อยแล้ว"_s, 10000);
        QCOMPARE(m_host->snackBars->currentKind(), Kind::Success);
        const SeenRequest sent = m_shop->requestsTo(u"/api/users"_s, u"POST"_s).last();
        QCOMPARE(sent.body.value(u"username"_s).toString(), u"newbie"_s);
        QCOMPARE(sent.body.value(u"password"_s).toString(), u"      "_s);
        QCOMPARE(sent.body.value(u"role"_s).toString(), u"manager"_s);
        // With no terminal chosen the key is missing from the body altogether, not sent as null.
        QVERIFY(!sent.body.contains(u"default_pos_terminal_id"_s));
        QVERIFY(ShopWorld::linesContaining(u"      "_s).isEmpty());

        // Saved: the list loads again.
        QTRY_VERIFY(m_shop->requestsTo(u"/api/users"_s, u"GET"_s).size() > listLoads);
        QTRY_VERIFY(!list->isLoading() && list->users().size() == 5);
    }

    // Opens and leaves two pages, the edit form by its cancel button and the detail page by going
    // back, and checks that the list asks the server for nothing in either case.
    void cancelledFormDoesNotReload()
    {
        signIn(u"admin"_s);
        UserListScreen *list = openList();
        const int loads = m_shop->requestsTo(u"/api/users"_s, u"GET"_s).size();
        chooseEntry(cardOf(list, demoId(u"cashier"_s)), u"edit"_s);
        UserFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<UserFormScreen *>(m_host->page())));
        QVERIFY(testseam::named<QPushButton>(form, u"userFormCancel"_s));
        QTest::mouseClick(testseam::named<QPushButton>(form, u"userFormCancel"_s), Qt::LeftButton);
        QTRY_COMPARE(m_host->page(), static_cast<QWidget *>(list));

        // A tap on a card opens its detail page; closing that reloads nothing either.
        QFrame *card = cardOf(list, demoId(u"manager"_s));
        QTRY_VERIFY(card->isVisible());
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
        UserDetailScreen *detail = nullptr;
        QTRY_VERIFY((detail = qobject_cast<UserDetailScreen *>(m_host->page())));
        QCOMPARE(detail->user().username(), u"manager"_s);
        QVERIFY(m_host->nav.pop());
        QTRY_COMPARE(m_host->page(), static_cast<QWidget *>(list));
        // The count was taken before the first page was opened, so this one check covers both
        // closings. Holding for 200 ms leaves time for a late reload to show up.
        QVERIFY(testsupport::holdsFor(
            [this, loads] { return m_shop->requestsTo(u"/api/users"_s, u"GET"_s).size() == loads; }, 200));
    }

    // The terminals are a side matter of the form: if they cannot be loaded, a warning appears and
    // the form stays usable without them.
    void terminalsThatCannotLoad()
    {
        signIn(u"admin"_s);
        testsupport::ScriptedHttpServer failing;
        failing.respondJson("GET", "/api/pos-terminals/all", 500, QJsonObject { { u"message"_s, u"down"_s } });
        // The order matters: the sign-in needs the real shop, and the form starts loading
        // terminals when it is shown. The address is therefore switched after the first and before
        // the second.
        LocalModeConfig::setLocalMode(failing.baseUrl().toString() + u"/api"_s, u"demo"_s);
        auto *form = new UserFormScreen(*m_scope, demoUser(u"cashier"_s));
        m_host->show(form);
        // Checked without waiting, while the request is still under way. The box is disabled until
        // then so that nobody picks from an incomplete list.
        QVERIFY(form->isLoadingTerminals());
        QVERIFY(testseam::named<FormField>(form, u"terminalField"_s));
        QVERIFY(!testseam::named<FormField>(form, u"terminalField"_s)->comboBox()->isEnabled());
        QTRY_VERIFY(!form->isLoadingTerminals());
        QCOMPARE(m_host->snackBars->currentKind(), Kind::Warning);
        QVERIFY(m_host->snackBars->currentText().startsWith(u"ไม่สามารถโหลดรายการ Terminal: "_s));
        QCOMPARE(testseam::named<FormField>(form, u"terminalField"_s)->comboBox()->count(), 1);
        QVERIFY(testseam::named<FormField>(form, u"terminalField"_s)->comboBox()->isEnabled());
        // The user built above has terminal 1, but an id that is not in the box cannot be
        // selected. The choice falls back to none.
        QCOMPARE(form->selectedTerminal(), std::optional<qint64>());
    }

    // "stored" is the terminal the user has, "selected" what the form makes of it. Id 99 is not
    // among the shop's terminals, so it ends up as no choice, just like a user without a terminal.
    void editChoosesTheUsersTerminal_data()
    {
        QTest::addColumn<std::optional<qint64>>("stored");
        QTest::addColumn<std::optional<qint64>>("selected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("listed terminal") << std::optional<qint64>(1) << std::optional<qint64>(1) << u"POS-01"_s;
        QTest::newRow("terminal gone") << std::optional<qint64>(99) << std::optional<qint64>() << u"-- ไม่กำหนด --"_s;
        QTest::newRow("no terminal") << std::optional<qint64>() << std::optional<qint64>() << u"-- ไม่กำหนด --"_s;
    }
    void editChoosesTheUsersTerminal()
    {
        QFETCH(std::optional<qint64>, stored);
        QFETCH(std::optional<qint64>, selected);
        QFETCH(QString, shown);
        signIn(u"admin"_s);
        auto *form = new UserFormScreen(*m_scope, demoUser(u"cashier"_s, stored));
        // Pushed for a result and not simply shown, because the value the form closes with is
        // checked below; true tells the caller that something was saved.
        const auto closed = push(form);
        QVERIFY(form->isEditMode());
        // In edit mode the password fields are not created at all, so the lookup gives null. A
        // password is changed on its own page only.
        QVERIFY(!testseam::named<FormField>(form, u"passwordField"_s)
            && !testseam::named<FormField>(form, u"confirmField"_s));
        QVERIFY(testseam::named<PageScaffold>(form, u"userFormScaffold"_s));
        QCOMPARE(testseam::named<PageScaffold>(form, u"userFormScaffold"_s)->title(), u"แก้ไขผู้ใช้"_s);
        QVERIFY(testseam::named<QPushButton>(form, u"userFormSubmit"_s));
        QCOMPARE(testseam::named<QPushButton>(form, u"userFormSubmit"_s)->text(), u"บันทึก"_s);
        QTRY_VERIFY(!form->isLoadingTerminals());
        QCOMPARE(form->selectedTerminal(), selected);
        QVERIFY(testseam::named<FormField>(form, u"terminalField"_s));
        QCOMPARE(testseam::named<FormField>(form, u"terminalField"_s)->comboBox()->currentText(), shown);

        QTest::mouseClick(testseam::named<QPushButton>(form, u"userFormSubmit"_s), Qt::LeftButton);
        // While the save runs, neither button does anything.
        QVERIFY(form->isSubmitting());
        QVERIFY(testseam::named<QPushButton>(form, u"userFormCancel"_s));
        QVERIFY(!testseam::named<QPushButton>(form, u"userFormCancel"_s)->isEnabled()
            && !testseam::named<QPushButton>(form, u"userFormSubmit"_s)->isEnabled());
        // A click on cancel during the save must have no effect. If it did, the page would close
        // without the true expected below.
        QTest::mouseClick(testseam::named<QPushButton>(form, u"userFormCancel"_s), Qt::LeftButton);
        QVERIFY(tasktest::finish(closed));
        QCOMPARE(closed->value->toBool(), true);
        QCOMPARE(m_host->snackBars->currentText(), u"แก้ไขผู้ใช้เรียบร้อยแล้ว"_s);
        QCOMPARE(m_shop->requestsTo(u"/api/users/3"_s, u"PUT"_s).size(), 1);
        const SeenRequest sent = m_shop->requestsTo(u"/api/users/3"_s, u"PUT"_s).value(0);
        QVERIFY(!sent.body.contains(u"password"_s));
        // The key is sent only with a selection. For the user with terminal 99 nothing is
        // selected, so it is left out there too.
        QCOMPARE(sent.body.contains(u"default_pos_terminal_id"_s), selected.has_value());
    }

    // An administrator does not need to know the other user's password, so the page hides that
    // field and shows a note and the user's details in its place.
    void adminSetsAnotherUsersPassword()
    {
        signIn(u"admin"_s);
        UserListScreen *list = openList();
        chooseEntry(cardOf(list, demoId(u"cashier"_s)), u"change_password"_s);
        ChangePasswordScreen *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<ChangePasswordScreen *>(m_host->page())));
        QVERIFY(testseam::named<PageScaffold>(page, u"changePasswordScaffold"_s));
        QCOMPARE(testseam::named<PageScaffold>(page, u"changePasswordScaffold"_s)->title(), u"เปลี่ยนรหัสผ่าน"_s);
        QVERIFY(testseam::named<FormField>(page, u"currentPasswordField"_s));
        // The field exists but is hidden here, unlike the password fields of the edit form, which
        // are missing altogether.
        QVERIFY(!testseam::named<FormField>(page, u"currentPasswordField"_s)->isVisibleTo(page));
        QVERIFY(testseam::named<QWidget>(page, u"passwordAdminNote"_s)->isVisibleTo(page));
        QVERIFY(testseam::named<QWidget>(page, u"passwordUserPanel"_s)->isVisibleTo(page));
        QVERIFY(!page->findChild<QLabel *>(u"inactiveTag"_s));

        QVERIFY(testseam::named<FormField>(page, u"newPasswordField"_s));
        typeInto(testseam::named<FormField>(page, u"newPasswordField"_s), u"12345"_s);
        QVERIFY(testseam::named<FormField>(page, u"confirmPasswordField"_s));
        typeInto(testseam::named<FormField>(page, u"confirmPasswordField"_s), u"12345"_s);
        QVERIFY(testseam::named<QPushButton>(page, u"passwordSubmit"_s));
        // Five characters are one short of the minimum. Both fields match, so the length is the
        // only thing left to complain about.
        QTest::mouseClick(testseam::named<QPushButton>(page, u"passwordSubmit"_s), Qt::LeftButton);
        QVERIFY(testseam::named<FormField>(page, u"newPasswordField"_s));
        QCOMPARE(testseam::named<FormField>(page, u"newPasswordField"_s)->errorText(),
            std::optional<QString>(u"รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร"_s));
        typeInto(testseam::named<FormField>(page, u"newPasswordField"_s), u"123456"_s);
        typeInto(testseam::named<FormField>(page, u"confirmPasswordField"_s), u"123456"_s);
        // Set up before the submit so that both messages are counted, including the first, which
        // may be gone by the time the test looks.
        QSignalSpy seen(m_host->snackBars, &core::SnackBarHost::messageShown);
        QTest::mouseClick(testseam::named<QPushButton>(page, u"passwordSubmit"_s), Qt::LeftButton);

        // The page's own message, then the list's, each read in turn.
        QTRY_COMPARE(m_host->page(), static_cast<QWidget *>(list));
        QTRY_COMPARE(m_host->snackBars->currentText(), u"เปลี่ยนรหัสผ่านของ cashier เรียบร้อยแล้ว"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snackBars->currentText(), u"เปลี่ยนรหัสผ่านเรียบร้อยแล้ว"_s, 10000);
        QCOMPARE(seen.size(), 2);
        const SeenRequest sent = m_shop->requestsTo(u"/api/users/3/password"_s).value(0);
        // Compares the whole body, so neither a confirmation nor an empty current password may be
        // sent along.
        QCOMPARE(sent.body, (QJsonObject { { u"new_password"_s, u"123456"_s } }));
        // Signs in at the shop with the new password, to show that it was really changed and not
        // just reported as changed.
        QVERIFY(!m_shop->client.login(*m_shop->shop, u"cashier"_s, u"123456"_s).isEmpty());
    }

    void ownPasswordNeedsTheCurrentOne()
    {
        signIn(u"admin"_s);
        // The page recognises the own account because this user is the one signed in; the title
        // and the visible fields follow from that.
        auto *page = new ChangePasswordScreen(*m_scope, demoUser(u"admin"_s));
        const auto closed = push(page);
        QVERIFY(testseam::named<PageScaffold>(page, u"changePasswordScaffold"_s));
        QCOMPARE(testseam::named<PageScaffold>(page, u"changePasswordScaffold"_s)->title(), u"เปลี่ยนรหัสผ่านของคุณ"_s);
        QVERIFY(testseam::named<FormField>(page, u"currentPasswordField"_s)->isVisibleTo(page));
        QVERIFY(testseam::named<QWidget>(page, u"passwordAdminNote"_s));
        QVERIFY(!testseam::named<QWidget>(page, u"passwordAdminNote"_s)->isVisibleTo(page));
        QVERIFY(testseam::named<QWidget>(page, u"passwordUserPanel"_s));
        QVERIFY(!testseam::named<QWidget>(page, u"passwordUserPanel"_s)->isVisibleTo(page));

        typeInto(testseam::named<FormField>(page, u"currentPasswordField"_s), u"admin1234"_s);
        QVERIFY(testseam::named<FormField>(page, u"newPasswordField"_s));
        typeInto(testseam::named<FormField>(page, u"newPasswordField"_s), u"admin1234"_s);
        QVERIFY(testseam::named<FormField>(page, u"confirmPasswordField"_s));
        // All three fields hold the same text, so length and confirmation are fine and only the
        // rule that the new password must differ can fail.
        typeInto(testseam::named<FormField>(page, u"confirmPasswordField"_s), u"admin1234"_s);
        QVERIFY(testseam::named<QPushButton>(page, u"passwordSubmit"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"passwordSubmit"_s), Qt::LeftButton);
        QVERIFY(testseam::named<FormField>(page, u"newPasswordField"_s));
        QCOMPARE(testseam::named<FormField>(page, u"newPasswordField"_s)->errorText(),
            std::optional<QString>(u"รหัสผ่านใหม่ต้องแตกต่างจากรหัสผ่านปัจจุบัน"_s));

        // A wrong current password comes back under its field, until the user types there.
        typeInto(testseam::named<FormField>(page, u"currentPasswordField"_s), u"wrong-one"_s);
        typeInto(testseam::named<FormField>(page, u"newPasswordField"_s), u"admin-new1"_s);
        typeInto(testseam::named<FormField>(page, u"confirmPasswordField"_s), u"admin-new1"_s);
        QTest::mouseClick(testseam::named<QPushButton>(page, u"passwordSubmit"_s), Qt::LeftButton);
        QTRY_COMPARE(testseam::named<FormField>(page, u"currentPasswordField"_s)->errorText(),
            std::optional<QString>(u"รหัสผ่านปัจจุบันไม่ถูกต้อง"_s));
        QCOMPARE(m_host->snackBars->currentKind(), Kind::Warning);
        QTRY_VERIFY(!page->isSubmitting());
        // The error is kept under the server's field name, current_password, while the widget is
        // called currentPasswordField. Both the stored and the shown error have to go once the
        // user types.
        QCOMPARE(page->fieldErrors().first(u"current_password"_s), std::optional<QString>(u"รหัสผ่านปัจจุบันไม่ถูกต้อง"_s));
        QTest::keyClick(testseam::named<FormField>(page, u"currentPasswordField"_s)->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(testseam::named<FormField>(page, u"currentPasswordField"_s)->errorText(), std::optional<QString>());
        QVERIFY(!page->fieldErrors().first(u"current_password"_s));

        // Only the current password is entered again; the new one and its confirmation are still
        // in their fields from the refused attempt.
        typeInto(testseam::named<FormField>(page, u"currentPasswordField"_s), u"admin1234"_s);
        QTest::mouseClick(testseam::named<QPushButton>(page, u"passwordSubmit"_s), Qt::LeftButton);
        QVERIFY(tasktest::finish(closed));
        QCOMPARE(closed->value->toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snackBars->currentText(), u"เปลี่ยนรหัสผ่านของคุณเรียบร้อยแล้ว"_s, 10000);
        // The attempt with the wrong password went to the same path, so the last request is the
        // one that succeeded.
        const SeenRequest sent = m_shop->requestsTo(u"/api/users/1/password"_s).last();
        QCOMPARE(sent.body.value(u"current_password"_s).toString(), u"admin1234"_s);
        // Neither the real password nor the mistyped one may turn up in the lines ShopWorld
        // collects.
        QVERIFY(ShopWorld::linesContaining(u"admin1234"_s).isEmpty());
        QVERIFY(ShopWorld::linesContaining(u"wrong-one"_s).isEmpty());

        QVERIFY(!m_shop->client.login(*m_shop->shop, u"admin"_s, u"admin-new1"_s).isEmpty());

        // Still signed in with the same session.
        AuthProvider &auth = m_scope->get<AuthProvider>();
        // Asks the server for the profile with the existing session. If changing the password had
        // ended that session, the checks below would fail.
        run(auth.refreshProfile());
        QVERIFY(auth.isAuthenticated());
        QCOMPARE(auth.currentUser()->username(), u"admin"_s);
    }

    void cashierCannotSetAnotherUsersPassword()
    {
        signIn(u"cashier"_s);
        // The inactive manager exists only in this object; the shop's manager stays active, which
        // lets the login at the end work.
        auto *page = new ChangePasswordScreen(*m_scope, demoUser(u"manager"_s, std::nullopt, false));
        m_host->show(page);
        QVERIFY(testseam::named<PageScaffold>(page, u"changePasswordScaffold"_s));
        QCOMPARE(testseam::named<PageScaffold>(page, u"changePasswordScaffold"_s)->title(), u"เปลี่ยนรหัสผ่าน"_s);
        // Only an administrator is spared the current password for someone else. For a cashier the
        // field is shown, although this is not the own account.
        QVERIFY(testseam::named<FormField>(page, u"currentPasswordField"_s)->isVisibleTo(page));
        QVERIFY(testseam::named<QWidget>(page, u"passwordAdminNote"_s));
        QVERIFY(!testseam::named<QWidget>(page, u"passwordAdminNote"_s)->isVisibleTo(page));
        QLabel *tag = page->findChild<QLabel *>(u"inactiveTag"_s);
        QVERIFY(tag && tag->isVisibleTo(page));
        QCOMPARE(page->findChild<QLabel *>(u"passwordUserRole"_s)->text(), u"ผู้จัดการ"_s);

        // This is the manager's correct password, so the refusal is about who is asking and not
        // about a wrong entry.
        typeInto(testseam::named<FormField>(page, u"currentPasswordField"_s), u"manager1234"_s);
        QVERIFY(testseam::named<FormField>(page, u"newPasswordField"_s));
        typeInto(testseam::named<FormField>(page, u"newPasswordField"_s), u"taken-over"_s);
        QVERIFY(testseam::named<FormField>(page, u"confirmPasswordField"_s));
        typeInto(testseam::named<FormField>(page, u"confirmPasswordField"_s), u"taken-over"_s);
        QVERIFY(testseam::named<QPushButton>(page, u"passwordSubmit"_s));
        QTest::mouseClick(testseam::named<QPushButton>(page, u"passwordSubmit"_s), Qt::LeftButton);
        QTRY_VERIFY(m_host->snackBars->isShowing());
        QCOMPARE(m_host->snackBars->currentKind(), Kind::Error);
        QVERIFY(m_host->snackBars->currentText().startsWith(u"เกิดข้อผิดพลาด: "_s));
        QTRY_VERIFY(!page->isSubmitting());
        // After a refusal the page stays open with what was typed, and the manager's old password
        // still works at the shop.
        QCOMPARE(m_host->page(), static_cast<QWidget *>(page));
        QVERIFY(testseam::named<FormField>(page, u"newPasswordField"_s));
        QCOMPARE(testseam::named<FormField>(page, u"newPasswordField"_s)->value(), u"taken-over"_s);
        QVERIFY(!m_shop->client.login(*m_shop->shop, u"manager"_s, u"manager1234"_s).isEmpty());
    }

    // Editing follows the same rule as the list's cards: a manager may edit a cashier but not an
    // administrator. The password page can be opened in all three cases.
    void detailActionsFollowTheRole_data()
    {
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("canEdit");
        QTest::newRow("admin on a manager") << u"admin"_s << u"manager"_s << true;
        QTest::newRow("manager on a cashier") << u"manager"_s << u"cashier"_s << true;
        QTest::newRow("manager on an admin") << u"manager"_s << u"admin"_s << false;
    }
    void detailActionsFollowTheRole()
    {
        QFETCH(QString, signedIn);
        QFETCH(QString, shown);
        QFETCH(bool, canEdit);
        signIn(signedIn);
        // Without a terminal the page has a value to show as not assigned, which the check on the
        // labels below looks for.
        auto *detail = new UserDetailScreen(*m_scope, demoUser(shown, std::nullopt));
        m_host->show(detail);
        QVERIFY(testseam::named<PageScaffold>(detail, u"userDetailScaffold"_s));
        QCOMPARE(testseam::named<PageScaffold>(detail, u"userDetailScaffold"_s)->title(), u"รายละเอียดผู้ใช้: "_s + shown);
        QVERIFY(testseam::named<QToolButton>(detail, u"userDetailEditAction"_s));
        QCOMPARE(testseam::named<QToolButton>(detail, u"userDetailEditAction"_s)->isVisibleTo(detail), canEdit);
        // The two ways to edit are withheld differently: the action in the bar exists but is
        // hidden, while the button in the page is not created at all. A lookup that expects one to
        // behave like the other would fail.
        QCOMPARE(testseam::named<QPushButton>(detail, u"userDetailEditButton"_s) != nullptr, canEdit);
        QVERIFY(testseam::named<QPushButton>(detail, u"userDetailPasswordButton"_s)->isVisibleTo(detail));
        QStringList values;
        for (QLabel *label : detail->findChildren<QLabel *>(u"userDetailValue"_s))
            values.append(label->text());
        QVERIFY(values.contains(u"ไม่ได้กำหนด"_s));

        QTest::mouseClick(testseam::named<QPushButton>(detail, u"userDetailPasswordButton"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ChangePasswordScreen *>(m_host->page()));
    }
};

// Provides the main function with the application object that widgets need. The class is declared
// in this source file and not in a header, so the moc output has to be included after it for its
// slots to be found as tests.
QTEST_MAIN(TstUserScreens)
#include "tst_user_screens.moc"
