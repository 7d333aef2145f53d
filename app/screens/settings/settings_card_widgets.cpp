/*
 * Supplies the small building blocks of the settings cards: frames, labels, buttons, icons, field
 * messages and checks of typed numbers, along with the role check of SettingsCardHost. The widget
 * makers take a parent, which owns what they return, so callers need not delete it. A field's
 * error runs through three of the helpers: fieldMessage() makes the hidden label, setFieldError()
 * shows or clears it, and shownMessage() reads it back.
 */
#include "screens/settings/settings_card_widgets.h"

#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "screens/settings/settings_card_host.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

// The roles are asked for at each call and not stored, so the answer follows the session that
// auth() returns.
bool SettingsCardHost::canManage()
{
    const AuthProvider &session = auth();
    return session.isAdminRole() || session.isManagerRole();
}

namespace settingsui {

// For a frame that already exists; makeCard() creates the frame and then uses this.
QVBoxLayout *cardLayout(QFrame *card, const QString &objectName)
{
    card->setObjectName(objectName);
    return cardkit::column(card, AppTheme::kGap);
}

QFrame *makeCard(QWidget *parent, QVBoxLayout *&layout, const QString &objectName)
{
    auto *card = new QFrame(parent);
    layout = cardLayout(card, objectName);
    return card;
}

QLabel *heading(const QString &text, int pixelSize, QWidget *parent, bool bold)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Must follow setBold(), which sets the weight itself: setBold(false) gives normal weight, and
    // this raises it to medium.
    if (!bold)
        font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel *note(const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setVariant(label, QStringLiteral("muted"));
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel *fieldMessage(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    AppTheme::setVariant(label, QStringLiteral("error"));
    label->hide();
    return label;
}

// The text alone decides the state: an empty one hides the message and removes the field's error
// mark, so the two cannot disagree.
void setFieldError(QWidget *field, QLabel *message, const QString &text)
{
    message->setText(text);
    message->setVisible(!text.isEmpty());
    AppTheme::setError(field, !text.isEmpty());
}

QPushButton *wideButton(const QString &text, const QString &iconName, QWidget *parent, const QString &objectName)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    if (!iconName.isEmpty())
        button->setIcon(CustomIcons::materialIcon(iconName, AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    return button;
}

QLabel *iconLabel(const QString &iconName, int px, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CustomIcons::materialIcon(iconName, px, color));
    label->setFixedSize(px, px);
    return label;
}

QWidget *tintedIcon(const QString &iconName, const QColor &color, const QString &tone, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setFixedSize(AppTheme::kControlHeight, AppTheme::kControlHeight);
    AppTheme::setVariant(box, QStringLiteral("tile"), tone);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iconLabel(iconName, 26, color, box), 0, Qt::AlignCenter);
    return box;
}

QString failureText(const std::exception &failure)
{
    return describeFailure(failure);
}

// Accepts ASCII digits with an optional sign: "+12" and "007" pass, while "", " 5" and "1.5" do
// not. Length is not limited, so 99999999999 passes although it does not fit a 32-bit int.
bool isWholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d+$"));
    return pattern.match(text).hasMatch();
}

// Needs a digit on at least one side of the point: "5", "5." and "-.5" pass, "." and "1e3" do not.
// A comma is not taken as a decimal point.
bool isDecimalNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return pattern.match(text).hasMatch();
}

// Asks whether the label would show if the card did, so a message still counts while the card
// itself is off screen.
QString shownMessage(const QLabel *message, const QWidget *card)
{
    return message->isVisibleTo(card) ? message->text() : QString();
}

QWidget *progressPage(QWidget *parent, const QString &objectName, int width)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    auto *progress = new QProgressBar(page);
    progress->setObjectName(objectName);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(width);
    column->addWidget(progress, 0, Qt::AlignCenter);
    return page;
}

} // namespace settingsui
