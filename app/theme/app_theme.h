#pragma once
// The one visual theme of the program: the named colours and sizes, a palette, the fonts and the
// application style sheet. Screens set no colours or sizes of their own; they pick a look with
// setVariant() (the "variant" property, with a "tone" where the variant has several colours) or an
// object name the sheet knows. The variants:
//   QPushButton: filled blue by default; "secondary" (outlined), "text", "danger", "danger-outlined",
//     "warning", "success", "neutral" (grey), "logout" (the logout red), "fab" (round, floating),
//     "page" (a paging number; the property current=true fills it).
//   QToolButton: "icon" (a round 40 px icon button), "nav" (a paging arrow).
//   QFrame: "card" (white, light border, radius 12; tone "danger" tints it red), "panel" (a tinted
//     box, radius 8) with tone "info", "error", "warning", "success", "purple", "neutral" or
//     "danger" (filled red), "badge" (a filled pill; tones "primary", "error", "success",
//     "neutral", "local"), "tile" (a tinted square behind an icon), "choiceTile" (a white tile to choose;
//     tone "selected" tints it teal with a teal border), "divider", "tapField" (a row
//     that looks like an entry), "stepLine"; any widget "pictureFrame" with a border tone.
//   QLabel: "headline", "title", "subtitle", "value", "valueStrong", "strong", "fieldLabel",
//     "section", "muted", "mutedItalic", "caption", "captionItalic", "faint", "hint", "empty",
//     "error" (under an entry), "errorBody", "errorStrong", "errorHeadline", "warning",
//     "warningStrong", "warningItalic", "success", "info", "accent", "accentStrong",
//     "accentTitle", "onPrimary", "dialogTitle", "code", "barcodeText" (a barcode's digits in a grey
//     box: large bold monospaced type, widely spaced), "chip" (tones as for badges), "step".
//   Object names: #AppBar and #pageTitleBar (blue title bars; tone "light" or "danger"), their
//     #AppBarTitle and #pageTitle, #Drawer, #BottomBar, and the menus', login's and error layer's
//     own parts (see the sheet).
//   Entries: every text entry, spin box and drop-down; setError(widget, true) gives a red border.
// A plain QWidget that a rule paints needs Qt::WA_StyledBackground.
// Sizes are logical pixels, font sizes too (the toolkit's points of the original design are
// logical pixels); AppStyle adds what a sheet cannot say (labels show plain text).
#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

class AppTheme final
{
public:
    AppTheme() = delete;

    // The given colours.
    static constexpr QRgb kPrimary = 0xFF2196F3; // title bars, buttons, focus, selection
    static constexpr QRgb kPrimaryLight = 0xFF64B5F6; // end of the menus' header gradient
    static constexpr QRgb kSecondary = 0xFF4ECDC4; // floating buttons, switches on, hints
    static constexpr QRgb kError = 0xFFE57373; // error borders, error panels, logout
    static constexpr QRgb kBackground = 0xFFF5F5F5; // page background
    static constexpr QRgb kSurface = 0xFFFFFFFF; // cards, dialogs, fields, drawers, bottom bars
    static constexpr QRgb kOnPrimary = 0xFFFFFFFF; // text on blue
    static constexpr QRgb kSwitchThumbOn = 0xFF4ECDC4;
    static constexpr QRgb kSwitchTrackOn = 0xFF80E5DE;
    static constexpr QRgb kSwitchThumbOff = 0xFF9E9E9E;
    static constexpr QRgb kSwitchTrackOff = 0xFFE0E0E0;
    static constexpr QRgb kLocalMode = 0xFF81C784; // the login screen's local-mode badge
    static constexpr QRgb kSecondaryTint = 0xFFE0F7F5; // a chosen tile's background, under a teal border
    static constexpr QRgb kResourceFallback = 0xFF607D8B; // a resource whose colour is unset or unreadable

    // Ours: shades and tints of the same family.
    static constexpr QRgb kPrimaryDark = 0xFF1976D2; // pressed buttons, blue text on white
    static constexpr QRgb kPrimaryDarker = 0xFF0D47A1; // text on blue tints
    static constexpr QRgb kPrimaryTint = 0xFFE3F2FD; // hover, info panels, selected rows
    static constexpr QRgb kPrimaryTintBorder = 0xFFBBDEFB;
    static constexpr QRgb kDanger = 0xFFD32F2F; // danger buttons, red icons
    static constexpr QRgb kErrorText = 0xFFC62828; // error messages
    static constexpr QRgb kErrorTint = 0xFFFFEBEE;
    static constexpr QRgb kErrorTintBorder = 0xFFFFCDD2;
    static constexpr QRgb kLightBar = 0xFFB3E5FC; // the light blue title bar of help pages
    static constexpr QRgb kOnLightBar = 0xFF01579B;
    static constexpr QRgb kDangerBar = 0xFFB71C1C; // the title bar of the data-management page
    static constexpr QRgb kErrorContainer = 0xFFFFDAD6; // the blocked-terminal page's bar
    static constexpr QRgb kOnErrorContainer = 0xFF410002;
    static constexpr QRgb kWarning = 0xFFF57C00;
    static constexpr QRgb kWarningText = 0xFFE65100;
    static constexpr QRgb kWarningTint = 0xFFFFF3E0;
    static constexpr QRgb kWarningTintBorder = 0xFFFFE0B2;
    static constexpr QRgb kSuccess = 0xFF43A047;
    static constexpr QRgb kSuccessText = 0xFF2E7D32;
    static constexpr QRgb kSuccessTint = 0xFFE8F5E9;
    static constexpr QRgb kSuccessTintBorder = 0xFFC8E6C9;
    static constexpr QRgb kPurpleTint = 0xFFF3E5F5;
    static constexpr QRgb kPurpleTintBorder = 0xFFE1BEE7;
    static constexpr QRgb kText = 0xFF212121;
    static constexpr QRgb kTextMedium = 0xFF616161; // field labels, menu icons
    static constexpr QRgb kTextSecondary = 0xFF757575;
    static constexpr QRgb kTextHint = 0xFF9E9E9E; // hints, disabled text, grey icons
    static constexpr QRgb kBorder = 0xFFBDBDBD; // unfocused field border
    static constexpr QRgb kDivider = 0xFFE0E0E0; // card borders, rules
    static constexpr QRgb kSurfaceMuted = 0xFFFAFAFA; // paging bar, quiet boxes
    static constexpr QRgb kSurfaceSunken = 0xFFEEEEEE; // empty picture boxes, code boxes
    static constexpr QRgb kTooltip = 0xFF616161;
    static constexpr QRgb kSnackBar = 0xFF323232;
    static constexpr QRgb kScrim = 0x8A000000; // black at 54 %, under menus and drawers
    static constexpr QRgb kScrimStrong = 0xB2000000; // black at 70 %, under the connection-error layer
    static constexpr QRgb kShadow = 0xFF000000; // drawn at a low alpha under raised surfaces
    static constexpr QRgb kQrQuietZone = 0xFFFFFFFF; // around a QR code's modules, whatever the theme
    static constexpr QRgb kPictureBackdrop = 0xFF000000; // behind a full-screen picture
    // Accent colours of icons that tell kinds apart (feature switches, card titles).
    static constexpr QRgb kAccentGreen = 0xFF4CAF50;
    static constexpr QRgb kAccentRed = 0xFFF44336;
    static constexpr QRgb kAccentOrange = 0xFFFF9800;
    static constexpr QRgb kAccentAmber = 0xFFFF8F00;
    static constexpr QRgb kAccentPurple = 0xFF8E24AA;
    static constexpr QRgb kAccentPink = 0xFFE91E63;
    // Chart colours: the series of the report charts, the pie sections' sequences (an entry at
    // position i takes colour i modulo the length) and the grey of an empty pie.
    static constexpr QRgb kChartBlue = 0xFF2196F3;
    static constexpr QRgb kChartGreen = 0xFF4CAF50;
    static constexpr QRgb kChartOrange = 0xFFFF9800;
    static constexpr QRgb kChartRed = 0xFFF44336;
    static constexpr QRgb kChartPurple = 0xFF9C27B0;
    static constexpr QRgb kChartAxis = 0xFF9E9E9E;
    static constexpr QRgb kChartGrid = 0xFFE0E0E0;
    static constexpr QRgb kChartTooltip = 0xDE000000; // black at 87 %
    static constexpr QRgb kBestSellerColors[] = { 0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFFF44336, 0xFF9C27B0,
        0xFF009688, 0xFFE91E63, 0xFFFFC107, 0xFF00BCD4, 0xFFCDDC39, 0xFF9E9E9E };
    // A payment method's colour by its slot (its id modulo 8).
    static constexpr QRgb kMethodColors[]
        = { 0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0, 0xFFF44336, 0xFF009688, 0xFFE91E63, 0xFF3F51B5 };
    static constexpr QRgb kWeekdayColors[]
        = { 0xFFF44336, 0xFFFF9800, 0xFFFFEB3B, 0xFF4CAF50, 0xFF2196F3, 0xFF3F51B5, 0xFF9C27B0 };

    // Sizes.
    static constexpr int kControlRadius = 8; // buttons and input fields
    static constexpr int kCardRadius = 12; // cards and dialogs
    static constexpr int kDialogBorder = 1; // the frame round a dialog's window
    static constexpr int kPanelRadius = 16; // the full-screen menu and the connection-error cards
    static constexpr int kControlHeight = 44; // buttons, entries, drop-downs
    static constexpr int kProminentButtonHeight = 50; // the one main button of a sign-in card
    static constexpr int kLargeEntryHeight = 56; // an entry for a short code in large digits
    static constexpr int kTouchTarget = 40; // the least height of anything one taps
    static constexpr int kAppBarHeight = 56;
    static constexpr int kFabSize = 56;
    static constexpr int kIconSize = 20; // icons inside entries and buttons
    static constexpr int kBarIconSize = 24; // icons of title bars
    static constexpr int kGapSmall = 4;
    static constexpr int kGap = 8;
    static constexpr int kGapMedium = 12;
    static constexpr int kGapLarge = 16;
    static constexpr int kGapXLarge = 24;
    static constexpr int kPageMargin = 16;
    static constexpr int kCardPadding = 16;

    // Font sizes.
    static constexpr int kTitlePointSize = 20; // title bars
    static constexpr int kBodyPx = 14;
    static constexpr int kSmallPx = 12;
    static constexpr int kFieldLabelPx = 13;
    static constexpr int kSubtitlePx = 16;
    static constexpr int kTitlePx = 18;
    static constexpr int kHeadlinePx = 24;
    static constexpr int kCodeEntryPx = 28; // the digits of a code entry
    static constexpr int kBarcodeTextSpacing = 4; // extra pixels between a shown barcode's digits
    // The customer display, read from a few steps away.
    static constexpr int kDisplayLineTotalPx = 22; // a cart line's total
    static constexpr int kDisplayGrandTotalPx = 30; // the grand-total band's amount
    static constexpr int kDisplayAmountPx = 48; // the amount under a QR code
    static constexpr int kDisplayIconPx = 96; // the empty cart's icon
    static constexpr int kDisplayPicturePx = 80; // a cart line's picture
    static constexpr int kDisplayQrMin = 290; // the QR box's side, at least and at most
    static constexpr int kDisplayQrMax = 750;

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

    // Installs the theme on the application: the body font (see AppFonts; its files are loaded
    // before, AppLook), the program's style (Fusion underneath, so the palette looks the same
    // everywhere; labels show plain text), the palette and the style sheet. The program calls it
    // once at start-up, through AppLook::apply.
    static void apply(QApplication &app);

    // Chooses a look of the sheet for `widget` (and a tone, where the variant has them) and
    // re-polishes it so the change shows at once. An empty tone removes the tone.
    static void setVariant(QWidget *widget, const QString &variant, const QString &tone = QString());
    // A soft shadow under `widget`; `deep` raises it further, so it stands out from its neighbours.
    static void setRaised(QWidget *widget, bool deep);
    // Gives a label or entry the text colour `color` (one of the theme's colours that stands for
    // data, such as a role's colour).
    static void setTextColor(QWidget *widget, const QColor &color);
    // Marks an entry as failing its check (red border) or not.
    static void setError(QWidget *widget, bool error);
    // Re-applies the sheet after a property the sheet reads has changed.
    static void repolish(QWidget *widget);
};
