/*
 * Turns the colour and size constants of AppTheme into one application-wide look and keeps single
 * widgets and dialogs in step with it. The sheet template gets its "@name" marks replaced, the
 * palette is filled from the same constants, and apply puts font, style, palette and sheet on the
 * application in that order. Afterwards the widget helpers change a dynamic property that the
 * sheet selects on and polish the widget again, since a property alone does not restyle it.
 * DialogLook watches the application's show and hide events, titles dialogs from their headings,
 * and holds a scrim over the owner window while modal dialogs are open.
 */
#include "theme/app_theme.h"

#include "theme/app_fonts.h"
#include "theme/app_style.h"
#include "theme/dialog_look.h"
#include "theme/menu_in_window.h"
#include "theme/wheel_focus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// QColor built from a QRgb takes no alpha, and name() gives "#rrggbb", so a translucent colour
// cannot pass through here. The sheet writes its translucent shades directly as rgba(...) for that
// reason.
QString hex(QRgb rgb)
{
    return QColor(rgb).name();
}

// Sheet sizes need their unit: 28 becomes "28px", and a mark in the template therefore stands for
// number and unit together.
QString px(int value)
{
    return QString::number(value) + QStringLiteral("px");
}

// The rules by kind of widget. "@name" stands for a colour or a size, filled in below.
const char *const kSheet = R"(
QMainWindow { background: @background; }
QDialog { background: @surface; border: @dialogBorder solid @border; }
QDialog QLabel { background: transparent; }

/* Title bars */
QWidget#AppBar, QWidget#pageTitleBar { background: @primary; }
QWidget#AppBar QLabel, QWidget#pageTitleBar QLabel { color: @onPrimary; background: transparent; }
QLabel#AppBarTitle, QLabel#pageTitle { color: @onPrimary; font-size: @titlepx; font-weight: 600; }
QWidget#pageTitleBar QLabel[variant="strong"] { color: @onPrimary; background: transparent; font-weight: 700; }
QLabel#AppBarTitle { qproperty-alignment: AlignCenter; }
QWidget#pageTitleBar[tone="light"] { background: @lightBar; }
QWidget#pageTitleBar[tone="light"] QLabel { color: @onLightBar; }
QWidget#pageTitleBar[tone="danger"] { background: @dangerBar; }
QWidget#pageTitleBar[tone="warning"] { background: @warning; }
QWidget#AppBar QToolButton, QWidget#pageTitleBar QToolButton {
  background: transparent; border: none; border-radius: 20px; min-width: 40px; min-height: 40px; padding: 0;
}
QWidget#AppBar QToolButton:hover, QWidget#pageTitleBar QToolButton:hover { background: rgba(255, 255, 255, 38); }
QWidget#AppBar QToolButton:pressed, QWidget#pageTitleBar QToolButton:pressed { background: rgba(255, 255, 255, 64); }
QWidget#pageTitleBar QToolButton[variant="warning"] { background: @warning; color: @onPrimary; border-radius: 16px; font-weight: bold; padding: 0 12px; }

/* Buttons */
QPushButton {
  background: @primary; color: @onPrimary; border: none; border-radius: @controlRadius;
  padding: 8px 16px; min-height: @buttonInner; font-size: @bodypx; font-weight: 600;
}
QPushButton:hover { background: #1E88E5; }
QPushButton:pressed { background: @primaryDark; }
QPushButton:disabled { background: @divider; color: @hint; }
QPushButton[variant="secondary"] {
  background: @surface; color: @primary; border: 1px solid @primary; padding: 7px 15px;
}
QPushButton[variant="secondary"]:hover, QPushButton[variant="text"]:hover { background: @primaryTint; }
QPushButton[variant="secondary"]:disabled { color: @hint; border-color: @divider; background: @surface; }
QPushButton[variant="text"] { background: transparent; color: @primary; border: none; padding: 8px 12px; }
QPushButton[variant="text"]:pressed { background: @primaryTintBorder; }
QPushButton[variant="text"]:disabled { color: @hint; background: transparent; }
QPushButton[variant="danger"] { background: @danger; color: @onPrimary; }
QPushButton[variant="danger"]:hover { background: #C62828; }
QPushButton[variant="danger"]:pressed { background: #B71C1C; }
QPushButton[variant="danger"]:disabled, QPushButton[variant="warning"]:disabled { background: @divider; color: @hint; }
QPushButton[variant="danger-outlined"] {
  background: @surface; color: @danger; border: 1px solid @danger; padding: 7px 15px;
}
QPushButton[variant="danger-outlined"]:hover { background: @errorTint; }
QPushButton[variant="warning"] { background: @warning; color: @onPrimary; }
/* A chip that can be chosen: an unchosen one is muted and outlined, a chosen one is tinted and
   bordered in the primary colour with a heavier border, so the two read apart at a glance. Both
   keep one weight of text: a chip measured unchosen must still hold its text once chosen. */
QPushButton[variant="chip"] {
  background: @surfaceMuted; color: @textSecondary; border: 1px solid @border; border-radius: 18px;
  padding: 6px 14px; font-weight: 600;
}
QPushButton[variant="chip"]:hover { border-color: @primary; }
QPushButton[variant="chip"]:checked, QPushButton[variant="chip"][tone="primary"] {
  background: @primaryTint; color: @primaryDark; border: 2px solid @primary; padding: 5px 13px;
}
QPushButton[variant="chip"]:disabled { background: @surface; color: @hint; border-color: @divider; }
QPushButton[variant="neutral"] { background: @textSecondary; color: @onPrimary; }
QPushButton[variant="neutral"]:hover { background: @textMedium; }
QPushButton[variant="success"] { background: @successText; color: @onPrimary; }
QPushButton[variant="success"]:hover { background: #1B5E20; }
QPushButton[variant="success"]:disabled { background: @divider; color: @hint; }
QPushButton[variant="logout"] { background: @error; color: @onPrimary; }
QPushButton[variant="logout"]:hover { background: #EF5350; }
QPushButton[variant="warning"]:hover { background: #EF6C00; }
QPushButton[variant="fab"] {
  background: @secondary; color: @onPrimary; border-radius: 28px; min-width: @fab; max-width: @fab;
  min-height: @fab; max-height: @fab; padding: 0;
}
QPushButton[variant="fab"]:hover, QPushButton[variant="fabExtended"]:hover { background: #3DBDB4; }
/* A floating button with its text beside the icon: as wide as both, never a fixed circle. */
QPushButton[variant="fabExtended"] {
  background: @secondary; color: @onPrimary; border-radius: 28px; min-height: @fab; max-height: @fab;
  padding: 0 20px;
}
QPushButton[variant="page"] {
  background: @surface; color: @primary; border: 1px solid @primary; padding: 0; min-height: 38px;
  min-width: 38px; max-width: 38px; font-size: @smallpx; font-weight: 400;
}
QPushButton[variant="page"]:hover { background: @primaryTint; }
QPushButton[variant="page"][current="true"] {
  background: @primary; color: @onPrimary; border: 2px solid @primary; min-height: 36px; min-width: 36px;
  max-width: 36px; font-weight: 700;
}

QToolButton[variant="icon"], QToolButton[variant="nav"] {
  background: transparent; border: none; border-radius: 20px; min-width: 40px; min-height: 40px; padding: 0;
}
QToolButton[variant="nav"] { border-radius: @controlRadius; color: @primary; font-size: @smallpx; padding: 0 8px; }
QToolButton[variant="icon"]:hover, QToolButton[variant="nav"]:hover { background: @primaryTint; }
QToolButton[variant="icon"]:pressed, QToolButton[variant="nav"]:pressed { background: @primaryTintBorder; }
QToolButton[variant="nav"]:disabled { color: @border; background: transparent; }
QToolButton::menu-indicator { image: none; width: 0; }
QCalendarWidget QToolButton { min-height: @touch; min-width: @touch; }

/* Cards, panels, rules */
QFrame[variant="card"] { background: @surface; border: 1px solid @divider; border-radius: @cardRadius; }
QFrame[variant="card"][tone="danger"] { background: @errorTint; border-color: @errorTintBorder; }
QFrame[variant="panel"] { border-radius: @controlRadius; border: 1px solid @divider; background: @surfaceMuted; }
QFrame[variant="panel"][tone="info"] { background: @primaryTint; border-color: @primaryTintBorder; }
QFrame[variant="panel"][tone="error"] { background: @errorTint; border-color: @error; }
QFrame[variant="panel"][tone="warning"] { background: @warningTint; border-color: @warningTintBorder; }
QFrame[variant="panel"][tone="success"] { background: @successTint; border-color: @successTintBorder; }
QFrame[variant="panel"][tone="purple"] { background: @purpleTint; border-color: @purpleTintBorder; }
QFrame[variant="panel"][tone="neutral"] { background: @surfaceSunken; border-color: @surfaceSunken; }
QFrame[variant="panel"][tone="danger"] { background: @error; border-color: @error; }
QFrame[variant="panel"][tone="danger"] QLabel { color: @onPrimary; }
QFrame[variant="panel"] QLabel { background: transparent; border: none; }
QLabel[variant="panel"] { padding: 10px; }
QLabel[variant="panel"][tone="danger"] { color: @onPrimary; }
QLabel[variant="panel"][tone="error"] { color: @errorText; }
QLabel[variant="panel"][tone="info"] { color: @primaryDarker; }
QLabel[variant="panel"][tone="warning"] { color: @warningText; }
QFrame[variant="divider"] { background: @divider; border: none; min-height: 1px; max-height: 1px; }
QFrame[variant="tile"] { border-radius: @controlRadius; border: none; background: @primaryTint; }
QFrame[variant="tile"][tone="error"] { background: @errorTint; }
QFrame[variant="tile"][tone="success"] { background: @successTint; }
QFrame[variant="tile"][tone="warning"] { background: @warningTint; }
QFrame[variant="choiceTile"] { border-radius: @controlRadius; border: 1px solid @divider; background: @surface; }
QFrame[variant="choiceTile"][tone="selected"] { border: 2px solid @secondary; background: @secondaryTint; }
QWidget#Drawer, QWidget#BottomBar { background: @surface; }
QWidget[variant="pictureFrame"] { border: 1px solid @divider; border-radius: @controlRadius; }
QWidget[variant="pictureFrame"][tone="muted"] { border: 1px solid @border; }
QWidget[variant="pictureFrame"][tone="primary"] { border: 2px solid @primary; }
QWidget[variant="pictureFrame"][tone="warning"] { border: 2px solid @warning; }

/* Texts */
QLabel[variant="headline"] { font-size: @headlinepx; font-weight: 700; color: @text; }
QLabel[variant="title"] { font-size: @titlepx; font-weight: 600; color: @text; }
QLabel[variant="subtitle"] { font-size: @subtitlepx; font-weight: 600; color: @text; }
QLabel[variant="section"] { font-size: @smallpx; font-weight: 700; color: @textSecondary; }
QLabel[variant="fieldLabel"] { font-size: @labelpx; font-weight: 500; color: @textMedium; }
QLabel[variant="muted"] { color: @textSecondary; }
QLabel[variant="caption"] { color: @textSecondary; font-size: @smallpx; }
QLabel[variant="hint"] { color: @hint; font-style: italic; }
QLabel[variant="faint"] { color: @hint; }
QLabel[variant="strong"] { font-weight: 600; }
QLabel[variant="empty"] { color: @textSecondary; font-size: @subtitlepx; }
QLabel[variant="step"] { background: @border; color: @onPrimary; border-radius: 16px; font-weight: 700; }
QLabel[variant="step"][tone="primary"] { background: @primary; }
QFrame[variant="stepLine"] { background: @border; border: none; }
QFrame[variant="stepLine"][tone="primary"] { background: @primary; }
QLabel[variant="error"] { color: @errorText; font-size: @smallpx; }
QLabel[variant="success"] { color: @successText; }
QLabel[variant="errorBody"] { color: @errorText; }
QLabel[variant="errorStrong"] { color: @errorText; font-weight: 700; }
QLabel[variant="warningItalic"] { color: @warningText; font-style: italic; }
QLabel[variant="dialogTitle"] { color: @text; font-size: @titlepx; font-weight: 700; background: transparent; }
QLabel[variant="bandTitle"] { color: @onPrimary; font-size: @titlepx; font-weight: 700; background: transparent; }
QLabel[variant="warningStrong"] { color: @warningText; font-weight: 700; }
QLabel[variant="info"] { color: @primaryDarker; }
QLabel[variant="warning"] { color: @warningText; }
QLabel[variant="accent"] { color: @primaryDark; }
QLabel[variant="accentStrong"] { color: @primaryDark; font-weight: 700; }
QLabel[variant="value"] { font-size: @subtitlepx; color: @text; }
QLabel[variant="valueStrong"] { font-size: @subtitlepx; font-weight: 700; color: @text; }
QLabel[variant="valueStrong"][tone="error"] { color: @error; }
QLabel[variant="errorHeadline"] { font-size: @headlinepx; font-weight: 700; color: @error; }
QLabel[variant="weightFigure"] { font-size: 40px; font-weight: 700; color: @primary; }
QLabel[variant="weightFigure"][tone="empty"] { color: @hint; }
QFrame[variant="tapField"] {
  background: @surface; border: 1px solid @border; border-radius: @controlRadius; min-height: @inputInner;
}
QFrame[variant="tapField"]:hover { border-color: @primary; }
QLabel[variant="accentTitle"] { color: @primaryDark; font-size: @titlepx; font-weight: 700; }
QLabel[variant="captionItalic"] { color: @textSecondary; font-size: @smallpx; font-style: italic; }
QLabel[variant="mutedItalic"] { color: @textSecondary; font-style: italic; }
QLabel[variant="onPrimary"] { color: @onPrimary; background: transparent; }
QLabel[variant="code"] {
  background: @surfaceSunken; color: @text; border-radius: 6px; padding: 8px 10px; font-family: monospace;
}
QLabel[variant="barcodeText"] {
  background: @surfaceSunken; color: @text; border: 1px solid @border; border-radius: 6px; padding: 8px 12px;
  font-family: monospace; font-size: @codepx; font-weight: 700;
}
QLabel[variant="chip"] {
  border: 1px solid @textSecondary; color: @textSecondary; background: @surfaceMuted; border-radius: 10px;
  padding: 2px 10px; font-size: @smallpx; font-weight: 600;
}
QLabel[variant="chip"][tone="primary"] { border-color: @primary; color: @primaryDark; background: @primaryTint; }
QLabel[variant="chip"][tone="error"] { border-color: @danger; color: @errorText; background: @errorTint; }
QLabel[variant="chip"][tone="success"] { border-color: @success; color: @successText; background: @successTint; }
QLabel[variant="chip"][tone="warning"] { border-color: @warning; color: @warningText; background: @warningTint; }
/* A chip with an icon inside its frame: the frame draws the chip, its text label only the words. */
QFrame[variant="iconChip"] { border: 1px solid @textSecondary; background: @surfaceMuted; border-radius: 10px; }
QFrame[variant="iconChip"][tone="success"] { border-color: @success; background: @successTint; }
QFrame[variant="iconChip"][tone="error"] { border-color: @danger; background: @errorTint; }
QLabel[variant="chipText"] { font-size: @smallpx; font-weight: 600; color: @textSecondary; background: transparent; }
QLabel[variant="chipText"][tone="success"] { color: @successText; }
QLabel[variant="chipText"][tone="error"] { color: @errorText; }
QFrame[variant="badge"] { background: @primary; border: none; border-radius: 14px; }
QLabel[variant="badge"] { color: @onPrimary; padding: 4px 12px; font-weight: 700; }
QFrame[variant="badge"][tone="error"] { background: @danger; }
QFrame[variant="badge"][tone="success"] { background: @success; }
QFrame[variant="badge"][tone="neutral"] { background: @textSecondary; }
QFrame[variant="badge"][tone="local"] { background: @localMode; }
QFrame[variant="badge"][tone="warning"] { background: @warning; }
QFrame[variant="badge"][tone="purple"] { background: @accentPurple; }
QFrame[variant="badge"] QLabel { color: @onPrimary; background: transparent; font-weight: 600; }
/* A count in a small round dot over a bar button's corner: no padding, so its digit fits. */
QLabel[variant="countDot"] { background: @danger; color: @onPrimary; border-radius: 8px; padding: 0px; font-weight: 700; }
QLabel[variant="avatar"] { background: @textSecondary; color: @onPrimary; font-weight: 700; }
QLabel[variant="avatar"][tone="success"] { background: @success; }
QLabel[variant="avatar"][tone="primary"] { background: @primary; }
QLabel[variant="avatar"][tone="error"] { background: @danger; }

/* Entries */
QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit, QTimeEdit, QDateTimeEdit {
  background: @surface; color: @text; border: 1px solid @border; border-radius: @controlRadius;
  padding: 6px 10px; font-size: @bodypx; selection-background-color: @primary; selection-color: @onPrimary;
}
QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit, QTimeEdit, QDateTimeEdit { min-height: @inputInner; }
/* A text entry's fixed prefix and suffix ("฿ ", "ชิ้น"), in the entry's own size */
QLabel#formFieldPrefix, QLabel#formFieldSuffix { color: @textSecondary; background: transparent; font-size: @bodypx; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus,
QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus { border: 2px solid @primary; padding: 5px 9px; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled,
QComboBox:disabled { background: @surfaceMuted; color: @hint; border-color: @divider; }
QLineEdit[readOnly="true"] { background: @surfaceMuted; }
/* An entry that only takes a scanner's keystrokes: it holds the focus and takes no room. */
QLineEdit[variant="scanSink"], QLineEdit[variant="scanSink"]:focus {
  min-height: 0px; max-height: 0px; border: none; padding: 0px; background: transparent;
}
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"], QSpinBox[error="true"],
QDoubleSpinBox[error="true"], QComboBox[error="true"], QDateEdit[error="true"] { border: 1px solid @error; }
QLineEdit[error="true"]:focus, QTextEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus,
QSpinBox[error="true"]:focus, QDoubleSpinBox[error="true"]:focus, QComboBox[error="true"]:focus,
QDateEdit[error="true"]:focus { border: 2px solid @error; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 24px; border: none; }
QComboBox::down-arrow { image: url(@arrow); width: 12px; height: 12px; }
QDateEdit::drop-down, QDateTimeEdit::drop-down {
  subcontrol-origin: padding; subcontrol-position: center right; width: 24px; border: none;
}
QDateEdit::down-arrow, QDateTimeEdit::down-arrow { image: url(@arrow); width: 12px; height: 12px; }
QComboBox QAbstractItemView {
  background: @surface; border: 1px solid @divider; outline: 0; padding: 4px;
  selection-background-color: @primaryTint; selection-color: @text;
}
QComboBox QAbstractItemView::item { min-height: @touch; padding: 0 8px; }
QCheckBox, QRadioButton { spacing: 8px; min-height: @touch; }
QCheckBox::indicator, QRadioButton::indicator { width: 20px; height: 20px; }

/* Lists, menus, tabs */
QListView, QTreeView, QTableView { background: @surface; border: 1px solid @divider; border-radius: @controlRadius; }
QListView::item, QTreeView::item { min-height: @touch; padding: 0 8px; }
QListView::item:selected, QTreeView::item:selected { background: @primary; color: @onPrimary; }
QMenu { background: @surface; border: 1px solid @divider; border-radius: @controlRadius; padding: 4px; }
QMenu::item { padding: 10px 24px 10px 12px; min-height: 20px; border-radius: 6px; color: @text; font-size: @bodypx; }
QMenu::item:selected { background: @primaryTint; }
/* A record menu's delete entry (ActionMenu marks it "on"). */
QMenu#actionMenu::item:on { color: @danger; }
QMenu::icon { padding-left: 10px; }
QMenu::separator { height: 1px; background: @divider; margin: 4px 8px; }
QTabWidget::pane { border: none; }
QTabBar::tab {
  min-height: @touch; padding: 0 16px; background: transparent; color: @textSecondary;
  border: none; border-bottom: 2px solid transparent; font-weight: 600;
}
QTabBar::tab:selected { color: @primary; border-bottom: 2px solid @primary; }
QTabBar::tab:hover { background: @primaryTint; }

/* Scrolling */
QScrollArea { background: transparent; border: none; }
QScrollArea#dialogFields, QScrollArea#dialogFields > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:vertical { background: @border; border-radius: 3px; min-height: 32px; margin: 2px; }
QScrollBar::handle:horizontal { background: @border; border-radius: 3px; min-width: 32px; margin: 2px; }
QScrollBar::handle:hover { background: @hint; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QProgressBar { border: none; background: @primaryTint; border-radius: 3px; min-height: 6px; max-height: 6px; }
QProgressBar::chunk { background: @primary; border-radius: 3px; }
QProgressBar[variant="onPrimary"] { background: rgba(255, 255, 255, 77); }
QProgressBar[variant="onPrimary"]::chunk { background: @onPrimary; }
QWidget#snackBarHost { background: @snackBar; border-radius: 4px; }
QWidget#snackBarHost[tone="success"] { background: @accentGreen; }
QWidget#snackBarHost[tone="error"] { background: @error; }
QWidget#snackBarHost[tone="warning"] { background: @accentOrange; }
QWidget#snackBarHost QLabel { color: @onPrimary; background: transparent; }
QWidget#snackBarHost QPushButton {
  color: @onPrimary; background: transparent; font-weight: 700; border: none; padding: 4px 8px; min-height: 32px;
}
QToolTip { background: @tooltip; color: @onPrimary; border: none; padding: 6px 8px; border-radius: 4px; }

/* Headers of the full-window dialogs */
QWidget#localModeHeader, QWidget#cachedDataHeader, QWidget#countingDialogHeader { background: @primaryDark; }
QWidget#localModeHeader QToolButton, QWidget#cachedDataHeader QToolButton, QWidget#countingDialogHeader QToolButton {
  background: transparent; border: none; border-radius: 20px; min-width: 40px; min-height: 40px;
}
QWidget#localModeHeader QToolButton:hover, QWidget#cachedDataHeader QToolButton:hover,
QWidget#countingDialogHeader QToolButton:hover { background: rgba(255, 255, 255, 38); }

/* The access-denied page */
QWidget#accessDeniedBar { background: @accentRed; }
QLabel#accessDeniedTitle { color: @onPrimary; font-size: @titlepx; font-weight: 600; }

/* The blocked-terminal page */
QWidget#terminalBlockedBar { background: @errorContainer; }
QWidget#terminalBlockedBar QLabel { color: @onErrorContainer; font-size: @titlepx; font-weight: 600; }
QWidget#terminalBlockedBar QToolButton {
  background: transparent; border: none; border-radius: 20px; min-width: 40px; min-height: 40px;
}
QLabel#terminalBlockedLock { background: @errorContainer; border-radius: 60px; }

/* The login and sign-up pages */
QWidget#loginScreen, QWidget#loginContent, QWidget#registerContent { background: @background; }
QToolButton#login_logo { background: rgba(33, 150, 243, 28); border: none; border-radius: 16px; }
QPushButton#login_signin_button { font-size: @subtitlepx; }
QLineEdit#staff_code_field { lineedit-password-character: 8226; } /* "•" hides each digit */

/* The side drawer */
QWidget#drawer_header {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @primary, stop:1 @primaryLight);
}
QWidget#drawer_header QLabel { color: @onPrimary; background: transparent; }
QLabel#drawer_avatar { background: @surface; border-radius: 24px; }
QScrollArea#drawer_scroll, QWidget#drawer_list { background: @surface; }
QLabel[variant="drawerLabel"] { color: @text; font-size: @bodypx; background: transparent; }
QLabel[variant="drawerLabel"][selected="true"] { color: @primary; font-weight: 700; }
QLabel[variant="drawerLabel"][tone="error"] { color: @error; }

/* The full-screen menu */
QWidget#menu_panel { background: @surface; border-radius: @panelRadius; }
QWidget#menu_header {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 @primary, stop:1 @primaryLight);
  border-top-left-radius: @panelRadius; border-top-right-radius: @panelRadius;
}
QWidget#menu_header QLabel { color: @onPrimary; background: transparent; }
QLabel#menu_title { font-weight: 700; font-size: @titlepx; }
QWidget#menu_sections {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @primary, stop:1 @primaryLight);
  border-bottom-left-radius: @panelRadius;
}
QWidget#menu_sections[portrait="true"] { border-bottom-left-radius: 0; }
QWidget#menu_sections QLabel { color: @onPrimary; background: transparent; }
QWidget#menu_sections QScrollArea, QWidget#menu_sections QScrollArea > QWidget > QWidget { background: transparent; }
QWidget#menu_header QToolButton {
  background: transparent; border: none; border-radius: 20px; min-width: 40px; min-height: 40px; padding: 0;
}
QWidget#menu_header QToolButton:hover { background: rgba(255, 255, 255, 51); }
QWidget#menu_sections QLabel[variant="menuSectionIcon"] {
  background: rgba(255, 255, 255, 51); border-radius: @controlRadius; border: none;
}
QScrollArea#menu_strip QScrollBar:horizontal {
  height: 6px; margin: 0 12px 2px 12px; border: none; border-radius: 3px; background: rgba(255, 255, 255, 40);
}
QScrollArea#menu_strip QScrollBar::handle:horizontal {
  min-width: 32px; border-radius: 3px; margin: 0; background: rgba(255, 255, 255, 170);
}
QScrollArea#menu_grid, QScrollArea#menu_grid > QWidget > QWidget { background: transparent; }
QScrollArea#menu_grid QScrollBar::handle:vertical { background: @primaryTintBorder; }
QLabel#menu_empty { color: @hint; font-size: @subtitlepx; }

/* The paging bar */
QWidget#PaginationControls { background: @surfaceMuted; }
QWidget#PaginationControls QLabel { color: @textSecondary; font-size: @smallpx; }
QComboBox#pagination_page_size { min-height: 30px; padding: 4px 8px; }
QComboBox#pagination_page_size:focus { padding: 3px 7px; }

/* The connection-error layer */
QFrame#errorPanel, QFrame#confirmationPanel { background: @surface; border-radius: @panelRadius; border: none; }
QToolButton#serverErrorBadge { background: @errorTint; border: none; border-radius: 32px; }
QLabel#confirmationBadge { background: @warningTint; border: none; border-radius: 32px; }

/* The customer-facing QR dialog */
QFrame#frontQrCard { background: @surface; border: none; border-radius: @panelRadius; }
QWidget#frontQrHeader {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @primary, stop:1 @primaryLight);
  border-top-left-radius: @panelRadius; border-top-right-radius: @panelRadius;
}
QLabel#frontQrTitle { color: @onPrimary; background: transparent; font-size: 28px; font-weight: 700; }
QLabel#frontQrSubtitle { color: @onPrimary; background: transparent; font-size: 16px; font-weight: 300; }
QFrame#frontQrBox { background: @surface; border: 2px solid @divider; border-radius: @cardRadius; }
QFrame#frontQrAmountBox { background: @successTint; border: 1px solid @success; border-radius: @cardRadius; }
QLabel#frontQrAmountCaption { color: @textSecondary; background: transparent; font-size: 16px; }
QLabel#frontQrAmount { color: @successText; background: transparent; font-size: 36px; font-weight: 700; }
QLabel#frontQrLineWait { color: @textSecondary; font-size: 14px; }
)";

// Fills the template by plain text replacement, without parsing it. A mark that has no entry in
// the table stays in the sheet as typed, so a new "@name" must be added in both places. The table
// order is free because the names are sorted by length first. None of the values contains an "@",
// so text put in by one replacement is never taken for a mark by a later one.
QString buildStyleSheet()
{
    // The template holds characters outside ASCII, such as the baht sign and the Thai word in its
    // notes, so it is decoded as UTF-8 and not as Latin-1.
    QString css = QString::fromUtf8(kSheet);
    // Rules that thicken a border take the same amount off the padding, so the outer size stays
    // put. A focused entry goes from 6 + 1 to 5 + 2, both 7 px a side; a secondary button has 7 +
    // 1 where the plain one has 8 + 0; the current page button is 36 + 2 * 2 and the others 38 + 2
    // * 1, both 40 px. Change the height entries below together with those paddings and borders.
    const std::pair<const char *, QString> values[] = {
        { "@primaryTintBorder", hex(AppTheme::kPrimaryTintBorder) },
        { "@primaryDarker", hex(AppTheme::kPrimaryDarker) },
        { "@primaryLight", hex(AppTheme::kPrimaryLight) },
        { "@primaryDark", hex(AppTheme::kPrimaryDark) },
        { "@primaryTint", hex(AppTheme::kPrimaryTint) },
        { "@primary", hex(AppTheme::kPrimary) },
        { "@secondaryTint", hex(AppTheme::kSecondaryTint) },
        { "@secondary", hex(AppTheme::kSecondary) },
        { "@background", hex(AppTheme::kBackground) },
        { "@surfaceMuted", hex(AppTheme::kSurfaceMuted) },
        { "@surfaceSunken", hex(AppTheme::kSurfaceSunken) },
        { "@surface", hex(AppTheme::kSurface) },
        { "@onPrimary", hex(AppTheme::kOnPrimary) },
        { "@errorTintBorder", hex(AppTheme::kErrorTintBorder) },
        { "@errorContainer", hex(AppTheme::kErrorContainer) },
        { "@onErrorContainer", hex(AppTheme::kOnErrorContainer) },
        { "@errorTint", hex(AppTheme::kErrorTint) },
        { "@errorText", hex(AppTheme::kErrorText) },
        { "@error", hex(AppTheme::kError) },
        { "@danger", hex(AppTheme::kDanger) },
        { "@warningTintBorder", hex(AppTheme::kWarningTintBorder) },
        { "@warningTint", hex(AppTheme::kWarningTint) },
        { "@warningText", hex(AppTheme::kWarningText) },
        { "@warning", hex(AppTheme::kWarning) },
        { "@successTintBorder", hex(AppTheme::kSuccessTintBorder) },
        { "@successTint", hex(AppTheme::kSuccessTint) },
        { "@successText", hex(AppTheme::kSuccessText) },
        { "@success", hex(AppTheme::kSuccess) },
        { "@localMode", hex(AppTheme::kLocalMode) },
        { "@onLightBar", hex(AppTheme::kOnLightBar) },
        { "@lightBar", hex(AppTheme::kLightBar) },
        { "@dangerBar", hex(AppTheme::kDangerBar) },
        { "@accentRed", hex(AppTheme::kAccentRed) },
        { "@accentGreen", hex(AppTheme::kAccentGreen) },
        { "@accentOrange", hex(AppTheme::kAccentOrange) },
        { "@accentPurple", hex(AppTheme::kAccentPurple) },
        { "@snackBar", hex(AppTheme::kSnackBar) },
        { "@purpleTintBorder", hex(AppTheme::kPurpleTintBorder) },
        { "@purpleTint", hex(AppTheme::kPurpleTint) },
        { "@textMedium", hex(AppTheme::kTextMedium) },
        { "@textSecondary", hex(AppTheme::kTextSecondary) },
        { "@text", hex(AppTheme::kText) },
        { "@hint", hex(AppTheme::kTextHint) },
        { "@border", hex(AppTheme::kBorder) },
        { "@divider", hex(AppTheme::kDivider) },
        { "@tooltip", hex(AppTheme::kTooltip) },
        { "@controlRadius", px(AppTheme::kControlRadius) },
        { "@cardRadius", px(AppTheme::kCardRadius) },
        { "@dialogBorder", px(AppTheme::kDialogBorder) },
        { "@panelRadius", px(AppTheme::kPanelRadius) },
        // Heights inside padding and border: a 44 px control with 8 + 8 (buttons) or 7 + 7
        // (entries: padding 6, border 1) around its contents.
        { "@buttonInner", px(AppTheme::kControlHeight - 16) },
        { "@inputInner", px(AppTheme::kControlHeight - 14) },
        { "@touch", px(AppTheme::kTouchTarget) },
        { "@fab", px(AppTheme::kFabSize) },
        { "@titlepx", px(AppTheme::kTitlePointSize) },
        { "@headlinepx", px(AppTheme::kHeadlinePx) },
        { "@subtitlepx", px(AppTheme::kSubtitlePx) },
        { "@labelpx", px(AppTheme::kFieldLabelPx) },
        { "@smallpx", px(AppTheme::kSmallPx) },
        { "@codepx", px(AppTheme::kCodeEntryPx) },
        { "@bodypx", px(AppTheme::kBodyPx) },
        { "@arrow", QStringLiteral(":/theme/combo_arrow.png") },
    };
    // Longest names first whatever the table's order, so no name is cut at a shorter one's end
    // ("@dangerBar" at "@danger").
    std::vector<std::pair<QLatin1String, QString>> ordered;
    // The QLatin1String only points at the name; that is enough here, because the names are string
    // literals and live as long as the program.
    for (const auto &[name, value] : values)
        ordered.emplace_back(QLatin1String(name), value);
    // With "@error" replaced first, "@errorTintBorder" would turn into a colour followed by
    // "TintBorder". By length the order is "@errorTintBorder" (16), "@errorTint" (10), "@error"
    // (6), and each is gone before its shorter beginning is looked for. Two different names of
    // equal length cannot be the beginning of one another, so their order does not matter.
    std::stable_sort(
        ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    // Each name takes one pass over the whole sheet and replaces its every occurrence, with case
    // respected. A name that the sheet does not use changes nothing.
    for (const auto &[name, value] : ordered)
        css.replace(name, value);
    return css;
}

// Gives the colours to what is painted from the palette instead of the sheet, from the same
// constants, so the two agree where they meet. Roles not set here keep what a default QPalette
// holds.
QPalette buildPalette()
{
    QPalette p;
    const QColor text(AppTheme::kText);
    const QColor disabled(AppTheme::kTextHint);
    p.setColor(QPalette::Window, QColor(AppTheme::kBackground));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(AppTheme::kSurface));
    p.setColor(QPalette::AlternateBase, QColor(AppTheme::kSurfaceMuted));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor(AppTheme::kTextHint));
    // The button role is the primary colour with its own text colour, matching the sheet's plain
    // QPushButton. Change the two together, or text painted from the palette may no longer stand
    // out from its ground.
    p.setColor(QPalette::Button, QColor(AppTheme::kPrimary));
    p.setColor(QPalette::ButtonText, QColor(AppTheme::kOnPrimary));
    p.setColor(QPalette::Highlight, QColor(AppTheme::kPrimary));
    p.setColor(QPalette::HighlightedText, QColor(AppTheme::kOnPrimary));
    p.setColor(QPalette::Link, QColor(AppTheme::kPrimary));
    p.setColor(QPalette::ToolTipBase, QColor(AppTheme::kTooltip));
    p.setColor(QPalette::ToolTipText, QColor(AppTheme::kOnPrimary));
    // The calls above name no group and so write the active, inactive and disabled colours alike.
    // These three must come after them: placed earlier, the disabled texts would be overwritten
    // with the normal text colour.
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

} // namespace

// Builds palette and sheet anew at each call and keeps no copy, so the whole replacement work is
// repeated; apply calls it once and reads just those two fields. The single colours come from the
// same constants as the palette and the sheet.
AppTheme::Theme AppTheme::lightTheme()
{
    Theme theme;
    theme.palette = buildPalette();
    theme.styleSheet = buildStyleSheet();
    theme.primary = QColor(kPrimary);
    theme.secondary = QColor(kSecondary);
    theme.error = QColor(kError);
    theme.background = QColor(kBackground);
    theme.surface = QColor(kSurface);
    return theme;
}

// Expects a constructed QApplication and sets the look from the bottom up: font, base style,
// palette, sheet. The three installs follow once the look is in place. Widgets created later take
// it over by themselves, because font, style, palette and sheet are set on the application and not
// on a window.
void AppTheme::apply(QApplication &app)
{
    // Set in pixels, as the sheet's sizes are. A sheet rule that gives just a size or a weight
    // keeps the family list of this font, and with it the Thai, symbol and emoji fallbacks; the
    // rules for codes and barcodes name a family of their own.
    QApplication::setFont(AppFonts::font(kBodyPx));
    // The proxy style takes over the Fusion style and the application takes over the proxy, so
    // nothing is deleted here. Should the factory return null, the present style stays and the
    // rest of the look is still set, without what AppStyle adds.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new AppStyle(fusion, kBarcodeTextSpacing));
    const Theme theme = lightTheme();
    // Comes after setStyle, because a change of the application style may put the palette back to
    // the style's own colours; set before it, this palette could be lost.
    QApplication::setPalette(theme.palette);
    // With a sheet set, Qt lays its sheet style over the application style and still calls that
    // one, so AppStyle::polish keeps running for each widget that is polished.
    app.setStyleSheet(theme.styleSheet);
    DialogLook::install(app);
    WheelFocus::install(app);
    MenuInWindow::install(app);
}

// Chooses the sheet rules for a widget through its "variant" and "tone" properties; an empty
// string takes the property away. An absent property reads as an empty string too, so the
// comparison of values is joined by isValid: a property that is present but empty counts as
// different from an absent one and is cleared. Going from ("panel", "error") to ("panel", "")
// passes the check because the tone differs, clears the tone and restyles. A null widget is
// ignored.
void AppTheme::setVariant(QWidget *widget, const QString &variant, const QString &tone)
{
    if (!widget)
        return;
    // The same look again asks for no new style: a screen that refreshes on every change of
    // the sale in progress would otherwise restyle its widgets at each scan.
    if (widget->property("variant").toString() == variant && widget->property("tone").toString() == tone
        && widget->property("variant").isValid() == !variant.isEmpty()
        && widget->property("tone").isValid() == !tone.isEmpty())
        return;
    // An invalid QVariant removes a dynamic property, whereas an empty string would leave it
    // there, and a selector such as [variant] or [tone=""] could then match it. Both properties
    // are written before the one repolish, so the widget is not styled with the new variant and
    // the old tone.
    widget->setProperty("variant", variant.isEmpty() ? QVariant() : QVariant(variant));
    widget->setProperty("tone", tone.isEmpty() ? QVariant() : QVariant(tone));
    // Sheet selectors on properties are not evaluated again when a property changes. This call
    // also brings the widget back to AppStyle::polish, which spaces the digits of the
    // "barcodeText" variant and gives the usual font back when a label leaves it.
    repolish(widget);
}

// Recolours one widget's text through its own palette, without a property or a repolish. The
// colour goes into the active, inactive and disabled groups alike, so a disabled widget does not
// fall back to the hint colour of buildPalette. A null widget is ignored.
void AppTheme::setTextColor(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    // Starting from the widget's present palette keeps its other roles as they are. WindowText is
    // what a label draws with, Text is what entries and lists use; both are set so that the caller
    // need not know the kind of widget.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// Marks an entry as wrong or right again. The sheet compares the property as text: true matches
// [error="true"] and gives the red border, false matches none of these rules and the normal border
// returns. The error border has the normal one's width, 1 px and 2 px with the focus, so marking
// does not move the layout. A null widget is ignored.
void AppTheme::setError(QWidget *widget, bool error)
{
    if (!widget)
        return;
    widget->setProperty("error", error);
    repolish(widget);
}

// Puts a shadow under a widget, which must not be null. A widget holds one graphics effect at a
// time: setGraphicsEffect takes over the new shadow and deletes the one before, so calling again
// with another depth replaces the shadow, and any other effect on the widget is lost as well.
void AppTheme::setRaised(QWidget *widget, bool deep)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(deep ? 12 : 4);
    shadow->setOffset(0, deep ? 4 : 1);
    // The alpha is set separately because QColor drops the one in a QRgb. It is 80 of 255 (about
    // 31 %) for the deep shadow and 30 of 255 (about 12 %) for the flat one, so the wider blur
    // also comes out darker.
    QColor shade(kShadow);
    shade.setAlpha(deep ? 80 : 30);
    shadow->setColor(shade);
    widget->setGraphicsEffect(shadow);
}

// Makes the sheet's selectors run again for a widget whose properties changed. Call it after the
// last property is set, since each call does the full work of styling. A null widget is ignored,
// so callers from elsewhere need no check of their own.
void AppTheme::repolish(QWidget *widget)
{
    if (!widget)
        return;
    QStyle *style = widget->style();
    // Unpolish has to come first: it drops what the style worked out for the widget before, and
    // polish then matches the rules against the properties as they are now.
    style->unpolish(widget);
    style->polish(widget);
    // Polishing alone need not repaint, for instance when just a colour differs; update() queues
    // one paint, and several calls before the next pass of the event loop are merged.
    widget->update();
}

// DialogLook (theme/dialog_look.h), installed by apply().
namespace {

// The scrim over a window while any of its modal dialogs is open; it follows the window's size
// and goes when the last of them closes.
class DialogBackdrop final : public QWidget
{
public:
    // Makes the window's backdrop at the first modal dialog and uses the same one from then on;
    // release hides it but does not delete it. It is a child of the window and is destroyed with
    // it, so nobody else has to own it.
    static void cover(QWidget *window, QDialog *dialog)
    {
        DialogBackdrop *backdrop = of(window);
        if (!backdrop)
            backdrop = new DialogBackdrop(window);
        backdrop->hold(dialog);
    }

    // Asks for an existing backdrop and makes none, so a dialog that closes without ever having
    // been covered, such as a non-modal one, passes through here without effect.
    static void uncover(QWidget *window, QDialog *dialog)
    {
        if (DialogBackdrop *backdrop = of(window))
            backdrop->release(dialog);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The scrim has to let the window show through, so fromRgba is needed: the plain QColor
        // constructor would drop the alpha and paint the window over in a solid colour.
        painter.fillRect(rect(), QColor::fromRgba(AppTheme::kScrim));
    }

    // Sees the window's events through the filter set in the constructor. A resize sets the
    // backdrop to the new size at once, also while it is hidden. The event is not taken, so the
    // window still handles it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

private:
    // The window's backdrop, if it has one (the class has no meta-object of its own, so it is
    // found by its name and its C++ type, not by findChild's cast).
    static DialogBackdrop *of(QWidget *window)
    {
        // Only direct children are searched, because a dialog can be an owner too. If dialog A
        // over the main window opens dialog B, A has a backdrop of its own, and a search through
        // the whole tree could return that one for the main window. The result is null when the
        // window has none yet.
        return dynamic_cast<DialogBackdrop *>(
            window->findChild<QWidget *>(QString::fromLatin1(DialogLook::kBackdropName), Qt::FindDirectChildrenOnly));
    }

    // Private, so that a backdrop comes into being through cover alone and each window gets at
    // most one. The name set here is what of() searches by; without it each cover would add
    // another scrim and the window would grow darker.
    explicit DialogBackdrop(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QString::fromLatin1(DialogLook::kBackdropName));
        // The scrim is there to be seen, not to block: mouse events go past it to the widgets
        // below. What keeps the user out of the window is the modality of the dialog.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        window->installEventFilter(this);
    }

    // Registers a dialog and shows the scrim. The same dialog can arrive more than once, as it may
    // get a further show event without a hide in between; it is entered once, so that one release
    // is enough to let go of it. Geometry and stacking are renewed each time.
    void hold(QDialog *dialog)
    {
        if (std::find(m_dialogs.cbegin(), m_dialogs.cend(), dialog) == m_dialogs.cend()) {
            m_dialogs.append(dialog);
            connect(dialog, &QObject::destroyed, this, [this] { release(nullptr); });
        }
        // A backdrop made just now has not seen a resize of the window yet, so it takes its size
        // here; the event filter keeps it right from then on.
        setGeometry(parentWidget()->rect());
        show();
        // Widgets added to the window since the last dialog lie above the backdrop and would stay
        // bright without this.
        raise();
    }

    // Takes out the given dialog together with entries whose dialog has been deleted meanwhile.
    // The scrim goes only when the list is empty: with dialogs A and B over one window, closing B
    // leaves A in the list and the window stays dark. Null is allowed and just clears out the dead
    // entries.
    void release(QDialog *dialog)
    {
        m_dialogs.removeIf([dialog](const QPointer<QDialog> &held) { return !held || held == dialog; });
        if (m_dialogs.isEmpty())
            hide();
    }

    // The dialogs the scrim is shown for, without owning them. A QPointer turns null when its
    // dialog is deleted, so release can tell a dead entry without touching the object.
    QList<QPointer<QDialog>> m_dialogs;
};

// The heading a dialog shows at its top, for its window title.
QString dialogHeadingOf(const QDialog *dialog)
{
    // Membership is all that counts: the order of these names gives none of them precedence. A new
    // heading variant in the sheet has to be added here if dialogs are to take their title from
    // it.
    static const QStringList kTitleVariants { QStringLiteral("title"), QStringLiteral("dialogTitle"),
        QStringLiteral("bandTitle"), QStringLiteral("headline") };
    // Searches the whole tree below the dialog, nested panels included, and takes the first match
    // in the order findChildren gives. Labels with an empty text are passed over, so a heading
    // that is filled later does not hide another one that already has its words.
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (kTitleVariants.contains(label->property("variant").toString()) && !label->text().isEmpty())
            return label->text();
    }
    // Without a heading the caller sets an empty title, which leaves the dialog as it was.
    return {};
}

} // namespace

// Looks for a DialogLook among the application's own children and adds one only if there is none,
// so a second call of apply does not make two filters that handle each dialog twice. The
// application owns the filter.
void DialogLook::install(QApplication &app)
{
    if (!app.findChild<DialogLook *>(QString(), Qt::FindDirectChildrenOnly))
        app.installEventFilter(new DialogLook(&app));
}

DialogLook::DialogLook(QObject *parent)
    : QObject(parent)
{
}

// Runs ahead of the dialog's own handling, for both its appearance and its going. On show it fills
// an empty window title and, for a modal dialog with an owner, darkens the owner; on hide it lets
// go of the owner's backdrop. Each path ends in the base class, which does not take the event, so
// the dialog still gets its show and hide events as usual.
bool DialogLook::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Installed on the application, this filter is called for the events of all its widgets,
    // paints and mouse moves included. The cheap test of the type comes first so that those leave
    // before any cast.
    if (type != QEvent::Show && type != QEvent::Hide)
        return QObject::eventFilter(watched, event);
    auto *dialog = qobject_cast<QDialog *>(watched);
    // A QDialog placed inside a page as an ordinary child is no window; it has no title bar to
    // fill and must not darken the page it is part of.
    if (!dialog || !dialog->isWindow())
        return QObject::eventFilter(watched, event);
    // The parent given to a dialog may be a button deep inside a page, so its top-level window is
    // taken, as the scrim has to cover that whole window. A dialog without a parent has no owner
    // and gets a title but no scrim.
    QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (type == QEvent::Hide) {
        // The modality is not asked here, since it may have been changed while the dialog was
        // open. Releasing a dialog that was never held does no harm.
        if (owner)
            DialogBackdrop::uncover(owner, dialog);
        return QObject::eventFilter(watched, event);
    }
    // The sheet's border is drawn at the dialog's edge, over its layout's margin; the dialog's
    // contents margins stay as they are, since a dialog that sizes itself from its layout's size
    // hint would come out short by the frame.
    if (dialog->windowTitle().isEmpty())
        dialog->setWindowTitle(dialogHeadingOf(dialog));
    // The modality is already settled when the show event comes: exec() and open() set it before
    // they show the dialog. A non-modal dialog leaves its owner usable, so the owner is not
    // darkened.
    if (owner && dialog->windowModality() != Qt::NonModal)
        DialogBackdrop::cover(owner, dialog);
    return QObject::eventFilter(watched, event);
}
