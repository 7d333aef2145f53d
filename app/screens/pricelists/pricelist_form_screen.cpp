/*
 * Builds the form's widgets around a PricelistFormState and runs the save. The constructor lays
 * out the fields, fills them from the state's list if there is one, and ties the state's changed
 * signal to refreshBusy. Both save buttons start savePricelist, which checks the fields, awaits
 * the state and then shows the outcome. Typed values live only in the widgets until that call
 * hands them over, so a failed save leaves them as they were.
 */
#include "screens/pricelists/pricelist_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/pricelists/pricelist_provider.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("PricelistFormScreen");

} // namespace

// The list is moved into m_state first, so the body must not read the `pricelist` parameter again:
// it asks m_state.isEditing() and m_state.editing() instead. That one optional decides the page
// title, the starting values and the wording of the save button.
PricelistFormScreen::PricelistFormScreen(core::AppScope &scope, std::optional<Pricelist> pricelist, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<PricelistProvider>(), std::move(pricelist))
{
    setObjectName(QStringLiteral("PricelistFormScreen"));
    const bool editing = m_state.isEditing();
    PageScaffold *scaffold
        = PageScaffold::fill(this, editing ? QStringLiteral("แก้ไขรายการราคา") : QStringLiteral("สร้างรายการราคา"));
    m_barSave = scaffold->addAction(QStringLiteral("save"), QStringLiteral("บันทึก"));
    m_barSave->setObjectName(QStringLiteral("pricelistBarSave"));
    m_barSave->setText(QStringLiteral("บันทึก"));
    m_barSave->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_barSave, &QToolButton::clicked, this, [this] { run(savePricelist()); });

    QWidget *body = scaffold->body();
    QVBoxLayout *column = scaffold->bodyLayout();
    column->setSpacing(AppTheme::kGapLarge);

    QFrame *info = cardkit::titled(QStringLiteral("ข้อมูลรายการราคา"), body);
    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อรายการราคา *"), info);
    m_name->setObjectName(QStringLiteral("pricelistNameField"));
    m_name->lineEdit()->setPlaceholderText(QStringLiteral("เช่น ราคาส่ง, ราคา VIP"));
    m_name->setRule([](const QString &v) { return PricelistFormState::nameError(v); });
    info->layout()->addWidget(m_name);
    info->layout()->addWidget(detailkit::plain(QStringLiteral("คำอธิบาย"), QStringLiteral("fieldLabel"), info));
    m_description = new QPlainTextEdit(info);
    m_description->setObjectName(QStringLiteral("pricelistDescriptionField"));
    m_description->setPlaceholderText(QStringLiteral("รายละเอียดเพิ่มเติมเกี่ยวกับรายการราคานี้"));
    // Room for three lines of text plus a gap above and below. If a line took 20 pixels and the
    // gap were 8, the box would be 3 * 20 + 2 * 8 = 76 pixels high.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 2 * AppTheme::kGap);
    info->layout()->addWidget(m_description);
    // The description is a bare QPlainTextEdit, not a FormField with a rule, so its error needs a
    // label of its own. It stays hidden until validate() fills it.
    m_descriptionError = detailkit::plain(QString(), QStringLiteral("error"), info);
    m_descriptionError->setObjectName(QStringLiteral("pricelistDescriptionError"));
    m_descriptionError->hide();
    info->layout()->addWidget(m_descriptionError);
    column->addWidget(info);

    QFrame *settings = cardkit::titled(QStringLiteral("การตั้งค่า"), body);
    auto *switchRow = new QHBoxLayout;
    auto *eye = new QLabel(settings);
    switchRow->addWidget(eye);
    auto *switchTexts = new QVBoxLayout;
    switchTexts->addWidget(detailkit::plain(QStringLiteral("เปิดใช้งาน"), QString(), settings));
    switchTexts->addWidget(
        detailkit::plain(QStringLiteral("รายการราคานี้สามารถใช้งานได้"), QStringLiteral("muted"), settings));
    switchRow->addLayout(switchTexts, 1);
    m_active = new QCheckBox(settings);
    m_active->setObjectName(QStringLiteral("pricelistActiveSwitch"));
    switchRow->addWidget(m_active);
    // QLayout itself has no addLayout, hence the cast. It relies on cardkit::titled giving the
    // frame a QVBoxLayout; with another kind of layout the cast would yield null.
    qobject_cast<QVBoxLayout *>(settings->layout())->addLayout(switchRow);
    const auto showEye = [this, eye] {
        const bool on = m_active->isChecked();
        eye->setPixmap(CustomIcons::materialIcon(on ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
            AppTheme::kIconSize, QColor(on ? AppTheme::kSuccess : AppTheme::kTextHint)));
    };
    connect(m_active, &QCheckBox::toggled, this, showEye);
    column->addWidget(settings);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("ยกเลิก"), body);
    m_cancel->setObjectName(QStringLiteral("pricelistFormCancel"));
    AppTheme::setVariant(m_cancel, QStringLiteral("secondary"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop();
    });
    buttons->addWidget(m_cancel, 1);
    m_save = new QPushButton(body);
    m_save->setObjectName(QStringLiteral("pricelistFormSave"));
    connect(m_save, &QPushButton::clicked, this, [this] { run(savePricelist()); });
    buttons->addWidget(m_save, 1);
    column->addLayout(buttons);

    auto *help = new QFrame(body);
    help->setObjectName(QStringLiteral("pricelistFormHelp"));
    AppTheme::setVariant(help, QStringLiteral("panel"), QStringLiteral("info"));
    auto *helpColumn = new QVBoxLayout(help);
    helpColumn->addWidget(detailkit::plain(QStringLiteral("คำแนะนำ"), QStringLiteral("strong"), help));
    helpColumn->addWidget(
        detailkit::plain(QStringList { QStringLiteral("• รายการราคาเป็นเครื่องมือสำหรับกำหนดราคาสินค้าแบบหลายระดับ"),
                             QStringLiteral("• สามารถกำหนดให้ลูกค้าแต่ละรายใช้รายการราคาที่ต่างกันได้"),
                             QStringLiteral("• รายการราคาที่เป็นค่าเริ่มต้นจะถูกใช้เมื่อไม่ได้ระบุรายการราคาอื่น"),
                             QStringLiteral("• สามารถปิดการใช้งานรายการราคาชั่วคราวได้โดยไม่ต้องลบ") }
                             .join(QLatin1Char('\n')),
            QString(), help));
    column->addWidget(help);
    column->addStretch(1);

    if (const std::optional<Pricelist> &list = m_state.editing()) {
        m_name->setText(list->name);
        m_description->setPlainText(list->description.value_or(QString()));
        m_active->setChecked(list->isActive);
    } else {
        // A new list starts switched on, while its name and description stay empty.
        m_active->setChecked(true);
    }
    // Connecting to toggled is not enough, because setChecked emits it only when the value
    // changes. A new QCheckBox is off, so opening an inactive list changes nothing and emits
    // nothing; without this call the eye label would stay blank.
    showEye();
    connect(&m_state, &PricelistFormState::changed, this, &PricelistFormScreen::refreshBusy);
    // m_save was made without a text, so this first call also gives it one.
    refreshBusy();
}

PricelistFormScreen::~PricelistFormScreen() = default;

void PricelistFormScreen::run(QCoro::Task<void> task)
{
    // A click handler cannot await, so the task is handed over to run on its own, under this
    // screen's name.
    core::runDetached(std::move(task), kOwner);
}

// Sets the controls from m_state.isSaving() alone, so the same method locks them when a save
// starts and frees them when it ends. Cancel is locked too, which keeps that button from closing
// the page during a save.
void PricelistFormScreen::refreshBusy()
{
    const bool busy = m_state.isSaving();
    // The casts give the braced list one element type; the loop cannot deduce it from a mix of
    // widget classes.
    for (QWidget *control :
        { static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_description), static_cast<QWidget *>(m_active),
            static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_barSave) })
        control->setEnabled(!busy);
    m_barSave->setText(busy ? QStringLiteral("…") : QStringLiteral("บันทึก"));
    m_save->setText(busy          ? QStringLiteral("กำลังบันทึก...")
            : m_state.isEditing() ? QStringLiteral("บันทึกการแก้ไข")
                                  : QStringLiteral("สร้างรายการราคา"));
}

bool PricelistFormScreen::validate()
{
    // Both checks run before the results are joined. Writing them as one && expression would skip
    // the description whenever the name is wrong, and the user would see the two errors one after
    // the other instead of together.
    const bool nameOk = m_name->validate();
    const std::optional<QString> descriptionError = PricelistFormState::descriptionError(m_description->toPlainText());
    m_descriptionError->setText(descriptionError.value_or(QString()));
    m_descriptionError->setVisible(descriptionError.has_value());
    return nameOk && !descriptionError;
}

QCoro::Task<void> PricelistFormScreen::savePricelist()
{
    // A second call during a save ends here, even if it did not come from one of the disabled
    // buttons. Checking isSaving() first also leaves the error texts alone in that case.
    if (m_state.isSaving() || !validate())
        co_return;
    // The screen can be destroyed while the save is awaited; the QPointer then reads null, and
    // nothing after the await may touch `this`.
    const QPointer<PricelistFormScreen> alive(this);
    const Outcome outcome = co_await m_state.save(m_name->value(), m_description->toPlainText(), m_active->isChecked());
    // An empty message ends the method quietly, with neither a snack bar nor a pop.
    if (!alive || outcome.message.isEmpty())
        co_return;
    core::showSnack(this, outcome.message, outcome.ok ? core::SnackKind::Success : core::SnackKind::Error);
    // The true is the answer given to whoever opened the page. After a failure there is no pop, so
    // the user can correct the entries and save again.
    if (outcome.ok)
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
}
