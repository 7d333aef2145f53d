#pragma once
// The fonts of the program: Noto Sans for Latin text, Noto Sans Thai, Noto Sans Symbols 2 and
// Noto Color Emoji for the symbols and emoji inside texts, all bundled under assets/fonts of the
// asset root so every machine draws the same glyphs; install() loads the printing faces
// (PrintFonts) from there too. Stateless apart from the loaded families.
#include <QFont>
#include <QString>
#include <QStringList>

class AppFonts final
{
public:
    AppFonts() = delete;

    // The bundled font files, relative to the asset root.
    static QStringList bundledFiles();

    // Loads every bundled font not loaded yet and makes the program's font the body font (the
    // bundled families in fallback order, at the theme's body size). A missing file is skipped
    // and the system's fonts stand in for it.
    static void install();

    // The families of the body font, in fallback order: Latin, Thai, symbols, emoji.
    static QStringList families();

    // The body font at `pixelSize`.
    static QFont font(int pixelSize);
};
