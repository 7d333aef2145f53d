/*
 * Builds a scrolling form for one customer, keeps its widgets in step with a CustomerFormState,
 * and sends the entries off through that state. The state holds the picked birth date, the chosen
 * price list, the server's field errors and the saving flag; the other entries stay in the widgets
 * until a save collects them. Saving clears the old server errors, runs the field rules, awaits
 * the state's save, then closes the screen or shows what went wrong. Price lists arrive separately
 * through the provider's change signal. The coroutines run detached, so each holds a QPointer to
 * the screen and tests it after its wait.
 */
#include "screens/customers/customer_form_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/customers/customer_form_rules.h"
#include "providers/customers/customer_provider.h"
#include "providers/pricelists/pricelist_provider.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Handed over with each coroutine this screen starts detached: the save, the birth date picker and
// the price list load.
const QString kOwner = QStringLiteral("CustomerFormScreen");
using Kind = core::SnackBarHost::Kind;

} // namespace

// The customer moves into the state, which is a child of this widget and from then on answers
// whether the form edits or adds. The fields and their rules are built first, the stored values go
// in afterwards, and the price list load starts last.
CustomerFormScreen::CustomerFormScreen(core::AppScope &scope, std::optional<Customer> customer, QWidget *parent)
    : QWidget(parent)
    , m_pricelists(scope.get<PricelistProvider>())
    , m_state(new CustomerFormState(scope.get<CustomerProvider>(), std::move(customer), this))
{
    setObjectName(QStringLiteral("CustomerFormScreen"));
    const bool editing = _isEditing();
    const QString title = TranslationExtension::tr(
        editing ? QStringLiteral("edit_customer_title") : QStringLiteral("add_customer_title"));
    PageScaffold *scaffold = PageScaffold::fill(this, title);
    const PageScaffold::Column form = scaffold->addScrollingColumn();
    QWidget *page = form.content;
    QVBoxLayout *column = form.layout;

    auto *heading = new QFrame(page);
    AppTheme::setVariant(heading, QStringLiteral("card"));
    auto *headingRow = new QHBoxLayout(heading);
    auto *headingIcon = new QLabel(heading);
    headingIcon->setPixmap(CustomIcons::materialIcon(
        editing ? QStringLiteral("edit") : QStringLiteral("person_add"), 40, QColor(AppTheme::kPrimary)));
    headingRow->addWidget(headingIcon);
    auto *headingTexts = new QVBoxLayout;
    headingTexts->addWidget(detailkit::plain(title, QStringLiteral("strong"), heading));
    headingTexts->addWidget(
        detailkit::plain(TranslationExtension::tr(editing ? QStringLiteral("edit_customer_subtitle")
                                                          : QStringLiteral("add_customer_subtitle")),
            QStringLiteral("muted"), heading));
    headingRow->addLayout(headingTexts, 1);
    column->addWidget(heading);

    auto *card = new QFrame(page);
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *fields = new QVBoxLayout(card);
    // Captures by reference, so it must not outlive the constructor. Each call appends to the
    // card, which makes the order of calls the order on screen. The card is the field's parent and
    // owns it.
    const auto addField = [&](FormField::Kind kind, const QString &label, const QString &note, const QString &icon,
                              const QString &name) {
        auto *field = new FormField(kind, label, card);
        field->setObjectName(name);
        field->setNote(note);
        field->setIcon(icon);
        fields->addWidget(field);
        return field;
    };
    m_name = addField(FormField::Kind::Text, TranslationExtension::tr(QStringLiteral("name_required_field")),
        TranslationExtension::tr(QStringLiteral("customer_name_helper")), QStringLiteral("person"),
        QStringLiteral("customerNameField"));
    // Name and phone hand the state's error set to the field itself, under the server's key.
    // E-mail and tax id read the same set from inside their rule instead.
    m_name->bindServerErrors(&m_state->fieldErrors(), QStringLiteral("name"));
    m_name->setRule(customerform::checkName);
    m_phone = addField(FormField::Kind::Text, TranslationExtension::tr(QStringLiteral("phone_required_field")),
        TranslationExtension::tr(QStringLiteral("phone_helper")), QStringLiteral("phone"),
        QStringLiteral("customerPhoneField"));
    m_phone->bindServerErrors(&m_state->fieldErrors(), QStringLiteral("phone"));
    m_phone->setRule(customerform::checkPhone);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The e-mail and tax id show the server's message until the next save, after their own rule.
    const auto ownThenServer = [this](FormField::Rule own, QString key) {
        // The error set is read each time the rule runs, not when it is built. An address that
        // fails checkEmail gives that message; one that passes but was refused by the server gives
        // the server's message, and keeps failing validation until the set is cleared.
        return [this, own = std::move(own), key = std::move(key)](const QString &value) -> std::optional<QString> {
            if (std::optional<QString> message = own(value))
                return message;
            return m_state->fieldErrors().first(key);
        };
    };
    m_email = addField(FormField::Kind::Text, TranslationExtension::tr(QStringLiteral("email_label")),
        QStringLiteral("อีเมลสำหรับติดต่อ (ไม่บังคับ)"), QStringLiteral("email"), QStringLiteral("customerEmailField"));
    m_email->setRule(ownThenServer(customerform::checkEmail, QStringLiteral("email")));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_taxId = addField(FormField::Kind::Text, QStringLiteral("เลขผู้เสียภาษี"),
        QStringLiteral("เลขประจำตัวผู้เสียภาษี 13 หลัก (ไม่บังคับ)"), QStringLiteral("badge"),
        QStringLiteral("customerTaxIdField"));
    m_taxId->setRule(ownThenServer(customerform::checkTaxId, QStringLiteral("tax_id")));
    // QLineEdit cuts longer text at 13 characters, whether typed or set by code. The input hint
    // below merely suggests a keyboard, so checking the characters is left to the rule.
    m_taxId->lineEdit()->setMaxLength(13);
    m_taxId->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pricelist = addField(FormField::Kind::Choice, TranslationExtension::tr(QStringLiteral("customer_pricelist")),
        QString(), QStringLiteral("local_offer"), QStringLiteral("customerPricelistField"));
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex, so filling
    // the box in rebuildPricelists does not write back to the state.
    connect(m_pricelist->comboBox(), &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_pricelist->comboBox()->itemData(index);
        // The default pricing entry is added without item data, so its QVariant is invalid and
        // becomes nullopt, meaning no price list. The other entries carry their list's id.
        m_state->setPricelistId(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    fields->addWidget(detailkit::plain(
        TranslationExtension::tr(QStringLiteral("address_label")), QStringLiteral("fieldLabel"), card));
    m_address = new QPlainTextEdit(card);
    m_address->setObjectName(QStringLiteral("customerAddressEdit"));
    // Room for three lines of the current font plus a gap above and below; longer addresses scroll
    // inside the box.
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 3 + 2 * AppTheme::kGapMedium);
    fields->addWidget(m_address);
    fields->addWidget(detailkit::plain(QStringLiteral("ที่อยู่สำหรับจัดส่ง (ไม่บังคับ)"), QStringLiteral("caption"), card));
    // The address is a bare QPlainTextEdit rather than a FormField, so it needs its own error
    // label, which validateAll fills and shows.
    m_addressError = detailkit::plain(QString(), QStringLiteral("error"), card);
    m_addressError->setObjectName(QStringLiteral("customerAddressError"));
    m_addressError->hide();
    fields->addWidget(m_addressError);
    fields->addWidget(detailkit::plain(
        TranslationExtension::tr(QStringLiteral("birthday_label")), QStringLiteral("fieldLabel"), card));
    m_birthDate = new QLineEdit(card);
    m_birthDate->setObjectName(QStringLiteral("customerBirthDateEdit"));
    // Read-only because the text is just a display of the state's date. It changes through the
    // picker, so no typed date ever has to be parsed.
    m_birthDate->setReadOnly(true);
    m_birthDate->setCursor(Qt::PointingHandCursor);
    m_birthDate->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("cake"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    // QLineEdit has no clicked signal; eventFilter watches the mouse release and opens the picker.
    m_birthDate->installEventFilter(this);
    fields->addWidget(m_birthDate);
    fields->addWidget(detailkit::plain(QStringLiteral("วันเกิดของลูกค้า (ไม่บังคับ)"), QStringLiteral("caption"), card));

    auto *creditHeading = detailkit::plain(QStringLiteral("การจัดการเครดิต"), QStringLiteral("strong"), card);
    fields->addSpacing(AppTheme::kGap);
    fields->addWidget(creditHeading);
    auto *rule = new QFrame(card);
    rule->setFixedHeight(1);
    AppTheme::setVariant(rule, QStringLiteral("divider"));
    fields->addWidget(rule);
    // A credit field: a number checked by `rule`, its unit as the placeholder.
    const auto addCreditField = [&](const QString &label, const QString &note, const QString &icon, const QString &name,
                                    FormField::Rule rule, const QString &unit, Qt::InputMethodHints hints) {
        FormField *field = addField(FormField::Kind::Text, label, note, icon, name);
        field->setRule(std::move(rule));
        field->lineEdit()->setPlaceholderText(unit);
        field->lineEdit()->setInputMethodHints(hints);
        return field;
    };
    m_maxDebt = addCreditField(QStringLiteral("วงเงินเครดิตสูงสุด"), QStringLiteral("ยอดหนี้สูงสุดที่อนุญาตให้มีได้ (ไม่บังคับ)"),
        QStringLiteral("account_balance_wallet"), QStringLiteral("customerMaxDebtField"), customerform::checkMaxDebt,
        QStringLiteral("฿"), Qt::ImhFormattedNumbersOnly);
    m_paymentTerm = addCreditField(QStringLiteral("ระยะเวลาค้างชำระ (วัน)"),
        QStringLiteral("จำนวนวันที่ลูกค้าสามารถค้างชำระได้ (เช่น 30, 60, 90)"), QStringLiteral("timer"),
        QStringLiteral("customerPaymentTermField"), customerform::checkPaymentTerm, QStringLiteral("วัน"),
        Qt::ImhDigitsOnly);
    column->addWidget(card);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(TranslationExtension::tr(QStringLiteral("cancel")), page);
    m_cancel->setObjectName(QStringLiteral("customerFormCancel"));
    AppTheme::setVariant(m_cancel, QStringLiteral("secondary"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop();
    });
    buttons->addWidget(m_cancel, 1);
    // Created without a caption; refreshBusy sets it at the end of the constructor and again
    // around each save.
    m_save = new QPushButton(page);
    m_save->setObjectName(QStringLiteral("customerFormSave"));
    connect(m_save, &QPushButton::clicked, this, [this] { core::runDetached(_saveCustomer(), kOwner); });
    buttons->addWidget(m_save, 1);
    column->addLayout(buttons);

    // The points panel needs an existing customer, since m_state->customer() is dereferenced
    // below. It is display only: _saveCustomer reads nothing back from it.
    if (editing) {
        auto *points = new QFrame(page);
        AppTheme::setVariant(points, QStringLiteral("panel"), QStringLiteral("warning"));
        auto *pointsColumn = new QVBoxLayout(points);
        auto *pointsTitle = new QHBoxLayout;
        auto *star = new QLabel(points);
        star->setPixmap(
            CustomIcons::materialIcon(QStringLiteral("star"), AppTheme::kIconSize, QColor(AppTheme::kAccentOrange)));
        pointsTitle->addWidget(star);
        pointsTitle->addWidget(detailkit::plain(TranslationExtension::tr(QStringLiteral("current_points")),
                                   QStringLiteral("strong"), points),
            1);
        pointsColumn->addLayout(pointsTitle);
        auto *value
            = detailkit::plain(numfmt::formatFixed(m_state->customer()->totalPoints, 2) + QStringLiteral(" แต้ม"),
                QStringLiteral("warningStrong"), points);
        value->setObjectName(QStringLiteral("customerFormPoints"));
        pointsColumn->addWidget(value);
        auto *note = detailkit::plain(
            TranslationExtension::tr(QStringLiteral("points_auto_update")), QStringLiteral("caption"), points);
        note->setAlignment(Qt::AlignCenter);
        pointsColumn->addWidget(note);
        column->addWidget(points);
    }
    column->addStretch(1);

    if (editing) {
        // Fills the text entries from the stored record. The birth date comes from the state
        // instead, and the price list is selected in rebuildPricelists once the lists are there.
        const customerform::Entries entries = customerform::entriesOf(*m_state->customer());
        m_name->setText(entries.name);
        m_phone->setText(entries.phone);
        m_email->setText(entries.email);
        m_taxId->setText(entries.taxId);
        m_address->setPlainText(entries.address);
        if (m_state->selectedBirthDate())
            m_birthDate->setText(customerform::formatDate(*m_state->selectedBirthDate()));
        m_maxDebt->setText(entries.maxDebt);
        m_paymentTerm->setText(entries.paymentTerm);
    }
    // Typing hides the address message at once; the address is not checked again until the next
    // validateAll.
    connect(m_address, &QPlainTextEdit::textChanged, this, [this] { m_addressError->hide(); });
    connect(&m_pricelists, &core::ChangeNotifier::changed, this, &CustomerFormScreen::rebuildPricelists);
    rebuildPricelists();
    refreshBusy();
    // A constructor cannot await, so the load is started detached after the frame. Its result
    // comes back through the provider's changed signal, connected above, and not through this
    // call.
    core::afterFrame(this, [this] { core::runDetached(m_pricelists.loadPricelists(), kOwner); });
}

CustomerFormScreen::~CustomerFormScreen() = default;

bool CustomerFormScreen::eventFilter(QObject *watched, QEvent *event)
{
    // While a save runs the release goes on to the base class, so the birth date cannot change
    // under it. Returning true otherwise keeps the release from reaching the line edit.
    if (watched == m_birthDate && event->type() == QEvent::MouseButtonRelease && !m_state->isSaving()) {
        core::runDetached(_selectBirthDate(), kOwner);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Runs on each change of the provider. Note, busy mark and enabled state are refreshed every time;
// the items are replaced just when the count below differs from the one last shown.
void CustomerFormScreen::rebuildPricelists()
{
    const bool loading = m_pricelists.isLoading();
    m_pricelist->setNote(loading ? QStringLiteral("กำลังโหลดรายการราคา...")
                                 : TranslationExtension::tr(QStringLiteral("no_pricelist_assigned")));
    m_pricelist->setBusy(loading);
    QComboBox *box = m_pricelist->comboBox();
    box->setEnabled(!loading && !m_state->isSaving());
    // Loading counts as -1, which no real list size can equal. A reload seen as loading therefore
    // empties the box, and its end refills it even with the same number of lists: 3, then -1, then
    // 3. With no lists the count is 0 and the default entry still appears.
    const qsizetype count = loading ? -1 : m_pricelists.pricelists().size();
    if (count == m_shownPricelistCount)
        return;
    m_shownPricelistCount = count;
    // Keeps the box from announcing the passing index changes while its items are cleared and
    // added again.
    const QSignalBlocker quiet(box);
    box->clear();
    if (loading)
        return;
    box->addItem(TranslationExtension::tr(QStringLiteral("default_pricing")));
    for (const Pricelist &list : m_pricelists.pricelists()) {
        box->addItem(list.name, list.id);
        // The entry just added is the last one, hence count() - 1. With default pricing at index 0
        // and lists 4 and 7 behind it, a selected id of 7 matches when the box holds three items
        // and gives index 2. Without a match the default entry stays current.
        if (m_state->selectedPricelistId() && list.id == *m_state->selectedPricelistId())
            box->setCurrentIndex(box->count() - 1);
    }
}

// Reads the saving flag at the moment of the call and is not connected to any signal here, so it
// has to be called after each change of that flag.
void CustomerFormScreen::refreshBusy()
{
    const bool saving = m_state->isSaving();
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("กำลังบันทึก...")
            : _isEditing() ? TranslationExtension::tr(QStringLiteral("save_changes"))
                           : TranslationExtension::tr(QStringLiteral("add_customer_button")));
}

bool CustomerFormScreen::validateAll()
{
    bool ok = true;
    // validate() stands to the left of && so that it runs for every field even after one has
    // failed; swapped, the fields after the first failure would not show their messages.
    for (FormField *field : { m_name, m_phone, m_email, m_taxId, m_maxDebt, m_paymentTerm })
        ok = field->validate() && ok;
    const std::optional<QString> address = customerform::checkAddress(m_address->toPlainText());
    m_addressError->setText(address.value_or(QString()));
    m_addressError->setVisible(address.has_value());
    return ok && !address;
}

QCoro::Task<void> CustomerFormScreen::_selectBirthDate()
{
    const QPointer<CustomerFormScreen> alive(this);
    const QDate today = core::Clock::today();
    // Opens on the date already chosen, else 9125 days back, which is 25 × 365 and so about a week
    // short of 25 years. The range ends today, so a future birth date cannot be picked.
    auto *dialog = new CalendarDialog(
        m_state->selectedBirthDate().value_or(today.addDays(-9125)), QDate(1900, 1, 1), today, this);
    dialog->setObjectName(QStringLiteral("customerBirthDatePicker"));
    dialog->setWindowTitle(TranslationExtension::tr(QStringLiteral("select_birthday")));
    dialog->column()->insertWidget(0,
        detailkit::plain(TranslationExtension::tr(QStringLiteral("select_birthday")), QStringLiteral("title"), dialog));
    dialog->calendar()->setObjectName(QStringLiteral("customerBirthDateCalendar"));
    dialog->cancelButton()->setText(TranslationExtension::tr(QStringLiteral("cancel")));
    dialog->cancelButton()->setObjectName(QStringLiteral("customerBirthDateCancel"));
    dialog->okButton()->setText(TranslationExtension::tr(QStringLiteral("ok_button")));
    dialog->okButton()->setObjectName(QStringLiteral("customerBirthDateOk"));
    const std::optional<QDate> picked = co_await core::askDialog(dialog);
    // The screen may have been destroyed while the dialog was open, so alive is tested before any
    // member is used. An empty answer leaves the date as it was.
    if (!alive || !picked)
        co_return;
    const QDate date = *picked;
    // Picking the same date again leaves the state untouched. An empty optional never equals a
    // date, so a first pick passes.
    if (m_state->selectedBirthDate() == date)
        co_return;
    m_state->setBirthDate(date);
    m_birthDate->setText(customerform::formatDate(date));
}

QCoro::Task<void> CustomerFormScreen::_saveCustomer()
{
    // Stops a second save from starting while one is under way, in addition to the disabled
    // button.
    if (m_state->isSaving())
        co_return;
    const QPointer<CustomerFormScreen> alive(this);
    // Must come before validateAll: the e-mail and tax id rules return the server's last message
    // while it is in the set, so a corrected entry would still fail and could not be sent.
    m_state->fieldErrors().clear();
    if (!validateAll())
        co_return;
    // Birth date and price list are not collected here because the state already holds them.
    customerform::Entries entries;
    entries.name = m_name->value();
    entries.phone = m_phone->value();
    entries.email = m_email->value();
    entries.taxId = m_taxId->value();
    entries.address = m_address->toPlainText();
    entries.maxDebt = m_maxDebt->value();
    entries.paymentTerm = m_paymentTerm->value();
    // A QCoro task starts running when called and returns at its first suspension. Keeping it in a
    // variable lets refreshBusy show the saving state before the wait; awaiting it directly would
    // leave the buttons as they were until the end.
    QCoro::Task<CustomerFormState::SaveOutcome> saving = m_state->save(std::move(entries));
    refreshBusy();
    const CustomerFormState::SaveOutcome outcome = co_await std::move(saving);
    // The coroutine can outlast the screen, so no member may be touched before this test.
    if (!alive)
        co_return;
    using Ending = CustomerFormState::Ending;
    switch (outcome.ending) {
    case Ending::saved:
        // The message is shown while this screen is still in place, then the pop hands true to the
        // opener; cancelling pops without a value.
        core::showSnack(this, outcome.message, Kind::Success);
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        co_return;
    case Ending::notCleared:
        core::showSnack(this, outcome.message, Kind::Error);
        break;
    case Ending::refused:
        // Runs the rules again so that server messages now in the error set appear under e-mail
        // and tax id, whose rules look there.
        validateAll();
        core::showSnack(this, outcome.message, Kind::Warning);
        break;
    case Ending::failed:
        // A failure may come without text; then no empty snack bar is shown and the form simply
        // becomes usable again.
        if (!outcome.message.isEmpty())
            core::showSnack(this, outcome.message, Kind::Error);
        break;
    }
    // Reached by the endings that keep the form open, so the entries can be corrected and saved
    // again.
    refreshBusy();
}
