/*
 * Lays out the resource form and passes its contents to ResourceFormState on save. The text
 * fields, type and active flag are filled once, in the constructor, and from then on the widgets
 * hold those values; refresh() leaves them alone, so a state change does not wipe what the user
 * typed. The product works the other way: the state holds the choice, each pick is written to it
 * at once, and refresh() selects the matching row.
 */
#include "screens/bookings/resource_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "providers/bookings/resource_list_state.h"
#include "providers/products/product_provider.h"
#include "theme/app_theme.h"
#include "widgets/form_rows.h"
#include "widgets/page_scaffold.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ResourceFormScreen");

// Draws the colour sample. Text that does not parse as a colour gets the fallback, so
// half-finished input still yields a picture. The transparent fill comes first because a new
// QPixmap is uninitialised and the rounded corners leave part of it unpainted.
QPixmap swatchOf(const QString &text)
{
    QPixmap swatch(50, 50);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(AppTheme::kTextHint), 1));
    painter.setBrush(QColor::fromRgba(ResourceListState::parsedColor(text).value_or(AppTheme::kResourceFallback)));
    // The pen is 1 wide and centred on the outline, so an inset of 0.5 puts the left edge on 0 to
    // 1 and the right edge on 49 to 50, inside the pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 49, 49), 8, 8);
    return swatch;
}

} // namespace

ResourceFormScreen::ResourceFormScreen(core::AppScope &scope, std::optional<Resource> resource, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<ProductProvider>(), std::move(resource))
{
    setObjectName(QStringLiteral("ResourceFormScreen"));
    PageScaffold *scaffold = PageScaffold::fill(
        this, m_state.isEditing() ? QStringLiteral("แก้ไขทรัพยากร") : QStringLiteral("เพิ่มทรัพยากรใหม่"));
    const PageScaffold::Column column = scaffold->addScrollingColumn(1);
    QWidget *content = column.content;
    // Read back from the state because the constructor's argument was moved into it. Empty for a
    // new resource, where each field below takes its default.
    const std::optional<Resource> &held = m_state.resource();

    formrows::addLabel(column.layout, QStringLiteral("ชื่อทรัพยากร *"), content);
    m_name = new QLineEdit(held ? held->name : QString(), content);
    m_name->setObjectName(QStringLiteral("resourceNameField"));
    column.layout->addWidget(m_name);

    formrows::addLabel(column.layout, QStringLiteral("ประเภท"), content);
    m_type = new QComboBox(content);
    m_type->setObjectName(QStringLiteral("resourceTypeField"));
    for (const QString &type : { Resource::kStaff, Resource::kRoom, Resource::kEquipment })
        m_type->addItem(ResourceListState::typeLabel(type), type);
    // A new resource and one with an empty type both start as staff.
    const QString type = held && !held->resourceType.isEmpty() ? held->resourceType : Resource::kStaff;
    // A type the choices lack is kept, shown as itself.
    if (m_type->findData(type) < 0)
        m_type->addItem(type, type);
    // The known types sit at 0 to 2, so a type added above is found at 3; the lookup cannot fail
    // here.
    m_type->setCurrentIndex(m_type->findData(type));
    column.layout->addWidget(m_type);

    formrows::addLabel(column.layout, QStringLiteral("รายละเอียด"), content);
    m_description = formrows::notesBox(
        held ? held->description.value_or(QString()) : QString(), QStringLiteral("resourceDescriptionField"), content);
    column.layout->addWidget(m_description);

    formrows::addLabel(column.layout, QStringLiteral("สี (HEX)"), content);
    auto *colorRow = new QHBoxLayout;
    m_color
        = new QLineEdit(held ? held->color.value_or(QStringLiteral("#FF5733")) : QStringLiteral("#FF5733"), content);
    m_color->setObjectName(QStringLiteral("resourceColorField"));
    colorRow->addWidget(m_color, 1);
    m_swatch = new QLabel(content);
    m_swatch->setObjectName(QStringLiteral("resourceColorSwatch"));
    colorRow->addWidget(m_swatch);
    column.layout->addLayout(colorRow);
    // Fires on Enter or when the field loses focus, not on each key, so the swatch does not
    // flicker to the fallback while a code is being typed.
    connect(m_color, &QLineEdit::editingFinished, this, &ResourceFormScreen::refresh);

    formrows::addLabel(column.layout, QStringLiteral("สินค้าบริการ (Service Product)"), content);
    m_product = new QComboBox(content);
    m_product->setObjectName(QStringLiteral("resourceProductField"));
    m_product->setPlaceholderText(QStringLiteral("เลือกสินค้าที่เกี่ยวข้อง"));
    column.layout->addWidget(m_product);
    // activated is sent for the user's picks only, so the setCurrentIndex call in refresh() does
    // not write back to the state. A row without an id clears the product.
    connect(m_product, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_product->itemData(index);
        m_state.chooseProduct(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });

    formrows::addLabel(column.layout, QStringLiteral("ลำดับการแสดง"), content);
    m_order = new QLineEdit(QString::number(held ? held->displayOrder : 0), content);
    m_order->setObjectName(QStringLiteral("resourceOrderField"));
    // A hint for on-screen keyboards, not a check: other text can still be entered and reaches the
    // state as typed.
    m_order->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column.layout->addWidget(m_order);

    m_active = new QCheckBox(QStringLiteral("ใช้งาน"), content);
    m_active->setObjectName(QStringLiteral("resourceActiveField"));
    m_active->setChecked(held ? held->isActive : true);
    column.layout->addWidget(m_active);

    m_save = formrows::saveButton(QStringLiteral("resourceSaveButton"), content);
    connect(m_save, &QPushButton::clicked, this, [this] { core::runDetached(submit(), kOwner); });
    column.layout->addWidget(m_save);
    column.layout->addStretch(1);

    connect(&m_state, &ResourceFormState::changed, this, &ResourceFormScreen::refresh);
    refresh();
    // The form is shown from the held values first; the products arrive later through changed and
    // refresh().
    core::afterFrame(this, [this] { core::runDetached(m_state.loadProducts(), kOwner); });
}

ResourceFormScreen::~ResourceFormScreen() = default;

// Redraws what depends on the state or the colour text: swatch, product box and save button. It
// runs on each state change and after a colour edit.
void ResourceFormScreen::refresh()
{
    m_swatch->setPixmap(swatchOf(m_color->text()));
    const QList<ResourceFormState::Choice> choices = m_state.productChoices();
    if (m_product->count() != choices.size()) {
        m_product->clear();
        for (const ResourceFormState::Choice &choice : choices)
            m_product->addItem(choice.text, choice.productId ? QVariant(*choice.productId) : QVariant());
    }
    const std::optional<qint64> shown = m_state.shownProductId();
    // findData gives -1 for a product that is not among the rows, and max turns that into 0, the
    // same row as for no product.
    m_product->setCurrentIndex(shown ? std::max(0, m_product->findData(*shown)) : 0);
    formrows::showSaving(
        m_save, m_state.isSaving(), m_state.isEditing() ? QStringLiteral("อัปเดต") : QStringLiteral("สร้าง"));
}

// Gathers the fields before the wait, so typing during the save does not change what is sent. The
// product is absent because the state already has it.
QCoro::Task<void> ResourceFormScreen::submit()
{
    const QPointer<ResourceFormScreen> alive(this);
    // Filled by position, so the order must follow the members of Values. The type comes from the
    // item's data, as its text is a label for display.
    const ResourceFormState::Values values { m_name->text(), m_type->currentData().toString(),
        m_description->toPlainText(), m_color->text(), m_active->isChecked(), m_order->text() };
    const Outcome outcome = co_await m_state.save(values);
    if (alive)
        formrows::tellSaved(this, outcome.ok, outcome.message);
}
