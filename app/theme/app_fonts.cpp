#include "theme/app_fonts.h"

#include "icons/custom_icons.h"
#include "printing/print_fonts.h"
#include "theme/app_theme.h"
#include "utils/font_files.h"

#include <QApplication>

QStringList AppFonts::bundledFiles()
{
    return {
        QStringLiteral("assets/fonts/NotoSans-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSans-Bold.ttf"),
        QStringLiteral("assets/fonts/NotoSans-Italic.ttf"),
        QStringLiteral("assets/fonts/NotoSansThai-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSansThai-Bold.ttf"),
        QStringLiteral("assets/fonts/NotoSansSymbols2-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoColorEmoji.ttf"),
    };
}

QStringList AppFonts::families()
{
    return { QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Thai"), QStringLiteral("Noto Sans Symbols 2"),
        QStringLiteral("Noto Color Emoji") };
}

QFont AppFonts::font(int pixelSize)
{
    QFont font;
    font.setFamilies(families());
    font.setPixelSize(pixelSize);
    return font;
}

void AppFonts::install()
{
    const QString root = CustomIcons::assetRoot();
    FontFiles::loadOnce(root, bundledFiles());
    PrintFonts::load(root);
    QApplication::setFont(font(AppTheme::kBodyPx));
}
