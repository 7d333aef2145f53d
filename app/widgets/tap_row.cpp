/*
 * Passes the tap callback to TapFrame and adds the look.
 */
#include "widgets/tap_row.h"

#include "theme/app_theme.h"

TapRow::TapRow(std::function<void()> onTap, QWidget *parent)
    : TapFrame(std::move(onTap), parent)
{
    AppTheme::setVariant(this, QStringLiteral("tapField"));
}
