#include "theme/app_theme.h"

#include <QApplication>
#include <QStyleFactory>

namespace {

QString hex(QRgb rgb)
{
    return QColor(rgb).name();
}

QString buildStyleSheet()
{
    QString css = QStringLiteral(R"(
QMainWindow { background: @background; }
QDialog { background: @surface; }

QWidget#AppBar { background: @primary; }
QWidget#AppBar QLabel, QWidget#AppBar QToolButton { color: @onPrimary; background: transparent; }
QLabel#AppBarTitle { color: @onPrimary; font-size: @titlept; font-weight: 600; qproperty-alignment: AlignCenter; }

QPushButton {
  background: @primary; color: @onPrimary; border: none; border-radius: @controlpx;
  padding: 8px 16px; min-height: 20px;
}
QPushButton:hover { background: #1E88E5; }
QPushButton:pressed { background: #1976D2; }
QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }
QPushButton[variant="outlined"] { background: transparent; color: @primary; border: 1px solid @primary; }
QPushButton[variant="outlined"]:hover, QPushButton[variant="text"]:hover { background: #E3F2FD; }
QPushButton[variant="outlined"]:disabled { color: #9E9E9E; border-color: #E0E0E0; }
QPushButton[variant="text"] { background: transparent; color: @primary; border: none; }
QPushButton[variant="text"]:disabled { color: #9E9E9E; }
QPushButton[variant="fab"] { background: @secondary; color: @onPrimary; border-radius: 28px; min-width: 56px; min-height: 56px; padding: 0; }

QFrame[variant="card"] { background: @surface; border-radius: @cardpx; }
QWidget#Drawer, QWidget#BottomBar { background: @surface; }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit, QTimeEdit, QDateTimeEdit {
  background: @surface; color: @text; border: 1px solid @border; border-radius: @controlpx; padding: 6px 8px;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus,
QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus { border: 2px solid @primary; padding: 5px 7px; }
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"], QSpinBox[error="true"],
QDoubleSpinBox[error="true"], QComboBox[error="true"], QDateEdit[error="true"] { border: 1px solid @error; }
QLineEdit[error="true"]:focus, QTextEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus,
QSpinBox[error="true"]:focus, QDoubleSpinBox[error="true"]:focus, QComboBox[error="true"]:focus,
QDateEdit[error="true"]:focus { border: 2px solid @error; }

QListView::item:selected, QTreeView::item:selected { background: @primary; color: @onPrimary; }
QToolTip { background: #616161; color: @onPrimary; border: none; padding: 4px; }
)");
    const std::pair<const char *, QString> values[] = {
        { "@background", hex(AppTheme::kBackground) },
        { "@surface", hex(AppTheme::kSurface) },
        { "@primary", hex(AppTheme::kPrimary) },
        { "@secondary", hex(AppTheme::kSecondary) },
        { "@onPrimary", hex(AppTheme::kOnPrimary) },
        { "@error", hex(AppTheme::kError) },
        { "@border", hex(AppTheme::kBorder) },
        { "@text", hex(AppTheme::kText) },
        { "@controlpx", QString::number(AppTheme::kControlRadius) + QStringLiteral("px") },
        { "@cardpx", QString::number(AppTheme::kCardRadius) + QStringLiteral("px") },
        { "@titlept", QString::number(AppTheme::kTitlePointSize) + QStringLiteral("pt") },
    };
    for (const auto &[name, value] : values)
        css.replace(QLatin1String(name), value);
    return css;
}

QPalette buildPalette()
{
    QPalette p;
    const QColor text(AppTheme::kText);
    p.setColor(QPalette::Window, QColor(AppTheme::kBackground));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(AppTheme::kSurface));
    p.setColor(QPalette::AlternateBase, QColor(0xFA, 0xFA, 0xFA));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor(AppTheme::kTextSecondary));
    p.setColor(QPalette::Button, QColor(AppTheme::kPrimary));
    p.setColor(QPalette::ButtonText, QColor(AppTheme::kOnPrimary));
    p.setColor(QPalette::Highlight, QColor(AppTheme::kPrimary));
    p.setColor(QPalette::HighlightedText, QColor(AppTheme::kOnPrimary));
    p.setColor(QPalette::Link, QColor(AppTheme::kPrimary));
    p.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
    p.setColor(QPalette::ToolTipText, QColor(AppTheme::kOnPrimary));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9E, 0x9E, 0x9E));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9E, 0x9E, 0x9E));
    return p;
}

} // namespace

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

void AppTheme::apply(QApplication &app)
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    const Theme theme = lightTheme();
    QApplication::setPalette(theme.palette);
    app.setStyleSheet(theme.styleSheet);
}
