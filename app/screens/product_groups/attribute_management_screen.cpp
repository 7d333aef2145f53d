/*
 * Draws two panes from the provider's lists and runs the changes as coroutines: ask in a dialog,
 * check that the page still exists, send the request through the provider, then report in a snack
 * bar. The change steps insert no rows themselves; the provider's notification calls refresh(),
 * which rebuilds both panes. Requests made after a dialog, and the load of the headings, go
 * through failureOf, which turns an exception into a text, so an empty text stands for success.
 * m_selected is a copy of a heading and has to be renewed by hand after an edit.
 */
#include "screens/product_groups/attribute_management_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/product_groups/attribute_provider.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tap_row.h"

#include <QDialog>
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

const QString kOwner = QStringLiteral("AttributeManagementScreen");

// The minimum size keeps the clickable area at kTouchTarget, whatever the size of the icon.
QToolButton *iconButton(const QString &icon, const QString &tip, QRgb colour, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(colour))));
    button->setToolTip(tip);
    button->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    return button;
}

// One input of askTexts: `label` stands above it, `hint` is the placeholder seen while it is
// empty, and `text` is what it holds when the dialog opens.
struct Field
{
    QString label;
    QString hint;
    QString text;
};

// A dialog of one or two text fields; its answer is their texts. `refusal` may keep it open with
// a message for the entries it refuses.
QCoro::Task<std::optional<QStringList>> askTexts(QWidget *parent, QString objectName, QString title,
    QList<Field> fields, QString confirmLabel, std::function<QString(const QStringList &)> refusal)
{
    // The parameters are taken by value because a coroutine goes on after its caller's expression
    // has ended; references to temporaries could dangle once it has suspended.
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(detailkit::plain(title, QStringLiteral("sectionTitle"), dialog));
    // Kept in the order of `fields`, so the answer has the same order: the callers read value(0)
    // as the name and, where they asked for one, value(1) as the description.
    QList<QLineEdit *> edits;
    for (const Field &field : fields) {
        column->addWidget(detailkit::plain(field.label, QString(), dialog));
        auto *edit = new QLineEdit(field.text, dialog);
        // The size is read before the append below, so numbering starts at 0: two fields become
        // dialogField0 and dialogField1.
        edit->setObjectName(QStringLiteral("dialogField%1").arg(edits.size()));
        edit->setPlaceholderText(field.hint);
        column->addWidget(edit);
        edits.append(edit);
    }
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new QPushButton(confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    // Copies the list of pointers, not the texts, so each call reads what is typed at that moment.
    // The edits belong to the dialog, so it must be called while the dialog exists.
    const auto texts = [edits] {
        QStringList out;
        for (QLineEdit *edit : edits)
            out << edit->text();
        return out;
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The entries are judged at each click, untrimmed. With no refusal function, or an empty
    // message from it, the dialog is accepted; otherwise it stays open with the entries kept, and
    // the message appears on the page behind it, the dialog's parent.
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, texts, refusal] {
        const QString message = refusal ? refusal(texts()) : QString();
        if (message.isEmpty())
            dialog->accept();
        else
            showSnack(dialog->parentWidget(), message, Kind::Warning);
    });
    if (!edits.isEmpty())
        edits.constFirst()->setFocus();
    // Yields a list even when the fields are blank, so blank entries stay distinct from a
    // cancelled dialog, which the callers see as an absent answer.
    const std::function<std::optional<QStringList>()> read = [texts] { return std::optional<QStringList>(texts()); };
    co_return co_await core::askDialog<QStringList>(dialog, read);
}

// A dialog that closes on its confirming button whatever the entries.
std::function<QString(const QStringList &)> noRefusal()
{
    // An empty std::function tests as false, which askTexts takes as having nothing to refuse.
    return {};
}

// The failure's text once `request` ends; empty when it went through (its answer is not needed).
template <typename T> QCoro::Task<QString> failureOf(QCoro::Task<T> request)
{
    // A failed task rethrows where it is awaited, so the co_await has to stand inside the try. The
    // text is made within the handler, while the exception is still the current one.
    try {
        co_await std::move(request);
    } catch (...) {
        co_return describeCurrentFailure();
    }
    co_return QString();
}

// `success` in green when the step went through, its failure in red otherwise.
void tellOutcome(const QWidget *page, const QString &failure, const QString &success)
{
    if (failure.isEmpty())
        showSnack(page, success, Kind::Success);
    else
        showSnack(page, QStringLiteral("เกิดข้อผิดพลาด: ") + failure, Kind::Error);
}

// Keeps a blank optional entry from being sent as text: "   " gives none, " cotton " gives
// "cotton".
std::optional<QString> orNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

AttributeManagementScreen::AttributeManagementScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_attributes(scope.get<AttributeProvider>())
{
    setObjectName(QStringLiteral("AttributeManagementScreen"));
    auto *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการคุณสมบัติสินค้า"));
    QToolButton *reload = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("attributeRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { core::runDetached(loadData(), kOwner); });

    m_body = new QStackedWidget(scaffold->body());
    scaffold->bodyLayout()->addWidget(m_body, 1);
    auto *panes = new QWidget(m_body);
    auto *row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 0, 0);

    auto *left = new QWidget(panes);
    auto *leftColumn = new QVBoxLayout(left);
    auto *create = new QPushButton(QStringLiteral("เพิ่มหัวข้อใหม่"), left);
    create->setObjectName(QStringLiteral("attributeCreateButton"));
    create->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    connect(create, &QPushButton::clicked, this, [this] { core::runDetached(createAttribute(), kOwner); });
    leftColumn->addWidget(create);
    auto *rows = new QWidget(left);
    // This layout and m_valuePane below are built once; refresh() replaces just what is inside
    // them.
    m_attributeRows = new QVBoxLayout(rows);
    m_attributeRows->setContentsMargins(0, 0, 0, 0);
    auto *leftScroll = new QScrollArea(left);
    leftScroll->setWidgetResizable(true);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setWidget(rows);
    leftColumn->addWidget(leftScroll, 1);
    // The stretch factors 2 and 3 share the width between the panes: of 1000 pixels to share,
    // about 400 go to the headings and 600 to the values.
    row->addWidget(left, 2);
    auto *divider = new QFrame(panes);
    divider->setFrameShape(QFrame::VLine);
    row->addWidget(divider);
    auto *right = new QWidget(panes);
    m_valuePane = new QVBoxLayout(right);
    row->addWidget(right, 3);
    // The order of adding fixes the stack's indexes that refresh() uses: the panes are 0, the
    // spinner 1.
    m_body->addWidget(panes);
    auto *spinner = new BusyIndicator(QColor(AppTheme::kPrimary), 40, m_body);
    m_body->addWidget(spinner);

    // With the page as the connection's context, notifications stop reaching the lambda once the
    // page is destroyed, although the provider lives on.
    connect(&m_attributes, &core::ChangeNotifier::changed, this, [this] { refresh(); });
    // Draws what the shared provider already holds before the load starts. It must come after
    // m_body and both pane layouts are set, since refresh() uses them unchecked.
    refresh();
    core::afterFrame(this, [this] { core::runDetached(loadData(), kOwner); });
}

AttributeManagementScreen::~AttributeManagementScreen() = default;

void AttributeManagementScreen::refresh()
{
    // The spinner covers the panes just while there is nothing to show: loading with no headings
    // gives index 1, but reloading with three headings held gives 0, so the rows stay visible and
    // usable.
    m_body->setCurrentIndex(m_attributes.isLoading() && m_attributes.attributes().isEmpty() ? 1 : 0);
    fillAttributes();
    fillValues();
}

void AttributeManagementScreen::fillAttributes()
{
    // The rows are rebuilt from nothing at every refresh, so pointers to them must not be kept
    // between calls.
    listpage::clearLayout(m_attributeRows);
    if (m_attributes.attributes().isEmpty()) {
        m_attributeRows->addWidget(emptypage::make(QStringLiteral("category"), QStringLiteral("ยังไม่มีหัวข้อคุณสมบัติ"),
            QStringLiteral("กดปุ่มด้านบนเพื่อเพิ่มหัวข้อใหม่"), QStringLiteral("attributeEmptyTitle"), nullptr)
                                       .page);
        return;
    }
    for (const Attribute &attribute : m_attributes.attributes()) {
        // The handlers hold a copy of the heading, because the provider's list may have been
        // replaced by the time of the tap. The row is made without a parent; adding it to the
        // layout gives it one.
        auto *row = new TapRow([this, attribute] { selectAttribute(attribute); }, nullptr);
        row->setObjectName(QStringLiteral("attributeRow_%1").arg(attribute.id));
        // Compared by id, so the highlight survives a reload that brings new objects for the same
        // headings.
        const bool selected = m_selected && m_selected->id == attribute.id;
        AppTheme::setVariant(row, QStringLiteral("card"), selected ? QStringLiteral("selected") : QString());
        auto *line = new QHBoxLayout(row);
        auto *icon = new QLabel(row);
        icon->setPixmap(
            CustomIcons::materialIcon(QStringLiteral("label"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        line->addWidget(icon);
        auto *texts = new QVBoxLayout();
        texts->addWidget(detailkit::plain(attribute.name, QStringLiteral("strong"), row));
        // A missing description and an empty one are treated alike: the row has no second line.
        if (attribute.description && !attribute.description->isEmpty())
            texts->addWidget(detailkit::plain(*attribute.description, QStringLiteral("muted"), row));
        line->addLayout(texts, 1);
        QToolButton *edit = iconButton(QStringLiteral("edit"), QStringLiteral("แก้ไข"), AppTheme::kTextSecondary, row);
        edit->setObjectName(QStringLiteral("attributeEditButton"));
        connect(edit, &QToolButton::clicked, this,
            [this, attribute] { core::runDetached(editAttribute(attribute), kOwner); });
        line->addWidget(edit);
        m_attributeRows->addWidget(row);
    }
    // The trailing stretch takes the spare height, so a few rows stay together at the top.
    m_attributeRows->addStretch(1);
}

// Shows one of four states, tested in this order: no heading selected, values not loaded yet,
// loaded but empty, and the list of value cards. The header with the add button is present in the
// last three, so a value can be added while the list is still loading.
void AttributeManagementScreen::fillValues()
{
    listpage::clearLayout(m_valuePane);
    if (!m_selected) {
        auto *hint = detailkit::plain(QStringLiteral("เลือกหัวข้อคุณสมบัติเพื่อจัดการตัวเลือก"), QStringLiteral("muted"), nullptr);
        hint->setObjectName(QStringLiteral("attributeValueHint"));
        hint->setAlignment(Qt::AlignCenter);
        m_valuePane->addWidget(hint, 1);
        return;
    }
    auto *header = new QFrame();
    AppTheme::setVariant(header, QStringLiteral("panel"), QStringLiteral("info"));
    auto *headerRow = new QHBoxLayout(header);
    auto *titles = new QVBoxLayout();
    auto *title = detailkit::plain(
        QStringLiteral("ตัวเลือกของ \"%1\"").arg(m_selected->name), QStringLiteral("sectionTitle"), header);
    title->setObjectName(QStringLiteral("attributeValueTitle"));
    titles->addWidget(title);
    if (m_selected->description && !m_selected->description->isEmpty())
        titles->addWidget(detailkit::plain(*m_selected->description, QStringLiteral("muted"), header));
    headerRow->addLayout(titles, 1);
    auto *add = new QPushButton(QStringLiteral("เพิ่มตัวเลือก"), header);
    add->setObjectName(QStringLiteral("attributeAddValueButton"));
    connect(add, &QPushButton::clicked, this, [this] { core::runDetached(addValue(), kOwner); });
    headerRow->addWidget(add);
    m_valuePane->addWidget(header);

    const qint64 id = m_selected->id;
    // This test tells "not loaded" from "loaded and empty"; an empty list alone could not, and a
    // heading without values would then show the spinner for ever.
    if (!m_attributes.hasLoadedValues(id)) {
        m_valuePane->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 32), 1, Qt::AlignCenter);
        return;
    }
    const QList<AttributeValue> values = m_attributes.getValues(id);
    if (values.isEmpty()) {
        m_valuePane->addWidget(emptypage::make(QStringLiteral("inbox"), QStringLiteral("ยังไม่มีตัวเลือก"), QString(),
                                   QStringLiteral("attributeNoValues"), nullptr)
                                   .page,
            1);
        auto *first = new QPushButton(QStringLiteral("เพิ่มตัวเลือกแรก"));
        first->setObjectName(QStringLiteral("attributeFirstValueButton"));
        connect(first, &QPushButton::clicked, this, [this] { core::runDetached(addValue(), kOwner); });
        m_valuePane->addWidget(first, 0, Qt::AlignHCenter);
        return;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        const AttributeValue value = values.at(i);
        QFrame *card = cardkit::card(nullptr);
        card->setObjectName(QStringLiteral("valueCard_%1").arg(value.id));
        auto *line = new QHBoxLayout();
        // The number is the position in the list, not the id: values with ids 7 and 9 are shown as
        // 1 and 2, while the object name of the card carries the id.
        auto *number = detailkit::plain(QString::number(i + 1), QStringLiteral("stepCurrent"), card);
        number->setObjectName(QStringLiteral("valueNumber"));
        number->setFixedSize(28, 28);
        number->setAlignment(Qt::AlignCenter);
        line->addWidget(number);
        line->addWidget(detailkit::plain(value.value, QString(), card), 1);
        QToolButton *edit = iconButton(QStringLiteral("edit"), QStringLiteral("แก้ไข"), AppTheme::kTextSecondary, card);
        edit->setObjectName(QStringLiteral("valueEditButton"));
        connect(edit, &QToolButton::clicked, this, [this, value] { core::runDetached(editValue(value), kOwner); });
        line->addWidget(edit);
        QToolButton *remove = iconButton(QStringLiteral("delete"), QStringLiteral("ลบ"), AppTheme::kDanger, card);
        remove->setObjectName(QStringLiteral("valueDeleteButton"));
        connect(remove, &QToolButton::clicked, this,
            [this, value] { core::runDetached(confirmDeleteValue(value), kOwner); });
        line->addWidget(remove);
        // Relies on cardkit::card() having installed a QVBoxLayout; for another layout type the
        // cast would give null. addLayout also takes ownership of `line`, which was made without a
        // parent.
        qobject_cast<QVBoxLayout *>(card->layout())->addLayout(line);
        m_valuePane->addWidget(card);
    }
    m_valuePane->addStretch(1);
}

void AttributeManagementScreen::selectAttribute(const Attribute &attribute)
{
    // The selection is stored and drawn before the load starts, so the tapped row is highlighted
    // at once and the right pane shows either values loaded earlier or the spinner.
    m_selected = attribute;
    refresh();
    // A failed load is not told: the pane keeps its indicator and a further tap tries again.
    core::runDetached(m_attributes.loadAttributeValues(attribute.id), QStringLiteral("AttributeManagementScreen"));
}

QCoro::Task<void> AttributeManagementScreen::loadData()
{
    // The page can be closed during the wait. The QPointer turns null then, so it is tested after
    // the co_await and before `this` is used; the other coroutines here follow the same rule.
    const QPointer<AttributeManagementScreen> alive(this);
    const QString failure = co_await failureOf(m_attributes.loadAttributes());
    // Success is not announced, since the redrawn rows show it.
    if (alive && !failure.isEmpty())
        showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + failure, Kind::Error);
}

QCoro::Task<void> AttributeManagementScreen::createAttribute()
{
    const QPointer<AttributeManagementScreen> alive(this);
    // Judges the trimmed name, so spaces alone are refused; the description is not checked.
    // value(0) gives an empty string rather than failing if the list were shorter.
    const std::function<QString(const QStringList &)> refusal = [](const QStringList &texts) {
        return texts.value(0).trimmed().isEmpty() ? QStringLiteral("กรุณากรอกชื่อหัวข้อ") : QString();
    };
    const QList<Field> fields { { QStringLiteral("ชื่อหัวข้อ *"), QStringLiteral("เช่น สี, ไซส์, วัสดุ"), {} },
        { QStringLiteral("คำอธิบาย (ไม่จำเป็น)"), QStringLiteral("คำอธิบายเพิ่มเติม"), {} } };
    const QString name = QStringLiteral("attributeCreateDialog");
    const QString title = QStringLiteral("เพิ่มหัวข้อคุณสมบัติใหม่");
    const QString confirm = QStringLiteral("สร้าง");
    const std::optional<QStringList> texts = co_await askTexts(this, name, title, fields, confirm, refusal);
    // No answer means the dialog was cancelled. The provider is reached through a member, so the
    // page must also be known to exist before the request.
    if (!texts || !alive)
        co_return;
    // The dialog returns raw texts, so the name is trimmed here, and a blank description is sent
    // as none. The new heading does not become the selected one.
    const QString failure
        = co_await failureOf(m_attributes.createAttribute(texts->value(0).trimmed(), orNone(texts->value(1))));
    if (alive)
        tellOutcome(this, failure, QStringLiteral("สร้างหัวข้อสำเร็จ"));
}

QCoro::Task<void> AttributeManagementScreen::editAttribute(Attribute attribute)
{
    const QPointer<AttributeManagementScreen> alive(this);
    // A heading without a description opens with an empty field, and orNone turns that back into
    // none on saving, so leaving it untouched does not create an empty description.
    const QList<Field> fields { { QStringLiteral("ชื่อหัวข้อ *"), {}, attribute.name },
        { QStringLiteral("คำอธิบาย"), {}, attribute.description.value_or(QString()) } };
    const QString name = QStringLiteral("attributeEditDialog");
    const QString title = QStringLiteral("แก้ไขหัวข้อคุณสมบัติ");
    const QString confirm = QStringLiteral("บันทึก");
    const std::optional<QStringList> texts = co_await askTexts(this, name, title, fields, confirm, noRefusal());
    if (!texts || !alive)
        co_return;
    const QString failure = co_await failureOf(
        m_attributes.updateAttribute(attribute.id, texts->value(0).trimmed(), orNone(texts->value(1))));
    if (!alive)
        co_return;
    // m_selected still holds the old name and description, and the title of the right pane is
    // drawn from it. The provider's entry with the selected id is copied over it, then the panes
    // are redrawn; if no entry has that id, the old copy stays.
    if (failure.isEmpty()) {
        for (const Attribute &held : m_attributes.attributes())
            if (m_selected && held.id == m_selected->id)
                m_selected = held;
        refresh();
    }
    tellOutcome(this, failure, QStringLiteral("อัปเดตสำเร็จ"));
}

QCoro::Task<void> AttributeManagementScreen::addValue()
{
    if (!m_selected)
        co_return;
    // The id is taken before the dialog opens. The value therefore goes to the heading it was
    // opened for, even if the selection changes during the wait.
    const qint64 id = m_selected->id;
    const QPointer<AttributeManagementScreen> alive(this);
    const QList<Field> fields { { QStringLiteral("ชื่อตัวเลือก *"), QStringLiteral("เช่น แดง, ดำ, ขาว"), {} } };
    const QString name = QStringLiteral("valueAddDialog");
    const QString title = QStringLiteral("เพิ่มตัวเลือกใหม่");
    const QString confirm = QStringLiteral("เพิ่ม");
    const std::optional<QStringList> texts = co_await askTexts(this, name, title, fields, confirm, noRefusal());
    if (!texts || !alive)
        co_return;
    const QString failure = co_await failureOf(m_attributes.createAttributeValue(id, texts->value(0).trimmed()));
    if (alive)
        tellOutcome(this, failure, QStringLiteral("เพิ่มตัวเลือกสำเร็จ"));
}

QCoro::Task<void> AttributeManagementScreen::editValue(AttributeValue value)
{
    if (!m_selected)
        co_return;
    // The update needs two ids: the heading's, fixed here before the wait, and the value's own,
    // from the copy passed in.
    const qint64 id = m_selected->id;
    const QPointer<AttributeManagementScreen> alive(this);
    const QList<Field> fields { { QStringLiteral("ชื่อตัวเลือก *"), {}, value.value } };
    const QString name = QStringLiteral("valueEditDialog");
    const QString title = QStringLiteral("แก้ไขตัวเลือก");
    const QString confirm = QStringLiteral("บันทึก");
    const std::optional<QStringList> texts = co_await askTexts(this, name, title, fields, confirm, noRefusal());
    if (!texts || !alive)
        co_return;
    const QString failure
        = co_await failureOf(m_attributes.updateAttributeValue(id, value.id, texts->value(0).trimmed()));
    if (alive)
        tellOutcome(this, failure, QStringLiteral("อัปเดตสำเร็จ"));
}

QCoro::Task<void> AttributeManagementScreen::confirmDeleteValue(AttributeValue value)
{
    if (!m_selected)
        co_return;
    // Read before the question, so that the yes applies to the heading whose value was named in
    // it.
    const qint64 id = m_selected->id;
    const QPointer<AttributeManagementScreen> alive(this);
    const questionkit::Question question = questionkit::confirmDelete(
        QStringLiteral("valueDeleteDialog"), QStringLiteral("คุณต้องการลบตัวเลือก \"%1\" ใช่หรือไม่?").arg(value.value));
    const bool yes = co_await questionkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    const QString failure = co_await failureOf(m_attributes.deleteAttributeValue(id, value.id));
    if (!alive)
        co_return;
    // A refusal because products use the value is recognised from the failure text and told as a
    // warning with its own wording. It has to be tested before tellOutcome, which would show it as
    // a general error in red.
    if (AttributeProvider::isInUseRefusal(failure))
        showSnack(this, QStringLiteral("❌ ไม่สามารถลบได้ เนื่องจากมีสินค้าใช้งานตัวเลือกนี้อยู่"), Kind::Warning, 5000);
    else
        tellOutcome(this, failure, QStringLiteral("ลบสำเร็จ"));
}
