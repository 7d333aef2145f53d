#include "theme/app_style.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QStyledItemDelegate>

namespace {

// Marks a label whose font this style spaced for a barcode's digits.
constexpr char kSpacedDigits[] = "ordeloSpacedDigits";

// The controls whose value the wheel turns.
bool turnsWithWheel(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object);
}

} // namespace

AppStyle::AppStyle(QStyle *base, int barcodeTextSpacing)
    : QProxyStyle(base)
    , m_barcodeTextSpacing(barcodeTextSpacing)
{
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Qt guesses rich text from the text itself; data must never be read as markup. A label
    // whose code chose a format keeps it.
    if (auto *label = qobject_cast<QLabel *>(widget); label && label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
    // A sheet cannot space letters: a barcode's digits get their spacing here, and the sheet's
    // family, size and weight on top of it. A label that leaves that look gets the usual font back.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const bool digits = label->property("variant").toString() == QLatin1String("barcodeText");
        if (digits) {
            QFont font = label->font();
            font.setStyleHint(QFont::Monospace);
            font.setFixedPitch(true);
            font.setLetterSpacing(QFont::AbsoluteSpacing, m_barcodeTextSpacing);
            label->setFont(font);
            label->setProperty(kSpacedDigits, true);
        } else if (label->property(kSpacedDigits).toBool()) {
            label->setProperty(kSpacedDigits, QVariant());
            label->setFont(QFont());
        }
    }
    // The default delegate of a drop-down list ignores the style sheet's row rules.
    if (auto *combo = qobject_cast<QComboBox *>(widget);
        combo && !qobject_cast<QStyledItemDelegate *>(combo->itemDelegate()))
        combo->setItemDelegate(new QStyledItemDelegate(combo));
    // The wheel does not hand such a control the focus, and without the focus it passes the
    // wheel on to the page around it.
    if (turnsWithWheel(widget)) {
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->removeEventFilter(this);
        widget->installEventFilter(this);
    }
}

bool AppStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && turnsWithWheel(watched) && !static_cast<QWidget *>(watched)->hasFocus()) {
        // Ignored and taken: the application hands the wheel on to the parent that scrolls.
        event->ignore();
        return true;
    }
    return QProxyStyle::eventFilter(watched, event);
}
