/*
 * Builds the page that creates or edits one payment method and sends its values to the provider.
 * The constructor fills the name, order and active switch from the given method, or with defaults,
 * and binds both text fields to one shared set of server errors. The button runs save(), which
 * checks the fields, awaits the provider and then either reloads the cart's methods and pops the
 * page, or shows the failure and unlocks the button for another try. Whether a method was given
 * decides between creating and updating throughout.
 */
#include "screens/settings/payment_method_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/payment_method_provider.h"
#include "screens/users/user_display.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/form_field.h"
#include "widgets/form_rows.h"
#include "widgets/page_scaffold.h"
#include "widgets/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {
constexpr int kNameMax = 255;

// Reads the whole text as an int: "12" gives 12 and "-3" gives -3, while "12a", an empty text or a
// number past the int range such as "3000000000" gives nothing.
std::optional<int> paymentMethodWholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

PaymentMethodFormScreen::PaymentMethodFormScreen(
    core::AppScope &scope, std::optional<PaymentMethod> method, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_provider(scope.get<PaymentMethodProvider>())
    , m_method(std::move(method))
{
    setObjectName(QStringLiteral("PaymentMethodFormScreen"));
    auto *scaffold = PageScaffold::fill(
        this, m_method ? QStringLiteral("Edit Payment Method") : QStringLiteral("Add Payment Method"));
    const PageScaffold::Column form = scaffold->addScrollingColumn();
    QWidget *content = form.content;
    QVBoxLayout *column = form.layout;

    if (isSystem()) {
        auto *notice = new QFrame(content);
        notice->setObjectName(QStringLiteral("paymentMethodSystemNotice"));
        AppTheme::setVariant(notice, QStringLiteral("panel"), QStringLiteral("warning"));
        auto *row = new QHBoxLayout(notice);
        auto *icon = new QLabel(notice);
        icon->setPixmap(
            CustomIcons::materialIcon(QStringLiteral("info"), AppTheme::kIconSize, QColor(AppTheme::kWarning)));
        row->addWidget(icon);
        auto *text
            = new QLabel(QStringLiteral("This is a system payment method. Only display order can be changed."), notice);
        text->setWordWrap(true);
        AppTheme::setVariant(text, QStringLiteral("warning"));
        row->addWidget(text, 1);
        column->addWidget(notice);
    }

    m_name = new FormField(FormField::Kind::Text, QStringLiteral("Payment Method Name *"), content);
    m_name->setObjectName(QStringLiteral("paymentMethodNameField"));
    m_name->lineEdit()->setMaxLength(kNameMax);
    m_name->setText(m_method ? m_method->name : QString());
    m_name->setEnabled(!isSystem());
    m_name->bindServerErrors(&m_fieldErrors, QStringLiteral("name"));
    // Copied into a local so that the rule does not depend on the page. A system method's name
    // cannot be typed here, so its rule accepts any name and cannot block a change of order.
    const bool system = isSystem();
    m_name->setRule([system](const QString &value) { return system ? std::nullopt : nameError(value); });
    column->addWidget(m_name);
    m_counter = new QLabel(content);
    m_counter->setObjectName(QStringLiteral("paymentMethodNameCounter"));
    AppTheme::setVariant(m_counter, QStringLiteral("caption"));
    m_counter->setAlignment(Qt::AlignRight);
    auto countNow = [this] {
        m_counter->setText(QString::number(m_name->lineEdit()->text().size()) + u'/' + QString::number(kNameMax));
    };
    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, countNow);
    // The field was filled before the connection above, so the first count is written by this
    // call. It counts the raw text, spaces included, whereas nameError() counts the trimmed text.
    countNow();
    column->addWidget(m_counter);

    m_order = new FormField(FormField::Kind::Text, QStringLiteral("Display Order"), content);
    m_order->setObjectName(QStringLiteral("paymentMethodOrderField"));
    m_order->setNote(QStringLiteral("Lower numbers appear first"));
    m_order->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_order->setText(QString::number(m_method ? m_method->displayOrder : 0));
    m_order->bindServerErrors(&m_fieldErrors, QStringLiteral("display_order"));
    m_order->setRule([](const QString &value) { return orderError(value); });
    column->addWidget(m_order);

    auto *activeBox = new QFrame(content);
    AppTheme::setVariant(activeBox, QStringLiteral("card"));
    auto *activeColumn = new QVBoxLayout(activeBox);
    const formrows::SwitchRow activeRow = formrows::addSwitchRow(activeColumn, activeBox, QStringLiteral("Active"));
    activeRow.icon->hide();
    m_active = activeRow.toggle;
    m_active->setObjectName(QStringLiteral("paymentMethodActive"));
    m_active->setChecked(m_method ? m_method->isActive : true);
    m_activeNote = activeRow.text;
    connect(m_active, &ToggleSwitch::toggled, this, &PaymentMethodFormScreen::updateActiveNote);
    // The switch was set before its signal was connected, so the first note is written here, once
    // m_active and m_activeNote both exist.
    updateActiveNote();
    column->addWidget(activeBox);

    m_save = new QPushButton(content);
    m_save->setObjectName(QStringLiteral("paymentMethodSave"));
    m_save->setIcon(CustomIcons::materialIcon(
        m_method ? QStringLiteral("save") : QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_save, &QPushButton::clicked, this,
        [this] { core::runDetached(save(), QStringLiteral("PaymentMethodFormScreen")); });
    column->addWidget(m_save);
    column->addStretch(1);
    // Gives the button its first label, so it has to come after m_save is created.
    setSaving(false);
}

void PaymentMethodFormScreen::reloadCartMethods(core::AppScope &scope)
{
    core::runDetached(scope.get<CartProvider>().loadPaymentMethods(), QStringLiteral("PaymentMethodFormScreen"));
}

std::optional<QString> PaymentMethodFormScreen::nameError(const QString &name)
{
    // Lengths are taken after trimming because save() sends the trimmed name: "  a " counts as 1
    // and is refused, "  ab " counts as 2 and passes.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Payment method name is required");
    if (trimmed.size() < 2)
        return QStringLiteral("Payment method name must be at least 2 characters");
    if (trimmed.size() > kNameMax)
        return QStringLiteral("Payment method name must not exceed 255 characters");
    return std::nullopt;
}

std::optional<QString> PaymentMethodFormScreen::orderError(const QString &order)
{
    // An empty order is accepted and becomes 0 in save(); any other text has to read as an int,
    // negative numbers included.
    const QString trimmed = order.trimmed();
    if (!trimmed.isEmpty() && !paymentMethodWholeNumber(trimmed))
        return QStringLiteral("Please enter a valid number");
    return std::nullopt;
}

void PaymentMethodFormScreen::updateActiveNote()
{
    m_activeNote->setText(m_active->isChecked() ? QStringLiteral("Payment method is available for use")
                                                : QStringLiteral("Payment method is disabled"));
}

void PaymentMethodFormScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("…")
            : m_method     ? QStringLiteral("Update Payment Method")
                           : QStringLiteral("Create Payment Method"));
}

QCoro::Task<void> PaymentMethodFormScreen::save()
{
    // The disabled button already blocks a second press, but save() is public and can be called
    // directly while a request is running.
    if (m_saving)
        co_return;
    // Runs on its own line so that a bad name does not keep the order field from being checked;
    // both fields can then show their messages in one pass.
    const bool nameOk = m_name->validate();
    if (!m_order->validate() || !nameOk)
        co_return;
    m_fieldErrors.clear();
    setSaving(true);
    // The page can be closed while the request runs. The pointer turns null when the page is
    // destroyed, and no member may be touched after the await until it has been checked.
    const QPointer<PaymentMethodFormScreen> alive(this);
    const QString orderText = m_order->value().trimmed();
    const int order = orderText.isEmpty() ? 0 : paymentMethodWholeNumber(orderText).value_or(0);
    const QString name = m_name->value().trimmed();
    const bool active = m_active->isChecked();
    std::exception_ptr failure;
    try {
        // A system method is updated without a name, so the name shown in the locked field is not
        // sent back.
        if (!m_method)
            co_await m_provider.createPaymentMethod(order, active, name);
        else if (isSystem())
            co_await m_provider.updatePaymentMethod(m_method->id, active, std::nullopt, order);
        else
            co_await m_provider.updatePaymentMethod(m_method->id, active, name, order);
    } catch (...) {
        // Kept for later so that the one check of alive below covers success and failure alike.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (!failure) {
        // The host and the creating flag are fetched before the pop, since afterwards the page may
        // no longer sit under its window and should not be asked for them.
        core::SnackBarHost *host = core::SnackBarHost::of(this);
        const bool creating = !m_method;
        reloadCartMethods(m_scope);
        setSaving(false);
        if (auto *nav = core::Navigator::of(this))
            nav->pop(true);
        if (host)
            host->show(creating ? QStringLiteral("Payment method created successfully")
                                : QStringLiteral("Payment method updated successfully"),
                Kind::Success);
        co_return;
    }
    try {
        // Thrown again only to sort it by type: a validation refusal goes to the fields, anything
        // else to an error message.
        std::rethrow_exception(failure);
    } catch (const ValidationException &refusal) {
        m_fieldErrors.set(refusal.fieldErrors());
        // Validating again makes the bound fields show the errors just stored, without the user
        // typing anything.
        m_name->validate();
        m_order->validate();
    } catch (...) {
        core::showSnack(
            this, QStringLiteral("Error: ") + userdisplay::failureText(std::current_exception()), Kind::Error);
    }
    setSaving(false);
}
