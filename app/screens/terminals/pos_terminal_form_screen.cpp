/*
 * Edits one point-of-sale terminal, new or existing, and sends it to be saved. The state object
 * supplies the starting values, submit() checks the fields and hands a full set of values back to
 * it, and refreshBusy() copies its busy flag to the spinner and button. The chosen stock location
 * lives in m_chosen and not in the combo box, because the box is emptied and refilled whenever the
 * location provider changes. Coroutines are started through run() and test that the form still
 * exists after each wait.
 */
#include "screens/terminals/pos_terminal_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/terminals/pos_terminal_provider.h"
#include "providers/terminals/terminal_form_state.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// m_locations is passed on to m_state, so it must stay declared before it in the class. The state
// is a child of the form and is deleted with it.
POSTerminalFormScreen::POSTerminalFormScreen(
    core::AppScope &scope, std::optional<POSTerminal> terminal, QWidget *parent)
    : QWidget(parent)
    , m_locations(scope.get<StockLocationProvider>())
    , m_state(new TerminalFormState(scope.get<POSTerminalProvider>(), m_locations, std::move(terminal), this))
{
    setObjectName(QStringLiteral("POSTerminalFormScreen"));
    const bool editing = m_state->isEditing();
    const TerminalFormState::Values start = m_state->initialValues();
    // Set before the first fillLocations(), which selects the entry for this id.
    m_chosen = start.stockLocationId;
    PageScaffold *scaffold
        = PageScaffold::fill(this, editing ? QStringLiteral("แก้ไขจุดขาย") : QStringLiteral("เพิ่มจุดขายใหม่"));
    m_savingSpinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 20, scaffold);
    m_savingSpinner->setObjectName(QStringLiteral("terminalSavingSpinner"));
    scaffold->addActionWidget(m_savingSpinner);

    const PageScaffold::Column form = scaffold->addScrollingColumn(1);
    QWidget *page = form.content;
    QVBoxLayout *column = form.layout;

    QFrame *card = cardkit::card(page);
    auto *cardColumn = qobject_cast<QVBoxLayout *>(card->layout());
    // The terminal is read only when editing; a new one has none to name.
    formrows::addHeading(cardColumn, card, editing ? QStringLiteral("edit") : QStringLiteral("point_of_sale"),
        editing ? QStringLiteral("แก้ไขข้อมูลจุดขาย") : QStringLiteral("เพิ่มจุดขายใหม่"),
        editing ? std::optional<QString>(m_state->terminal()->name()) : std::nullopt);

    // The four fields share this store of server refusals. The key given to each, such as
    // "stock_location_id", ties a refusal to its field.
    ServerFieldErrors *errors = &m_state->form().fieldErrors();
    m_name = formrows::field(FormField::Kind::Text, QStringLiteral("ชื่อจุดขาย *"), QStringLiteral("terminalNameField"),
        QStringLiteral("point_of_sale"), QStringLiteral("อย่างน้อย 2 ตัวอักษร"), errors, QStringLiteral("name"), card);
    m_name->setRule(&TerminalFormState::nameError);
    m_name->setText(start.name);
    cardColumn->addWidget(m_name);
    m_description = formrows::field(FormField::Kind::Text, QStringLiteral("รายละเอียด"),
        QStringLiteral("terminalDescriptionField"), QStringLiteral("description"), QStringLiteral("ไม่บังคับ"), errors,
        QStringLiteral("description"), card);
    m_description->setText(start.description);
    cardColumn->addWidget(m_description);
    m_location = formrows::field(FormField::Kind::Choice, QStringLiteral("คลังสินค้า *"),
        QStringLiteral("terminalLocationField"), QStringLiteral("warehouse"), QStringLiteral("เลือกคลังสินค้าที่เชื่อมต่อ"),
        errors, QStringLiteral("stock_location_id"), card);
    // The rule ignores the shown text and tests m_chosen, since a location that is not in the
    // loaded list can be chosen while the box shows nothing.
    m_location->setRule([this](const QString &) { return TerminalFormState::locationError(m_chosen); });
    // The activated signal comes only from the user's own choice. The index changes made by
    // clearing and refilling the box do not send it, so they cannot overwrite m_chosen.
    connect(m_location->comboBox(), &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_location->comboBox()->itemData(index);
        m_chosen = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    cardColumn->addWidget(m_location);
    m_printer = formrows::field(FormField::Kind::Text, QStringLiteral("ชื่อเครื่องพิมพ์"),
        QStringLiteral("terminalPrinterField"), QStringLiteral("print"),
        QStringLiteral("ไม่บังคับ - ระบุชื่อเครื่องพิมพ์ที่ต้องการเชื่อมต่อ"), errors, QStringLiteral("printer_name"), card);
    m_printer->setText(start.printerName);
    cardColumn->addWidget(m_printer);
    column->addWidget(card);

    QFrame *status = cardkit::card(page);
    auto *statusColumn = qobject_cast<QVBoxLayout *>(status->layout());
    statusColumn->addWidget(detailkit::line(QStringLiteral("สถานะการใช้งาน"), QStringLiteral("subtitle"), status));
    m_active = formrows::addSwitchRow(statusColumn, status, QStringLiteral("สถานะการใช้งาน"));
    m_active.text->setObjectName(QStringLiteral("terminalActiveText"));
    m_active.toggle->setObjectName(QStringLiteral("terminalActiveSwitch"));
    m_active.toggle->setChecked(start.isActive);
    connect(m_active.toggle, &ToggleSwitch::toggled, this, [this] { formrows::showActive(m_active); });
    column->addWidget(status);

    m_save = formrows::saveButton(QStringLiteral("terminalSaveButton"), page);
    connect(m_save, &QPushButton::clicked, this, [this] { run(submit()); });
    column->addWidget(m_save);
    column->addStretch(1);

    // Connected and filled only now, as fillLocations() needs the location field. Locations the
    // provider already holds appear at once, and the load starts after the first frame.
    connect(&m_locations, &StockLocationProvider::changed, this, &POSTerminalFormScreen::fillLocations);
    fillLocations();
    formrows::showActive(m_active);
    refreshBusy();
    core::afterFrame(this, [this] { run(loadLocations()); });
}

POSTerminalFormScreen::~POSTerminalFormScreen() = default;

void POSTerminalFormScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), QStringLiteral("POSTerminalFormScreen"));
}

std::optional<qint64> POSTerminalFormScreen::chosenLocation() const
{
    return m_chosen;
}

// Rebuilds the entries and then selects m_chosen again. The last step matters even with nothing
// chosen: Qt can select the first entry added to an empty box, which would show a location nobody
// picked.
void POSTerminalFormScreen::fillLocations()
{
    QComboBox *box = m_location->comboBox();
    m_location->setBusy(m_locations.isLoading());
    box->clear();
    for (const StockLocation &location : m_locations.stockLocations())
        box->addItem(location.name, QVariant::fromValue<qint64>(location.id));
    chooseLocation(m_chosen);
}

// Stores the id and shows its entry. The search uses the same qint64 type that fillLocations()
// puts in the items; no id gives index -1, an empty box.
void POSTerminalFormScreen::chooseLocation(std::optional<qint64> id)
{
    m_chosen = id;
    QComboBox *box = m_location->comboBox();
    // A location that is not among the loaded ones stays chosen but shows no entry.
    box->setCurrentIndex(id ? box->findData(QVariant::fromValue<qint64>(*id)) : -1);
}

QCoro::Task<void> POSTerminalFormScreen::loadLocations()
{
    const QPointer<POSTerminalFormScreen> alive(this);
    const std::optional<qint64> own = co_await m_state->loadLocations();
    if (!alive)
        co_return;
    // Fills the box again when the load has ended, without relying on a change signal having come.
    fillLocations();
    // For a new terminal the returned id is not used, so a choice made while the list was loading
    // stands.
    if (m_state->isEditing())
        chooseLocation(own);
}

// Nothing here listens for changes of the busy flag, so this has to be called after each step that
// may change it, as submit() does.
void POSTerminalFormScreen::refreshBusy()
{
    const bool busy = m_state->form().isBusy();
    m_savingSpinner->setVisible(busy);
    formrows::showSaving(
        m_save, busy, m_state->isEditing() ? QStringLiteral("บันทึกการแก้ไข") : QStringLiteral("เพิ่มจุดขาย"));
}

QCoro::Task<void> POSTerminalFormScreen::submit()
{
    // A second click while a save is running does nothing.
    if (m_state->form().isBusy())
        co_return;
    // Every field is checked, so each shows its message; a kept server refusal counts.
    bool valid = true;
    // validate() stands on the left so that it runs even after a failure; with the operands
    // swapped, a bad name would keep the later fields from showing their messages.
    for (FormField *field : { m_name, m_description, m_location, m_printer })
        valid = field->validate() && valid;
    if (!valid)
        co_return;
    const QPointer<POSTerminalFormScreen> alive(this);
    // Filled by position, so the order must match the members of Values. The location comes from
    // m_chosen, not from the box.
    TerminalFormState::Values values { m_name->value(), m_description->value(), m_chosen, m_printer->value(),
        m_active.toggle->isChecked() };
    // QCoro tasks start when called, so save() has run to its first suspension before
    // refreshBusy() reads the flag. Awaiting it directly would leave the spinner hidden during the
    // request.
    QCoro::Task<FormPage::RequestOutcome> saving = m_state->save(std::move(values));
    refreshBusy();
    const FormPage::RequestOutcome outcome = co_await std::move(saving);
    if (!alive)
        co_return;
    const QString done
        = m_state->isEditing() ? QStringLiteral("แก้ไขจุดขายเรียบร้อยแล้ว") : QStringLiteral("เพิ่มจุดขายเรียบร้อยแล้ว");
    // When this returns true the method ends and the button keeps its saving look. Otherwise the
    // busy state is read again, so the user can correct the fields and retry.
    if (formrows::tellSaveOutcome(
            this, outcome, done, QStringLiteral("เกิดข้อผิดพลาด: "), { m_name, m_description, m_location, m_printer }))
        co_return;
    refreshBusy();
}
