#include "screens/stock/stock_location_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/stock_location_form_state.h"
#include "providers/stock_location_provider.h"
#include "screens/products/product_screen_kit.h"
#include "screens/settings/toggle_switch.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"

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

FormField *locationTextField(const QString &label, const QString &note, const QString &icon, const QString &name,
    ServerFieldErrors *errors, const QString &serverField, QWidget *parent)
{
    auto *field = new FormField(FormField::Kind::Text, label, parent);
    field->setObjectName(name);
    field->setIcon(icon);
    field->setNote(note);
    field->bindServerErrors(errors, serverField);
    return field;
}

// One option row of the options card: an icon, a title over a line of text, and its switch.
ToggleSwitch *optionRow(QVBoxLayout *column, QWidget *card, const QString &title, QLabel **icon, QLabel **text)
{
    auto *row = new QHBoxLayout;
    *icon = new QLabel(card);
    row->addWidget(*icon);
    auto *texts = new QVBoxLayout;
    texts->addWidget(detailkit::line(title, QStringLiteral("strong"), card));
    *text = detailkit::plain(QString(), QStringLiteral("muted"), card);
    texts->addWidget(*text);
    row->addLayout(texts, 1);
    auto *toggle = new ToggleSwitch(card);
    row->addWidget(toggle);
    column->addLayout(row);
    return toggle;
}

} // namespace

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

    QFrame *heading = productkit::card(page);
    auto *headingColumn = qobject_cast<QVBoxLayout *>(heading->layout());
    auto *head = new QHBoxLayout;
    head->addWidget(detailkit::iconLabel(
        editing ? QStringLiteral("edit") : QStringLiteral("warehouse"), 32, AppTheme::kPrimary, heading));
    auto *headTexts = new QVBoxLayout;
    headTexts->addWidget(
        detailkit::line(editing ? QStringLiteral("แก้ไขข้อมูลสถานที่เก็บสินค้า") : QStringLiteral("เพิ่มสถานที่เก็บสินค้าใหม่"),
            QStringLiteral("title"), heading));
    if (editing) {
        QLabel *forName
            = detailkit::plain(QStringLiteral("แก้ไขข้อมูลสำหรับ: ") + start.name, QStringLiteral("muted"), heading);
        forName->setObjectName(QStringLiteral("stockLocationEditingName"));
        headTexts->addWidget(forName);
    }
    head->addLayout(headTexts, 1);
    headingColumn->addLayout(head);
    column->addWidget(heading);

    ServerFieldErrors *errors = &m_state->form().fieldErrors();
    m_name = locationTextField(QStringLiteral("ชื่อสถานที่เก็บสินค้า *"), QStringLiteral("อย่างน้อย 2 ตัวอักษร"),
        QStringLiteral("warehouse"), QStringLiteral("stockLocationNameField"), errors, QStringLiteral("name"), page);
    m_name->setRule(&StockLocationFormState::nameError);
    m_name->setText(start.name);
    column->addWidget(m_name);
    m_address = locationTextField(QStringLiteral("ที่อยู่"), QStringLiteral("ไม่บังคับ"), QStringLiteral("location_on"),
        QStringLiteral("stockLocationAddressField"), errors, QStringLiteral("address"), page);
    m_address->setText(start.address);
    column->addWidget(m_address);
    m_description
        = locationTextField(QStringLiteral("คำอธิบาย"), QStringLiteral("ไม่บังคับ"), QStringLiteral("description"),
            QStringLiteral("stockLocationDescriptionField"), errors, QStringLiteral("description"), page);
    m_description->setText(start.description);
    column->addWidget(m_description);

    QFrame *options = productkit::card(page);
    auto *optionsColumn = qobject_cast<QVBoxLayout *>(options->layout());
    optionsColumn->addWidget(detailkit::line(QStringLiteral("ตัวเลือก"), QStringLiteral("subtitle"), options));
    QLabel *defaultText = nullptr;
    m_default = optionRow(optionsColumn, options, QStringLiteral("สถานที่เก็บสินค้าหลัก"), &m_defaultIcon, &defaultText);
    defaultText->setText(QStringLiteral("กำหนดเป็นสถานที่เก็บสินค้าหลักของระบบ"));
    m_default->setObjectName(QStringLiteral("stockLocationDefaultSwitch"));
    m_default->setChecked(start.isDefault);
    m_active = optionRow(optionsColumn, options, QStringLiteral("สถานะการใช้งาน"), &m_activeIcon, &m_activeText);
    m_active->setObjectName(QStringLiteral("stockLocationActiveSwitch"));
    m_activeText->setObjectName(QStringLiteral("stockLocationActiveText"));
    m_active->setChecked(start.isActive);
    connect(m_default, &ToggleSwitch::toggled, this, &StockLocationFormScreen::showSwitches);
    connect(m_active, &ToggleSwitch::toggled, this, &StockLocationFormScreen::showSwitches);
    column->addWidget(options);

    m_save = new QPushButton(page);
    m_save->setObjectName(QStringLiteral("stockLocationSaveButton"));
    m_save->setFixedHeight(AppTheme::kProminentButtonHeight);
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
    m_defaultIcon->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("star"), 28, QColor(m_default->isChecked() ? AppTheme::kPrimary : AppTheme::kTextHint)));
    const bool on = m_active->isChecked();
    m_activeText->setText(on ? QStringLiteral("เปิดใช้งาน") : QStringLiteral("ปิดใช้งาน"));
    AppTheme::setVariant(m_activeText, on ? QStringLiteral("success") : QStringLiteral("error"));
    m_activeIcon->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("power_settings_new"), 28, QColor(on ? AppTheme::kSuccess : AppTheme::kDanger)));
}

void StockLocationFormScreen::refreshBusy()
{
    const bool busy = m_state->form().isBusy();
    m_savingSpinner->setVisible(busy);
    m_save->setEnabled(!busy);
    m_save->setText(busy           ? QStringLiteral("กำลังบันทึก...")
            : m_state->isEditing() ? QStringLiteral("บันทึกการแก้ไข")
                                   : QStringLiteral("เพิ่มสถานที่เก็บสินค้า"));
}

bool StockLocationFormScreen::validateAll()
{
    // Every field is checked, so each shows its message; a kept server refusal counts.
    bool valid = true;
    for (FormField *field : { m_name, m_address, m_description })
        valid = field->validate() && valid;
    return valid;
}

QCoro::Task<void> StockLocationFormScreen::_submitForm()
{
    if (m_state->form().isBusy() || !validateAll())
        co_return;
    const QPointer<StockLocationFormScreen> alive(this);
    StockLocationFormState::Fields fields { m_name->value(), m_address->value(), m_description->value(),
        m_default->isChecked(), m_active->isChecked() };
    QCoro::Task<FormPage::Outcome> saving = m_state->save(std::move(fields));
    refreshBusy();
    const FormPage::Outcome outcome = co_await std::move(saving);
    if (!alive || outcome.ending == FormPage::Ending::dropped)
        co_return;
    switch (outcome.ending) {
    case FormPage::Ending::done:
        showSnack(this,
            m_state->isEditing() ? QStringLiteral("แก้ไขสถานที่เก็บสินค้าเรียบร้อยแล้ว")
                                 : QStringLiteral("เพิ่มสถานที่เก็บสินค้าเรียบร้อยแล้ว"),
            Kind::Success);
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        co_return;
    case FormPage::Ending::refused:
        validateAll();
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
