/*
 * Builds the plain labels, cards, headings and label-value rows of the shift pages from detailkit,
 * cardkit and the theme. Everything made here hangs from the parent passed in, so Qt deletes it
 * along with that parent.
 */
#include "widgets/shift_widgets.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace shiftui {

QLabel *label(const QString &text, const QString &variant, QWidget *parent)
{
    return detailkit::plain(text, variant, parent);
}

QFrame *card(const QString &objectName, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    cardkit::column(frame, AppTheme::kGapMedium);
    return frame;
}

QVBoxLayout *column(QFrame *card)
{
    // The cast is unchecked: pass only a frame made by card(), whose layout cardkit::column() set
    // up.
    return static_cast<QVBoxLayout *>(card->layout());
}

QWidget *heading(const QString &icon, const QString &title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // With an empty icon name no mark is added, so the title starts at the left edge.
    if (!icon.isEmpty()) {
        auto *mark = new QLabel(row);
        mark->setPixmap(CustomIcons::materialIcon(icon, AppTheme::kBarIconSize, QColor(AppTheme::kPrimary)));
        layout->addWidget(mark);
    }
    layout->addWidget(label(title, QStringLiteral("title"), row), 1);
    return row;
}

QWidget *row(
    const QString &labelText, const QString &valueText, QWidget *parent, QLabel **value, const QString &valueVariant)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label(labelText, QStringLiteral("muted"), row), 1);
    QLabel *shown = label(valueText, valueVariant, row);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Stretch 2 against the label's 1 gives the value about two thirds of the width. The row owns
    // the returned label.
    layout->addWidget(shown, 2);
    if (value)
        *value = shown;
    return row;
}

} // namespace shiftui
