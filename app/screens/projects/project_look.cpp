/*
 * Builds the small widgets that several screens share and maps a requisition's status and type to
 * texts, colours and icons. The functions keep no state of their own: what they create belongs to
 * the parent passed in, and the structs they return hold plain pointers to it. A returned row
 * layout, unlike its widgets, has no owner until the caller adds it to another layout. The status
 * functions compare the same status words but each has its own fallback for an unknown one.
 */
#include "screens/projects/project_look.h"

#include "icons/custom_icons.h"
#include "screens/expenses/expense_look.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/tap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace projectlook {

Card tapCard(std::function<void()> onTap, const QString &objectName, QWidget *parent)
{
    // The card gets a parent here but no place in a layout; the caller has to add it where it
    // should appear.
    auto *card = new TapRow(std::move(onTap), parent);
    card->setObjectName(objectName);
    card->setCursor(Qt::PointingHandCursor);
    QVBoxLayout *column = cardkit::column(card, AppTheme::kGap);
    return Card { card, column };
}

// The icon and the label belong to `parent` at once, while the row itself must still be added to a
// layout by the caller. `label` is an optional way out for a caller that changes the text later.
QHBoxLayout *iconLine(const QString &icon, const QString &text, QRgb color, const QString &variant,
    const QString &objectName, QWidget *parent, QLabel **label)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::kGap);
    row->addWidget(detailkit::iconLabel(icon, AppTheme::kIconSize, color, parent));
    QLabel *line = detailkit::line(text, variant, parent);
    line->setObjectName(objectName);
    row->addWidget(line, 1);
    if (label)
        *label = line;
    return row;
}

// Sets text and colour together, so a field can go back to its placeholder: show("A") followed by
// show("") ends in the grey hint again. The label may therefore hold the placeholder, and the
// caller has to keep the real choice elsewhere.
void PickField::show(const QString &text) const
{
    value->setText(text.isEmpty() ? placeholder : text);
    AppTheme::setTextColor(value, QColor::fromRgba(text.isEmpty() ? AppTheme::kTextHint : AppTheme::kText));
}

PickField pickField(const QString &label, const QString &icon, const QString &placeholder, const QString &objectName,
    std::function<void()> onTap, QWidget *parent)
{
    auto *row = new TapRow(std::move(onTap), parent);
    row->setObjectName(objectName);
    row->setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(row);
    line->addWidget(detailkit::iconLabel(icon, AppTheme::kIconSize, AppTheme::kTextMedium, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(detailkit::line(label, QStringLiteral("fieldLabel"), row));
    QLabel *value = detailkit::line(QString(), QString(), row);
    value->setObjectName(objectName + QStringLiteral("Value"));
    // With no minimum width and an ignored size hint, a long value cannot widen the form; the
    // label takes whatever width the icons leave.
    value->setMinimumWidth(0);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    line->addWidget(
        detailkit::iconLabel(QStringLiteral("arrow_drop_down"), AppTheme::kIconSize, AppTheme::kTextMedium, row));
    PickField field { row, value, placeholder };
    // The value label was created blank, so this first call gives it the placeholder and its
    // colour.
    field.show(QString());
    return field;
}

QPushButton *iconButton(
    const QString &text, const QString &icon, const QString &objectName, QWidget *parent, const QString &variant)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    if (!variant.isEmpty())
        AppTheme::setVariant(button, variant);
    // The icon has to stand out from the button's face: no variant, "danger" and "success" take
    // kOnPrimary, while any other variant, such as "text", takes kPrimary.
    const bool filled = variant.isEmpty() || variant == u"danger" || variant == u"success";
    button->setIcon(CustomIcons::materialIcon(
        icon, AppTheme::kIconSize, QColor::fromRgba(filled ? AppTheme::kOnPrimary : AppTheme::kPrimary)));
    return button;
}

QLineEdit *addPickerSearch(QVBoxLayout *column, const QString &objectName, const QString &placeholder, QWidget *parent)
{
    column->addWidget(detailkit::line(QStringLiteral("ค้นหา"), QStringLiteral("fieldLabel"), parent));
    auto *search = new QLineEdit(parent);
    search->setObjectName(objectName);
    if (!placeholder.isEmpty())
        search->setPlaceholderText(placeholder);
    column->addWidget(search);
    return search;
}

// Appends to the layout without removing anything, so the caller must clear the rows first or the
// text would follow them.
void PickerRows::showNone(const QString &text, const QString &objectName) const
{
    QLabel *none = detailkit::line(text, QStringLiteral("muted"), list);
    if (!objectName.isEmpty())
        none->setObjectName(objectName);
    none->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(none);
}

namespace {

// The rows' holder in the picker's scroll area: never shorter than its rows want, so a long list
// scrolls instead of squeezing every row to its bare minimum.
class PickerList final : public QWidget
{
public:
    using QWidget::QWidget;
    // A resizable scroll area shrinks its widget down to this hint before it starts to scroll.
    // Rows that want 600 pixels in an area of 300 thus keep their 600 and scroll; the width keeps
    // the ordinary minimum and can still narrow.
    QSize minimumSizeHint() const override { return QSize(QWidget::minimumSizeHint().width(), sizeHint().height()); }
};

} // namespace

PickerRows addPickerRows(QVBoxLayout *column, int height, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(height);
    PickerRows rows;
    rows.list = new PickerList(scroll);
    rows.layout = new QVBoxLayout(rows.list);
    rows.layout->setContentsMargins(0, 0, 0, 0);
    // The list gets its layout before it is handed over, since QScrollArea expects the layout to
    // be there already; the rows themselves can follow later.
    scroll->setWidget(rows.list);
    column->addWidget(scroll);
    return rows;
}

QLabel *avatar(const QString &name, const QString &tone, QWidget *parent)
{
    // An empty name gives an empty text, so the avatar is then drawn without a letter.
    auto *label = new QLabel(name.left(1), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(36, 36);
    AppTheme::setVariant(label, QStringLiteral("avatar"), tone);
    return label;
}

QString statusLabel(const QString &status)
{
    if (status == u"draft")
        return QStringLiteral("ร่าง");
    if (status == u"approved")
        return QStringLiteral("อนุมัติแล้ว");
    if (status == u"returned")
        return QStringLiteral("คืนแล้ว");
    return status;
}

QRgb statusColor(const QString &status)
{
    if (status == u"approved")
        return AppTheme::kSuccess;
    if (status == u"returned")
        return AppTheme::kPrimary;
    return AppTheme::kTextSecondary;
}

// An unknown status gets its own icon here, whereas statusColor() gives it the same colour as a
// draft; the icon is what tells the two apart.
QString statusIcon(const QString &status)
{
    if (status == u"draft")
        return QStringLiteral("note");
    if (status == u"approved")
        return QStringLiteral("check_circle");
    if (status == u"returned")
        return QStringLiteral("assignment_return");
    return QStringLiteral("help");
}

QString typeLabel(qint64 type)
{
    if (type == 1)
        return QStringLiteral("ไม่ต้องคืน");
    if (type == 2)
        return QStringLiteral("ต้องคืน");
    return QStringLiteral("ไม่ทราบ");
}

// The colour depends on type 2 alone, so a type of 3 reads "ไม่ทราบ" in the same colour as type 1.
QLabel *typeBadge(qint64 type, QWidget *parent)
{
    auto *badge = new expenselook::TintedLabel(
        typeLabel(type), type == 2 ? AppTheme::kPrimaryDarker : AppTheme::kWarningText, 24, parent);
    badge->setObjectName(QStringLiteral("requisitionTypeBadge"));
    return badge;
}

} // namespace projectlook
