/*
 * Builds the form in code and keeps its widgets in step with m_state: field, dropdown and chip
 * handlers write into the state, and the attribute cards and preview button are drawn from it. The
 * cards hold no data of their own, so rebuildCards can discard and recreate them whenever a card
 * is added, removed or given an attribute, or the attribute provider signals a change. The refresh
 * functions dereference widgets made by buildForm, so that has to run first. onPreview validates
 * the state, switches the stack to its spinner page, awaits the group's creation and then awaits
 * the result of the preview screen.
 */
#include "screens/product_groups/product_group_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/product_groups/attribute_provider.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/category_provider.h"
#include "screens/product_groups/product_group_preview_screen.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

const QString kOwner = QStringLiteral("ProductGroupFormScreen");

// The two steps, the first current.
QWidget *stepIndicator(QWidget *parent)
{
    // Both steps are drawn with fixed states, since this row belongs to a screen that is itself
    // step 1; nothing updates it later. The equal stretches at either end keep the steps and the
    // line between them centred.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto step = [row](const QString &figure, const QString &label, bool current) {
        auto *box = new QWidget(row);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto *circle
            = detailkit::plain(figure, current ? QStringLiteral("stepCurrent") : QStringLiteral("stepLater"), box);
        circle->setAlignment(Qt::AlignCenter);
        circle->setFixedSize(32, 32);
        column->addWidget(circle, 0, Qt::AlignHCenter);
        column->addWidget(detailkit::plain(label,
                              current ? QStringLiteral("stepLabelCurrent") : QStringLiteral("stepLabelLater"), box),
            0, Qt::AlignHCenter);
        return box;
    };
    layout->addStretch(1);
    layout->addWidget(step(QStringLiteral("1"), QStringLiteral("ข้อมูลพื้นฐาน"), true));
    auto *line = new QFrame(row);
    line->setFrameShape(QFrame::HLine);
    line->setFixedWidth(80);
    layout->addWidget(line);
    layout->addWidget(step(QStringLiteral("2"), QStringLiteral("พรีวิวและสร้าง"), false));
    layout->addStretch(1);
    return row;
}

} // namespace

ProductGroupFormScreen::ProductGroupFormScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_attributes(scope.get<AttributeProvider>())
    , m_categories(scope.get<CategoryProvider>())
    , m_groups(scope.get<ProductGroupProvider>())
{
    setObjectName(QStringLiteral("ProductGroupFormScreen"));
    auto *scaffold = PageScaffold::fill(this, QStringLiteral("สร้างกลุ่มสินค้าใหม่"));
    m_pages = new QStackedWidget(scaffold->body());
    scaffold->bodyLayout()->addWidget(m_pages);
    // The order of the addWidget calls fixes the page numbers onPreview relies on: the form is
    // page 0, the spinner page 1. buildForm uses m_pages as a parent, so the stack has to exist
    // before this call.
    m_pages->addWidget(buildForm());
    auto *spinner = new BusyIndicator(QColor(AppTheme::kPrimary), 40, m_pages);
    spinner->setObjectName(QStringLiteral("groupFormSpinner"));
    m_pages->addWidget(spinner);

    connect(&m_attributes, &core::ChangeNotifier::changed, this, [this] { rebuildCards(); });
    connect(&m_categories, &core::ChangeNotifier::changed, this, [this] { refreshCategories(); });
    // Fills the form from what the providers already hold, so entries loaded earlier show without
    // waiting for loadData. Later changes arrive through the two connections above.
    refreshCategories();
    rebuildCards();
    core::afterFrame(this, [this] { core::runDetached(loadData(), kOwner); });
}

QWidget *ProductGroupFormScreen::buildForm()
{
    const PageScaffold::Column formColumn = PageScaffold::scrollingColumn(m_pages);
    QScrollArea *scroll = formColumn.scroll;
    QWidget *content = formColumn.content;
    QVBoxLayout *body = formColumn.layout;
    body->addWidget(stepIndicator(content));
    body->addWidget(detailkit::plain(QStringLiteral("ข้อมูลทั่วไป"), QStringLiteral("sectionTitle"), content));

    QFrame *general = cardkit::card(content);
    // The cast gives null if the card's layout is not a QVBoxLayout, and the addWidget calls below
    // would then crash. buildCard and rebuildCards depend on the same layout type.
    auto *generalLayout = qobject_cast<QVBoxLayout *>(general->layout());
    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อกลุ่มสินค้า *"), general);
    m_name->setObjectName(QStringLiteral("groupNameField"));
    m_name->lineEdit()->setPlaceholderText(QStringLiteral("เช่น เสื้อยืดคอกลม"));
    m_description = new FormField(FormField::Kind::Text, QStringLiteral("คำอธิบาย (ไม่จำเป็น)"), general);
    m_description->setObjectName(QStringLiteral("groupDescriptionField"));
    m_description->lineEdit()->setPlaceholderText(QStringLiteral("รายละเอียดเพิ่มเติม"));
    m_category = new FormField(FormField::Kind::Choice, QStringLiteral("หมวดหมู่ *"), general);
    m_category->setObjectName(QStringLiteral("groupCategoryField"));
    m_price = new FormField(FormField::Kind::Text, QStringLiteral("ราคาพื้นฐาน *"), general);
    m_price->setObjectName(QStringLiteral("groupPriceField"));
    m_price->lineEdit()->setPlaceholderText(QStringLiteral("0.00"));
    m_price->setAffixes(QString(), QStringLiteral("บาท"));
    // The starting price comes from the state, so field and state agree before the first edit. It
    // is set before the handlers are connected: they call refreshPreviewButton, which dereferences
    // m_preview, and that button is created only further down.
    m_price->setText(m_state.basePriceText);
    for (FormField *field : { m_name, m_description, m_category, m_price })
        generalLayout->addWidget(field);
    connect(m_name, &FormField::edited, this, [this] {
        m_state.name = m_name->value();
        refreshPreviewButton();
    });
    connect(m_description, &FormField::edited, this, [this] { m_state.description = m_description->value(); });
    connect(m_price, &FormField::edited, this, [this] {
        m_state.basePriceText = m_price->value();
        refreshPreviewButton();
    });
    // The placeholder item carries an invalid QVariant and becomes nullopt, meaning no category.
    // Validity is tested rather than the number, so an item with id 7 gives 7 and even an id of 0
    // would count as a choice.
    connect(m_category, &FormField::edited, this, [this] {
        const QVariant id = m_category->comboBox()->currentData();
        m_state.categoryId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        refreshPreviewButton();
    });
    body->addWidget(general);

    body->addWidget(detailkit::plain(QStringLiteral("เลือกคุณสมบัติสินค้า"), QStringLiteral("sectionTitle"), content));
    body->addWidget(detailkit::plain(
        QStringLiteral("เลือกคุณสมบัติที่ต้องการใช้ในกลุ่มสินค้านี้ (เช่น สี, ไซส์)"), QStringLiteral("muted"), content));
    auto *cards = new QWidget(content);
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    body->addWidget(cards);

    m_addCard = new QPushButton(QStringLiteral("เพิ่มคุณสมบัติ"), content);
    m_addCard->setObjectName(QStringLiteral("groupAddAttributeButton"));
    m_addCard->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kPrimary))));
    AppTheme::setVariant(m_addCard, QStringLiteral("outlined"));
    connect(m_addCard, &QPushButton::clicked, this, [this] {
        m_state.addCard();
        rebuildCards();
    });
    body->addWidget(m_addCard);

    m_preview = new QPushButton(QStringLiteral("ดูตัวอย่างสินค้าที่จะสร้าง"), content);
    m_preview->setObjectName(QStringLiteral("groupPreviewButton"));
    m_preview->setFixedHeight(48);
    m_preview->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("preview"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    connect(m_preview, &QPushButton::clicked, this, [this] { core::runDetached(onPreview(), kOwner); });
    body->addWidget(m_preview);
    body->addStretch(1);
    return scroll;
}

void ProductGroupFormScreen::refreshCategories()
{
    QComboBox *box = m_category->comboBox();
    // Clearing and refilling the box moves its current index. With its signals blocked, that
    // cannot pass for a user's choice and wipe m_state.categoryId, which is read below to restore
    // the selection.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QStringLiteral("เลือกหมวดหมู่"), QVariant());
    for (const Category &category : m_categories.categories())
        box->addItem(category.name, category.id);
    // Index 0 is the placeholder. findData returns -1 for an id that is not in the list, for
    // instance before the categories have loaded, and the clamp turns that into the placeholder
    // too. With the chosen category second in the list, the index is 2, because the placeholder
    // takes the first place.
    const int at = m_state.categoryId ? box->findData(QVariant::fromValue(*m_state.categoryId)) : 0;
    box->setCurrentIndex(std::max(at, 0));
}

void ProductGroupFormScreen::refreshPreviewButton()
{
    m_preview->setEnabled(m_state.canPreview());
}

QWidget *ProductGroupFormScreen::buildCard(qsizetype index)
{
    // The card is read only while its widgets are being built. The handlers below capture the
    // index and ids by value instead, which stays correct because rebuildCards replaces all the
    // card widgets whenever the positions change.
    const ProductGroupFormState::Card &card = m_state.cards().at(index);
    // Created without a parent; adding the frame to m_cards in rebuildCards gives it one.
    QFrame *frame = cardkit::card(nullptr);
    frame->setObjectName(QStringLiteral("attributeCard_%1").arg(index));
    auto *column = qobject_cast<QVBoxLayout *>(frame->layout());
    auto *top = new QHBoxLayout();
    auto *badge = detailkit::plain(QString::number(index + 1), QStringLiteral("stepCurrent"), frame);
    badge->setObjectName(QStringLiteral("attributeCardBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 28);
    top->addWidget(badge);
    auto *choice = new QComboBox(frame);
    choice->setObjectName(QStringLiteral("attributeCardChoice"));
    choice->addItem(QStringLiteral("เลือกหัวข้อคุณสมบัติ"), QVariant());
    // The offer depends on the card's index as well as on the attribute list, so it can differ
    // from card to card. That is one reason a choice in one card redraws them all.
    for (const Attribute &attribute : m_state.offered(index, m_attributes.attributes()))
        choice->addItem(attribute.name, attribute.id);
    if (card.attributeId)
        choice->setCurrentIndex(std::max(0, choice->findData(QVariant::fromValue(*card.attributeId))));
    // activated fires only on a user's pick, so setting the index above does not trigger it. It
    // also fires when the current item is picked again, which currentIndexChanged would not do,
    // and chooseAttribute needs that to repeat a failed load.
    connect(choice, &QComboBox::activated, this, [this, index, choice](int at) {
        const QVariant id = choice->itemData(at);
        if (id.isValid())
            chooseAttribute(index, id.toLongLong());
    });
    top->addWidget(choice, 1);
    auto *remove = new QToolButton(frame);
    remove->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    remove->setObjectName(QStringLiteral("attributeCardRemove"));
    remove->setToolTip(QStringLiteral("ลบ"));
    remove->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kError))));
    // Removing a card shifts the later ones: with three cards, removing index 0 turns 1 and 2 into
    // 0 and 1. The rebuild renews the badges and the indexes captured by the handlers; without it
    // the remaining cards would act on the wrong entries.
    connect(remove, &QToolButton::clicked, this, [this, index] {
        m_state.removeCard(index);
        rebuildCards();
    });
    top->addWidget(remove);
    column->addLayout(top);

    if (card.attributeId) {
        const qint64 attributeId = *card.attributeId;
        // Values not yet loaded and values loaded but empty are separate cases: the first shows a
        // spinner, the second a warning. The spinner gives way to chips or the warning when the
        // provider signals a change and the cards are rebuilt.
        if (!m_attributes.hasLoadedValues(attributeId)) {
            column->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 20, frame), 0, Qt::AlignLeft);
        } else if (m_attributes.getValues(attributeId).isEmpty()) {
            column->addWidget(
                detailkit::plain(QStringLiteral("ไม่มีตัวเลือกในหัวข้อนี้"), QStringLiteral("warningText"), frame));
        } else {
            auto *chips = new QHBoxLayout();
            for (const AttributeValue &value : m_attributes.getValues(attributeId)) {
                auto *chip = new QPushButton(value.value, frame);
                chip->setObjectName(QStringLiteral("valueChip_%1").arg(value.id));
                chip->setCheckable(true);
                // Set before toggled is connected, so restoring a chosen value on a rebuild does
                // not write it into the state again.
                chip->setChecked(card.valueIds.contains(value.id));
                AppTheme::setVariant(chip, QStringLiteral("chip"));
                const qint64 valueId = value.id;
                connect(chip, &QPushButton::toggled, this,
                    [this, index, valueId](bool on) { setValueChosen(index, valueId, on); });
                chips->addWidget(chip);
            }
            chips->addStretch(1);
            column->addLayout(chips);
        }
    }
    return frame;
}

void ProductGroupFormScreen::rebuildCards()
{
    // takeAt hands over the layout item but not the widget in it, so each is disposed of
    // separately. The widget's deletion is deferred because a rebuild often starts in a signal
    // from a button or dropdown inside the very card being removed, and deleting the sender during
    // its own signal would crash.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide(); // gone from the layout now, deleted once the event loop runs
            widget->deleteLater();
        }
        delete item;
    }
    if (m_state.cards().isEmpty()) {
        QFrame *none = cardkit::card(nullptr);
        none->setObjectName(QStringLiteral("noAttributeCard"));
        auto *column = qobject_cast<QVBoxLayout *>(none->layout());
        column->addWidget(detailkit::bigIcon(QStringLiteral("layers"), AppTheme::kTextHint, none, 40));
        // Centred inside their full-width rows: a wrapping label placed by the layout's alignment
        // gets its width guessed and its second line cut.
        for (const auto &[text, variant] : { std::pair { QStringLiteral("ยังไม่มีคุณสมบัติที่เลือก"), QString() },
                 std::pair { QStringLiteral("กดปุ่มด้านล่างเพื่อเพิ่มคุณสมบัติ"), QStringLiteral("muted") } }) {
            QLabel *line = detailkit::plain(text, variant, none);
            line->setAlignment(Qt::AlignHCenter);
            column->addWidget(line);
        }
        m_cards->addWidget(none);
    }
    for (qsizetype i = 0; i < m_state.cards().size(); ++i)
        m_cards->addWidget(buildCard(i));
    refreshPreviewButton();
}

void ProductGroupFormScreen::chooseAttribute(qsizetype card, qint64 attributeId)
{
    // The state is changed first so that the rebuild already shows the new attribute, with a
    // spinner if its values are missing. The load starts last, so a change signalled during it
    // also finds the current state.
    m_state.chooseAttribute(card, attributeId);
    rebuildCards();
    // A failed load is not told here; choosing the attribute again tries once more.
    core::runDetached(m_attributes.loadAttributeValues(attributeId), QStringLiteral("ProductGroupFormScreen"));
}

void ProductGroupFormScreen::setValueChosen(qsizetype card, qint64 valueId, bool chosen)
{
    // No rebuild is needed here: the clicked chip already shows its new state, and only the
    // preview button can be affected.
    m_state.setValueChosen(card, valueId, chosen);
    refreshPreviewButton();
}

QCoro::Task<void> ProductGroupFormScreen::loadData()
{
    // The task runs detached, so the screen can be destroyed during a wait. The QPointer then
    // becomes null and the message at the end is skipped.
    const QPointer<ProductGroupFormScreen> alive(this);
    QString failure;
    try {
        // A QCoro task starts running when it is called, so the categories load alongside the
        // attributes instead of after them. Both waits share one try block, so at most one message
        // appears; if the attributes fail, the categories are no longer awaited.
        QCoro::Task<void> categories = m_categories.loadCategories();
        co_await m_attributes.loadAttributes();
        co_await std::move(categories);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (alive && !failure.isEmpty())
        showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + failure, Kind::Error);
}

QCoro::Task<void> ProductGroupFormScreen::onPreview()
{
    // The flag is set before the first wait, so a second call while the group is being created
    // returns here instead of creating another one.
    if (m_loading)
        co_return;
    const ProductGroupFormState::FieldErrors errors = m_state.validate();
    const auto show = [](FormField *field, const QString &message) {
        // An empty message becomes nullopt, which clears the field's error. All three fields are
        // set on each attempt, so a corrected field loses its old message even while another is
        // still wrong.
        field->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    };
    show(m_name, errors.name);
    show(m_category, errors.category);
    show(m_price, errors.basePrice);
    // canPreview is asked again because onPreview is public and can be called without going
    // through the button it enables.
    if (errors.any() || !m_state.canPreview())
        co_return;
    const QPointer<ProductGroupFormScreen> alive(this);
    m_loading = true;
    m_pages->setCurrentIndex(1);
    QString failure;
    try {
        const ProductGroup created = co_await m_groups.createProductGroup(
            m_state.trimmedName(), m_state.categoryId.value_or(0), m_state.trimmedDescription(), m_state.basePrice());
        const QList<ProductGroupAttribute> chosen = m_state.chosenAttributes();
        m_groups.setSelectedAttributes(chosen);
        if (!alive)
            co_return;
        // The form is put back before the preview opens, so it is ready to use, entries included,
        // if the preview closes without a true result.
        m_loading = false;
        m_pages->setCurrentIndex(0);
        core::Navigator *nav = core::Navigator::of(this);
        if (!nav)
            co_return;
        const QVariant result = co_await nav->pushForResult(new ProductGroupPreviewScreen(m_scope, created.id, chosen));
        // The wait lasts as long as the preview is open, so the form's existence is checked again
        // before it pops itself. A result that does not convert to true leaves the form in place.
        if (alive && result.toBool())
            nav->pop(true);
        co_return;
    } catch (...) {
        // The text has to be taken inside the handler, where the exception is still current; it is
        // shown after the block, once the screen is known to exist.
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    m_loading = false;
    m_pages->setCurrentIndex(0);
    showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + failure, Kind::Error);
}
