/*
 * Builds the labels, icons, rows and dialogs that detail views are made of, and implements
 * ElidedLabel. The label helpers build on one another: strong uses plain, which uses line, so text
 * format and variant are set in one place. detailDialog returns an unshown frame with an empty
 * column; the caller fills the rows and can then pass the dialog to showCentred. ElidedLabel keeps
 * the full text apart from the shown one and recomputes the cut whenever text, size, font or style
 * changes.
 */
#include "widgets/detail_kit.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/elided_label.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace detailkit {

QLabel *plain(const QString &text, const QString &variant, QWidget *parent)
{
    QLabel *label = line(text, variant, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *line(const QString &text, const QString &variant, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Keeps data containing markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (!variant.isEmpty())
        AppTheme::setVariant(label, variant);
    return label;
}

QLabel *strong(const QString &text, std::optional<QRgb> color, QWidget *parent)
{
    QLabel *label = plain(text, QString(), parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    // Without a colour the label keeps the one the theme gives it.
    if (color)
        AppTheme::setTextColor(label, QColor::fromRgba(*color));
    return label;
}

QIcon icon(const QString &name)
{
    return icon(name, AppTheme::kTextMedium);
}

QIcon icon(const QString &name, QRgb color)
{
    // fromRgba honours the alpha byte, so a colour must carry it: 0xff336699 is opaque, 0x00336699
    // invisible.
    return QIcon(CustomIcons::materialIcon(name, AppTheme::kIconSize, QColor::fromRgba(color)));
}

QLabel *iconLabel(const QString &name, int size, QRgb color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CustomIcons::materialIcon(name, size, QColor::fromRgba(color)));
    return label;
}

QLabel *bigIcon(const QString &name, QRgb color, QWidget *parent, int px)
{
    QLabel *label = iconLabel(name, px, color, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *detailRow(const QString &label, const QString &value, const QString &iconName, std::optional<QRgb> valueColor,
    QWidget *parent, int labelWidth)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iconLabel(iconName, AppTheme::kIconSize, AppTheme::kTextHint, row));
    QLabel *name = plain(label, QStringLiteral("muted"), row);
    // With a labelWidth of 120 the caption is exactly 120 pixels and the value takes the rest,
    // which lines up values across rows. With 0 the caption stretches and pushes the value to the
    // far end.
    if (labelWidth > 0) {
        name->setFixedWidth(labelWidth);
        layout->addWidget(name);
    } else {
        layout->addWidget(name, 1);
    }
    QLabel *shown = strong(value, valueColor, row);
    shown->setObjectName(QStringLiteral("detailValue"));
    // Lets a screen reader announce the value by its caption.
    shown->setAccessibleName(label);
    layout->addWidget(shown, labelWidth > 0 ? 1 : 0);
    return row;
}

// Returns at once with the dialog open, so the caller must close it when the work ends. Closing
// doesn't delete it; it lives until the caller or its parent deletes it.
QDialog *openProgress(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *progress = new QDialog(parent);
    progress->setObjectName(objectName);
    progress->setModal(true);
    progress->setWindowFlag(Qt::WindowCloseButtonHint, false);
    if (text.isEmpty()) {
        auto *column = new QVBoxLayout(progress);
        column->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 40, progress), 0, Qt::AlignCenter);
    } else {
        auto *row = new QHBoxLayout(progress);
        row->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 24, progress));
        row->addWidget(plain(text, QString(), progress));
    }
    progress->open();
    return progress;
}

DetailFrame detailDialog(QWidget *parent, const QString &objectName, int maxWidth, int maxHeight, const QString &tone,
    const QString &iconName, const QString &title, const QString &subtitle)
{
    DetailFrame frame;
    // A popup closes when the user taps outside it, as these details should.
    auto *dialog = new QDialog(parent, Qt::Popup);
    frame.dialog = dialog;
    dialog->setObjectName(objectName);
    // The pointers in the returned frame are good only until the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumSize(maxWidth, maxHeight);
    dialog->resize(maxWidth, maxHeight);
    AppTheme::setVariant(dialog, QStringLiteral("card"));
    auto *column = new QVBoxLayout(dialog);
    // No side or top margin, so the band reaches the edges; the scroll body and the button row add
    // their own.
    column->setContentsMargins(0, 0, 0, AppTheme::kCardPadding);

    auto *band = new QFrame(dialog);
    AppTheme::setVariant(band, QStringLiteral("panel"), tone);
    auto *bandRow = new QHBoxLayout(band);
    const QRgb accent = tone == u"purple" ? AppTheme::kAccentPurple : AppTheme::kPrimaryDark;
    bandRow->addWidget(iconLabel(iconName, AppTheme::kBarIconSize, accent, band));
    auto *titles = new QVBoxLayout;
    QLabel *heading = plain(title, QStringLiteral("title"), band);
    // Names derive from objectName: "order" gives "orderTitle", "orderX" and "orderClose".
    heading->setObjectName(objectName + QStringLiteral("Title"));
    titles->addWidget(heading);
    if (!subtitle.isEmpty())
        titles->addWidget(plain(subtitle, QStringLiteral("muted"), band));
    bandRow->addLayout(titles, 1);
    auto *close = new QToolButton(band);
    close->setObjectName(objectName + QStringLiteral("X"));
    close->setAutoRaise(true);
    close->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    close->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kBarIconSize, QColor(AppTheme::kTextMedium)));
    // The cross rejects while the bottom button accepts, so the dialog's result differs between
    // them.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    bandRow->addWidget(close);
    column->addWidget(band);

    auto *scroll = new QScrollArea(dialog);
    // The body follows the viewport's width, so long values wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    frame.rows = new QVBoxLayout(body);
    frame.rows->setContentsMargins(AppTheme::kCardPadding, AppTheme::kGap, AppTheme::kCardPadding, AppTheme::kGap);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto *done = new QPushButton(QStringLiteral("ปิด"), dialog);
    done->setObjectName(objectName + QStringLiteral("Close"));
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *doneRow = new QHBoxLayout;
    doneRow->setContentsMargins(AppTheme::kCardPadding, 0, AppTheme::kCardPadding, 0);
    doneRow->addWidget(done);
    column->addLayout(doneRow);
    return frame;
}

void showCentred(QDialog *dialog)
{
    if (QWidget *parent = dialog->parentWidget()) {
        // Works in screen coordinates. For a 1000x800 window at (100, 50), a 600x900 dialog is
        // first cut to 600x800; the window's centre is (599, 449), so it moves to (299, 49).
        // Without a parent, size and place are left alone.
        const QRect area = parent->window()->geometry();
        const QSize size = dialog->size().boundedTo(area.size());
        dialog->resize(size);
        dialog->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    dialog->show();
}

} // namespace detailkit

// ElidedLabel (widgets/elided_label.h), the kit's label for a figure in a narrow column.
ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_full(text)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    fit();
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text == m_full)
        return;
    m_full = text;
    fit();
    // The size hint depends on the full text, so the layout has to ask for it again.
    updateGeometry();
}

// One ellipsis is the least width, which lets a layout squeeze the label below its text.
QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")) + m.left() + m.right() + 2 * margin(),
        QLabel::minimumSizeHint().height());
}

// Measured from the full text, not the cut one; otherwise a label once cut would ask for just the
// cut width and not grow back. The extra pixel leaves slack against cutting a text that fits.
QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics metrics(font());
    return QSize(
        metrics.horizontalAdvance(m_full) + m.left() + m.right() + 2 * margin() + 1, QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

void ElidedLabel::fit()
{
    // A contents width of 100 with a margin of 4 leaves 92 pixels for text; a negative result is
    // raised to 0.
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = QFontMetrics(font()).elidedText(m_full, Qt::ElideRight, std::max(0, room));
    // Setting an unchanged text is skipped, as QLabel::setText can set off another layout pass and
    // so another resize.
    if (shown != text())
        QLabel::setText(shown);
    // The tooltip appears only when something was cut.
    setToolTip(shown == m_full ? QString() : m_full);
}
