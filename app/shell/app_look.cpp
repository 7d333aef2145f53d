/*
 * Loads the bundled and printing fonts from one asset root, then applies the theme, so the font
 * loads have run when AppTheme does.
 */
#include "shell/app_look.h"

#include "icons/custom_icons.h"
#include "printing/print_fonts.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "utils/font_files.h"

#include <QApplication>

void AppLook::installFonts()
{
    const QString root = CustomIcons::assetRoot();
    FontFiles::loadOnce(root, AppFonts::bundledFiles());
    PrintFonts::load(root);
}

void AppLook::apply(QApplication &app)
{
    installFonts();
    AppTheme::apply(app);
}
