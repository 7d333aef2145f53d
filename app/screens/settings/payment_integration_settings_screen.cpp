/*
 * Builds the payment integration page and keeps its widgets in step with the chosen mode, the
 * PromptPay kind, the three merchant QR imports and the user's role. The constructor creates a
 * panel for each mode plus two that stay visible, then starts loadSettings once the widgets exist.
 * Button handlers start the page's coroutines detached; where these change m_mode, m_promptPayKind
 * or m_imports, they call showModePanel, updatePromptPayKind or refreshImport to bring the widgets
 * up to date. Those three use widgets made by the build methods, so building has to come first.
 */
#include "screens/settings/payment_integration_settings_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/settings/promptpay_config.h"
#include "providers/login/auth_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;
using App = MerchantQrImport::App;

namespace {

const QString kOwner = QStringLiteral("PaymentIntegrationSettingsScreen");
// Pairs of shown label and stored mode key. The order gives both the entries of the mode box and
// the panels in the column. Each key needs a panel under the same key in m_modePanels, since the
// constructor would otherwise pass a null widget to the layout.
const QList<QPair<QString, QString>> kModes {
    { QStringLiteral("PromptPay (เบอร์โทร/บัตรประชาชน)"), QStringLiteral("promptpay") },
    { QStringLiteral("แม่มณี (SCB)"), QStringLiteral("maemanee") },
    { QStringLiteral("KShop (กสิกร)"), QStringLiteral("kshop") },
    { QStringLiteral("Mungmee (หมั่งมี)"), QStringLiteral("mungmee") },
    { QStringLiteral("Beam Payment API"), QStringLiteral("beam") },
};
const QString kLockNotice = QStringLiteral("เฉพาะ Admin และ Manager เท่านั้นที่แก้ไขได้");

struct ImportTexts
{
    QString heading;
    QString note;
};

// There is no default case, so a compiler can warn when an App value is added without texts. A
// value outside the enum falls through to empty texts.
ImportTexts textsOf(App app)
{
    switch (app) {
    case App::MaeManee:
        return { QStringLiteral("Mae Manee Configuration"),
            QStringLiteral("สแกน QR code แม่มณี เพื่อดึงข้อมูล BILLER_ID, SHOP_ID และบันทึก configuration") };
    case App::KShop:
        return { QStringLiteral("KShop Configuration"),
            QStringLiteral("สแกน QR code KShop (กสิกร) เพื่อดึงข้อมูล BILLER_ID, SHOP_ID และบันทึก configuration") };
    case App::Mungmee:
        return { QStringLiteral("Mungmee Configuration"),
            QStringLiteral("สแกน QR code Mungmee (หมั่งมี) เพื่อดึงข้อมูลและบันทึก configuration") };
    }
    return {};
}

// Adds its own row to the column, so callers must not add the returned label again; they get it
// only to change its look. An empty icon name leaves the text alone in the row.
QLabel *heading(const QString &text, const QString &icon, QWidget *parent, QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    if (!icon.isEmpty()) {
        auto *picture = new QLabel(parent);
        picture->setPixmap(CustomIcons::materialIcon(icon, AppTheme::kBarIconSize, QColor(AppTheme::kPrimary)));
        row->addWidget(picture);
    }
    auto *label = new QLabel(text, parent);
    AppTheme::setVariant(label, QStringLiteral("subtitle"));
    row->addWidget(label, 1);
    column->addLayout(row);
    return label;
}

QFrame *paymentIntegrationPanel(QWidget *parent, QVBoxLayout **column)
{
    auto *frame = new QFrame(parent);
    *column = cardkit::column(frame, AppTheme::kGapMedium);
    return frame;
}

QLabel *muted(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setVariant(label, QStringLiteral("muted"));
    return label;
}

} // namespace

PaymentIntegrationSettingsScreen::PaymentIntegrationSettingsScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_settings(scope.get<SettingsProvider>())
    , m_auth(scope.get<AuthProvider>())
    , m_translations(scope.get<TranslationProvider>())
{
    setObjectName(QStringLiteral("PaymentIntegrationSettingsScreen"));
    // Gives each app its entry up front. isImportBusy and importConfigText read with at(), which
    // throws for a missing key.
    for (App app : { App::MaeManee, App::KShop, App::Mungmee })
        m_imports[app] = Import {};
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("การเชื่อมต่อการชำระเงิน"));
    listpage::useAppsMenuButton(scaffold);
    QVBoxLayout *column = scaffold->addScrollingColumn().layout;

    column->addWidget(buildModePanel());
    m_modePanels.insert(QStringLiteral("promptpay"), buildPromptPayPanel());
    m_modePanels.insert(QStringLiteral("maemanee"), buildImportPanel(App::MaeManee));
    m_modePanels.insert(QStringLiteral("kshop"), buildImportPanel(App::KShop));
    m_modePanels.insert(QStringLiteral("mungmee"), buildImportPanel(App::Mungmee));
    m_modePanels.insert(QStringLiteral("beam"), buildBeamPanel());
    for (const auto &[label, mode] : kModes) {
        Q_UNUSED(label);
        column->addWidget(m_modePanels.value(mode));
    }
    column->addWidget(buildSocketPanel());
    column->addStretch(1);
    showModePanel();
    // When the auth provider reports a change, the edit locks are worked out again. With this page
    // as the receiver, Qt drops the connection when the page is destroyed.
    connect(&m_auth, &AuthProvider::changed, this, &PaymentIntegrationSettingsScreen::updatePromptPayKind);
    core::afterFrame(this, [this] { core::runDetached(loadSettings(), kOwner); });
}

PaymentIntegrationSettingsScreen::~PaymentIntegrationSettingsScreen() = default;

bool PaymentIntegrationSettingsScreen::canEdit() const
{
    return m_auth.isAdminRole() || m_auth.isManagerRole();
}

// The kind travels as a plain int and is cast back here. Without a snack bar host for this page
// the message is dropped silently, so callers need not check for one. closeAction adds a button
// that dismisses the message.
void PaymentIntegrationSettingsScreen::showMessage(const QString &text, int kind, int durationMs, bool closeAction)
{
    auto *host = core::SnackBarHost::of(this);
    if (!host)
        return;
    if (closeAction)
        host->show(text, Kind(kind), durationMs, QStringLiteral("ปิด"), [host] { host->dismiss(); });
    else
        host->show(text, Kind(kind), durationMs);
}

// ---------------------------------------------------------------------------------------------
// Panels

QWidget *PaymentIntegrationSettingsScreen::buildModePanel()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = paymentIntegrationPanel(this, &column);
    frame->setObjectName(QStringLiteral("qrModePanel"));
    QLabel *title = heading(m_translations.translate(QStringLiteral("qr_code_payment_mode")), QString(), frame, column);
    AppTheme::setVariant(title, QStringLiteral("strong"));
    m_modeBox = new QComboBox(frame);
    m_modeBox->setObjectName(QStringLiteral("qrModeBox"));
    m_modeBox->setPlaceholderText(m_translations.translate(QStringLiteral("select_qr_code_mode")));
    for (const auto &[label, mode] : kModes)
        m_modeBox->addItem(label, mode);
    // Adding entries to an empty box can select the first one. Index -1 brings back the
    // placeholder until a mode is picked or loaded.
    m_modeBox->setCurrentIndex(-1);
    // activated comes only from the user's choice, not from setCurrentIndex, so showModePanel can
    // set the index without running this again. The choice lives in m_mode alone until the save
    // button sends it.
    connect(m_modeBox, &QComboBox::activated, this, [this](int index) {
        m_mode = m_modeBox->itemData(index).toString();
        m_modeError->hide();
        showModePanel();
    });
    column->addWidget(m_modeBox);
    m_modeError = new QLabel(m_translations.translate(QStringLiteral("please_select_qr_code_mode")), frame);
    AppTheme::setVariant(m_modeError, QStringLiteral("error"));
    m_modeError->hide();
    column->addWidget(m_modeError);
    auto *save = new QPushButton(m_translations.translate(QStringLiteral("save")), frame);
    save->setObjectName(QStringLiteral("qrModeSave"));
    connect(save, &QPushButton::clicked, this, [this] { core::runDetached(saveQrMode(), kOwner); });
    column->addWidget(save);
    return frame;
}

// Only the fixed parts are set here; hints, length limit, icon and edit lock depend on the kind or
// the role and come from updatePromptPayKind, called last because it uses the box and the field
// created here.
QWidget *PaymentIntegrationSettingsScreen::buildPromptPayPanel()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = paymentIntegrationPanel(this, &column);
    frame->setObjectName(QStringLiteral("promptPayPanel"));
    heading(QStringLiteral("ตั้งค่า PromptPay"), QStringLiteral("qr_code_scanner"), frame, column);
    column->addWidget(muted(QStringLiteral("สำหรับแสดง QR Code ชำระเงินผ่าน PromptPay บนจอลูกค้า"), frame));
    column->addWidget(new QLabel(QStringLiteral("ประเภท"), frame));
    m_kindBox = new QComboBox(frame);
    m_kindBox->setObjectName(QStringLiteral("promptPayKind"));
    m_kindBox->addItem(QStringLiteral("เบอร์โทรศัพท์"), QStringLiteral("phone"));
    m_kindBox->addItem(QStringLiteral("เลขบัตรประชาชน"), QStringLiteral("citizen_id"));
    // A phone number is no use as a citizen id, so choosing a kind empties the field. The new kind
    // is stored first, because the field's rule reads it whenever it runs.
    connect(m_kindBox, &QComboBox::activated, this, [this](int index) {
        m_promptPayKind = m_kindBox->itemData(index).toString();
        m_promptPayId->setText(QString());
        updatePromptPayKind();
    });
    column->addWidget(m_kindBox);
    m_promptPayId = new FormField(FormField::Kind::Text, QStringLiteral("เบอร์โทรศัพท์"), frame);
    m_promptPayId->setObjectName(QStringLiteral("promptPayId"));
    m_promptPayId->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // Looks at m_promptPayKind at the time of checking, not of building, so one rule serves both
    // kinds and names the right one in its error.
    m_promptPayId->setRule([this](const QString &value) {
        return PaymentIntegrationState::promptPayIdError(m_promptPayKind, value,
            m_promptPayKind == u"phone" ? QStringLiteral("เบอร์โทรศัพท์") : QStringLiteral("เลขบัตรประชาชน"));
    });
    column->addWidget(m_promptPayId);
    m_preview = new QPushButton(QStringLiteral("ดูตัวอย่าง QR Code"), frame);
    m_preview->setObjectName(QStringLiteral("promptPayPreview"));
    AppTheme::setVariant(m_preview, QStringLiteral("secondary"));
    m_preview->setIcon(
        CustomIcons::materialIcon(QStringLiteral("visibility"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(m_preview, &QPushButton::clicked, this, [this] {
        const PromptPayConfig config(m_promptPayKind, m_promptPayId->value().trimmed());
        // The button appears with the first character, so an unfinished number can get this far
        // and is turned away here.
        if (!config.isValid()) {
            showMessage(QStringLiteral("กรุณากรอกข้อมูลให้ถูกต้องก่อนดูตัวอย่าง"), int(Kind::Warning));
            return;
        }
        auto *dialog = new QDialog(window());
        dialog->setObjectName(QStringLiteral("promptPayPreviewDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(QStringLiteral("ตัวอย่าง QR Code PromptPay"));
        auto *box = new QVBoxLayout(dialog);
        auto *title = new QLabel(QStringLiteral("ตัวอย่าง QR Code PromptPay"), dialog);
        AppTheme::setVariant(title, QStringLiteral("title"));
        box->addWidget(title);
        box->addWidget(new QLabel(QStringLiteral("ชนิด: ")
                + (config.type() == u"phone" ? QStringLiteral("เบอร์โทรศัพท์") : QStringLiteral("เลขบัตรประชาชน")),
            dialog));
        auto *number = new QLabel(QStringLiteral("หมายเลข: ") + config.displayValue(), dialog);
        AppTheme::setVariant(number, QStringLiteral("strong"));
        box->addWidget(number);
        auto *ok = new QLabel(QStringLiteral("✓ ข้อมูลถูกต้อง พร้อมใช้งาน"), dialog);
        AppTheme::setVariant(ok, QStringLiteral("success"));
        box->addWidget(ok);
        auto *close = new QPushButton(QStringLiteral("ปิด"), dialog);
        connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
        box->addWidget(close);
        dialog->open();
    });
    // textChanged also fires for text set by code, so an id filled in by loadSettings reveals the
    // button, and emptying the field on a choice of kind hides it.
    connect(m_promptPayId->lineEdit(), &QLineEdit::textChanged, this,
        [this](const QString &text) { m_preview->setVisible(!text.isEmpty()); });
    m_preview->setVisible(false);
    column->addWidget(m_preview);
    auto *lock = muted(QStringLiteral("🔒 ") + kLockNotice, frame);
    // updatePromptPayKind finds this label and the save button by object name. A changed name here
    // would go unnoticed, since a failed lookup is simply skipped there.
    lock->setObjectName(QStringLiteral("promptPayLock"));
    column->addWidget(lock);
    auto *save = new QPushButton(QStringLiteral("บันทึก"), frame);
    save->setObjectName(QStringLiteral("promptPaySave"));
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_promptPayId->validate())
            core::runDetached(savePromptPayConfig(), kOwner);
    });
    column->addWidget(save);
    updatePromptPayKind();
    return frame;
}

// Applies the current kind and role to the widgets. It runs while building, after a choice in the
// kind box, after loading and on auth changes, so it sets its values anew instead of relying on
// the previous state. Any kind other than phone is treated as a citizen id.
void PaymentIntegrationSettingsScreen::updatePromptPayKind()
{
    const bool phone = m_promptPayKind == u"phone";
    // The indexes follow the order of addItem in buildPromptPayPanel: phone is 0, citizen_id is 1.
    // Setting the index in code does not emit activated, so the id is not cleared by it.
    m_kindBox->setCurrentIndex(phone ? 0 : 1);
    m_promptPayId->lineEdit()->setMaxLength(phone ? 10 : 13);
    m_promptPayId->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_promptPayId->lineEdit()));
    m_promptPayId->lineEdit()->setPlaceholderText(
        phone ? QStringLiteral("0812345678") : QStringLiteral("1234567890123"));
    m_promptPayId->setNote(
        phone ? QStringLiteral("กรอกเบอร์โทรศัพท์ 10 หลัก") : QStringLiteral("กรอกเลขบัตรประชาชน 13 หลัก"));
    m_promptPayId->setIcon(phone ? QStringLiteral("phone") : QStringLiteral("badge"));
    const bool editable = canEdit();
    m_kindBox->setEnabled(editable);
    m_promptPayId->setEnabled(editable);
    // The lookup gives null while buildPromptPayPanel is still running, because the panel enters
    // the map only after that method returns.
    if (auto *frame = m_modePanels.value(QStringLiteral("promptpay"))) {
        if (auto *lock = frame->findChild<QLabel *>(QStringLiteral("promptPayLock")))
            lock->setVisible(!editable);
        if (auto *save = frame->findChild<QPushButton *>(QStringLiteral("promptPaySave")))
            save->setEnabled(editable);
    }
    // Both pointers are filled by buildBeamPanel, which runs after the first call of this method,
    // so that call has to skip them.
    for (FormField *field : { m_merchantId, m_apiKey })
        if (field)
            field->setEnabled(editable);
}

// One builder serves three apps. The widgets are kept in m_imports[app], where refreshImport finds
// them, and the click handlers capture the app value to reach the same entry later. Child object
// names repeat across the three panels, so a lookup by name should start from the panel, whose own
// name comes from qrType.
QWidget *PaymentIntegrationSettingsScreen::buildImportPanel(App app)
{
    const ImportTexts texts = textsOf(app);
    QVBoxLayout *column = nullptr;
    QFrame *frame = paymentIntegrationPanel(this, &column);
    frame->setObjectName(MerchantQrImport::qrType(app) + QStringLiteral("Panel"));
    heading(texts.heading, QStringLiteral("qr_code_scanner"), frame, column);
    column->addWidget(muted(texts.note, frame));
    Import &state = m_imports[app];
    state.picture = new QLabel(frame);
    state.picture->setObjectName(QStringLiteral("importPicture"));
    state.picture->setAlignment(Qt::AlignCenter);
    state.picture->setFixedSize(200, 200);
    state.picture->setProperty("pictureFrame", true);
    column->addWidget(state.picture, 0, Qt::AlignCenter);
    state.fieldList = new QLabel(frame);
    state.fieldList->setObjectName(QStringLiteral("importFields"));
    state.fieldList->setWordWrap(true);
    column->addWidget(state.fieldList);
    state.progress = muted(QStringLiteral("กำลังประมวลผล QR code..."), frame);
    state.progress->setObjectName(QStringLiteral("importProgress"));
    column->addWidget(state.progress);
    auto *row = new QHBoxLayout;
    state.pick = new QPushButton(frame);
    state.pick->setObjectName(QStringLiteral("importPick"));
    state.pick->setIcon(
        CustomIcons::materialIcon(QStringLiteral("qr_code"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(state.pick, &QPushButton::clicked, this, [this, app] { core::runDetached(selectImage(app), kOwner); });
    state.save = new QPushButton(QStringLiteral("บันทึก Config"), frame);
    state.save->setObjectName(QStringLiteral("importSave"));
    state.save->setIcon(
        CustomIcons::materialIcon(QStringLiteral("save"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(
        state.save, &QPushButton::clicked, this, [this, app] { core::runDetached(saveImportedConfig(app), kOwner); });
    row->addWidget(state.pick, 1);
    row->addWidget(state.save, 1);
    column->addLayout(row);
    // Comes last because it uses the five widgets stored above. It also gives the pick button its
    // first text and hides the parts that have nothing to show.
    refreshImport(app);
    return frame;
}

// Carries one import's state over to its widgets and changes none of the data itself, so it has to
// be called after each change to the image, the fields or the busy flag.
void PaymentIntegrationSettingsScreen::refreshImport(App app)
{
    Import &state = m_imports[app];
    const bool hasImage = !state.image.isEmpty();
    state.picture->setVisible(hasImage);
    if (hasImage) {
        QPixmap picture;
        picture.loadFromData(state.image);
        // Fits the picture inside the 200 pixel label with 2 pixels to spare on each side, keeping
        // its proportions: 800 by 400 becomes 196 by 98.
        state.picture->setPixmap(picture.scaled(196, 196, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    state.progress->setVisible(state.busy);
    state.pick->setText(hasImage ? QStringLiteral("เลือกรูปใหม่") : QStringLiteral("เลือกรูป QR"));
    state.pick->setEnabled(!state.busy);
    state.save->setEnabled(state.fields.has_value() && !state.busy);
    QString list;
    // Only Mungmee lists its decoded fields, one per line under the heading, with a hyphen for a
    // field without a value. For the others the list stays empty and the label is hidden.
    if (app == App::Mungmee && state.fields) {
        list = QStringLiteral("ข้อมูลที่ Extract ได้:");
        for (const auto &[name, value] : *state.fields)
            list += u'\n' + name + QStringLiteral(": ") + value.value_or(QStringLiteral("-"));
    }
    state.fieldList->setText(list);
    state.fieldList->setVisible(!list.isEmpty());
}

QWidget *PaymentIntegrationSettingsScreen::buildBeamPanel()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = paymentIntegrationPanel(this, &column);
    frame->setObjectName(QStringLiteral("beamPanel"));
    heading(QStringLiteral("ตั้งค่า Beam Checkout"), QStringLiteral("qr_code"), frame, column);
    column->addWidget(muted(QStringLiteral("สำหรับรับชำระเงินผ่าน QR Code ด้วย Beam Payment Gateway"), frame));
    m_merchantId = new FormField(FormField::Kind::Text, QStringLiteral("Merchant ID"), frame);
    m_merchantId->setObjectName(QStringLiteral("beamMerchantId"));
    m_merchantId->setNote(QStringLiteral("รหัสร้านค้าที่ได้รับจาก Beam Checkout"));
    m_merchantId->lineEdit()->setPlaceholderText(QStringLiteral("รหัสร้านค้าจาก Beam Dashboard"));
    m_merchantId->setIcon(QStringLiteral("store"));
    // An empty optional means the value is accepted. The test is on trimmed text, matching the
    // trim in saveBeamPaymentConfig, so a few spaces do not pass as an id.
    m_merchantId->setRule([](const QString &v) {
        return v.trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("กรุณากรอก Merchant ID")) : std::nullopt;
    });
    column->addWidget(m_merchantId);
    m_apiKey = new FormField(FormField::Kind::Password, QStringLiteral("API Key"), frame);
    m_apiKey->setObjectName(QStringLiteral("beamApiKey"));
    m_apiKey->setNote(QStringLiteral("API Key สำหรับเชื่อมต่อกับ Beam API"));
    m_apiKey->lineEdit()->setPlaceholderText(QStringLiteral("API Key จาก Beam Dashboard"));
    m_apiKey->setIcon(QStringLiteral("key"));
    // The gateway key is a secret of the shop: never shown in the clear, so no eye to reveal it.
    m_apiKey->removeVisibilityButton();
    m_apiKey->setRule([](const QString &v) {
        return v.trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("กรุณากรอก API Key")) : std::nullopt;
    });
    column->addWidget(m_apiKey);
    m_beamSet = new QLabel(QStringLiteral("✓ Beam Payment ถูกตั้งค่าแล้ว"), frame);
    m_beamSet->setObjectName(QStringLiteral("beamConfigured"));
    AppTheme::setVariant(m_beamSet, QStringLiteral("success"));
    connect(m_merchantId->lineEdit(), &QLineEdit::textChanged, this,
        [this](const QString &text) { m_beamSet->setVisible(!text.isEmpty()); });
    m_beamSet->setVisible(false);
    column->addWidget(m_beamSet);
    if (!canEdit())
        column->addWidget(muted(QStringLiteral("🔒 ") + kLockNotice, frame));
    auto *save = new QPushButton(QStringLiteral("บันทึกการตั้งค่า"), frame);
    save->setObjectName(QStringLiteral("beamSave"));
    save->setEnabled(canEdit());
    connect(save, &QPushButton::clicked, this, [this] {
        const bool merchantOk = m_merchantId->validate();
        if (m_apiKey->validate() && merchantOk)
            core::runDetached(saveBeamPaymentConfig(), kOwner);
    });
    column->addWidget(save);
    return frame;
}

// The two parts are kept in separate fields and joined only on saving. With limits of 6 and 20
// characters plus the hyphen, the joined id has at most 27.
QWidget *PaymentIntegrationSettingsScreen::buildSocketPanel()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = paymentIntegrationPanel(this, &column);
    frame->setObjectName(QStringLiteral("socketPanel"));
    QLabel *title = heading(QStringLiteral("Payment Socket Client ID"), QString(), frame, column);
    AppTheme::setVariant(title, QStringLiteral("strong"));
    column->addWidget(muted(QStringLiteral("กรอกข้อมูลจากแอพพลิเคชั่น Android ที่ส่งสัญญาณการแจ้งเตือน การรับชำระเงิน"), frame));
    m_systemId = new FormField(FormField::Kind::Text, QStringLiteral("System ID"), frame);
    m_systemId->setObjectName(QStringLiteral("socketSystemId"));
    m_systemId->lineEdit()->setMaxLength(6);
    m_systemId->setNote(QStringLiteral("ตัวอักษรภาษาอังกฤษและตัวเลขเท่านั้น (ไม่เกิน 6 ตัว)"));
    m_systemId->lineEdit()->setPlaceholderText(QStringLiteral("เช่น 457896"));
    m_systemId->setRule([](const QString &v) { return PaymentIntegrationState::systemIdError(v); });
    column->addWidget(m_systemId);
    m_shopId = new FormField(FormField::Kind::Text, QStringLiteral("Shop ID"), frame);
    m_shopId->setObjectName(QStringLiteral("socketShopId"));
    m_shopId->lineEdit()->setMaxLength(20);
    m_shopId->setNote(QStringLiteral("ตัวอักษรภาษาอังกฤษและตัวเลขเท่านั้น (ไม่เกิน 20 ตัว)"));
    m_shopId->lineEdit()->setPlaceholderText(QStringLiteral("เช่น SHOP001"));
    m_shopId->setRule([](const QString &v) { return PaymentIntegrationState::shopIdError(v); });
    column->addWidget(m_shopId);
    auto *save = new QPushButton(m_translations.translate(QStringLiteral("save")), frame);
    save->setObjectName(QStringLiteral("socketSave"));
    // Validation happens inside saveSocketClientId, unlike the PromptPay and Beam panels, where
    // the click handler validates before starting the coroutine.
    connect(save, &QPushButton::clicked, this, [this] { core::runDetached(saveSocketClientId(), kOwner); });
    column->addWidget(save);
    return frame;
}

// Shows the panel whose key equals m_mode, hides the rest and selects the matching entry; for
// kshop that is index 2. Without a mode, or with an unknown key, no mode panel is shown, findData
// returns -1 and the box falls back to its placeholder.
void PaymentIntegrationSettingsScreen::showModePanel()
{
    const QString mode = m_mode.value_or(QString());
    for (auto it = m_modePanels.cbegin(); it != m_modePanels.cend(); ++it)
        it.value()->setVisible(it.key() == mode);
    const int index = m_modeBox->findData(mode);
    m_modeBox->setCurrentIndex(index);
}

// Busy covers reading a picture, waiting for a typed payload and saving. The entry exists from
// construction on, so at() does not throw for the three apps.
bool PaymentIntegrationSettingsScreen::isImportBusy(App app) const
{
    return m_imports.at(app).busy;
}

// Returns a copy. It is empty before anything was loaded or decoded, and again from the choice of
// a new picture until that one is read successfully.
std::optional<QString> PaymentIntegrationSettingsScreen::importConfigText(App app) const
{
    return m_imports.at(app).configText;
}
