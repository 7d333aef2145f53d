/*
 * Builds the centred column of an empty page and can add a button to it later. make() frames the
 * icon, title and hint with a stretch on each side, and offer() counts on the closing stretch
 * being the column's last item.
 */
#include "widgets/empty_page.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace emptypage {

Parts make(
    const QString &iconName, const QString &title, const QString &hint, const QString &titleName, QWidget *parent)
{
    Parts parts;
    parts.page = new QWidget(parent);
    auto *column = new QVBoxLayout(parts.page);
    column->addStretch(1);
    if (!iconName.isEmpty()) {
        auto *icon = new QLabel(parts.page);
        icon->setPixmap(CustomIcons::materialIcon(iconName, 64, QColor(AppTheme::kTextHint)));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
    }
    if (!title.isEmpty()) {
        parts.title = detailkit::plain(title, QStringLiteral("subtitle"), parts.page);
        parts.title->setObjectName(titleName);
        parts.title->setAlignment(Qt::AlignCenter);
        column->addWidget(parts.title);
    }
    parts.hint = detailkit::plain(hint, QStringLiteral("muted"), parts.page);
    parts.hint->setAlignment(Qt::AlignCenter);
    column->addWidget(parts.hint);
    column->addStretch(1);
    return parts;
}

// `parts` must come from make(), whose column is the QVBoxLayout cast to here. With icon, title
// and hint it holds five items, so the button goes in at index 4, before the last stretch.
QPushButton *offer(const Parts &parts, QPushButton *button)
{
    auto *column = static_cast<QVBoxLayout *>(parts.page->layout());
    button->setParent(parts.page);
    // Before the closing stretch, so the face stays centred with the button in it.
    column->insertWidget(column->count() - 1, button, 0, Qt::AlignCenter);
    return button;
}

} // namespace emptypage
