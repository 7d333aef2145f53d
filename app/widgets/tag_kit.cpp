/*
 * Makes a centred label in the theme's "chip" look; markup in its text is shown literally, not
 * rendered.
 */
#include "widgets/tag_kit.h"

#include "theme/app_theme.h"

#include <QLabel>

namespace tagkit {

QLabel *tag(const QString &text, const QString &tone, QWidget *parent)
{
    auto *tag = new QLabel(text, parent);
    tag->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(tag, QStringLiteral("chip"), tone);
    tag->setAlignment(Qt::AlignCenter);
    return tag;
}

} // namespace tagkit
