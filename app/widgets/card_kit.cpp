#include "widgets/card_kit.h"

#include "theme/app_theme.h"
#include "widgets/detail_kit.h"

#include <QFrame>
#include <QVBoxLayout>

namespace cardkit {

QVBoxLayout *column(QFrame *card, int spacing, Padding padding)
{
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    if (padding == Padding::card)
        column->setContentsMargins(
            AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding);
    column->setSpacing(spacing);
    return column;
}

QFrame *card(QWidget *parent, const QString &objectName, QVBoxLayout **rows)
{
    auto *frame = new QFrame(parent);
    if (!objectName.isEmpty())
        frame->setObjectName(objectName);
    QVBoxLayout *laid = column(frame, AppTheme::kGap);
    if (rows)
        *rows = laid;
    return frame;
}

QFrame *titled(const QString &title, QWidget *parent, const QString &objectName, QVBoxLayout **rows)
{
    QVBoxLayout *laid = nullptr;
    QFrame *frame = card(parent, objectName, &laid);
    laid->addWidget(detailkit::plain(title, QStringLiteral("strong"), frame));
    if (rows)
        *rows = laid;
    return frame;
}

} // namespace cardkit
