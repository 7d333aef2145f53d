#pragma once
// The one visual theme of the main window: the named colours, a palette and the style sheet that
// gives title bars, buttons, fields, cards and dialogs their look. Widgets opt into the looks
// that plain Qt widgets do not have through object names and the "variant" property:
//   QWidget#AppBar (blue bar) with QLabel#AppBarTitle (white, centred, 20 pt, semi-bold);
//   QPushButton[variant="outlined"], [variant="text"], [variant="fab"] (filled is the default);
//   QFrame[variant="card"] (white, radius 12); QWidget#Drawer and QWidget#BottomBar (white);
//   any input field with the property error=true (red border; re-polish after changing it).
// A plain QWidget named AppBar, Drawer or BottomBar needs Qt::WA_StyledBackground to paint.
#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

class AppTheme final
{
public:
    AppTheme() = delete;

    static constexpr QRgb kPrimary = 0xFF2196F3; // title bars, buttons, focus, selection
    static constexpr QRgb kSecondary = 0xFF4ECDC4; // floating buttons, switches on, hints
    static constexpr QRgb kError = 0xFFE57373; // error borders
    static constexpr QRgb kBackground = 0xFFF5F5F5; // page background
    static constexpr QRgb kSurface = 0xFFFFFFFF; // cards, dialogs, fields, drawers, bottom bars
    static constexpr QRgb kOnPrimary = 0xFFFFFFFF; // text on blue
    static constexpr QRgb kText = 0xFF212121;
    static constexpr QRgb kTextSecondary = 0xFF757575;
    static constexpr QRgb kBorder = 0xFFBDBDBD; // unfocused field border
    static constexpr QRgb kSwitchThumbOn = 0xFF4ECDC4;
    static constexpr QRgb kSwitchTrackOn = 0xFF80E5DE;
    static constexpr QRgb kSwitchThumbOff = 0xFF9E9E9E;
    static constexpr QRgb kSwitchTrackOff = 0xFFE0E0E0;

    static constexpr int kControlRadius = 8; // buttons and input fields
    static constexpr int kCardRadius = 12; // cards and dialogs
    static constexpr int kTitlePointSize = 20;

    struct Theme
    {
        QPalette palette;
        QString styleSheet;
        QColor primary;
        QColor secondary;
        QColor error;
        QColor background;
        QColor surface;
    };

    // Built anew on each call.
    static Theme lightTheme();

    // Installs the light theme's palette and style sheet on the application (Fusion style, so the
    // palette looks the same on every platform).
    static void apply(QApplication &app);
};
