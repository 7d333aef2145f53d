/*
 * Lets a user open a shift by entering the opening cash and optional notes, and swaps between a
 * loading page, a warning page and that form. Which page shows is decided by the ShiftOpenState
 * the screen owns: its change signal leads to refresh(), which only picks a page from the stack.
 * Pressing the button starts the _openShift() coroutine, which validates the amount, waits for the
 * state to open the shift, and then either replaces this route with "/pos" or reports the failure
 * in a snack bar. The m_opening flag, written by setOpening(), keeps a second attempt out while
 * one is running.
 */
#include "screens/shifts/shift_open_screen.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/shifts/shift_form_rules.h"
#include "providers/shifts/shift_open_state.h"
#include "providers/shifts/shift_provider.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/busy_indicator.h"
#include "widgets/form_field.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/page_scaffold.h"
#include "widgets/shift_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const core::Logger kLog { QStringLiteral("ShiftOpenScreen") };
// Used both when the button is built and when setOpening(false) restores it, so the label comes
// back unchanged after an attempt.
const QString kOpenText = QStringLiteral("เปิดกะ");

} // namespace

// The state object is a QObject child of this screen, so it is destroyed with it and needs no
// delete of its own.
ShiftOpenScreen::ShiftOpenScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new ShiftOpenState(scope, scope.get<AuthProvider>(), scope.get<ShiftProvider>(), this))
{
    setObjectName(QStringLiteral("ShiftOpenScreen"));
    m_scaffold = PageScaffold::fill(
        this, TranslationExtension::tr(QStringLiteral("shift_open")), PageScaffold::Options { false, false });
    m_scaffold->setObjectName(QStringLiteral("shiftOpenScaffold"));
    QToolButton *menu = m_scaffold->addLeadingAction(QStringLiteral("apps"), QStringLiteral("เมนูทั้งหมด"));
    connect(menu, &QToolButton::clicked, this, [this] { FullScreenMenuOverlay::show(this); });
    QToolButton *logout = m_scaffold->addAction(QStringLiteral("logout"), QStringLiteral("ออกจากระบบ"));
    logout->setObjectName(QStringLiteral("shiftOpenLogout"));
    connect(logout, &QToolButton::clicked, this, [this] { core::runDetached(m_state->logout(), kLog.className()); });

    // The stack must exist before buildWarning() and buildForm() run, because both use m_pages as
    // the parent of their page.
    m_pages = new QStackedWidget(m_scaffold->body());
    m_scaffold->bodyLayout()->addWidget(m_pages);
    m_loadingPage = new QWidget(m_pages);
    auto *loading = new QVBoxLayout(m_loadingPage);
    loading->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 40, m_loadingPage), 0, Qt::AlignCenter);
    m_warningPage = buildWarning();
    m_formPage = buildForm();
    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_warningPage);
    m_pages->addWidget(m_formPage);

    // Only the title is renewed on a language change; the other texts here are fixed when the
    // widgets are built.
    connect(&scope.get<TranslationProvider>(), &TranslationProvider::changed, this,
        [this] { m_scaffold->setTitle(TranslationExtension::tr(QStringLiteral("shift_open"))); });
    // The signal reports later changes only, so the direct call to refresh() is what shows the
    // right page at the start. It has to come after the pages were added, since a stacked widget
    // can only switch to a widget it already holds.
    connect(m_state, &core::ChangeNotifier::changed, this, &ShiftOpenScreen::refresh);
    refresh();
}

ShiftOpenScreen::~ShiftOpenScreen() = default;

QWidget *ShiftOpenScreen::buildWarning()
{
    auto *page = new QWidget(m_pages);
    auto *center = new QVBoxLayout(page);
    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("noTerminalCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    card->setMaximumWidth(520);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge);
    column->setSpacing(AppTheme::kGapMedium);
    auto *icon = new QLabel(card);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("warning"), 64, QColor(AppTheme::kWarning)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *heading = shiftui::label(QStringLiteral("ไม่สามารถเปิดกะได้"), QStringLiteral("title"), card);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *text = shiftui::label(QStringLiteral("คุณยังไม่ได้รับการกำหนดจุดขาย\nกรุณาติดต่อผู้ดูแลระบบเพื่อตั้งค่า Default "
                                               "Terminal ให้กับบัญชีของคุณ"),
        QStringLiteral("muted"), card);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    m_backButton = new QPushButton(QStringLiteral("กลับไปหน้าแรก"), card);
    m_backButton->setObjectName(QStringLiteral("backToLoginButton"));
    // The navigator is looked up at the time of the click, when the screen sits in its final place
    // in the widget tree.
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        if (auto *nav = core::Navigator::of(this))
            nav->pushReplacementNamed(QStringLiteral("/login"));
    });
    column->addWidget(m_backButton, 0, Qt::AlignHCenter);
    // Stretches of 1 above and 2 below put the card a little above the middle: of 300 spare
    // pixels, 100 go above it and 200 below.
    center->addStretch(1);
    center->addWidget(card, 0, Qt::AlignHCenter);
    center->addStretch(2);
    return page;
}

QWidget *ShiftOpenScreen::buildForm()
{
    auto *page = new QWidget(m_pages);
    auto *center = new QVBoxLayout(page);
    // Made without a parent because it is handed to the holder widget at the end. Setting it there
    // also moves the card and the button, created as children of the page, under the holder.
    auto *column = new QVBoxLayout;
    column->setSpacing(AppTheme::kGapLarge);
    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("shiftOpenCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *fields = new QVBoxLayout(card);
    fields->setContentsMargins(
        AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding);
    fields->setSpacing(AppTheme::kGapMedium);
    fields->addWidget(shiftui::label(QStringLiteral("เปิดกะทำงาน"), QStringLiteral("title"), card));

    m_amount = new FormField(FormField::Kind::Text, QStringLiteral("ยอดเงินสดเปิดกะ (บาท)"), card);
    m_amount->setObjectName(QStringLiteral("openingAmountField"));
    m_amount->setIcon(QStringLiteral("payments"));
    // This is only a hint for on-screen keyboards and does not filter typed characters, so the
    // amount still has to pass validate() in _openShift().
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    BarcodeKeyboardWidget::keepKeysFrom(m_amount->lineEdit()); // counted cash, not a code
    m_amount->setRule(&shiftrules::openingAmountError);
    fields->addWidget(m_amount);

    fields->addWidget(shiftui::label(QStringLiteral("หมายเหตุ (ไม่บังคับ)"), QStringLiteral("fieldLabel"), card));
    m_notes = new QPlainTextEdit(card);
    m_notes->setObjectName(QStringLiteral("openingNotesField"));
    // Room for three text lines plus a gap above and below: with a line spacing of 20 and a gap of
    // 12 that gives 60 + 24 = 84 pixels.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 2 * AppTheme::kGapMedium);
    fields->addWidget(m_notes);
    column->addWidget(card);

    m_openButton = new QPushButton(kOpenText, page);
    m_openButton->setObjectName(QStringLiteral("openShiftButton"));
    m_openButton->setMinimumHeight(AppTheme::kProminentButtonHeight);
    // The indicator lives inside the button, centred by the button's own layout, and starts
    // hidden. setOpening() finds it again by its object name, so the name here and the one there
    // must stay the same.
    auto *busy = new BusyIndicator(QColor(AppTheme::kOnPrimary), 20, m_openButton);
    busy->setObjectName(QStringLiteral("openShiftBusy"));
    auto *buttonRow = new QHBoxLayout(m_openButton);
    buttonRow->addWidget(busy, 0, Qt::AlignCenter);
    busy->hide();
    // A click handler cannot wait for a coroutine, so the task is started detached under the
    // logger's class name.
    connect(m_openButton, &QPushButton::clicked, this, [this] { core::runDetached(_openShift(), kLog.className()); });
    column->addWidget(m_openButton);

    auto *holder = new QWidget(page);
    holder->setMaximumWidth(560);
    holder->setLayout(column);
    center->addStretch(1);
    center->addWidget(holder, 0, Qt::AlignHCenter);
    center->addStretch(2);
    return page;
}

ShiftOpenScreen::Body ShiftOpenScreen::body() const
{
    return m_state->body();
}

// Maps the state's body to a page and changes nothing else, so it may be called at any time after
// construction. Text already typed stays in the form while another page is shown.
void ShiftOpenScreen::refresh()
{
    switch (body()) {
    case Body::loading:
        m_pages->setCurrentWidget(m_loadingPage);
        break;
    case Body::noTerminal:
        m_pages->setCurrentWidget(m_warningPage);
        break;
    case Body::form:
        m_pages->setCurrentWidget(m_formPage);
        break;
    }
}

// Moves the flag, the button and the indicator together. The label is emptied while opening
// because the indicator is drawn in the same spot.
void ShiftOpenScreen::setOpening(bool opening)
{
    m_opening = opening;
    m_openButton->setEnabled(!opening);
    m_openButton->setText(opening ? QString() : kOpenText);
    if (auto *busy = m_openButton->findChild<BusyIndicator *>(QStringLiteral("openShiftBusy")))
        busy->setVisible(opening);
}

QCoro::Task<void> ShiftOpenScreen::_openShift()
{
    // There is no suspension between this test and setOpening(true), so two clicks handled one
    // after the other on the GUI thread cannot both get past it.
    if (m_opening || !m_amount->validate())
        co_return;
    setOpening(true);
    // Both texts are copied before the wait, so edits made while the request runs do not alter
    // what is sent.
    const QString amountText = m_amount->value();
    const QString notesText = m_notes->toPlainText();

    // The screen can be destroyed while the coroutine is suspended. The guarded pointer then turns
    // null, and no member may be touched after the wait until it has been checked.
    const QPointer<ShiftOpenScreen> alive(this);
    const ShiftOpenState::Opened opened = co_await m_state->open(amountText, notesText);
    if (!alive)
        co_return;
    const std::exception_ptr failure = opened.failure;
    // Reset before the outcome is looked at, so that after a failure the button works again and
    // the typed amount and notes are still there for another try.
    setOpening(false);
    if (!failure) {
        kLog.given(QStringLiteral("เปิดกะสำเร็จ"));
        if (auto *nav = core::Navigator::of(this))
            nav->pushReplacementNamed(QStringLiteral("/pos"));
        co_return;
    }
    if (auto *snack = core::SnackBarHost::of(this)) {
        // The failure arrives as a stored exception pointer; rethrowing it is the way to get the
        // exception object that describeFailure() needs for its text.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            snack->show(QStringLiteral("ไม่สามารถเปิดกะได้: ") + describeFailure(e), core::SnackBarHost::Kind::Error);
        }
    }
}
