/*
 * Signs up a new shop in two steps: the shop's data, then the code sent to the phone.
 * RegisterShopState holds the step, the busy flags, the reference code and the message; each
 * change it reports runs refresh, which copies them into the widgets. Changing the step turns the
 * page of a stack, and the stack's own signal then swaps the buttons below it. Sending and
 * verifying run as detached coroutines that end quietly if the screen has gone, and a created shop
 * ends in a dialog that leads back to the first page.
 */
#include "screens/login/register_shop_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "screens/login/shop_created_dialog.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kClass = QStringLiteral("RegisterShopScreen");
constexpr int kRegisterShopCardWidth = 450;

// A step's circle or the line between them, blue once the step is reached.
void markStep(QWidget *widget, const QString &variant, bool active)
{
    // The tone is set in both cases, so a step left again through goBack loses its colour.
    AppTheme::setVariant(widget, variant, active ? QStringLiteral("primary") : QString());
}

// Wraps because the card's width is fixed and the notes can be longer than one line.
QLabel *smallGrey(const QString &text)
{
    auto *label = new QLabel(text);
    AppTheme::setVariant(label, QStringLiteral("caption"));
    label->setWordWrap(true);
    return label;
}

// A wide button with an icon and a spinner that shows while it is busy.
QPushButton *bigButton(const QString &name, const QString &text, const QString &iconName, BusyIndicator **spinner)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setFixedHeight(AppTheme::kProminentButtonHeight);
    button->setIcon(QIcon(CustomIcons::materialIcon(iconName, AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    // The layout lies on the button itself: the spinner stands at the left edge and the stretch
    // takes the rest. The button goes on drawing its text in the middle, so the busy text and the
    // spinner show side by side.
    auto *inside = new QHBoxLayout(button);
    inside->setContentsMargins(AppTheme::kGapLarge, 0, AppTheme::kGapLarge, 0);
    *spinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), AppTheme::kIconSize);
    (*spinner)->hide();
    inside->addWidget(*spinner, 0, Qt::AlignVCenter);
    inside->addStretch();
    // The spinner reaches the caller through the pointer argument, but it is a child of the button
    // and is deleted with it.
    return button;
}

} // namespace

// The state object is a child of the screen and lives as long as it does. The widgets are built
// before the signal is connected, because refresh uses them without testing the pointers.
RegisterShopScreen::RegisterShopScreen(core::AppScope &, QWidget *parent)
    : QWidget(parent)
    , m_state(new RegisterShopState(this))
{
    setObjectName(QStringLiteral("registerShopScreen"));
    buildUi();
    connect(m_state, &RegisterShopState::changed, this, &RegisterShopScreen::refresh);
    // Draws the starting state, which includes hiding the message panel that buildUi leaves
    // visible.
    refresh();
}

RegisterShopScreen::~RegisterShopScreen() = default;

void RegisterShopScreen::buildUi()
{
    PageScaffold *scaffold
        = PageScaffold::fill(this, QStringLiteral("ลงทะเบียนร้านค้า"), PageScaffold::Options { true, false });

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("registerCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    card->setFixedWidth(kRegisterShopCardWidth);
    auto *column = new QVBoxLayout(card);
    const int padding = AppTheme::kGapXLarge + AppTheme::kGapSmall;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(AppTheme::kGapMedium);

    auto *icon = new QLabel;
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("store"), 56, QColor(AppTheme::kPrimary)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("register_heading"));
    AppTheme::setVariant(m_heading, QStringLiteral("headline"));
    column->addWidget(m_heading, 0, Qt::AlignHCenter);
    m_subheading = new QLabel;
    AppTheme::setVariant(m_subheading, QStringLiteral("muted"));
    column->addWidget(m_subheading, 0, Qt::AlignHCenter);
    column->addWidget(buildStepIndicator());

    // The order of the pages is a rule: refresh uses the state's step directly as the page index,
    // 0 for the data and 1 for the code.
    m_steps = new QStackedWidget;
    m_steps->addWidget(buildDataStep());
    m_steps->addWidget(buildCodeStep());
    column->addWidget(m_steps);

    // Stands below the stack and not inside a page, so the one panel serves both steps.
    m_messagePanel = new QFrame;
    m_messagePanel->setObjectName(QStringLiteral("register_message_panel"));
    AppTheme::setVariant(m_messagePanel, QStringLiteral("panel"), QStringLiteral("error"));
    auto *messageRow = new QHBoxLayout(m_messagePanel);
    auto *errorIcon = new QLabel;
    errorIcon->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("error_outline"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
    m_messageText = new QLabel;
    m_messageText->setObjectName(QStringLiteral("register_message_text"));
    m_messageText->setWordWrap(true);
    AppTheme::setVariant(m_messageText, QStringLiteral("errorBody"));
    messageRow->addWidget(errorIcon, 0, Qt::AlignTop);
    messageRow->addWidget(m_messageText, 1);
    column->addWidget(m_messagePanel);

    // Step 0's button and note.
    m_send = bigButton(
        QStringLiteral("register_send_otp_button"), QStringLiteral("ส่ง OTP"), QStringLiteral("sms"), &m_sendSpinner);
    connect(m_send, &QPushButton::clicked, this, &RegisterShopScreen::startSendOtp);
    column->addWidget(m_send);
    auto *note = smallGrey(QStringLiteral("ระบบจะสร้างร้านพร้อม Database ให้ทันทีหลังยืนยัน OTP"));
    note->setObjectName(QStringLiteral("register_note"));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);

    // Step 1's buttons.
    m_verify = bigButton(QStringLiteral("register_verify_button"), QStringLiteral("ยืนยัน OTP และสร้างร้าน"),
        QStringLiteral("verified_user"), &m_verifySpinner);
    connect(m_verify, &QPushButton::clicked, this, &RegisterShopScreen::startVerify);
    column->addWidget(m_verify);
    auto *links = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("กลับไปแก้ไขข้อมูล"));
    m_back->setObjectName(QStringLiteral("register_back_button"));
    m_back->setProperty("variant", QStringLiteral("text"));
    m_back->setIcon(QIcon(CustomIcons::materialIcon(QStringLiteral("arrow_back"), 18, QColor(AppTheme::kPrimary))));
    connect(m_back, &QPushButton::clicked, this, &RegisterShopScreen::goBack);
    m_resend = new QPushButton(QStringLiteral("ส่ง OTP อีกครั้ง"));
    m_resend->setObjectName(QStringLiteral("register_resend_button"));
    m_resend->setProperty("variant", QStringLiteral("text"));
    m_resend->setIcon(QIcon(CustomIcons::materialIcon(QStringLiteral("refresh"), 18, QColor(AppTheme::kPrimary))));
    // Sending again is the same action as the first send. It validates and reads the entries of
    // the data page, which keep their text while that page is hidden.
    connect(m_resend, &QPushButton::clicked, this, &RegisterShopScreen::startSendOtp);
    links->addWidget(m_back);
    links->addStretch();
    links->addWidget(m_resend);
    // Wrapping the layout in a widget lets both links be shown or hidden with one call.
    auto *linkRow = new QWidget;
    linkRow->setObjectName(QStringLiteral("register_code_links"));
    linkRow->setLayout(links);
    column->addWidget(linkRow);
    // Which of the two button groups shows follows the step.
    connect(m_steps, &QStackedWidget::currentChanged, this, [this, note, linkRow](int index) {
        // Only the shown step counts towards the card's height.
        for (int i = 0; i < m_steps->count(); ++i)
            m_steps->widget(i)->setSizePolicy(
                QSizePolicy::Preferred, i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        // Going from index 0 to 1 hides the send button and its note and shows the verify button
        // and the links; going back does the reverse.
        m_send->setVisible(index == 0);
        note->setVisible(index == 0);
        m_verify->setVisible(index == 1);
        linkRow->setVisible(index == 1);
    });
    // The starting state is set by hand. The stack chose page 0 when the page was added, before
    // the handler was connected, and selecting the current page again emits nothing. Without these
    // lines both groups of buttons would show at first, and the hidden code page would add to the
    // card's height.
    m_verify->hide();
    linkRow->hide();
    m_steps->widget(1)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("registerContent"));
    auto *centre = new QVBoxLayout(content);
    centre->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    centre->addStretch();
    auto *scroll = new QScrollArea;
    // The content fills the viewport when there is room and scrolls when the card is taller than
    // the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scaffold->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    scaffold->bodyLayout()->addWidget(scroll);
}

QWidget *RegisterShopScreen::buildStepIndicator()
{
    auto *indicator = new QWidget;
    auto *grid = new QHBoxLayout(indicator);
    grid->setContentsMargins(0, 8, 0, 8);
    // Returns the box for the row and hands the circle out separately, because the circle is what
    // markStep colours later.
    const auto step = [](const QString &number, const QString &label, QLabel **circleOut) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto *circle = new QLabel(number);
        circle->setFixedSize(32, 32);
        circle->setAlignment(Qt::AlignCenter);
        column->addWidget(circle, 0, Qt::AlignHCenter);
        auto *text = new QLabel(label);
        AppTheme::setVariant(text, QStringLiteral("caption"));
        column->addWidget(text, 0, Qt::AlignHCenter);
        *circleOut = circle;
        return box;
    };
    QLabel *circleOne = nullptr;
    grid->addStretch();
    grid->addWidget(step(QStringLiteral("1"), QStringLiteral("กรอกข้อมูล"), &circleOne));
    // Marked once and left alone: the first step counts as reached on both pages, so its circle
    // needs no member.
    markStep(circleOne, QStringLiteral("step"), true);
    m_stepLine = new QFrame;
    m_stepLine->setObjectName(QStringLiteral("register_step_line"));
    m_stepLine->setFixedSize(60, 2);
    // The line runs level with the circles' centres.
    auto *lineBox = new QVBoxLayout;
    // The circles are 32 high, so their centre is 16 below the top. A margin of 15 plus half of
    // the line's height of 2 gives the same 16. A change to either size has to be carried over to
    // this margin.
    lineBox->setContentsMargins(0, 15, 0, 0);
    lineBox->addWidget(m_stepLine);
    lineBox->addStretch();
    grid->addLayout(lineBox);
    grid->addWidget(step(QStringLiteral("2"), QStringLiteral("ยืนยัน OTP"), &m_circleTwo));
    m_circleTwo->setObjectName(QStringLiteral("register_step_two"));
    grid->addStretch();
    return indicator;
}

// Adds a label, an entry, an optional help text and a hidden error line to the parent, from top to
// bottom. The returned Field only points to the entry and the error line; the parent widget owns
// them.
RegisterShopScreen::Field RegisterShopScreen::addField(
    QWidget *parent, const QString &name, const QString &label, const QString &help, const QString &hint)
{
    // The cast is not checked: the parent must already have a QVBoxLayout when this is called.
    auto *layout = static_cast<QVBoxLayout *>(parent->layout());
    Field field;
    field.edit = new QLineEdit;
    field.edit->setObjectName(name);
    field.edit->setPlaceholderText(hint);
    auto *title = new QLabel(label);
    AppTheme::setVariant(title, QStringLiteral("fieldLabel"));
    title->setBuddy(field.edit);
    field.error = new QLabel;
    // The name follows from the entry's: "register_phone_field" gives
    // "register_phone_field_error".
    field.error->setObjectName(name + QStringLiteral("_error"));
    AppTheme::setVariant(field.error, QStringLiteral("error"));
    field.error->hide();
    layout->addWidget(title);
    layout->addWidget(field.edit);
    // The e-mail field passes no help text and so gets no empty line in its place.
    if (!help.isEmpty())
        layout->addWidget(smallGrey(help));
    layout->addWidget(field.error);
    layout->addSpacing(6);
    return field;
}

QWidget *RegisterShopScreen::buildDataStep()
{
    auto *page = new QWidget;
    // Must be set before the first addField, which adds to the page's layout.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_shopName = addField(page, QStringLiteral("register_shopname_field"), QStringLiteral("ชื่อร้านค้า (Shop Name) *"),
        QStringLiteral("3-50 ตัวอักษร (a-z, 0-9, _) เท่านั้น"), QStringLiteral("my_coffee_shop"));
    m_phone = addField(page, QStringLiteral("register_phone_field"), QStringLiteral("เบอร์โทรศัพท์ *"),
        QStringLiteral("9-20 หลัก (สำหรับรับ OTP)"), QStringLiteral("0812345678"));
    m_phone.edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = addField(page, QStringLiteral("register_email_field"), QStringLiteral("อีเมล *"), QString(),
        QStringLiteral("owner@example.com"));
    m_email.edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Return in an entry sends the code just as the button does. The loop goes over pointers to
    // the members, so the fields must have been filled in above.
    for (const Field *field : { &m_shopName, &m_phone, &m_email })
        connect(field->edit, &QLineEdit::returnPressed, this, &RegisterShopScreen::startSendOtp);
    return page;
}

QWidget *RegisterShopScreen::buildCodeStep()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *info = new QFrame;
    info->setObjectName(QStringLiteral("register_otp_info"));
    AppTheme::setVariant(info, QStringLiteral("panel"), QStringLiteral("info"));
    auto *rows = new QVBoxLayout(info);
    auto *title = new QLabel(QStringLiteral("ข้อมูลการส่ง OTP"));
    AppTheme::setVariant(title, QStringLiteral("strong"));
    rows->addWidget(title);
    m_sentTo = new QLabel;
    m_sentTo->setObjectName(QStringLiteral("register_sent_to"));
    rows->addWidget(m_sentTo);
    m_refLine = new QLabel;
    m_refLine->setObjectName(QStringLiteral("register_ref_code"));
    rows->addWidget(m_refLine);
    rows->addWidget(smallGrey(QStringLiteral("กรุณาตรวจสอบ SMS ที่ได้รับ")));
    layout->addWidget(info);
    layout->addSpacing(8);

    auto *label = new QLabel(QStringLiteral("รหัส OTP *"));
    AppTheme::setVariant(label, QStringLiteral("fieldLabel"));
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("register_otp_field"));
    m_code->setPlaceholderText(QStringLiteral("123456"));
    // Stops longer input at the entry itself. A shorter code can still be submitted, as nothing on
    // this screen checks its length.
    m_code->setMaxLength(kOtpLength);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setMinimumHeight(AppTheme::kLargeEntryHeight);
    // A widget's font is changed by copying it, altering the copy and setting that. The wide
    // letter spacing sets the digits apart, so that they are easier to compare with the message.
    QFont digits = m_code->font();
    digits.setPixelSize(AppTheme::kCodeEntryPx);
    digits.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_code->setFont(digits);
    label->setBuddy(m_code);
    connect(m_code, &QLineEdit::returnPressed, this, &RegisterShopScreen::startVerify);
    layout->addWidget(label);
    layout->addWidget(m_code);
    layout->addWidget(smallGrey(QStringLiteral("รหัส OTP 6 หลักที่ได้รับทาง SMS")));
    return page;
}

// Runs on each change the state reports and draws everything anew from it. The texts in the
// entries are the one thing it leaves alone, so input survives a failed send or a step back.
void RegisterShopScreen::refresh()
{
    const int step = m_state->step();
    const bool sending = m_state->isSending();
    const bool verifying = m_state->isVerifying();
    const std::optional<QString> &refCode = m_state->referenceCode();
    const std::optional<QString> &message = m_state->message();
    const bool codeStep = step == 1;
    m_heading->setText(codeStep ? QStringLiteral("ยืนยัน OTP") : QStringLiteral("สร้างร้านค้าใหม่"));
    m_subheading->setText(
        codeStep ? QStringLiteral("กรอกรหัส OTP ที่ได้รับทาง SMS") : QStringLiteral("กรอกข้อมูลเพื่อลงทะเบียนร้านค้าใหม่"));
    markStep(m_circleTwo, QStringLiteral("step"), codeStep);
    markStep(m_stepLine, QStringLiteral("stepLine"), codeStep);
    // The stack emits currentChanged only when the index really changes, so the buttons are
    // swapped on a change of step and not at each refresh.
    m_steps->setCurrentIndex(step);

    // Locked while a send is running, so that the data on the screen stays the data that was sent.
    for (const Field *field : { &m_shopName, &m_phone, &m_email })
        field->edit->setEnabled(!sending);
    m_send->setEnabled(!sending);
    m_send->setText(sending ? QStringLiteral("กำลังส่ง OTP...") : QStringLiteral("ส่ง OTP"));
    // The icon makes way for the spinner and is put back when the send has ended, whatever its
    // result.
    m_send->setIcon(sending ? QIcon()
                            : QIcon(CustomIcons::materialIcon(
                                QStringLiteral("sms"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    m_sendSpinner->setVisible(sending);

    // Read from the entry on the data page, which cannot be edited while the code page is shown.
    m_sentTo->setText(QStringLiteral("เบอร์โทร: ") + m_phone.edit->text());
    // Without a reference code the whole line goes, so the bare caption is not left standing.
    m_refLine->setVisible(refCode.has_value());
    m_refLine->setText(QStringLiteral("Ref Code: ") + refCode.value_or(QString()));
    m_code->setEnabled(!verifying);
    m_verify->setEnabled(!verifying);
    m_verify->setText(verifying ? QStringLiteral("กำลังยืนยันและสร้างร้าน...") : QStringLiteral("ยืนยัน OTP และสร้างร้าน"));
    m_verify->setIcon(verifying ? QIcon()
                                : QIcon(CustomIcons::materialIcon(QStringLiteral("verified_user"), AppTheme::kIconSize,
                                    QColor(AppTheme::kOnPrimary))));
    m_verifySpinner->setVisible(verifying);
    // Going back is barred while verifying, since goBack would clear the code and change the step
    // in the middle of the request.
    m_back->setEnabled(!verifying);
    // Needs both operations to be idle, the same condition that startSendOtp tests.
    m_resend->setEnabled(!sending && !verifying);

    // The message belongs to the state: it appears and goes with it, and an absent one hides the
    // panel.
    m_messagePanel->setVisible(message.has_value());
    m_messageText->setText(message.value_or(QString()));
}

// Returns true only if the three entries pass. Each is checked whatever the others gave, so the
// user sees the errors together.
bool RegisterShopScreen::validate()
{
    bool valid = true;
    const auto check = [&valid](const Field &field, const QString &message) {
        field.error->setText(message);
        field.error->setVisible(!message.isEmpty());
        // The style sheet selects on this property, but Qt does not apply a sheet again when a
        // dynamic property changes. Unpolish and polish make it do so; without them the entry
        // would keep its old look.
        field.edit->setProperty("error", !message.isEmpty());
        field.edit->style()->unpolish(field.edit);
        field.edit->style()->polish(field.edit);
        // Once false, it stays false. With a bad shop name and a good phone and e-mail it becomes
        // false at the first check, and the two good ones cannot turn it back.
        valid = valid && message.isEmpty();
    };
    check(m_shopName, RegisterShopState::shopNameError(m_shopName.edit->text()));
    check(m_phone, RegisterShopState::phoneError(m_phone.edit->text()));
    check(m_email, RegisterShopState::emailError(m_email.edit->text()));
    return valid;
}

// Used for the send and again for the verification. The entries are out of reach on the code page,
// so both requests carry the same shop.
RegisterShopState::Shop RegisterShopScreen::enteredShop() const
{
    return { m_shopName.edit->text().trimmed(), m_phone.edit->text().trimmed(), m_email.edit->text().trimmed() };
}

void RegisterShopScreen::startSendOtp()
{
    // Return in an entry and the resend link come here too, so the flags are tested again and not
    // left to the disabled widgets. A new code is not requested while one is being verified.
    if (m_state->isSending() || m_state->isVerifying())
        return;
    core::runDetached(_sendOtp(), kClass);
}

QCoro::Task<void> RegisterShopScreen::_sendOtp()
{
    // Invalid entries end the attempt before anything is sent, with the errors already shown
    // beside them.
    if (!validate())
        co_return;
    auto alive = core::aliveGuard(this);
    const std::optional<QJsonObject> sent = co_await m_state->sendCode(enteredShop());
    // The guard is tested first, since m_state goes with the screen. No result ends the attempt
    // without a snack bar; the panel drawn by refresh is the place for the state's message.
    if (!alive || !sent)
        co_return;
    // Names the phone number from the reply and not from the entry. A reply without it gives an
    // empty text and no error. The move to the code page is not made here: it follows from the
    // state's step through refresh.
    core::showSnack(this,
        QStringLiteral("ส่ง OTP ไปที่ ") + sent->value(u"phone_number").toString() + QStringLiteral(" แล้ว\nRef: ")
            + m_state->referenceCode().value_or(QString()),
        core::SnackBarHost::Kind::Success, 5000);
}

void RegisterShopScreen::goBack()
{
    // A typed code is dropped, because the way forward leads through a new send. The shop's data
    // stays in its entries for correction.
    m_code->clear();
    m_state->goBack();
}

void RegisterShopScreen::startVerify()
{
    // The step is tested because a code can be verified only after one was sent. The test for
    // sending matters during a resend, as refresh disables the verify button only while verifying.
    if (m_state->isVerifying() || m_state->isSending() || m_state->step() != 1)
        return;
    core::runDetached(_verifyOtpAndCreateShop(), kClass);
}

QCoro::Task<void> RegisterShopScreen::_verifyOtpAndCreateShop()
{
    auto alive = core::aliveGuard(this);
    // Both arguments are read from the widgets before the coroutine suspends, so later changes to
    // the entries do not reach this request.
    const std::optional<QJsonObject> created = co_await m_state->verify(enteredShop(), m_code->text().trimmed());
    // Verifying stays on: the result dialog leads back to the login screen.
    if (alive && created)
        showResultDialog(*created);
}

void RegisterShopScreen::showResultDialog(const QJsonObject &data)
{
    // A missing "message" or "shop" becomes an empty text or object. The dialog's parent is the
    // window and not this screen, so it does not go when the screen is popped.
    auto *dialog = new ShopCreatedDialog(data.value(u"message").toString(), data.value(u"shop").toObject(),
        m_phone.edit->text().trimmed(), m_email.edit->text().trimmed(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Looked up while the screen still exists, and held weakly, so that a navigator deleted in the
    // meantime is skipped.
    QPointer<core::Navigator> nav = core::Navigator::of(this);
    // The dialog is the context object and the handler uses nothing of the screen, so it still
    // works if the screen goes first.
    connect(dialog, &QDialog::accepted, dialog, [nav] {
        // Back to the first page of the stack, where the login screen shows.
        if (nav)
            nav->popUntil([](const core::RouteSettings &) { return false; });
    });
    // Shows the dialog and returns at once; the way back runs later, when it is accepted.
    dialog->open();
}
