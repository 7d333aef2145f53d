#pragma once
// The faces printed documents are drawn with. The print settings name five families; each is
// drawn with a font the program bundles under assets/fonts: "Sarabun", "Prompt" and "Kanit" with
// their own faces (kept in the repository), "Roboto" with Roboto and "Arial" with Liberation Sans
// (Debian's font packages). Noto Sans Thai (Thai) and Noto Sans (Latin, digits) follow every
// family as fallbacks, so any other name still prints. Stateless apart from the loaded files.
#include <QFont>
#include <QString>
#include <QStringList>

class PrintFonts final
{
public:
    PrintFonts() = delete;

    // The font files of the printing faces, relative to the asset root (the Noto fallbacks are the
    // program's own fonts, which AppFonts loads).
    static QStringList bundledFiles();
    // Loads every bundled file under `assetRoot` not loaded yet (a missing file is skipped and the
    // system's fonts stand in for it). Needs the GUI application.
    static void load(const QString &assetRoot);

    // The families to draw a settings family with, in fallback order.
    static QStringList familiesFor(const QString &settingsFamily);
    // The families of the texts the settings do not style (shop lines, queue number, ticket).
    static QStringList defaultFamilies();

    // A font of `pixelSize` printer dots (fractions kept) for the print surfaces of
    // PrintSurface, whose resolution makes one point one dot.
    static QFont font(const QStringList &families, double pixelSize, QFont::Weight weight = QFont::Normal,
        bool italic = false, bool underline = false);
};
