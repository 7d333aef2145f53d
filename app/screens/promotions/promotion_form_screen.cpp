/*
 * Builds the form for creating or editing a promotion and keeps it in step with a
 * PromotionFormState. Widgets call setters on the state, its changed signal runs refresh(), and
 * refresh() writes the values back and rebuilds the section that depends on the promotion type.
 * Pickers, saving and the status switch are coroutines that check, after their wait, that the
 * screen still exists. Validation messages stay outside this loop: submit() puts them in m_errors
 * on the screen, and widgets find theirs by the state's field keys.
 */
#include "screens/promotions/promotion_form_screen.h"

#include "core/clock.h"

#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/promotions/promotion_picker_model.h"
#include "providers/promotions/promotion_form_state.h"
#include "screens/promotions/promotion_picker_dialog.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/form_field.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;
using Field = PromotionFormState::Field;

namespace {

const QString kOwner = QStringLiteral("PromotionFormScreen");

QLabel *formLabel(const QString &text, const QString &variant, QWidget *parent)
{
    return detailkit::plain(text, variant, parent);
}

// A field that opens a picker: its label above, the value (or a grey placeholder) in a tap box.
TapRow *chooser(QVBoxLayout *column, const QString &label, const std::optional<QString> &value,
    const QString &placeholder, const QString &name, std::function<void()> onTap)
{
    // The layout must already sit on a widget: parentWidget() supplies the parent for the label
    // and the box, so they are deleted with that widget when the conditions are rebuilt.
    QWidget *parent = column->parentWidget();
    column->addWidget(formLabel(label, QStringLiteral("fieldLabel"), parent));
    auto *box = new TapRow(std::move(onTap), parent);
    box->setObjectName(name);
    auto *row = new QHBoxLayout(box);
    // An unset value shows the placeholder in the muted variant; a value that is set but empty
    // still counts as a value and shows as blank text.
    QLabel *text = formLabel(value.value_or(placeholder), value ? QString() : QStringLiteral("muted"), box);
    text->setObjectName(name + QStringLiteral("Text"));
    row->addWidget(text, 1);
    auto *arrow = new QLabel(box);
    arrow->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("arrow_drop_down"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kTextMedium)));
    row->addWidget(arrow);
    column->addWidget(box);
    return box;
}

const QString kPercentItem = QStringLiteral("ส่วนลดเปอร์เซ็นต์ (%)");
const QString kFixedItem = QStringLiteral("ส่วนลดคงที่ (บาท)");

} // namespace

// The state is created in the initializer list, before the widgets, because the title and the save
// button's text depend on isEditMode(). Most values come from the refresh() near the end, which
// has to run after the last widget it touches exists.
PromotionFormScreen::PromotionFormScreen(core::AppScope &scope, std::optional<Promotion> promotion, QWidget *parent)
    : QWidget(parent)
    , m_state(std::make_unique<PromotionFormState>(scope, promotion))
{
    setObjectName(QStringLiteral("PromotionFormScreen"));
    auto *scaffold = PageScaffold::fill(this,
        TranslationExtension::tr(
            m_state->isEditMode() ? QStringLiteral("edit_promotion") : QStringLiteral("create_promotion")));
    // The switch exists only when a promotion was passed in, so refresh() tests m_status before
    // using it. Its icon shows the flag as it was at opening and is not updated later; a toggle
    // that succeeds with a message closes the page anyway.
    if (promotion) {
        const bool enabled = promotion->isEnable;
        m_status = scaffold->addAction(enabled ? QStringLiteral("toggle_on") : QStringLiteral("toggle_off"),
            enabled ? QStringLiteral("ปิดใช้งานโปรโมชั่น") : QStringLiteral("เปิดใช้งานโปรโมชั่น"));
        m_status->setObjectName(QStringLiteral("promotionStatusSwitch"));
        m_status->setIcon(detailkit::icon(enabled ? QStringLiteral("toggle_on") : QStringLiteral("toggle_off"),
            enabled ? AppTheme::kSuccess : AppTheme::kTextHint));
        connect(m_status, &QToolButton::clicked, this, [this] { core::runDetached(toggleStatus(), kOwner); });
    }

    m_pages = new QStackedWidget(scaffold->body());
    scaffold->bodyLayout()->addWidget(m_pages, 1);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    auto *column = new QVBoxLayout(form);
    scroll->setWidget(form);
    // The order of insertion matters: the scrolling form becomes page 0 and the spinner page 1,
    // the two indexes refresh() switches between.
    m_pages->addWidget(scroll);
    m_pages->addWidget(new BusyIndicator(QColor::fromRgba(AppTheme::kPrimary), 40, m_pages));

    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อโปรโมชั่น *"), form);
    m_name->setObjectName(QStringLiteral("promotionNameField"));
    connect(m_name, &FormField::edited, this, [this] { m_state->setName(m_name->value()); });
    column->addWidget(m_name);
    m_type = new FormField(FormField::Kind::Choice, QStringLiteral("ประเภทโปรโมชั่น *"), form);
    m_type->setObjectName(QStringLiteral("promotionTypeField"));
    // The type number is stored as item data, so refresh() finds an entry by its type and not by
    // its position: type 3 sits at index 2.
    for (int type = 1; type <= 8; ++type)
        m_type->comboBox()->addItem(PromotionFormState::typeItemText(type), type);
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so refresh()
    // can set the box without calling setType() again.
    connect(m_type->comboBox(), &QComboBox::activated, this,
        [this](int index) { m_state->setType(m_type->comboBox()->itemData(index).toInt()); });
    column->addWidget(m_type);

    // The product that sells a package (type 8 only).
    m_sellRow = new QWidget(form);
    auto *sellColumn = new QVBoxLayout(m_sellRow);
    sellColumn->setContentsMargins(0, 0, 0, 0);
    sellColumn->addWidget(formLabel(QStringLiteral("สินค้าที่ขาย (ถ้ามี)"), QStringLiteral("fieldLabel"), m_sellRow));
    auto *sellBox = new TapRow([this] { core::runDetached(selectSellProduct(), kOwner); }, m_sellRow);
    sellBox->setObjectName(QStringLiteral("promotionSellProduct"));
    auto *sellLine = new QHBoxLayout(sellBox);
    m_sellText = formLabel(QString(), QString(), sellBox);
    m_sellText->setObjectName(QStringLiteral("promotionSellProductText"));
    sellLine->addWidget(m_sellText, 1);
    m_sellClear = new QToolButton(sellBox);
    m_sellClear->setObjectName(QStringLiteral("promotionSellProductClear"));
    m_sellClear->setIcon(detailkit::icon(QStringLiteral("clear")));
    m_sellClear->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    connect(m_sellClear, &QToolButton::clicked, this, [this] { m_state->clearSellProduct(); });
    sellLine->addWidget(m_sellClear);
    auto *searchMark = new QLabel(sellBox);
    searchMark->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("search"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kTextMedium)));
    sellLine->addWidget(searchMark);
    sellColumn->addWidget(sellBox);
    column->addWidget(m_sellRow);

    // Days and hours of use.
    column->addWidget(formLabel(QStringLiteral("การกำหนดเวลาใช้งานโปรโมชั่น"), QStringLiteral("sectionTitle"), form));
    m_anytime = new QRadioButton(QStringLiteral("ใช้ได้ตลอดเวลา (Any Time)"), form);
    m_anytime->setObjectName(QStringLiteral("promotionAnytime"));
    m_select = new QRadioButton(QStringLiteral("กำหนดวันและเวลา (Select Time)"), form);
    m_select->setObjectName(QStringLiteral("promotionSelectTime"));
    auto *choices = new QButtonGroup(form);
    choices->addButton(m_anytime);
    choices->addButton(m_select);
    // clicked, unlike toggled, is not emitted by setChecked(), so refresh() can set the buttons
    // without writing back to the state. The day boxes below use it for the same reason.
    connect(m_anytime, &QRadioButton::clicked, this, [this] { m_state->setTimeFilterType(QStringLiteral("anytime")); });
    connect(m_select, &QRadioButton::clicked, this, [this] { m_state->setTimeFilterType(QStringLiteral("select")); });
    column->addWidget(m_anytime);
    column->addWidget(m_select);
    m_selectBox = new QFrame(form);
    AppTheme::setVariant(m_selectBox, QStringLiteral("panel"));
    auto *selectColumn = new QVBoxLayout(m_selectBox);
    selectColumn->addWidget(formLabel(QStringLiteral("เลือกวันที่ใช้งานได้"), QStringLiteral("strong"), m_selectBox));
    auto *days = new QGridLayout;
    int at = 0;
    // The boxes are appended in the order of dayNames(), which refresh() needs to match box and
    // day by index. The grid holds four to a row: the sixth box has at = 5 and lands in row 1,
    // column 1.
    for (const QString &day : PromotionFormState::dayNames()) {
        auto *box = new QCheckBox(PromotionFormState::dayLabel(day), m_selectBox);
        box->setObjectName(QStringLiteral("promotionDay_") + day);
        connect(box, &QCheckBox::clicked, this, [this, day](bool ticked) { m_state->setDayTicked(day, ticked); });
        days->addWidget(box, at / 4, at % 4);
        m_dayBoxes.append(box);
        ++at;
    }
    selectColumn->addLayout(days);
    selectColumn->addWidget(formLabel(QStringLiteral("เวลาที่ใช้งานได้"), QStringLiteral("strong"), m_selectBox));
    auto *times = new QHBoxLayout;
    // The first pass builds the start column, the second the end column. The flag is captured by
    // value, so each box opens selectTime() for its own side after the loop has ended.
    for (const bool start : { true, false }) {
        auto *timeColumn = new QVBoxLayout;
        timeColumn->addWidget(formLabel(start ? QStringLiteral("เวลาเริ่มต้น") : QStringLiteral("เวลาสิ้นสุด"),
            QStringLiteral("fieldLabel"), m_selectBox));
        auto *box = new TapRow([this, start] { core::runDetached(selectTime(start), kOwner); }, m_selectBox);
        box->setObjectName(start ? QStringLiteral("promotionStartTime") : QStringLiteral("promotionEndTime"));
        auto *line = new QHBoxLayout(box);
        auto *clock = new QLabel(box);
        clock->setPixmap(CustomIcons::materialIcon(
            QStringLiteral("access_time"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kTextMedium)));
        line->addWidget(clock);
        QLabel *text = formLabel(QString(), QString(), box);
        line->addWidget(text, 1);
        (start ? m_startTimeText : m_endTimeText) = text;
        timeColumn->addWidget(box);
        times->addLayout(timeColumn, 1);
    }
    selectColumn->addLayout(times);
    column->addWidget(m_selectBox);

    // The dates.
    auto *dates = new QHBoxLayout;
    for (const bool start : { true, false }) {
        auto *dateColumn = new QVBoxLayout;
        dateColumn->addWidget(formLabel(
            start ? QStringLiteral("วันที่เริ่มต้น *") : QStringLiteral("วันที่สิ้นสุด *"), QStringLiteral("fieldLabel"), form));
        auto *box = new TapRow([this, start] { core::runDetached(selectDate(start), kOwner); }, form);
        box->setObjectName(start ? QStringLiteral("promotionStartDate") : QStringLiteral("promotionEndDate"));
        auto *line = new QHBoxLayout(box);
        QLabel *text = formLabel(QString(), QString(), box);
        line->addWidget(text, 1);
        auto *mark = new QLabel(box);
        mark->setPixmap(CustomIcons::materialIcon(
            QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kTextMedium)));
        line->addWidget(mark);
        (start ? m_startDateText : m_endDateText) = text;
        dateColumn->addWidget(box);
        dates->addLayout(dateColumn, 1);
    }
    column->addLayout(dates);

    // A lasting container for the part of the form that depends on the type. Its layout is made
    // once here and kept; rebuildConditions() only exchanges the content inside, which keeps the
    // section's place in the column.
    m_conditions = new QWidget(form);
    m_conditions->setObjectName(QStringLiteral("promotionConditions"));
    new QVBoxLayout(m_conditions);
    m_conditions->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_conditions);
    column->addStretch(1);

    // The bar goes below the stack and not into page 0, so the save button does not scroll away
    // and stays in place under the spinner; refresh() disables it while saving.
    auto *bar = new QFrame(scaffold->body());
    AppTheme::setVariant(bar, QStringLiteral("panel"));
    auto *barRow = new QHBoxLayout(bar);
    m_save = new QPushButton(TranslationExtension::tr(m_state->isEditMode() ? QStringLiteral("save_changes")
                                                                            : QStringLiteral("create_promotion")),
        bar);
    m_save->setObjectName(QStringLiteral("promotionSaveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { core::runDetached(submit(), kOwner); });
    barRow->addWidget(m_save, 1);
    scaffold->bodyLayout()->addWidget(bar);

    // The connection is made before open() is started, so that changes signalled during opening
    // reach refresh(). The direct call fills the form at once with what the state already holds.
    connect(m_state.get(), &core::ChangeNotifier::changed, this, [this] { refresh(); });
    refresh();
    core::afterFrame(this, [this] { core::runDetached(m_state->open(), kOwner); });
}

PromotionFormScreen::~PromotionFormScreen() = default;

std::optional<QString> PromotionFormScreen::fieldMessage(const QString &key) const
{
    const auto it = m_errors.constFind(key);
    return it == m_errors.cend() ? std::nullopt : std::optional<QString>(*it);
}

// Writes the whole state into the widgets, whichever value changed. m_errors is not part of the
// state and sends no signal, so code that changes it has to call this itself, as submit() does.
void PromotionFormScreen::refresh()
{
    const PromotionFormState &s = *m_state;
    m_pages->setCurrentIndex(s.isSaving() ? 1 : 0);
    m_save->setEnabled(!s.isSaving());
    if (m_status)
        m_status->setEnabled(!s.isSaving());
    // Text typed in the field is already in the state when the two match, and is then not written
    // back; only a name that differs, such as that of a promotion opened for editing, is written.
    if (m_name->value() != s.name())
        m_name->setText(s.name());
    // findData() gives -1 for a type that is not in the list, and setCurrentIndex(-1) then shows
    // no choice.
    const int typeAt = m_type->comboBox()->findData(s.type());
    m_type->comboBox()->setCurrentIndex(typeAt);
    m_sellRow->setVisible(s.type() == 8);
    m_sellText->setText(s.sellProductName().value_or(QStringLiteral("เลือกสินค้า (ไม่บังคับ)")));
    AppTheme::setVariant(m_sellText, s.sellProductName() ? QString() : QStringLiteral("muted"));
    m_sellClear->setVisible(s.sellProductId().has_value());
    // Any value other than "select" counts as anytime, so an unknown or empty type hides the day
    // and time panel.
    const bool select = s.timeFilterType() == u"select";
    // The checked button of an exclusive group ignores setChecked(false). Going from anytime to
    // select, this call therefore does nothing and the next one moves the mark; going back, this
    // call moves it and the next changes nothing. Both are needed to cover the two directions.
    m_anytime->setChecked(!select);
    m_select->setChecked(select);
    m_selectBox->setVisible(select);
    for (int i = 0; i < m_dayBoxes.size(); ++i)
        static_cast<QCheckBox *>(m_dayBoxes.at(i))
            ->setChecked(s.applyDays().contains(PromotionFormState::dayNames().at(i)));
    m_startTimeText->setText(PromotionFormState::timeText(s.startTime()));
    m_endTimeText->setText(PromotionFormState::timeText(s.endTime()));
    const QString format = QStringLiteral("dd/MM/yyyy");
    m_startDateText->setText(s.start() ? s.start()->toString(format) : QStringLiteral("เลือกวันที่"));
    AppTheme::setVariant(m_startDateText, s.start() ? QString() : QStringLiteral("muted"));
    m_endDateText->setText(s.end() ? s.end()->toString(format) : QStringLiteral("เลือกวันที่"));
    AppTheme::setVariant(m_endDateText, s.end() ? QString() : QStringLiteral("muted"));
    m_name->setErrorText(fieldMessage(PromotionFormState::kNameKey));
    rebuildConditions();
}

// Chooses the builder by type: 8 is the package table, 1 to 7 the condition rows, and any other
// type leaves the section empty. Widgets in the section do not outlive the next refresh, so no
// pointer to them may be kept for later use.
void PromotionFormScreen::rebuildConditions()
{
    // The section is made anew as one widget: the old one goes whole, rows and headers alike.
    listpage::clearLayout(m_conditions->layout());
    auto *content = new QWidget(m_conditions);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    m_conditions->layout()->addWidget(content);
    if (m_state->type() == 8)
        buildPackage(column);
    else if (m_state->type() >= 1 && m_state->type() <= 7)
        buildConditionRows(column);
}

// Adds a labelled text field whose name and error share one key: the object name is "field_" plus
// the key, and the message is looked up under the same key. The caller's store function receives
// the text on each edit, unparsed, so the state sees incomplete input as well.
QLineEdit *PromotionFormScreen::numberField(QVBoxLayout *column, const QString &label, const QString &unit,
    const QString &text, const QString &errorKey, std::function<void(const QString &)> store)
{
    auto *field = new FormField(FormField::Kind::Text, label, column->parentWidget());
    field->setObjectName(QStringLiteral("field_") + errorKey);
    field->setText(text);
    field->setAffixes(QString(), unit);
    field->setErrorText(fieldMessage(errorKey));
    // The field is the context object, so the connection ends with the field at the next rebuild;
    // store is moved into the closure because the parameter is gone after the return.
    connect(field, &FormField::edited, field, [field, store = std::move(store)] { store(field->value()); });
    column->addWidget(field);
    return field->lineEdit();
}

// Builds a heading with an add button and one card for each row of the state; the type alone
// decides which fields a card gets. The handlers name their row by its index at build time, so the
// section has to be rebuilt whenever rows are added or removed, or a button would act on the wrong
// row.
void PromotionFormScreen::buildConditionRows(QVBoxLayout *column)
{
    QWidget *parent = column->parentWidget();
    const int type = m_state->type();
    const bool sets = type == 7;
    auto *header = new QHBoxLayout;
    header->addWidget(formLabel(PromotionFormState::sectionTitle(type), QStringLiteral("sectionTitle"), parent), 1);
    auto *add = new QPushButton(detailkit::icon(QStringLiteral("add"), AppTheme::kOnPrimary),
        sets ? QStringLiteral("เพิ่มเซต") : QStringLiteral("เพิ่มแถว"), parent);
    add->setObjectName(QStringLiteral("promotionAddRow"));
    connect(add, &QPushButton::clicked, this, [this] { m_state->addRow(); });
    header->addWidget(add);
    column->addLayout(header);
    const QList<PromotionFormState::Row> &rows = m_state->rows();
    if (rows.isEmpty()) {
        auto *empty = new QFrame(parent);
        AppTheme::setVariant(empty, QStringLiteral("card"));
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->addWidget(
            formLabel(sets ? QStringLiteral("ยังไม่มีเงื่อนไข กรุณาเพิ่มเซต") : QStringLiteral("ยังไม่มีเงื่อนไข กรุณาเพิ่มแถว"),
                QStringLiteral("muted"), empty));
        column->addWidget(empty);
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const PromotionFormState::Row &row = rows.at(i);
        auto *card = new QFrame(parent);
        card->setObjectName(QStringLiteral("promotionRow_%1").arg(i));
        AppTheme::setVariant(card, QStringLiteral("card"));
        auto *rowColumn = new QVBoxLayout(card);
        auto *top = new QHBoxLayout;
        QLabel *heading = formLabel((sets ? QStringLiteral("เซตที่ ") : QStringLiteral("แถวที่ ")) + QString::number(i + 1),
            QStringLiteral("strong"), card);
        heading->setObjectName(QStringLiteral("promotionRowHeading"));
        top->addWidget(heading, 1);
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("promotionRemoveRow"));
        remove->setIcon(detailkit::icon(QStringLiteral("delete"), AppTheme::kDanger));
        remove->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
        connect(remove, &QToolButton::clicked, this, [this, i] { m_state->removeRow(i); });
        top->addWidget(remove);
        rowColumn->addLayout(top);

        // store(field) makes the edit handler for one field of this row. The index and the field
        // are captured by value, because the handler runs long after the local variables here are
        // gone.
        const auto store = [this, i](Field field) {
            return [this, i, field](const QString &text) { m_state->setText(i, field, text); };
        };
        // This helper may capture by reference because it is called only within this pass of the
        // loop; what outlives the pass comes from store(). Row index and field together form the
        // key under which an error for this input is looked up.
        const auto number = [&](Field field, const QString &label, const QString &unit) {
            numberField(
                rowColumn, label, unit, row.texts.value(field), PromotionFormState::fieldKey(i, field), store(field));
        };
        const auto discountChoice = [&] {
            auto *choice = new FormField(FormField::Kind::Choice, QStringLiteral("ประเภทการกระทำส่วนลด *"), card);
            choice->setObjectName(QStringLiteral("promotionDiscountType"));
            choice->comboBox()->addItem(kFixedItem, QStringLiteral("fixed"));
            choice->comboBox()->addItem(kPercentItem, QStringLiteral("percent"));
            // A stored kind that is not in the list is added as a third entry, so it stays visible
            // and is not silently replaced. With "fixed" and "percent" at 0 and 1, findData()
            // gives -1, the new entry gets index 2, and count() - 1 = 2 selects it.
            const int at = choice->comboBox()->findData(row.discountType);
            if (at < 0)
                choice->comboBox()->addItem(row.discountType, row.discountType); // a stored kind of its own
            choice->comboBox()->setCurrentIndex(at < 0 ? choice->comboBox()->count() - 1 : at);
            connect(choice->comboBox(), &QComboBox::activated, this, [this, i, choice](int index) {
                m_state->setDiscountType(i, choice->comboBox()->itemData(index).toString());
            });
            rowColumn->addWidget(choice);
        };
        // The row's chooser of what the condition is about (a product, a group or a category).
        const auto itemChooser = [&](const QString &label, const QString &hint) {
            // The word "item" makes selectForRow() store the answer with setItem(); the type, read
            // there again, decides whether products, groups or categories are offered.
            chooser(rowColumn, label, row.itemName, hint, QStringLiteral("promotionItem"),
                [this, i] { core::runDetached(selectForRow(i, QStringLiteral("item")), kOwner); });
        };
        // Unit of the amount for types 3, 4 and 6, following the row's discount kind. It is fixed
        // at build time, so a new kind shows after the next refresh. Types 2, 5 and 7 offer no
        // choice of kind and pass a constant unit.
        const QString unit = row.isPercent() ? QStringLiteral("%") : QStringLiteral("บาท");
        switch (type) {
        case 1:
            itemChooser(QStringLiteral("สินค้า *"), QStringLiteral("เลือกสินค้า"));
            number(Field::Points, QStringLiteral("จำนวนแต้มที่ใช้ *"), QStringLiteral("แต้ม"));
            break;
        case 2:
            number(Field::Purchase, QStringLiteral("ยอดซื้อขั้นต่ำ *"), QStringLiteral("บาท"));
            number(Field::Discount, QStringLiteral("ส่วนลด *"), QStringLiteral("%"));
            break;
        case 3:
            itemChooser(QStringLiteral("สินค้าเงื่อนไข *"), QStringLiteral("เลือกสินค้า"));
            number(Field::Qty, QStringLiteral("จำนวนของสินค้าเงื่อนไข *"), QStringLiteral("ชิ้น"));
            // Type 3 has two products in a row: the one that sets the condition, stored as the
            // item, and the one the discount applies to, stored as the action. The different word
            // makes selectForRow() call setAction() and not setItem().
            chooser(rowColumn, QStringLiteral("สินค้าถูกกระทำการลด *"), row.actionName, QStringLiteral("เลือกสินค้า"),
                QStringLiteral("promotionAction"),
                [this, i] { core::runDetached(selectForRow(i, QStringLiteral("action")), kOwner); });
            discountChoice();
            number(Field::Amount, QStringLiteral("จำนวนการลด *"), unit);
            break;
        case 4:
            itemChooser(QStringLiteral("กลุ่มสินค้าเงื่อนไข *"), QStringLiteral("เลือกกลุ่มสินค้า"));
            number(Field::Qty, QStringLiteral("จำนวนของสินค้าเงื่อนไข *"), QStringLiteral("ชิ้น"));
            discountChoice();
            number(Field::Amount, QStringLiteral("จำนวนการลด *"), unit);
            break;
        case 5:
            number(Field::Points, QStringLiteral("จำนวนแต้มที่ใช้ *"), QStringLiteral("แต้ม"));
            number(Field::Amount, QStringLiteral("จำนวนเงินที่ลด *"), QStringLiteral("บาท"));
            break;
        case 6:
            itemChooser(QStringLiteral("หมวดหมู่สินค้าเงื่อนไข *"), QStringLiteral("เลือกหมวดหมู่"));
            discountChoice();
            number(Field::Amount, QStringLiteral("จำนวนการลด *"), unit);
            break;
        case 7: {
            auto *setBox = new QFrame(card);
            AppTheme::setVariant(setBox, QStringLiteral("panel"));
            auto *setColumn = new QVBoxLayout(setBox);
            auto *setHeader = new QHBoxLayout;
            setHeader->addWidget(formLabel(QStringLiteral("สินค้าในเซต *"), QStringLiteral("strong"), setBox), 1);
            auto *addProduct
                = new QPushButton(detailkit::icon(QStringLiteral("add")), QStringLiteral("เพิ่มสินค้า"), setBox);
            addProduct->setObjectName(QStringLiteral("promotionSetAdd"));
            AppTheme::setVariant(addProduct, QStringLiteral("text"));
            connect(addProduct, &QPushButton::clicked, this,
                [this, i] { core::runDetached(selectForRow(i, QStringLiteral("set")), kOwner); });
            setHeader->addWidget(addProduct);
            setColumn->addLayout(setHeader);
            if (row.productSet.isEmpty())
                setColumn->addWidget(
                    formLabel(QStringLiteral("ยังไม่มีสินค้าในเซต กรุณาเพิ่มสินค้า"), QStringLiteral("muted"), setBox));
            // The set holds ids, and names are looked up apart; product 42 without a name shows as
            // "ID: 42", so the line can still be recognised and removed. Removal goes by row index
            // and product id, not by the position in the set.
            for (const qint64 id : row.productSet) {
                auto *line = new QHBoxLayout;
                line->addWidget(
                    formLabel(QStringLiteral("🛍 ") + row.setNames.value(id, QStringLiteral("ID: %1").arg(id)),
                        QString(), setBox),
                    1);
                auto *drop = new QToolButton(setBox);
                drop->setObjectName(QStringLiteral("promotionSetRemove_%1").arg(id));
                drop->setIcon(detailkit::icon(QStringLiteral("close")));
                drop->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
                connect(drop, &QToolButton::clicked, this, [this, i, id] { m_state->removeFromSet(i, id); });
                line->addWidget(drop);
                setColumn->addLayout(line);
            }
            rowColumn->addWidget(setBox);
            number(Field::Amount, QStringLiteral("จำนวนการลด (บาท) *"), QStringLiteral("บาท"));
            break;
        }
        default:
            break;
        }
        column->addWidget(card);
    }
}

// The section for type 8: one period in days for the whole package, then a table of its products
// and quantities. Like the condition rows, it addresses entries by index and depends on being
// rebuilt after each change of the list.
void PromotionFormScreen::buildPackage(QVBoxLayout *column)
{
    QWidget *parent = column->parentWidget();
    column->addWidget(formLabel(QStringLiteral("ข้อมูลแพคเกจโปรโมชั่น"), QStringLiteral("sectionTitle"), parent));
    numberField(column, QStringLiteral("ระยะเวลาการใช้งาน (วัน) *"), QStringLiteral("วัน"), m_state->periodText(),
        PromotionFormState::kPeriodKey, [this](const QString &text) { m_state->setPeriodText(text); });
    auto *header = new QHBoxLayout;
    header->addWidget(formLabel(QStringLiteral("รายการสินค้าในแพคเกจ"), QStringLiteral("strong"), parent), 1);
    auto *add = new QPushButton(
        detailkit::icon(QStringLiteral("add"), AppTheme::kOnPrimary), QStringLiteral("เพิ่มสินค้า"), parent);
    add->setObjectName(QStringLiteral("promotionPackageAdd"));
    connect(add, &QPushButton::clicked, this, [this] { core::runDetached(addPackageProduct(), kOwner); });
    header->addWidget(add);
    column->addLayout(header);
    auto *table = new QFrame(parent);
    AppTheme::setVariant(table, QStringLiteral("card"));
    auto *grid = new QGridLayout(table);
    const QList<PromotionFormState::PackageRow> &rows = m_state->packageRows();
    // Without products the table holds just the hint, and the return skips the column headings.
    if (rows.isEmpty()) {
        grid->addWidget(
            formLabel(QStringLiteral("ยังไม่มีสินค้าในแพคเกจ กรุณาเพิ่มสินค้า"), QStringLiteral("muted"), table), 0, 0);
        column->addWidget(table);
        return;
    }
    // Name and quantity share the width 3 to 2; the third column has no stretch and is left for
    // the delete button.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->addWidget(formLabel(QStringLiteral("สินค้า"), QStringLiteral("strong"), table), 0, 0);
    grid->addWidget(formLabel(QStringLiteral("จำนวน"), QStringLiteral("strong"), table), 0, 1);
    for (int i = 0; i < rows.size(); ++i) {
        const PromotionFormState::PackageRow &row = rows.at(i);
        QLabel *name
            = formLabel(row.productName.value_or(QStringLiteral("สินค้า ID %1").arg(row.productId)), QString(), table);
        name->setObjectName(QStringLiteral("promotionPackageName"));
        // Grid row 0 holds the headings, so package row i goes into grid row i + 1: the first
        // product is in row 1.
        grid->addWidget(name, i + 1, 0);
        // Built by hand and not by numberField(), since it has no label or unit and goes into a
        // grid cell. It keeps the same convention, "field_" plus the error key, and the same
        // connection context.
        auto *qty = new FormField(FormField::Kind::Text, QString(), table);
        qty->setObjectName(QStringLiteral("field_") + PromotionFormState::packageQtyKey(i));
        qty->setText(row.qtyText);
        qty->setErrorText(fieldMessage(PromotionFormState::packageQtyKey(i)));
        connect(qty, &FormField::edited, qty, [this, i, qty] { m_state->setPackageQtyText(i, qty->value()); });
        grid->addWidget(qty, i + 1, 1);
        auto *remove = new QToolButton(table);
        remove->setObjectName(QStringLiteral("promotionPackageRemove"));
        remove->setIcon(detailkit::icon(QStringLiteral("delete"), AppTheme::kDanger));
        remove->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
        connect(remove, &QToolButton::clicked, this, [this, i] { m_state->removePackageProduct(i); });
        grid->addWidget(remove, i + 1, 2);
    }
    column->addWidget(table);
}

// Saves through the state and sorts the outcome in a fixed order: field errors first, which keep
// the page open with messages at the fields; then a refusal, shown as an error while the page
// stays; and last a finished attempt, which closeWith() reports.
QCoro::Task<void> PromotionFormScreen::submit()
{
    // A QPointer turns null when the screen is deleted. The page can go away while the coroutine
    // is suspended, and touching m_errors or m_state afterwards would then use a destroyed object,
    // so the test has to come before the first member access. The other coroutines here keep the
    // same guard.
    const QPointer<PromotionFormScreen> alive(this);
    const PromotionFormState::SaveOutcome outcome = co_await m_state->submit();
    if (!alive)
        co_return;
    // Assigned even when empty, so that messages from an earlier attempt disappear with the
    // refresh.
    m_errors = outcome.fieldErrors;
    refresh();
    if (!outcome.fieldErrors.isEmpty())
        co_return;
    if (!outcome.refusal.isEmpty()) {
        showSnack(this, outcome.refusal, Kind::Error);
        co_return;
    }
    closeWith(outcome.ok, outcome.message);
}

// Ends a save or a status change: success leaves the page, failure keeps it open with the input.
// The snack comes first, while the screen is still in place, since pop() takes it away. Without a
// navigator the screen just stays.
void PromotionFormScreen::closeWith(bool done, const QString &message)
{
    showSnack(this, message, done ? Kind::Success : Kind::Error);
    if (done)
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop();
}

// An empty message means there is nothing to report, and the page then stays as it is, whatever ok
// says.
QCoro::Task<void> PromotionFormScreen::toggleStatus()
{
    const QPointer<PromotionFormScreen> alive(this);
    const Outcome outcome = co_await m_state->toggleStatus();
    if (!alive || outcome.message.isEmpty())
        co_return;
    closeWith(outcome.ok, outcome.message);
}

// Picks the product that sells the package. An empty product list is answered with a message
// instead of a dialog; the emptyText below covers the other case, products that exist but are all
// ruled out by sellCandidates().
QCoro::Task<void> PromotionFormScreen::selectSellProduct()
{
    const QPointer<PromotionFormScreen> alive(this);
    if (m_state->products().isEmpty()) {
        showSnack(this, QStringLiteral("ไม่พบรายการสินค้า"), Kind::Error);
        co_return;
    }
    auto *model = new PromotionPickerModel;
    model->setProducts(m_state->products(), m_state->sellCandidates(), PromotionPickerModel::Detail::IdAndPrice);
    PromotionPickerDialog::Options options;
    options.title = QStringLiteral("เลือกสินค้าที่ขาย");
    options.emptyText = QStringLiteral("ไม่มีสินค้าที่สามารถเลือกได้\n(สินค้าทั้งหมดอยู่ในแพคเกจแล้ว)");
    options.wide = true;
    const std::optional<Product> chosen = co_await PromotionPickerDialog::pickProduct(this, model, options);
    if (!alive || !chosen)
        co_return;
    m_state->setSellProduct(*chosen);
}

QCoro::Task<void> PromotionFormScreen::addPackageProduct()
{
    const QPointer<PromotionFormScreen> alive(this);
    auto *model = new PromotionPickerModel;
    // The model gets the full product list plus the candidates to offer from it, as for the sell
    // product; the rules for leaving products out stay in the state.
    model->setProducts(m_state->products(), m_state->packageCandidates(), PromotionPickerModel::Detail::Barcode);
    PromotionPickerDialog::Options options;
    options.title = QStringLiteral("เลือกสินค้าในแพคเกจ");
    options.emptyText
        = QStringLiteral("ไม่มีสินค้าที่สามารถเลือกได้\n\nเหตุผล:\n- สินค้าที่เลือกเป็นสินค้าที่ขายแล้ว\n- สินค้าอยู่ในแพคเกจแล้ว");
    options.withCancel = true;
    const std::optional<Product> chosen = co_await PromotionPickerDialog::pickProduct(this, model, options);
    if (!alive || !chosen)
        co_return;
    m_state->addPackageProduct(*chosen);
}

// One picker serves the row choosers of all types. The type decides what is listed, and which
// decides where the answer goes: the product set, the action or, for any other word, the item.
// which is taken by value because a reference parameter of a coroutine could dangle once the
// caller's temporary is gone.
QCoro::Task<void> PromotionFormScreen::selectForRow(int row, QString which)
{
    const QPointer<PromotionFormScreen> alive(this);
    const int type = m_state->type();
    auto *model = new PromotionPickerModel;
    PromotionPickerDialog::Options options;
    if (type == 4) {
        QList<PromotionPickerModel::Entry> entries;
        for (const ProductGroup &group : m_state->groups())
            entries.append({ group.id, group.name,
                QStringLiteral("ราคาฐาน: ") + numfmt::formatFixed(group.basePrice, 2) + QStringLiteral(" บาท") });
        model->setEntries(entries);
        options.title = QStringLiteral("เลือกกลุ่มสินค้า");
    } else if (type == 6) {
        QList<PromotionPickerModel::Entry> entries;
        for (const Category &category : m_state->categories())
            entries.append({ category.id, category.name, QStringLiteral("จำนวนสินค้า: %1").arg(category.productCount) });
        model->setEntries(entries);
        options.title = QStringLiteral("เลือกหมวดหมู่สินค้า");
    } else {
        const QList<qsizetype> all = PromotionFormState::candidates(m_state->products(), {});
        QSet<qint64> marked;
        // Products already in the set are passed as marked. The bounds check covers a row index
        // past the end of the list, which at() does not accept.
        if (which == u"set" && row < m_state->rows().size())
            marked
                = QSet<qint64>(m_state->rows().at(row).productSet.cbegin(), m_state->rows().at(row).productSet.cend());
        model->setProducts(m_state->products(), all,
            type == 1 ? PromotionPickerModel::Detail::Code : PromotionPickerModel::Detail::Price, marked);
        // The order of the tests counts: type 1 is settled first, then the word, and what remains
        // is the condition product of type 3.
        options.title = type == 1 ? QStringLiteral("เลือกสินค้า")
            : which == u"set"     ? QStringLiteral("เลือกสินค้าในเซต")
            : which == u"action" ? QStringLiteral("เลือกสินค้าถูกกระทำการลด")
                                 : QStringLiteral("เลือกสินค้าเงื่อนไข");
        options.wide = type == 1;
        options.loading = type == 1 && m_state->productsLoading();
    }
    auto *dialog = new PromotionPickerDialog(model, options, this);
    // Turns the dialog's answer, a row of its model, into the id and the shown name, copied out as
    // a pair. It follows a raw pointer to the dialog, so it may run only while the dialog exists.
    const std::function<std::optional<std::pair<qint64, QString>>()> read
        = [dialog]() -> std::optional<std::pair<qint64, QString>> {
        if (!dialog->answer())
            return std::nullopt;
        const QModelIndex index = dialog->model()->index(*dialog->answer());
        return std::pair { index.data(PromotionPickerModel::IdRole).toLongLong(), index.data().toString() };
    };
    const std::optional<std::pair<qint64, QString>> chosen
        = co_await core::askDialog<std::pair<qint64, QString>>(dialog, read);
    if (!alive || !chosen)
        co_return;
    if (which == u"set")
        m_state->addToSet(row, chosen->first, chosen->second);
    else if (which == u"action")
        m_state->setAction(row, chosen->first, chosen->second);
    else
        m_state->setItem(row, chosen->first, chosen->second);
}

// Opens the date picker on the date already set, or else on today for the start and today plus 30
// days for the end: on 1 June that is 1 July. The picker is given 1 January 2020 and 1 January
// 2030 as its bounds.
QCoro::Task<void> PromotionFormScreen::selectDate(bool start)
{
    const QPointer<PromotionFormScreen> alive(this);
    // This reference into the state is read before the co_await only; after it the state may have
    // changed or be gone.
    const std::optional<QDateTime> &current = start ? m_state->start() : m_state->end();
    const QDate initial = current ? current->date() : core::Clock::today().addDays(start ? 0 : 30);
    const std::optional<QDate> picked
        = co_await DatePickerDialog::pick(this, initial, QDate(2020, 1, 1), QDate(2030, 1, 1));
    if (!alive || !picked)
        co_return;
    if (start)
        m_state->setStartDay(*picked);
    else
        m_state->setEndDay(*picked);
}

QCoro::Task<void> PromotionFormScreen::selectTime(bool start)
{
    const QPointer<PromotionFormScreen> alive(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("promotionTimeDialog"));
    core::DialogFrame frame(dialog, start ? QStringLiteral("เวลาเริ่มต้น") : QStringLiteral("เวลาสิ้นสุด"));
    auto *edit = new QTimeEdit(start ? m_state->startTime() : m_state->endTime(), dialog);
    edit->setObjectName(QStringLiteral("promotionTimeEdit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    frame.column()->addWidget(edit);
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("promotionTimeCancel"));
    QPushButton *ok = frame.addAction(QStringLiteral("ตกลง"), QStringLiteral("promotionTimeOk"));
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // Reads the time from the edit field, a child of the dialog, so it must run before the dialog
    // is deleted. It yields a value whichever button was used, so telling OK from cancel is left
    // to core::askDialog.
    const std::function<std::optional<QTime>()> read = [edit] { return std::optional<QTime>(edit->time()); };
    const std::optional<QTime> picked = co_await core::askDialog<QTime>(dialog, read);
    if (!alive || !picked)
        co_return;
    if (start)
        m_state->setStartTime(*picked);
    else
        m_state->setEndTime(*picked);
}
