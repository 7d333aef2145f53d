#include "screens/settings/settings_card_widgets.h"

#include "icons/custom_icons.h"
#include "providers/auth_provider.h"
#include "screens/settings/settings_card_host.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

bool SettingsCardHost::canManage()
{
    const AuthProvider &session = auth();
    return session.isAdminRole() || session.isManagerRole();
}

namespace settingsui {

QVBoxLayout *cardLayout(QFrame *card, const QString &objectName)
{
    card->setObjectName(objectName);
    card->setProperty("variant", QStringLiteral("card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    return layout;
}

QFrame *makeCard(QWidget *parent, QVBoxLayout *&layout, const QString &objectName)
{
    auto *card = new QFrame(parent);
    layout = cardLayout(card, objectName);
    return card;
}

QLabel *heading(const QString &text, int pointSize, QWidget *parent, bool bold)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    if (!bold)
        font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel *note(const QString &text, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    return label;
}

QLabel *fieldMessage(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    label->hide();
    return label;
}

void setFieldError(QWidget *field, QLabel *message, const QString &text)
{
    message->setText(text);
    message->setVisible(!text.isEmpty());
    if (field) {
        field->setProperty("error", !text.isEmpty());
        field->style()->unpolish(field);
        field->style()->polish(field);
    }
}

QPushButton *wideButton(const QString &text, const QString &iconName, QWidget *parent, const QString &objectName)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    if (!iconName.isEmpty())
        button->setIcon(CustomIcons::materialIcon(iconName, 20, Qt::white));
    return button;
}

QLabel *iconLabel(const QString &iconName, int px, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CustomIcons::materialIcon(iconName, px, color));
    label->setFixedSize(px, px);
    return label;
}

QWidget *tintedIcon(const QString &iconName, const QColor &color, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setFixedSize(44, 44);
    QColor tint = color;
    tint.setAlpha(30);
    box->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border-radius: 8px; }").arg(tint.name(QColor::HexArgb)));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iconLabel(iconName, 26, color, box), 0, Qt::AlignCenter);
    return box;
}

void snack(const QWidget *from, const QString &text, core::SnackBarHost::Kind kind, int durationMs)
{
    if (core::SnackBarHost *host = core::SnackBarHost::of(from))
        host->show(text, kind, durationMs);
}

QString failureText(const std::exception &failure)
{
    return QString::fromUtf8(failure.what());
}

bool isWholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d+$"));
    return pattern.match(text).hasMatch();
}

bool isDecimalNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return pattern.match(text).hasMatch();
}

} // namespace settingsui
