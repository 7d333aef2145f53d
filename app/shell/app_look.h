#pragma once
// The program's look put on at start: the bundled fonts (the body's, AppFonts, and the printing
// faces, PrintFonts) loaded from the asset root, then the theme (AppTheme). Stateless.
class QApplication;

class AppLook final
{
public:
    AppLook() = delete;

    // Loads every bundled font file under the asset root not loaded yet: the body's, then the
    // printing faces. A missing file is skipped and the system's fonts stand in for it.
    static void installFonts();
    // installFonts, then AppTheme::apply.
    static void apply(QApplication &app);
};
