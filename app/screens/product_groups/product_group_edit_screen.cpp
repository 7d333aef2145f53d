/*
 * Edits one product group in two tabs: general data with picture, status and attributes, and the
 * variant products made from it. ProductGroupEditState holds the data and does the requests; its
 * notifications call refresh(), which redraws everything except the form fields. Those are written
 * by fill(), after a load or a successful write, so a notification in between does not wipe what
 * is being typed. Saving and adding a value run under a progress dialog and end in settleWrite(),
 * while m_chosen keeps a picked picture until its upload succeeds. The coroutines test a QPointer
 * after waiting, since the page may be closed meanwhile.
 */
#include "screens/product_groups/product_group_edit_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/product_groups/attribute_provider.h"
#include "providers/product_groups/product_group_edit_state.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/empty_page.h"
#include "widgets/form_field.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

QString failureText(const QString &failure)
{
    return QStringLiteral("เกิดข้อผิดพลาด: ") + failure;
}

} // namespace

ProductGroupEditScreen::ProductGroupEditScreen(core::AppScope &scope, qint64 groupId, QWidget *parent)
    : QWidget(parent)
    , m_state(std::make_unique<ProductGroupEditState>(scope, groupId))
{
    setObjectName(QStringLiteral("ProductGroupEditScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการกลุ่มสินค้า"));
    m_delete = scaffold->addAction(QStringLiteral("delete"), QStringLiteral("ลบ Product Group"));
    m_delete->setObjectName(QStringLiteral("groupDeleteButton"));
    connect(m_delete, &QToolButton::clicked, this, [this] { run(onDeleteGroup()); });

    m_pages = new QStackedWidget(scaffold->body());
    scaffold->bodyLayout()->addWidget(m_pages, 1);
    m_tabs = new QTabWidget(m_pages);
    m_tabs->setObjectName(QStringLiteral("tabs"));

    // The general-information tab.
    auto *scroll = new QScrollArea(m_tabs);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *general = new QWidget(scroll);
    auto *column = new QVBoxLayout(general);
    column->setSpacing(AppTheme::kGapLarge);
    // Built in any case and shown or hidden by refresh(), like the delete button and the attribute
    // card, because the group is not known yet.
    m_notice
        = detailkit::plain(QStringLiteral("โปรดทราบ: Product Group นี้ได้สร้างสินค้า Variant แล้ว คุณสามารถแก้ไขข้อมูลพื้นฐานได้ "
                                          "แต่ไม่สามารถเพิ่มคุณสมบัติใหม่ได้"),
            QStringLiteral("warningPanel"), general);
    m_notice->setObjectName(QStringLiteral("groupGeneratedNotice"));
    column->addWidget(m_notice);
    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อกลุ่มสินค้า *"), general);
    m_name->setIcon(QStringLiteral("label"));
    m_description = new FormField(FormField::Kind::Text, QStringLiteral("คำอธิบาย"), general);
    m_description->setIcon(QStringLiteral("description"));
    m_category = new FormField(FormField::Kind::Choice, QStringLiteral("หมวดหมู่ *"), general);
    m_price = new FormField(FormField::Kind::Text, QStringLiteral("ราคาฐาน *"), general);
    m_price->setIcon(QStringLiteral("payments"));
    m_price->setAffixes(QString(), QStringLiteral("฿"));
    m_name->setObjectName(QStringLiteral("groupNameField"));
    m_description->setObjectName(QStringLiteral("groupDescriptionField"));
    m_category->setObjectName(QStringLiteral("groupCategoryField"));
    m_price->setObjectName(QStringLiteral("groupPriceField"));
    for (FormField *field : { m_name, m_description, m_category, m_price })
        column->addWidget(field);

    QFrame *pictureCard = cardkit::card(general);
    // The casts in this class rely on cardkit::card() having installed a QVBoxLayout; for another
    // layout type they would give null.
    auto *pictureColumn = qobject_cast<QVBoxLayout *>(pictureCard->layout());
    pictureColumn->addWidget(
        detailkit::plain(QStringLiteral("รูปภาพ Product Group"), QStringLiteral("sectionTitle"), pictureCard));
    m_picture = new QLabel(pictureCard);
    m_picture->setObjectName(QStringLiteral("groupPicture"));
    // The same 200 by 200 that refresh() scales a picked picture to; change both together.
    m_picture->setFixedSize(200, 200);
    m_picture->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(m_picture, QStringLiteral("tile"));
    pictureColumn->addWidget(m_picture, 0, Qt::AlignHCenter);
    auto *pictureButtons = new QHBoxLayout();
    m_pick = new QPushButton(QStringLiteral("เลือกรูป"), pictureCard);
    m_pick->setObjectName(QStringLiteral("groupPickButton"));
    connect(m_pick, &QPushButton::clicked, this, [this] { run(pickImage()); });
    m_upload = new QPushButton(QStringLiteral("อัพโหลด"), pictureCard);
    m_upload->setObjectName(QStringLiteral("groupUploadButton"));
    AppTheme::setVariant(m_upload, QStringLiteral("success"));
    connect(m_upload, &QPushButton::clicked, this, [this] { run(uploadImage()); });
    pictureButtons->addStretch(1);
    pictureButtons->addWidget(m_pick);
    pictureButtons->addWidget(m_upload);
    pictureButtons->addStretch(1);
    pictureColumn->addLayout(pictureButtons);
    auto *formats
        = detailkit::plain(QStringLiteral("รองรับไฟล์ JPG, PNG (ขนาดไม่เกิน 1 MB)"), QStringLiteral("muted"), pictureCard);
    formats->setAlignment(Qt::AlignCenter);
    pictureColumn->addWidget(formats);
    column->addWidget(pictureCard);

    QFrame *statusCard = cardkit::card(general);
    auto *statusColumn = qobject_cast<QVBoxLayout *>(statusCard->layout());
    statusColumn->addWidget(detailkit::plain(QStringLiteral("สถานะ"), QStringLiteral("sectionTitle"), statusCard));
    // The status and the dates start empty and get their text in refresh() once a group is held.
    m_status = detailkit::plain(QString(), QString(), statusCard);
    m_status->setObjectName(QStringLiteral("groupGenerationStatus"));
    statusColumn->addWidget(m_status);
    m_dates = detailkit::plain(QString(), QStringLiteral("muted"), statusCard);
    statusColumn->addWidget(m_dates);
    column->addWidget(statusCard);

    QFrame *attributeCard = cardkit::card(general);
    m_attributeCard = attributeCard;
    m_attributeCard->setObjectName(QStringLiteral("groupAttributesCard"));
    auto *attributeColumn = qobject_cast<QVBoxLayout *>(attributeCard->layout());
    attributeColumn->addWidget(
        detailkit::plain(QStringLiteral("คุณสมบัติสินค้า (Attributes)"), QStringLiteral("sectionTitle"), attributeCard));
    attributeColumn->addWidget(
        detailkit::plain(QStringLiteral("เพิ่มตัวเลือกใหม่เข้าไปในคุณสมบัติที่มีอยู่"), QStringLiteral("muted"), attributeCard));
    m_attributeRows = new QVBoxLayout();
    attributeColumn->addLayout(m_attributeRows);
    column->addWidget(m_attributeCard);

    m_save = new QPushButton(QStringLiteral("บันทึกข้อมูล"), general);
    m_save->setObjectName(QStringLiteral("groupSaveButton"));
    m_save->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("save"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    connect(m_save, &QPushButton::clicked, this, [this] { run(onSaveGeneralInfo()); });
    column->addWidget(m_save);
    column->addStretch(1);
    scroll->setWidget(general);
    m_tabs->addTab(scroll, QStringLiteral("ข้อมูลทั่วไป"));

    // The variant tab.
    auto *variants = new QWidget(m_tabs);
    auto *variantColumn = new QVBoxLayout(variants);
    auto *variantHeader = new QHBoxLayout();
    m_variantTitle = detailkit::plain(QString(), QStringLiteral("strong"), variants);
    m_variantTitle->setObjectName(QStringLiteral("groupVariantTitle"));
    variantHeader->addWidget(m_variantTitle, 1);
    auto *reload = new QPushButton(QStringLiteral("รีเฟรช"), variants);
    // Nothing redraws the list after this task; the rows change when the state notifies and
    // refresh() runs.
    connect(reload, &QPushButton::clicked, this, [this] { run(m_state->loadVariantProducts()); });
    variantHeader->addWidget(reload);
    variantColumn->addLayout(variantHeader);
    auto *variantScroll = new QScrollArea(variants);
    variantScroll->setWidgetResizable(true);
    variantScroll->setFrameShape(QFrame::NoFrame);
    auto *variantList = new QWidget(variantScroll);
    m_variantRows = new QVBoxLayout(variantList);
    variantScroll->setWidget(variantList);
    variantColumn->addWidget(variantScroll, 1);
    // Added second, so this tab has index 1, which showAddValueDialog uses to jump to the new
    // products.
    m_tabs->addTab(variants, QStringLiteral("สินค้า Variant"));

    // The order of adding fixes the indexes refresh() chooses from: the tabs are 0, the spinner 1
    // and the "not found" text 2.
    m_pages->addWidget(m_tabs);
    m_pages->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 40, m_pages));
    auto *nothing = detailkit::plain(QStringLiteral("ไม่พบข้อมูล"), QString(), m_pages);
    nothing->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(nothing);

    connect(m_category, &FormField::edited, this, [] {});
    connect(m_state.get(), &core::ChangeNotifier::changed, this, [this] { refresh(); });
    // Must follow the creation of the widgets above, since refresh() uses them unchecked. The load
    // itself is started after the frame.
    refresh();
    core::afterFrame(this, [this] { run(loadData()); });
}

ProductGroupEditScreen::~ProductGroupEditScreen() = default;

// Starts a task from a button or from the constructor without waiting for it, so the task has to
// tell its own outcome.
void ProductGroupEditScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), QStringLiteral("ProductGroupEditScreen"));
}

void ProductGroupEditScreen::fill()
{
    // Without a group, after a failed first load for example, the fields are left as they are.
    const std::optional<ProductGroup> &group = m_state->group();
    if (!group)
        return;
    // The same Entries type that onSaveGeneralInfo builds from the fields, so what is shown and
    // what is compared on saving have one form.
    const ProductGroupEditState::Entries entries = ProductGroupEditState::entriesOf(*group);
    m_name->setText(entries.name);
    m_description->setText(entries.description);
    m_price->setText(entries.basePriceText);
    QComboBox *box = m_category->comboBox();
    box->clear();
    for (const Category &category : m_state->categories())
        box->addItem(category.name, category.id);
    // With categories 3 and 5 in the list and a group in category 9, findData gives -1, a "-"
    // entry carrying 9 is appended at index 2, and count() - 1 = 2 selects it. Without that entry
    // the box would offer another category's id to the next save.
    const int at = box->findData(QVariant::fromValue(group->categoryId));
    if (at < 0)
        box->addItem(QStringLiteral("-"), group->categoryId); // an id the list does not hold stays chosen
    box->setCurrentIndex(at < 0 ? box->count() - 1 : at);
}

void ProductGroupEditScreen::refresh()
{
    const std::optional<ProductGroup> &group = m_state->group();
    // Loading comes first, so a reload shows the spinner even when a group is held. Otherwise a
    // group gives the tabs and no group the "not found" text.
    m_pages->setCurrentIndex(m_state->isLoading() ? 1 : group ? 0 : 2);
    const bool generated = group && group->isVariantsGenerated;
    // Deleting is offered just for a held group whose variants are not generated yet; with no
    // group the button is hidden too.
    m_delete->setVisible(group && !generated);
    m_notice->setVisible(generated);
    // `generated` is true only when there is a group, so the && keeps group-> from being reached
    // on an empty optional.
    m_attributeCard->setVisible(generated && group->attributes.has_value());
    if (group) {
        m_status->setText(
            QStringLiteral("การสร้าง Variant: ") + (generated ? QStringLiteral("สร้างแล้ว") : QStringLiteral("ร่าง")));
        // Taken once, so both dates are described relative to the same moment.
        const QDateTime now = core::Clock::now();
        m_dates->setText(QStringLiteral("สร้างเมื่อ: ") + ProductGroupEditState::dateText(group->createdAt, now)
            + QStringLiteral("\nอัปเดตล่าสุด: ") + ProductGroupEditState::dateText(group->updatedAt, now));
    }
    const bool uploading = m_state->isUploading();
    // Both buttons are disabled during an upload. Otherwise a second upload could start, or
    // another picture could be picked, which uploadImage would then drop when it resets m_chosen.
    m_pick->setEnabled(!uploading);
    m_upload->setVisible(m_chosen != nullptr);
    m_upload->setEnabled(!uploading);
    m_upload->setText(uploading ? QStringLiteral("กำลังอัพโหลด...") : QStringLiteral("อัพโหลด"));
    if (m_chosen) {
        QPixmap chosen;
        chosen.loadFromData(m_chosen->bytes);
        // Fits the picture inside the square without distorting it: 1024 by 512 becomes 200 by
        // 100, centred by the label.
        m_picture->setPixmap(chosen.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        m_picture->setPixmap(CustomIcons::materialIcon(QStringLiteral("category"), 64, QColor(AppTheme::kTextHint)));
    }
    fillAttributes();
    fillVariants();
}

void ProductGroupEditScreen::fillAttributes()
{
    listpage::clearLayout(m_attributeRows);
    const std::optional<ProductGroup> &group = m_state->group();
    // The attributes are optional in the group; when they are absent the rows stay empty, and
    // refresh() hides the card around them.
    if (!group || !group->attributes)
        return;
    for (const ProductGroupAttributeInfo &attribute : *group->attributes) {
        // Made without a parent; adding the row to the layout below gives it one.
        auto *row = new QWidget();
        row->setObjectName(QStringLiteral("groupAttributeRow_%1").arg(attribute.id));
        auto *line = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout();
        texts->addWidget(detailkit::plain(attribute.name, QStringLiteral("strong"), row));
        texts->addWidget(
            detailkit::plain(QStringLiteral("%1 ตัวเลือก").arg(attribute.valueCount), QStringLiteral("muted"), row));
        line->addLayout(texts, 1);
        auto *add = new QPushButton(QStringLiteral("เพิ่มตัวเลือก"), row);
        add->setObjectName(QStringLiteral("groupAddValueButton"));
        AppTheme::setVariant(add, QStringLiteral("outlined"));
        // The attribute is copied into the handler because the state's group, and its list with
        // it, may be replaced before the click.
        connect(add, &QPushButton::clicked, this, [this, attribute] { run(showAddValueDialog(attribute)); });
        line->addWidget(add);
        m_attributeRows->addWidget(row);
    }
}

void ProductGroupEditScreen::fillVariants()
{
    listpage::clearLayout(m_variantRows);
    const QList<Product> &variants = m_state->variants();
    // Set before the test for an empty list, so the title also shows a count of 0.
    m_variantTitle->setText(QStringLiteral("สินค้า Variant ทั้งหมด: %1 รายการ").arg(variants.size()));
    if (variants.isEmpty()) {
        m_variantRows->addWidget(emptypage::make(QStringLiteral("inventory_2"), QStringLiteral("ยังไม่มีสินค้า Variant"),
            QStringLiteral("กรุณาสร้างสินค้าจากหน้าพรีวิวก่อน"), QStringLiteral("groupNoVariants"), nullptr)
                                     .page);
        return;
    }
    for (const Product &product : variants) {
        QFrame *card = cardkit::card(nullptr);
        card->setObjectName(QStringLiteral("variantCard_%1").arg(product.id));
        auto *column = qobject_cast<QVBoxLayout *>(card->layout());
        column->addWidget(detailkit::plain(product.name, QStringLiteral("strong"), card));
        // The dash stands for a missing barcode; one that is present but empty is shown as it is.
        column->addWidget(
            detailkit::plain(QStringLiteral("รหัส: ") + product.barcode.value_or(QStringLiteral("-")), QString(), card));
        column->addWidget(detailkit::plain(
            QStringLiteral("ราคา: ") + numfmt::formatGrouped(product.price) + QStringLiteral(" ฿"), QString(), card));
        column->addWidget(detailkit::plain(
            QStringLiteral("ต้นทุน: ") + numfmt::formatGrouped(product.cost) + QStringLiteral(" ฿"), QString(), card));
        m_variantRows->addWidget(card);
    }
    // Takes the spare height, so a few cards stay at the top instead of spreading out.
    m_variantRows->addStretch(1);
}

void ProductGroupEditScreen::showProgress(const QString &text)
{
    // Closes an earlier progress dialog first, since its pointer would be lost when m_progress is
    // overwritten.
    closeProgress();
    m_progress = detailkit::openProgress(this, QStringLiteral("groupEditProgress"), text);
}

void ProductGroupEditScreen::closeProgress()
{
    // deleteLater leaves the deletion to the event loop. The pointer is cleared at once, so a
    // second call finds nothing to close.
    if (m_progress)
        m_progress->deleteLater();
    m_progress = nullptr;
}

QCoro::Task<void> ProductGroupEditScreen::loadData()
{
    const QPointer<ProductGroupEditScreen> alive(this);
    // load() reports a failure as its returned text, and an empty one means success.
    const QString failure = co_await m_state->load();
    if (!alive)
        co_return;
    // Runs after a failure as well, and does nothing if no group is held. It is needed because
    // refresh() does not write the form fields.
    fill();
    refresh();
    if (!failure.isEmpty())
        showSnack(this, failureText(failure), Kind::Error);
}

QCoro::Task<void> ProductGroupEditScreen::onSaveGeneralInfo()
{
    const QVariant chosenCategory = m_category->comboBox()->currentData();
    // An empty box has no current data, and converting that invalid value would give 0, which
    // would pass for a category id. It becomes nullopt instead, and validate() gets to see that
    // nothing is chosen.
    const ProductGroupEditState::Entries entries { m_name->value(), m_description->value(), m_price->value(),
        chosenCategory.isValid() ? std::optional<qint64>(chosenCategory.toLongLong()) : std::nullopt };
    const ProductGroupEditState::FieldErrors errors = ProductGroupEditState::validate(entries);
    // The three messages are set or cleared together before the early return, so a field corrected
    // since the last attempt loses its old message even when another one still fails.
    m_name->setErrorText(errors.name.isEmpty() ? std::nullopt : std::optional<QString>(errors.name));
    m_category->setErrorText(errors.category.isEmpty() ? std::nullopt : std::optional<QString>(errors.category));
    m_price->setErrorText(errors.basePrice.isEmpty() ? std::nullopt : std::optional<QString>(errors.basePrice));
    if (errors.any())
        co_return;
    const QPointer<ProductGroupEditScreen> alive(this);
    // Compares the entries with the held group and sends no request when nothing differs. Without
    // a group there is nothing to compare with, so the entries go straight to save().
    if (m_state->group() && ProductGroupEditState::changes(*m_state->group(), entries).isEmpty()) {
        showSnack(this, QStringLiteral("ไม่มีการเปลี่ยนแปลง"), Kind::Warning);
        co_return;
    }
    showProgress(QStringLiteral("กำลังบันทึก..."));
    const Outcome outcome = co_await m_state->save(entries);
    // `alive` has to be tested first, because settleWrite touches the page. outcome.message
    // carries the failure text when ok is false and the success text otherwise, so on success
    // settleWrite gets an empty string and the message is shown below.
    if (!alive || !settleWrite(outcome.ok ? QString() : outcome.message))
        co_return;
    showSnack(this, outcome.message, Kind::Success);
}

// The common end of saving and of adding a value; true means the caller goes on to its success
// message. The progress dialog closes either way. After a failure the fields keep what was typed,
// so it can be tried again; after a success fill() rewrites them from the state's group.
bool ProductGroupEditScreen::settleWrite(const QString &failure)
{
    closeProgress();
    if (!failure.isEmpty()) {
        showSnack(this, failureText(failure), Kind::Error);
        return false;
    }
    fill();
    return true;
}

QCoro::Task<void> ProductGroupEditScreen::pickImage()
{
    const QPointer<ProductGroupEditScreen> alive(this);
    std::optional<PickedPicture> picked;
    QString failure;
    // The handler takes just the failure text; telling it waits until the page is known to exist.
    try {
        picked = co_await PicturePicker::pickImage(this, PicturePicker::Limits { 1024, 1024, 85 });
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    if (!failure.isEmpty()) {
        showSnack(this, QStringLiteral("เกิดข้อผิดพลาดในการเลือกรูป: ") + failure, Kind::Error);
        co_return;
    }
    // No picture and no failure means nothing was picked; a picture chosen earlier stays in place.
    if (!picked)
        co_return;
    // A picture that is too large is turned away before m_chosen is replaced, so here too the
    // earlier choice remains.
    if (ProductGroupEditState::pictureTooLarge(picked->size)) {
        showSnack(this, QStringLiteral("ขนาดไฟล์เกิน 1MB กรุณาเลือกไฟล์ที่เล็กกว่า"), Kind::Error);
        co_return;
    }
    // The refresh that follows shows the picture and makes the upload button appear, because
    // m_chosen is now set.
    m_chosen = std::make_unique<PickedPicture>(*picked);
    refresh();
}

QCoro::Task<void> ProductGroupEditScreen::uploadImage()
{
    if (!m_chosen || !m_state->group())
        co_return;
    const QPointer<ProductGroupEditScreen> alive(this);
    // A picture without a path is uploaded under its name.
    const QString path = m_chosen->path.isEmpty() ? m_chosen->name : m_chosen->path;
    // The bytes are copied out of m_chosen before the wait, so the upload does not depend on that
    // object. QByteArray shares its data, so the copy is cheap.
    const QByteArray bytes = m_chosen->bytes;
    const QString failure = co_await m_state->uploadPicture(path, bytes);
    if (!alive)
        co_return;
    // m_chosen is kept after a failure, so the same picture can be uploaded again without picking
    // it anew.
    if (!failure.isEmpty()) {
        showSnack(this, QStringLiteral("เกิดข้อผิดพลาดในการอัพโหลดรูป: ") + failure, Kind::Error);
        co_return;
    }
    // Cleared before the redraw, so that refresh() hides the upload button.
    m_chosen.reset();
    refresh();
    showSnack(this, QStringLiteral("อัพโหลดรูปภาพสำเร็จ"), Kind::Success);
}

// Works in four steps: load the attribute's values, let one be chosen, ask for confirmation, then
// add it and show how many products were created. Cancelling the choice or the question ends it
// without a request to add.
QCoro::Task<void> ProductGroupEditScreen::showAddValueDialog(ProductGroupAttributeInfo attribute)
{
    const QPointer<ProductGroupEditScreen> alive(this);
    AttributeProvider &attributes = m_state->attributes();
    try {
        co_await attributes.loadAttributeValues(attribute.id);
    } catch (...) {
        co_return; // not told here; no dialog opens
    }
    if (!alive)
        co_return;
    const QList<AttributeValue> values = attributes.getValues(attribute.id);
    // Tested before a dialog is built, which would otherwise offer nothing but its cancel button.
    if (values.isEmpty()) {
        showSnack(this, QStringLiteral("ไม่พบตัวเลือกในระบบสำหรับ \"%1\"").arg(attribute.name), Kind::Warning);
        co_return;
    }
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("groupValueChoice"));
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(
        detailkit::plain(QStringLiteral("เพิ่มตัวเลือกใหม่: ") + attribute.name, QStringLiteral("sectionTitle"), dialog));
    // Shared by the button handlers and the reader below, so it lives as long as one of them holds
    // it. It stays empty until a value is clicked.
    auto chosen = std::make_shared<std::optional<AttributeValue>>();
    for (const AttributeValue &value : values) {
        auto *button = new QPushButton(value.value, dialog);
        button->setObjectName(QStringLiteral("valueChoice_%1").arg(value.id));
        // The value is stored before accept(), because accepting ends the dialog and its answer is
        // read from here.
        connect(button, &QPushButton::clicked, dialog, [dialog, chosen, value] {
            *chosen = value;
            dialog->accept();
        });
        column->addWidget(button);
    }
    auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), dialog);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(cancel);
    const std::function<std::optional<AttributeValue>()> read = [chosen] { return *chosen; };
    const std::optional<AttributeValue> value = co_await core::askDialog<AttributeValue>(dialog, read);
    if (!value || !alive)
        co_return;

    // The two-argument arg() fills both places in one pass, so a value whose own text contains
    // "%2" is not mistaken for a place to fill.
    questionkit::Question question
        = questionkit::confirmQuestion(QStringLiteral("groupAddValueQuestion"), QStringLiteral("ยืนยันการเพิ่มตัวเลือก"),
            QStringLiteral("คุณต้องการเพิ่ม \"%1\" เข้าไปใน \"%2\" หรือไม่?\n\nระบบจะสร้างสินค้า Variant ใหม่ให้อัตโนมัติ")
                .arg(value->value, attribute.name),
            QStringLiteral("ยืนยัน"));
    question.confirmVariant = QString();
    const bool yes = co_await questionkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    // Opened just after the yes; settleWrite closes it again, whether the request succeeds or
    // fails.
    showProgress(QStringLiteral("กำลังสร้างสินค้าใหม่..."));
    const ProductGroupEditState::AddOutcome outcome = co_await m_state->addValue(attribute.id, value->id);
    // On success the fields are refilled from the state's group, so unsaved typing on the general
    // tab is replaced here too.
    if (!alive || !settleWrite(outcome.ok ? QString() : outcome.message))
        co_return;
    auto *result = new QDialog(this);
    result->setObjectName(QStringLiteral("groupAddValueResult"));
    core::DialogFrame frame(result, QStringLiteral("เพิ่มสำเร็จ"));
    frame.setIcon(QStringLiteral("check_circle"), QColor::fromRgba(AppTheme::kSuccess), AppTheme::kBarIconSize);
    frame.column()->addWidget(
        detailkit::plain(QStringLiteral("เพิ่ม \"%1\" เข้าไป \"%2\" สำเร็จ!\n\nสร้างสินค้าใหม่: %3 รายการ")
                             .arg(value->value, attribute.name)
                             .arg(outcome.created),
            QString(), result));
    QPushButton *showMade = frame.addAction(
        QStringLiteral("ดูสินค้าที่สร้าง"), QStringLiteral("groupAddValueShowProducts"), QStringLiteral("text"));
    connect(showMade, &QPushButton::clicked, result, &QDialog::accept);
    frame.addCancel(QStringLiteral("ตกลง"), QStringLiteral("groupAddValueOk"), QString());
    // Accepting the dialog is the whole answer, so the reader returns a constant: the show button
    // accepts and gives true, the other button leaves the answer empty and the tab unchanged.
    const std::function<std::optional<bool>()> readShow = [] { return std::optional<bool>(true); };
    const std::optional<bool> showProducts = co_await core::askDialog<bool>(result, readShow);
    if (showProducts && alive)
        m_tabs->setCurrentIndex(1);
}

QCoro::Task<void> ProductGroupEditScreen::onDeleteGroup()
{
    const QPointer<ProductGroupEditScreen> alive(this);
    const questionkit::Question question = questionkit::confirmDelete(
        QStringLiteral("groupEditDeleteQuestion"), QStringLiteral("คุณต้องการลบ Product Group นี้ใช่หรือไม่?"));
    const bool yes = co_await questionkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    // No progress dialog is opened here, so settleWrite is not used. The returned text is empty
    // when the group was deleted.
    const QString failure = co_await m_state->deleteGroup();
    if (!alive)
        co_return;
    if (!failure.isEmpty()) {
        showSnack(this, failureText(failure), Kind::Error);
        co_return;
    }
    // Told before the page is popped, since showSnack starts from this widget.
    showSnack(this, QStringLiteral("ลบ Product Group สำเร็จ"), Kind::Success);
    // With no navigator around the page there is nothing to pop, and it stays open.
    if (core::Navigator *nav = core::Navigator::of(this))
        nav->pop();
}
