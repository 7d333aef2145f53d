#include "screens/terminals/pos_terminal_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/pos_terminal_provider.h"
#include "providers/stock_location_provider.h"
#include "providers/terminal_form_state.h"
#include "screens/products/product_screen_kit.h"
#include "screens/settings/toggle_switch.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using productkit::Kind;
using productkit::showSnack;

namespace {

} // namespace

POSTerminalFormScreen::POSTerminalFormScreen(
    core::AppScope &scope, std::optional<POSTerminal> terminal, QWidget *parent)
    : QWidget(parent)
    , m_locations(scope.get<StockLocationProvider>())
    , m_state(new TerminalFormState(scope.get<POSTerminalProvider>(), m_locations, std::move(terminal), this))
{
    setObjectName(QStringLiteral("POSTerminalFormScreen"));
    const bool editing = m_state->isEditing();
    const TerminalFormState::Values start = m_state->initialValues();
    m_chosen = start.stockLocationId;
    m_scaffold = PageScaffold::fill(this, editing ? QStringLiteral("แก้ไขจุดขาย") : QStringLiteral("เพิ่มจุดขายใหม่"));
    m_savingSpinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 20, m_scaffold);
    m_savingSpinner->setObjectName(QStringLiteral("terminalSavingSpinner"));
    m_scaffold->addActionWidget(m_savingSpinner);

    const PageScaffold::Column form = m_scaffold->addScrollingColumn(1);
    QWidget *page = form.content;
    QVBoxLayout *column = form.layout;

    QFrame *card = productkit::card(page);
    auto *cardColumn = qobject_cast<QVBoxLayout *>(card->layout());
    auto *head = new QHBoxLayout;
    auto *headIcon = new QLabel(card);
    headIcon->setPixmap(CustomIcons::materialIcon(
        editing ? QStringLiteral("edit") : QStringLiteral("point_of_sale"), 32, QColor(AppTheme::kPrimary)));
    head->addWidget(headIcon);
    auto *headTexts = new QVBoxLayout;
    headTexts->addWidget(detailkit::line(
        editing ? QStringLiteral("แก้ไขข้อมูลจุดขาย") : QStringLiteral("เพิ่มจุดขายใหม่"), QStringLiteral("title"), card));
    if (editing)
        headTexts->addWidget(detailkit::line(
            QStringLiteral("แก้ไขข้อมูลสำหรับ: ") + m_state->terminal()->name(), QStringLiteral("muted"), card));
    head->addLayout(headTexts, 1);
    cardColumn->addLayout(head);

    ServerFieldErrors *errors = &m_state->form().fieldErrors();
    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อจุดขาย *"), card);
    m_name->setObjectName(QStringLiteral("terminalNameField"));
    m_name->setIcon(QStringLiteral("point_of_sale"));
    m_name->setNote(QStringLiteral("อย่างน้อย 2 ตัวอักษร"));
    m_name->bindServerErrors(errors, QStringLiteral("name"));
    m_name->setRule(&TerminalFormState::nameError);
    m_name->setText(start.name);
    cardColumn->addWidget(m_name);
    m_description = new FormField(FormField::Kind::Text, QStringLiteral("รายละเอียด"), card);
    m_description->setObjectName(QStringLiteral("terminalDescriptionField"));
    m_description->setIcon(QStringLiteral("description"));
    m_description->setNote(QStringLiteral("ไม่บังคับ"));
    m_description->bindServerErrors(errors, QStringLiteral("description"));
    m_description->setText(start.description);
    cardColumn->addWidget(m_description);
    m_location = new FormField(FormField::Kind::Choice, QStringLiteral("คลังสินค้า *"), card);
    m_location->setObjectName(QStringLiteral("terminalLocationField"));
    m_location->setIcon(QStringLiteral("warehouse"));
    m_location->setNote(QStringLiteral("เลือกคลังสินค้าที่เชื่อมต่อ"));
    m_location->bindServerErrors(errors, QStringLiteral("stock_location_id"));
    m_location->setRule([this](const QString &) { return TerminalFormState::locationError(m_chosen); });
    connect(m_location->comboBox(), &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_location->comboBox()->itemData(index);
        m_chosen = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    cardColumn->addWidget(m_location);
    m_printer = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อเครื่องพิมพ์"), card);
    m_printer->setObjectName(QStringLiteral("terminalPrinterField"));
    m_printer->setIcon(QStringLiteral("print"));
    m_printer->setNote(QStringLiteral("ไม่บังคับ - ระบุชื่อเครื่องพิมพ์ที่ต้องการเชื่อมต่อ"));
    m_printer->bindServerErrors(errors, QStringLiteral("printer_name"));
    m_printer->setText(start.printerName);
    cardColumn->addWidget(m_printer);
    column->addWidget(card);

    QFrame *status = productkit::card(page);
    auto *statusColumn = qobject_cast<QVBoxLayout *>(status->layout());
    statusColumn->addWidget(detailkit::line(QStringLiteral("สถานะการใช้งาน"), QStringLiteral("subtitle"), status));
    auto *statusRow = new QHBoxLayout;
    m_powerIcon = new QLabel(status);
    statusRow->addWidget(m_powerIcon);
    auto *statusTexts = new QVBoxLayout;
    statusTexts->addWidget(detailkit::line(QStringLiteral("สถานะการใช้งาน"), QStringLiteral("strong"), status));
    m_activeText = detailkit::line(QString(), QStringLiteral("muted"), status);
    m_activeText->setObjectName(QStringLiteral("terminalActiveText"));
    statusTexts->addWidget(m_activeText);
    statusRow->addLayout(statusTexts, 1);
    m_active = new ToggleSwitch(status);
    m_active->setObjectName(QStringLiteral("terminalActiveSwitch"));
    m_active->setChecked(start.isActive);
    connect(m_active, &ToggleSwitch::toggled, this, &POSTerminalFormScreen::showActive);
    statusRow->addWidget(m_active);
    statusColumn->addLayout(statusRow);
    column->addWidget(status);

    m_save = new QPushButton(page);
    m_save->setObjectName(QStringLiteral("terminalSaveButton"));
    m_save->setFixedHeight(AppTheme::kProminentButtonHeight);
    connect(m_save, &QPushButton::clicked, this, [this] { run(submit()); });
    column->addWidget(m_save);
    column->addStretch(1);

    connect(&m_locations, &StockLocationProvider::changed, this, &POSTerminalFormScreen::fillLocations);
    fillLocations();
    showActive();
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

void POSTerminalFormScreen::fillLocations()
{
    QComboBox *box = m_location->comboBox();
    m_location->setBusy(m_locations.isLoading());
    box->clear();
    for (const StockLocation &location : m_locations.stockLocations())
        box->addItem(location.name, QVariant::fromValue<qint64>(location.id));
    chooseLocation(m_chosen);
}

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
    fillLocations();
    if (m_state->isEditing())
        chooseLocation(own);
}

void POSTerminalFormScreen::showActive()
{
    const bool on = m_active->isChecked();
    m_activeText->setText(on ? QStringLiteral("เปิดใช้งาน") : QStringLiteral("ปิดใช้งาน"));
    AppTheme::setVariant(m_activeText, on ? QStringLiteral("success") : QStringLiteral("error"));
    m_powerIcon->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("power_settings_new"), 28, QColor(on ? AppTheme::kSuccess : AppTheme::kDanger)));
}

void POSTerminalFormScreen::refreshBusy()
{
    const bool busy = m_state->form().isBusy();
    m_savingSpinner->setVisible(busy);
    m_save->setEnabled(!busy);
    m_save->setText(busy           ? QStringLiteral("กำลังบันทึก...")
            : m_state->isEditing() ? QStringLiteral("บันทึกการแก้ไข")
                                   : QStringLiteral("เพิ่มจุดขาย"));
}

QCoro::Task<void> POSTerminalFormScreen::submit()
{
    if (m_state->form().isBusy())
        co_return;
    // Every field is checked, so each shows its message; a kept server refusal counts.
    bool valid = true;
    for (FormField *field : { m_name, m_description, m_location, m_printer })
        valid = field->validate() && valid;
    if (!valid)
        co_return;
    const QPointer<POSTerminalFormScreen> alive(this);
    TerminalFormState::Values values { m_name->value(), m_description->value(), m_chosen, m_printer->value(),
        m_active->isChecked() };
    QCoro::Task<FormPage::Outcome> saving = m_state->save(std::move(values));
    refreshBusy();
    const FormPage::Outcome outcome = co_await std::move(saving);
    if (!alive || outcome.ending == FormPage::Ending::dropped)
        co_return;
    switch (outcome.ending) {
    case FormPage::Ending::done:
        showSnack(this,
            m_state->isEditing() ? QStringLiteral("แก้ไขจุดขายเรียบร้อยแล้ว") : QStringLiteral("เพิ่มจุดขายเรียบร้อยแล้ว"),
            Kind::Success);
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        co_return;
    case FormPage::Ending::refused:
        for (FormField *field : { m_name, m_description, m_location, m_printer })
            field->validate();
        showSnack(this, outcome.message, Kind::Warning);
        break;
    case FormPage::Ending::failed:
        showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + outcome.message, Kind::Error);
        break;
    default:
        break;
    }
    refreshBusy();
}
