/*
 * Builds the supplier form from a table of field looks and keeps it in step with
 * SupplierFormState, which holds the active flag, the saving and locked flags and the server's
 * field errors. The constructor makes the widgets once; from then on the state's changed signal
 * leads to refresh(), which sets what is enabled, the spinner and the texts. Typed texts stay in
 * the widgets until typed() collects them, while the active switch writes to the state at once. A
 * save clears the old server errors, runs the checks, sends the texts and then acts on how the
 * save ended.
 */
#include "screens/purchasing/supplier_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/purchasing/supplier_provider.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"
#include "widgets/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

// The constructor reads the row at the position of the key it is building, so a key added to
// fieldKeys() needs its row here at the same place.
struct SupplierFieldLook
{
    QString label;
    QString icon;
    Qt::InputMethodHints hints;
};

// By SupplierFormState::fieldKeys().
const SupplierFieldLook kSupplierFields[] = {
    { QStringLiteral("ชื่อซัพพลายเออร์ *"), QStringLiteral("business"), Qt::ImhNone },
    { QStringLiteral("ผู้ติดต่อ"), QStringLiteral("person"), Qt::ImhNone },
    { QStringLiteral("เบอร์โทร"), QStringLiteral("phone"), Qt::ImhDialableCharactersOnly },
    { QStringLiteral("อีเมล"), QStringLiteral("email"), Qt::ImhEmailCharactersOnly },
    { QStringLiteral("ที่อยู่"), QStringLiteral("location_on"), Qt::ImhNone },
    { QStringLiteral("เลขประจำตัวผู้เสียภาษี"), QStringLiteral("receipt_long"), Qt::ImhNone },
    { QStringLiteral("เงื่อนไขการชำระเงิน"), QStringLiteral("payments"), Qt::ImhNone },
    { QStringLiteral("วงเงินเครดิต"), QStringLiteral("account_balance_wallet"), Qt::ImhFormattedNumbersOnly },
};
// Place of "address" in the key list and in the tables read along with it. That entry gets a
// multi-line edit instead of a FormField, so the number has to move when the key does.
constexpr int kAddressIndex = 4;

} // namespace

// The supplier is moved into m_state before the body runs; the body therefore reads it back from
// the state and not from the parameter.
SupplierFormScreen::SupplierFormScreen(core::AppScope &scope, std::optional<Supplier> supplier, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<SupplierProvider>(), std::move(supplier))
{
    setObjectName(QStringLiteral("SupplierFormScreen"));
    PageScaffold *scaffold = PageScaffold::fill(
        this, m_state.isEditing() ? QStringLiteral("แก้ไขซัพพลายเออร์") : QStringLiteral("เพิ่มซัพพลายเออร์ใหม่"));
    m_spinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 20, this);
    m_spinner->setObjectName(QStringLiteral("supplierSavingSpinner"));
    scaffold->addActionWidget(m_spinner);

    const PageScaffold::Column page = scaffold->addScrollingColumn(1);
    auto *card = new QFrame(page.content);
    QVBoxLayout *column = cardkit::column(card, AppTheme::kGapMedium);
    AppTheme::setVariant(card, QStringLiteral("card"));
    // These texts are matched to the keys by position alone, so their order has to be that of
    // fieldKeys(): 0 is the name, 4 the address, 7 the credit limit.
    const SupplierFormState::Fields initial = SupplierFormState::initialFields(m_state.supplier());
    const QString texts[] = { initial.name, initial.contactPerson, initial.phone, initial.email, initial.address,
        initial.taxId, initial.paymentTerms, initial.creditLimit };
    const QStringList &keys = SupplierFormState::fieldKeys();
    for (int i = 0; i < keys.size(); ++i) {
        const SupplierFieldLook &look = kSupplierFields[i];
        if (i == kAddressIndex) {
            // The null keeps positions in m_fields equal to those in fieldKeys(). Without it
            // field("tax_id") would look at 5 and get the payment terms.
            m_fields.append(nullptr);
            column->addWidget(detailkit::plain(look.label, QStringLiteral("fieldLabel"), card));
            m_address = new QPlainTextEdit(card);
            m_address->setObjectName(QStringLiteral("supplierAddressEdit"));
            m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 3 + 2 * AppTheme::kGapMedium);
            // Set before textChanged is connected, so filling in the stored address does not count
            // as an edit.
            m_address->setPlainText(texts[i]);
            column->addWidget(m_address);
            m_addressError = detailkit::plain(QString(), QStringLiteral("error"), card);
            m_addressError->setObjectName(QStringLiteral("supplierAddressError"));
            m_addressError->hide();
            column->addWidget(m_addressError);
            // The address is no FormField and has no bound server errors, so an edit has to drop
            // the server's message here: from the state, from the label and from the red look.
            connect(m_address, &QPlainTextEdit::textChanged, this, [this] {
                m_state.fieldErrors().remove(QStringLiteral("address"));
                m_addressError->hide();
                AppTheme::setError(m_address, false);
            });
            continue;
        }
        auto *field = new FormField(FormField::Kind::Text, look.label, card);
        field->setObjectName(QStringLiteral("supplierField_") + keys.at(i));
        field->setIcon(look.icon);
        field->lineEdit()->setInputMethodHints(look.hints);
        field->setText(texts[i]);
        // The field gets a pointer to the state's errors and its own key, so messages that arrive
        // with a later save are found without binding again.
        field->bindServerErrors(&m_state.fieldErrors(), keys.at(i));
        m_fields.append(field);
        column->addWidget(field);
    }
    // Only the name and the credit limit get a rule here. field() is used without a null test, so
    // both keys have to be in fieldKeys() as one-line fields.
    field(QStringLiteral("name"))->setRule([](const QString &v) { return SupplierFormState::nameError(v); });
    FormField *limit = field(QStringLiteral("credit_limit"));
    limit->setAffixes(QStringLiteral("฿ "), QString());
    limit->setRule([](const QString &v) { return SupplierFormState::creditLimitError(v); });
    page.layout->addWidget(card);

    auto *activeCard = new QFrame(page.content);
    AppTheme::setVariant(activeCard, QStringLiteral("card"));
    auto *activeRow = new QHBoxLayout(activeCard);
    activeRow->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGapLarge, AppTheme::kGapMedium);
    m_activeIcon = new QLabel(activeCard);
    activeRow->addWidget(m_activeIcon);
    auto *activeTexts = new QVBoxLayout;
    activeTexts->addWidget(detailkit::plain(QStringLiteral("สถานะการใช้งาน"), QStringLiteral("strong"), activeCard));
    m_activeText = detailkit::plain(QString(), QString(), activeCard);
    m_activeText->setObjectName(QStringLiteral("supplierActiveText"));
    activeTexts->addWidget(m_activeText);
    activeRow->addLayout(activeTexts, 1);
    m_active = new ToggleSwitch(activeCard);
    m_active->setObjectName(QStringLiteral("supplierActiveSwitch"));
    // Set before the connection below, so the starting value is not written back to the state.
    m_active->setChecked(m_state.isActive());
    connect(m_active, &ToggleSwitch::toggled, this, [this](bool on) { m_state.setActive(on); });
    activeRow->addWidget(m_active);
    page.layout->addWidget(activeCard);

    m_save = new QPushButton(page.content);
    m_save->setObjectName(QStringLiteral("supplierSaveButton"));
    m_save->setFixedHeight(AppTheme::kProminentButtonHeight);
    connect(m_save, &QPushButton::clicked, this, [this] { run(saveSupplier()); });
    page.layout->addWidget(m_save);
    page.layout->addStretch(1);

    // The first refresh() is needed because the save button, the active text and its icon were
    // made without content above.
    connect(&m_state, &SupplierFormState::changed, this, &SupplierFormScreen::refresh);
    refresh();
}

SupplierFormScreen::~SupplierFormScreen() = default;

// A signal handler cannot await, so the task is handed over to run on its own.
void SupplierFormScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), QStringLiteral("SupplierFormScreen"));
}

// Goes from the key to its position and from there to the widget. The result is null for an
// unknown key and for "address", whose place holds null.
FormField *SupplierFormScreen::field(const QString &key) const
{
    const qsizetype index = SupplierFormState::fieldKeys().indexOf(key);
    return index < 0 ? nullptr : m_fields.value(index);
}

SupplierFormState::Fields SupplierFormScreen::typed() const
{
    // The lookup is used without a null test, so a key passed here has to name a one-line field.
    // The address is read from its own edit, and the list below is in the order of the struct's
    // members.
    const auto text = [this](const char *key) { return field(QLatin1String(key))->value(); };
    return SupplierFormState::Fields { text("name"), text("contact_person"), text("phone"), text("email"),
        m_address->toPlainText(), text("tax_id"), text("payment_terms"), text("credit_limit") };
}

// Used twice in a save: before sending, when the server errors are cleared and the result decides,
// and after a refusal, when it brings the new messages under the fields.
bool SupplierFormScreen::showChecks()
{
    bool ok = true;
    // validate() stands before "&& ok" so that it runs for each field even after one failed; the
    // other way round the user would see the first mistake only.
    for (FormField *each : std::as_const(m_fields))
        if (each)
            ok = each->validate() && ok;
    // The address has no check of its own, so its message is shown but does not change the result.
    const std::optional<QString> address = m_state.fieldErrors().first(QStringLiteral("address"));
    m_addressError->setText(address.value_or(QString()));
    m_addressError->setVisible(address.has_value());
    AppTheme::setError(m_address, address.has_value());
    return ok;
}

void SupplierFormScreen::refresh()
{
    const bool saving = m_state.isSaving();
    // A new supplier whose save was not answered is sent again as it was: its fields stay as they are.
    const bool locked = saving || m_state.isLocked();
    for (FormField *field : std::as_const(m_fields))
        if (field)
            field->setEnabled(!locked);
    m_address->setEnabled(!locked);
    m_active->setEnabled(!locked);
    m_spinner->setVisible(saving);
    // Goes by saving and not by locked: after an unanswered save the fields are off, but the
    // button works so that the same supplier can be sent again.
    m_save->setEnabled(!saving);
    m_save->setText(saving        ? QStringLiteral("กำลังบันทึก...")
            : m_state.isEditing() ? QStringLiteral("บันทึกการแก้ไข")
                                  : QStringLiteral("บันทึก"));
    const bool active = m_state.isActive();
    m_activeIcon->setPixmap(CustomIcons::materialIcon(QStringLiteral("power_settings_new"), AppTheme::kBarIconSize,
        QColor(active ? AppTheme::kSuccess : AppTheme::kDanger)));
    m_activeText->setText(active ? QStringLiteral("เปิดใช้งาน") : QStringLiteral("ปิดใช้งาน"));
    AppTheme::setTextColor(m_activeText, QColor(active ? AppTheme::kSuccessText : AppTheme::kErrorText));
}

QCoro::Task<void> SupplierFormScreen::saveSupplier()
{
    using Ending = SupplierFormState::SaveEnding;
    // The button is disabled during a save, but this method is public and can be called without
    // it.
    if (m_state.isSaving())
        co_return;
    // The own checks run against the texts as typed; the server's last messages go with this save.
    m_state.fieldErrors().clear();
    // The messages are already under the fields when this returns, so no snack bar is needed.
    if (!showChecks())
        co_return;
    // The screen can be closed while the save is on its way, and m_state goes with it; nothing of
    // either may be touched before this pointer is tested.
    const QPointer<SupplierFormScreen> alive(this);
    const SupplierFormState::SaveOutcome outcome = co_await m_state.save(typed());
    if (!alive)
        co_return;
    switch (outcome.ending) {
    case Ending::saved:
        showSnack(this, outcome.message, Kind::Success);
        // The true is what SupplierListScreen::openForm() waits for to fetch its page again.
        // Without a navigator just the message is shown.
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        co_return;
    case Ending::refused:
        // The state's errors are read again here, which puts the refusal under the fields it
        // names.
        showChecks();
        showSnack(this, outcome.message, Kind::Error);
        break;
    case Ending::failed:
        showSnack(this, outcome.message, Kind::Error);
        break;
    // Ends with the messages under the fields and no snack bar.
    case Ending::invalid:
        showChecks();
        break;
    case Ending::ignored:
        break;
    }
}
