// The loading and the saves of the payment integration settings page (its panels are built in
// payment_integration_settings_screen.cpp).
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/snack_bar_host.h"
#include "models/settings/beam_payment_config.h"
#include "models/settings/promptpay_config.h"
#include "providers/settings/settings_provider.h"
#include "screens/settings/payment_integration_settings_screen.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/form_field.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;
using App = MerchantQrImport::App;

namespace {
const core::Logger kLog { QStringLiteral("PaymentIntegrationSettings") };

// Maps a reading's tone to a snack bar kind, returned as int because showMessage takes its kind
// that way and casts it back. Error shares the final return with any value outside the enum, so an
// unknown tone is shown as an error.
int toneKind(MerchantQrImport::Reading::Tone tone)
{
    switch (tone) {
    case MerchantQrImport::Reading::Tone::Success:
        return int(Kind::Success);
    case MerchantQrImport::Reading::Tone::Warning:
        return int(Kind::Warning);
    case MerchantQrImport::Reading::Tone::Error:
        break;
    }
    return int(Kind::Error);
}
} // namespace

// Fills the page from the settings provider, loading the provider first if it holds nothing yet.
// The widgets are written directly, so the panels must be built before this runs; the constructor
// starts it only after building them.
QCoro::Task<void> PaymentIntegrationSettingsScreen::loadSettings()
{
    // The flag is set before the first await, so a second call returns at once even while the
    // first is still waiting for the provider.
    if (m_loadStarted)
        co_return;
    m_loadStarted = true;
    // The page can be closed while a request is pending, and the coroutine outlives it. Members
    // may be touched after an await only behind a check of this pointer.
    const QPointer<PaymentIntegrationSettingsScreen> alive(this);
    if (!m_settings.isLoaded()) {
        co_await m_settings.loadSettings(false);
        if (!alive)
            co_return;
        // A failed load still counts as finished. It returns before the default mode is applied,
        // so the fields, panels and mode stay as they were.
        if (!m_settings.isLoaded() && m_settings.error()) {
            kLog.given(core::mark::cross,
                QStringLiteral("PaymentIntegrationSettings: Error loading settings: ") + *m_settings.error());
            m_loaded = true;
            co_return;
        }
    }
    const PaymentIntegrationState::Stored stored = PaymentIntegrationState::read(m_settings.settings());
    if (stored.promptPay) {
        m_promptPayKind = stored.promptPay->type();
        m_promptPayId->setText(stored.promptPay->value());
    }
    if (stored.mode)
        m_mode = stored.mode;
    if (stored.beam) {
        m_merchantId->setText(stored.beam->merchantId());
        m_apiKey->setText(stored.beam->apiKey());
    }
    // saveSocketClientId stores the id as one value, but it arrives here in two parts. The second
    // is optional, and without it the shop field is left alone.
    if (stored.clientId) {
        m_systemId->setText(stored.clientId->first);
        if (stored.clientId->second)
            m_shopId->setText(*stored.clientId->second);
    }
    // No structured binding here: GCC 12 destroys one taken inside a coroutine twice.
    for (auto it = stored.imports.cbegin(); it != stored.imports.cend(); ++it) {
        // Only the decoded text and fields come back, not a picture. Stored fields are enough for
        // refreshImport to enable the save button, so a stored configuration can be saved again
        // without a new picture.
        Import &state = m_imports[it->first];
        state.configText = it->second.configText;
        state.fields = it->second.fields;
        refreshImport(it->first);
    }
    if (!m_mode)
        m_mode = QStringLiteral("promptpay");
    updatePromptPayKind();
    showModePanel();
    m_loaded = true;
}

// Saves one setting and reports the outcome in a message; the saves of single settings build on
// it. The strings are taken by value because the coroutine may suspend and the caller's
// temporaries need not last that long. The result is returned even when the page has gone, so a
// caller that touches members afterwards needs its own check.
QCoro::Task<bool> PaymentIntegrationSettingsScreen::saveVariable(QString name, QString value)
{
    const QPointer<PaymentIntegrationSettingsScreen> alive(this);
    const bool saved = co_await m_settings.updateSetting(name, value);
    if (!alive)
        co_return saved;
    if (saved)
        showMessage(m_translations.translateWithParam(QStringLiteral("save_success"), name), int(Kind::Success));
    else
        showMessage(m_translations.translate(QStringLiteral("error")) + QStringLiteral(": ")
                + m_settings.error().value_or(QString()),
            int(Kind::Error));
    co_return saved;
}

// An absent mode shows the error label under the box and sends nothing; the label is hidden again
// when the user picks a mode. The check also makes the dereference below valid.
QCoro::Task<void> PaymentIntegrationSettingsScreen::saveQrMode()
{
    if (!m_mode) {
        m_modeError->show();
        co_return;
    }
    co_await saveVariable(QStringLiteral("qr_code_mode"), *m_mode);
}

QCoro::Task<void> PaymentIntegrationSettingsScreen::savePromptPayConfig()
{
    const QString id = m_promptPayId->value().trimmed();
    if (const std::optional<QString> refusal = PaymentIntegrationState::promptPayRefusal(m_promptPayKind, id)) {
        showMessage(*refusal, int(Kind::Error));
        co_return;
    }
    const PromptPayConfig config(m_promptPayKind, id);
    kLog.given(core::mark::outbox, QStringLiteral("Sending PromptPay config: ") + config.toJsonString());
    const QPointer<PaymentIntegrationSettingsScreen> alive(this);
    const bool saved = co_await saveVariable(QStringLiteral("promptpay_config"), config.toJsonString());
    if (!alive)
        co_return;
    if (saved) {
        showMessage(QStringLiteral("✅ บันทึกการตั้งค่า PromptPay สำเร็จ"), int(Kind::Success), 3000);
        co_return;
    }
    const QString failure = m_settings.error().value_or(QString());
    kLog.given(core::mark::cross, QStringLiteral("Error saving PromptPay config: ") + failure);
    showMessage(PaymentIntegrationState::saveFailureMessage(
                    failure, QStringLiteral("promptpay_config"), QStringLiteral("PromptPay")),
        int(Kind::Error), 6000, true);
}

// Trims the two fields but does not validate them: its button handler calls validate on both
// before starting it. The rest follows savePromptPayConfig, with a failure text naming its own
// setting.
QCoro::Task<void> PaymentIntegrationSettingsScreen::saveBeamPaymentConfig()
{
    const BeamPaymentConfig config(m_merchantId->value().trimmed(), m_apiKey->value().trimmed());
    // The key itself never reaches the console.
    kLog.given(core::mark::outbox,
        QStringLiteral("Sending Beam Payment config: {MERCHANT_ID: ") + config.merchantId()
            + QStringLiteral(", API_KEY: ****}"));
    const QPointer<PaymentIntegrationSettingsScreen> alive(this);
    const bool saved = co_await saveVariable(QStringLiteral("beam_payment_config"), config.toJsonString());
    if (!alive)
        co_return;
    if (saved) {
        showMessage(QStringLiteral("✅ บันทึกการตั้งค่า Beam Payment สำเร็จ"), int(Kind::Success), 3000);
        co_return;
    }
    const QString failure = m_settings.error().value_or(QString());
    kLog.given(core::mark::cross, QStringLiteral("Error saving Beam Payment config: ") + failure);
    showMessage(PaymentIntegrationState::saveFailureMessage(
                    failure, QStringLiteral("beam_payment_config"), QStringLiteral("Beam Payment")),
        int(Kind::Error), 6000, true);
}

QCoro::Task<void> PaymentIntegrationSettingsScreen::saveSocketClientId()
{
    // Both fields are validated before deciding, so that both can show their error at once.
    // Testing them in a single short-circuit expression would skip the shop field whenever the
    // system field fails.
    const bool systemOk = m_systemId->validate();
    if (!m_shopId->validate() || !systemOk)
        co_return;
    // The parts are joined with a hyphen: 457896 and SHOP001 are saved as 457896-SHOP001.
    co_await saveVariable(
        QStringLiteral("payment_socket_client_id"), m_systemId->value().trimmed() + u'-' + m_shopId->value().trimmed());
}

// ---------------------------------------------------------------------------------------------
// Merchant QR import

QCoro::Task<void> PaymentIntegrationSettingsScreen::selectImage(App app)
{
    const QPointer<PaymentIntegrationSettingsScreen> alive(this);
    std::optional<PickedPicture> picked;
    try {
        picked = co_await PicturePicker::pickImage(this, PicturePicker::Limits { 1024, 1024, 100 });
    } catch (...) {
        if (alive)
            showMessage(m_translations.translate(QStringLiteral("error")) + QStringLiteral(": ")
                    + userdisplay::failureText(std::current_exception()),
                int(Kind::Error));
        co_return;
    }
    // No picture means nothing was chosen; the previous picture and its decoded data then stay as
    // they are.
    if (!picked || !alive)
        co_return;
    Import &state = m_imports[app];
    state.image = picked->bytes;
    // What was decoded from the previous picture is dropped before the new one is read, so the
    // save button is off until fields belonging to the new picture arrive.
    state.fields.reset();
    state.configText.reset();
    refreshImport(app);
    co_await processImage(app);
}

QCoro::Task<void> PaymentIntegrationSettingsScreen::processImage(App app)
{
    const QPointer<PaymentIntegrationSettingsScreen> alive(this);
    if (m_imports[app].image.isEmpty())
        co_return;
    // Busy disables both the pick and the save button through refreshImport, which keeps a second
    // read or a save of the same import from being started meanwhile.
    m_imports[app].busy = true;
    refreshImport(app);
    showMessage(MerchantQrImport::uploadMessage(app), int(Kind::Info), 2000);
    const PaymentIntegrationState::Reading reading
        = co_await PaymentIntegrationState::readImage(app, m_imports[app].image);
    if (!alive)
        co_return;
    Import &state = m_imports[app];
    if (reading.ok) {
        state.fields = reading.fields;
        state.configText = reading.configText;
    }
    // Busy is cleared unless the read failed and the user is about to be asked for the payload by
    // hand. In that case it stays set while the dialog is open, and readTypedPayload or the cancel
    // branch clears it.
    if (!(reading.openTypedPayload && !reading.ok))
        state.busy = false;
    refreshImport(app);
    if (reading.missingRequired)
        co_return;
    showMessage(reading.message, toneKind(reading.tone), reading.durationMs);
    if (!reading.ok && reading.openTypedPayload) {
        const std::optional<QString> typed = co_await askTypedPayload();
        if (!alive)
            co_return;
        if (typed && !typed->isEmpty()) {
            co_await readTypedPayload(*typed);
        } else {
            m_imports[app].busy = false;
            refreshImport(app);
        }
    }
}

QCoro::Task<std::optional<QString>> PaymentIntegrationSettingsScreen::askTypedPayload()
{
    // Parented to the window rather than to this page, so the dialog does not end with the page;
    // processImage therefore checks the page again after waiting.
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("qrPayloadDialog"));
    dialog->setWindowTitle(QStringLiteral("กรอก QR Payload"));
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("กรอก QR Payload"), dialog);
    AppTheme::setVariant(title, QStringLiteral("title"));
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("กรุณากรอก payload ของ QR code (ข้อความที่ได้จากการสแกน QR)"), dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *entry = new QPlainTextEdit(dialog);
    entry->setObjectName(QStringLiteral("qrPayloadEntry"));
    entry->setPlaceholderText(QStringLiteral("000201010212..."));
    // Room for five lines of text plus 16 pixels: a line spacing of 20 gives a height of 116.
    entry->setFixedHeight(entry->fontMetrics().lineSpacing() * 5 + 16);
    column->addWidget(entry);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), dialog);
    cancel->setObjectName(QStringLiteral("qrPayloadCancel"));
    AppTheme::setVariant(cancel, QStringLiteral("text"));
    auto *ok = new QPushButton(QStringLiteral("ตกลง"), dialog);
    ok->setObjectName(QStringLiteral("qrPayloadOk"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // Captures the raw entry pointer, so it has to be called while the dialog still exists.
    const std::function<std::optional<QString>()> read
        = [entry] { return std::optional<QString>(entry->toPlainText()); };
    std::optional<QString> typed = co_await core::askDialog<QString>(dialog, read);
    co_return typed;
}

// Never suspends; being a coroutine only lets processImage await it like the other steps. That is
// why no page check is needed between its lines. It ends the busy state that processImage left
// set.
QCoro::Task<void> PaymentIntegrationSettingsScreen::readTypedPayload(QString payload)
{
    const PaymentIntegrationState::Reading reading = PaymentIntegrationState::readTypedPayload(payload);
    Import &state = m_imports[App::MaeManee];
    if (reading.ok) {
        state.fields = reading.fields;
        state.configText = reading.configText;
    }
    state.busy = false;
    refreshImport(App::MaeManee);
    showMessage(reading.message, toneKind(reading.tone), reading.durationMs);
    co_return;
}

QCoro::Task<void> PaymentIntegrationSettingsScreen::saveImportedConfig(App app)
{
    const QPointer<PaymentIntegrationSettingsScreen> alive(this);
    // The save button follows the decoded fields, while the text is what gets sent, so the text is
    // checked separately here.
    if (!m_imports[app].configText)
        co_return;
    m_imports[app].busy = true;
    refreshImport(app);
    const std::optional<QString> failure = co_await m_state.saveImported(app, *m_imports[app].configText);
    if (!alive)
        co_return;
    m_imports[app].busy = false;
    refreshImport(app);
    if (failure) {
        const QString key = app == App::MaeManee ? QStringLiteral("error") : QStringLiteral("save_failed");
        showMessage(m_translations.translate(key) + QStringLiteral(": ") + *failure, int(Kind::Error));
        co_return;
    }
    // The counter uses the new ids at once; the dialog does not wait for it.
    core::runDetached(m_settings.loadSettings(true), QStringLiteral("PaymentIntegrationSettingsScreen"));
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("importSavedDialog"));
    // open() returns without waiting for an answer, so no code here is left to delete the dialog;
    // it deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("✓ บันทึกสำเร็จ"));
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("✓ บันทึกสำเร็จ"), dialog);
    AppTheme::setVariant(title, QStringLiteral("success"));
    column->addWidget(title);
    const QString text = app == App::MaeManee ? QStringLiteral("บันทึก Mae Manee Configuration สำเร็จ")
        : app == App::KShop ? QStringLiteral("บันทึก KShop Configuration สำเร็จ")
                            : QStringLiteral("บันทึก Mungmee Configuration สำเร็จ");
    column->addWidget(new QLabel(text, dialog));
    auto *ok = new QPushButton(QStringLiteral("ตกลง"), dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok);
    dialog->open();
}
