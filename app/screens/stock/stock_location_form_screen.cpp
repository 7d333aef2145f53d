/*
 * Lets the user edit one stock location and save it through StockLocationFormState, which supplies
 * the starting values, the busy flag and the server's field errors. The constructor fills the
 * fields from that state before it connects the switches and the save button. A save checks the
 * fields, starts the request, shows the busy look while it runs, and then either finishes or gives
 * the form back for another try.
 */
#include "screens/stock/stock_location_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "icons/custom_icons.h"
#include "providers/stock/stock_location_form_state.h"
#include "providers/stock/stock_location_provider.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"
#include "widgets/toggle_switch.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

StockLocationFormScreen::StockLocationFormScreen(
    core::AppScope &scope, std::optional<StockLocation> location, QWidget *parent)
    : QWidget(parent)
    , m_state(new StockLocationFormState(scope.get<StockLocationProvider>(), std::move(location), this))
{
    setObjectName(QStringLiteral("StockLocationFormScreen"));
    const bool editing = m_state->isEditing();
    const StockLocationFormState::Fields start = m_state->startFields();
    m_scaffold
        = PageScaffold::fill(this, editing ? QStringLiteral("แก้ไขสถานที่เก็บสินค้า") : QStringLiteral("เพิ่มสถานที่เก็บสินค้าใหม่"));
    m_savingSpinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 20, m_scaffold);
    m_savingSpinner->setObjectName(QStringLiteral("stockLocationSavingSpinner"));
    m_scaffold->addActionWidget(m_savingSpinner);

    const PageScaffold::Column form = m_scaffold->addScrollingColumn(1);
    QWidget *page = form.content;
    QVBoxLayout *column = form.layout;

    QFrame *heading = cardkit::card(page);
    QLabel *forName = formrows::addHeading(qobject_cast<QVBoxLayout *>(heading->layout()), heading,
        editing ? QStringLiteral("edit") : QStringLiteral("warehouse"),
        editing ? QStringLiteral("แก้ไขข้อมูลสถานที่เก็บสินค้า") : QStringLiteral("เพิ่มสถานที่เก็บสินค้าใหม่"),
        editing ? std::optional<QString>(start.name) : std::nullopt);
    // Only an existing location passes a name to the heading; a new one passes nullopt, so the
    // label may be null.
    if (forName)
        forName->setObjectName(QStringLiteral("stockLocationEditingName"));
    column->addWidget(heading);

    // The three fields are handed this pointer into the state's form, so the state has to stay
    // alive as long as they use it.
    ServerFieldErrors *errors = &m_state->form().fieldErrors();
    m_name = formrows::field(FormField::Kind::Text, QStringLiteral("ชื่อสถานที่เก็บสินค้า *"),
        QStringLiteral("stockLocationNameField"), QStringLiteral("warehouse"), QStringLiteral("อย่างน้อย 2 ตัวอักษร"),
        errors, QStringLiteral("name"), page);
    // The name is the one field given a local rule here; address and description are optional.
    m_name->setRule(&StockLocationFormState::nameError);
    m_name->setText(start.name);
    column->addWidget(m_name);
    m_address
        = formrows::field(FormField::Kind::Text, QStringLiteral("ที่อยู่"), QStringLiteral("stockLocationAddressField"),
            QStringLiteral("location_on"), QStringLiteral("ไม่บังคับ"), errors, QStringLiteral("address"), page);
    m_address->setText(start.address);
    column->addWidget(m_address);
    m_description = formrows::field(FormField::Kind::Text, QStringLiteral("คำอธิบาย"),
        QStringLiteral("stockLocationDescriptionField"), QStringLiteral("description"), QStringLiteral("ไม่บังคับ"),
        errors, QStringLiteral("description"), page);
    m_description->setText(start.description);
    column->addWidget(m_description);

    QFrame *options = cardkit::card(page);
    // Relies on the card having a QVBoxLayout; with another layout type the cast would give null.
    auto *optionsColumn = qobject_cast<QVBoxLayout *>(options->layout());
    optionsColumn->addWidget(detailkit::line(QStringLiteral("ตัวเลือก"), QStringLiteral("subtitle"), options));
    m_default = formrows::addSwitchRow(optionsColumn, options, QStringLiteral("สถานที่เก็บสินค้าหลัก"));
    m_default.text->setText(QStringLiteral("กำหนดเป็นสถานที่เก็บสินค้าหลักของระบบ"));
    m_default.toggle->setObjectName(QStringLiteral("stockLocationDefaultSwitch"));
    m_default.toggle->setChecked(start.isDefault);
    m_active = formrows::addSwitchRow(optionsColumn, options, QStringLiteral("สถานะการใช้งาน"));
    m_active.toggle->setObjectName(QStringLiteral("stockLocationActiveSwitch"));
    m_active.text->setObjectName(QStringLiteral("stockLocationActiveText"));
    m_active.toggle->setChecked(start.isActive);
    // Connected after both rows exist and have their starting values, because showSwitches reads
    // both toggles whichever one changed. The starting look therefore comes from the direct call
    // at the end of the constructor.
    connect(m_default.toggle, &ToggleSwitch::toggled, this, &StockLocationFormScreen::showSwitches);
    connect(m_active.toggle, &ToggleSwitch::toggled, this, &StockLocationFormScreen::showSwitches);
    column->addWidget(options);

    m_save = formrows::saveButton(QStringLiteral("stockLocationSaveButton"), page);
    connect(m_save, &QPushButton::clicked, this, [this] { run(_submitForm()); });
    column->addWidget(m_save);
    column->addStretch(1);
    showSwitches();
    refreshBusy();
}

StockLocationFormScreen::~StockLocationFormScreen() = default;

void StockLocationFormScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), QStringLiteral("StockLocationFormScreen"));
}

void StockLocationFormScreen::showSwitches()
{
    m_default.icon->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("star"), 28, QColor(m_default.toggle->isChecked() ? AppTheme::kPrimary : AppTheme::kTextHint)));
    formrows::showActive(m_active);
}

// Takes the busy flag from the form state instead of keeping a copy, so it has to be called after
// each point where that flag may have changed: at construction, once a save has started and after
// one that leaves the form open.
void StockLocationFormScreen::refreshBusy()
{
    const bool busy = m_state->form().isBusy();
    m_savingSpinner->setVisible(busy);
    formrows::showSaving(
        m_save, busy, m_state->isEditing() ? QStringLiteral("บันทึกการแก้ไข") : QStringLiteral("เพิ่มสถานที่เก็บสินค้า"));
}

bool StockLocationFormScreen::validateAll()
{
    // Every field is checked, so each shows its message; a kept server refusal counts.
    bool valid = true;
    // validate() stands left of && so that it runs even when valid is already false: if the name
    // fails, address and description are still checked, and the result stays false.
    for (FormField *field : { m_name, m_address, m_description })
        valid = field->validate() && valid;
    return valid;
}

QCoro::Task<void> StockLocationFormScreen::_submitForm()
{
    // The busy test comes first, so a second click during a save neither validates again nor sends
    // another request.
    if (m_state->form().isBusy() || !validateAll())
        co_return;
    const QPointer<StockLocationFormScreen> alive(this);
    StockLocationFormState::Fields fields { m_name->value(), m_address->value(), m_description->value(),
        m_default.toggle->isChecked(), m_active.toggle->isChecked() };
    // A QCoro task starts running when it is called, so save() has reached its first suspension
    // before refreshBusy reads the flag. Awaiting it in this same line would leave the spinner
    // unshown during the request.
    QCoro::Task<FormPage::RequestOutcome> saving = m_state->save(std::move(fields));
    refreshBusy();
    const FormPage::RequestOutcome outcome = co_await std::move(saving);
    // The form may have been destroyed during the request; its fields and state must not be
    // touched then.
    if (!alive)
        co_return;
    const QString done = m_state->isEditing() ? QStringLiteral("แก้ไขสถานที่เก็บสินค้าเรียบร้อยแล้ว")
                                              : QStringLiteral("เพิ่มสถานที่เก็บสินค้าเรียบร้อยแล้ว");
    // A true result ends the submit without touching the widgets again. Otherwise the form stays
    // open, and refreshBusy brings the spinner and the save button back in line with the state.
    if (formrows::tellSaveOutcome(
            this, outcome, done, QStringLiteral("เกิดข้อผิดพลาด: "), { m_name, m_address, m_description }))
        co_return;
    refreshBusy();
}
