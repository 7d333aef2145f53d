/*
 * Builds the modal dialog that confirms a new shop and shows the details for logging in. The
 * helpers in the unnamed namespace turn JSON values into text and make parentless frames, headings
 * and rows; the constructor stacks these into three coloured panels. Layouts then take the pieces
 * over, so the dialog ends up owning them all. Nothing is updated after construction. The button
 * closes the dialog through accept(), while reject() is overridden to keep it open.
 */
#include "screens/shop_created_dialog.h"

#include "icons/custom_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by all rows: each row has its own layout, so only an equal fixed width makes the values
// line up under one another.
constexpr int kRowLabelWidth = 110;

// A value of the shop record as text; a missing one shows "-".
QString shopValue(const QJsonObject &shop, const QString &key)
{
    // value() gives an undefined QJsonValue for a key that is not there, which passes neither test
    // below and so ends at the dash.
    const QJsonValue value = shop.value(key);
    // An empty string counts as missing: "" falls through to "-", while "Open" is returned as it
    // is.
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    // JSON numbers arrive as doubles; 12 is shown as "12". Null, booleans, arrays and objects are
    // neither string nor double and show "-".
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QStringLiteral("-");
}

// Makes an empty frame whose name doubles as its style selector, so name must be usable after "#"
// in a style sheet and should differ between panels. The caller gives the frame its layout and,
// through the dialog's layout, its parent.
QFrame *panel(const QString &name, const QString &background, const QString &border)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    // The three-argument arg() fills both uses of %1 in one pass. The second rule strips border
    // and background from labels inside, so the panel's colour shows through them.
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }"
                                        " #%1 QLabel { border: none; background: transparent; }")
                             .arg(name, background, border));
    return frame;
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

// A grey label in a 110-unit column followed by its value.
QWidget *row(const QString &label, const QString &value, bool bold = false)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    // Without this the default margins would indent each row against the panel's heading and
    // spread the rows apart.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(label);
    name->setFixedWidth(kRowLabelWidth);
    name->setStyleSheet(QStringLiteral("color: #757575;"));
    auto *text = new QLabel(value);
    // Lets the user mark and copy a value, for example the login details, with the mouse.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (bold)
        text->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(name);
    // The stretch hands all width beyond the fixed label column to the value.
    layout->addWidget(text, 1);
    return line;
}

} // namespace

ShopCreatedDialog::ShopCreatedDialog(
    const QString &message, const QJsonObject &shop, const QString &phoneNumber, const QString &email, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("shopCreatedDialog"));
    setWindowTitle(QStringLiteral("สร้างร้านค้าสำเร็จ!"));
    setModal(true);
    setMinimumWidth(440);

    auto *icon = new QLabel;
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("check_circle"), 64, QColor(0x4C, 0xAF, 0x50)));
    auto *title = new QLabel(QStringLiteral("สร้างร้านค้าสำเร็จ!"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    // The caller's message wins; an empty one is replaced by a fixed English sentence so the line
    // is never blank.
    auto *text = new QLabel(message.isEmpty() ? QStringLiteral("Shop created successfully") : message);
    text->setObjectName(QStringLiteral("shop_created_message"));
    text->setWordWrap(true);

    // Read once because both the shop panel and the login panel show it, so the two always agree,
    // also when it is "-".
    const QString shopName = shopValue(shop, QStringLiteral("shop_name"));
    auto *shopPanel
        = panel(QStringLiteral("shopCreatedShopPanel"), QStringLiteral("#E8F5E9"), QStringLiteral("#A5D6A7"));
    auto *shopRows = new QVBoxLayout(shopPanel);
    shopRows->addWidget(heading(QStringLiteral("✅ ข้อมูลร้านค้า")));
    shopRows->addWidget(row(QStringLiteral("ชื่อร้าน:"), shopName));
    shopRows->addWidget(row(QStringLiteral("สถานะ:"), shopValue(shop, QStringLiteral("status_name"))));

    auto *loginPanel
        = panel(QStringLiteral("shopCreatedLoginPanel"), QStringLiteral("#E3F2FD"), QStringLiteral("#90CAF9"));
    auto *loginRows = new QVBoxLayout(loginPanel);
    loginRows->addWidget(heading(QStringLiteral("ข้อมูลสำหรับ Login")));
    loginRows->addWidget(row(QStringLiteral("Shop Name:"), shopName));
    loginRows->addWidget(row(QStringLiteral("Username:"), QStringLiteral("admin"), true));
    loginRows->addWidget(row(QStringLiteral("Password:"), phoneNumber, true));

    auto *mailPanel
        = panel(QStringLiteral("shopCreatedMailPanel"), QStringLiteral("#FFF8E1"), QStringLiteral("#FFE082"));
    auto *mailRows = new QVBoxLayout(mailPanel);
    auto *mailHead = new QHBoxLayout;
    auto *mailIcon = new QLabel;
    mailIcon->setPixmap(CustomIcons::materialIcon(QStringLiteral("email"), 20, QColor(0xFF, 0x8F, 0x00)));
    mailHead->addWidget(mailIcon);
    mailHead->addWidget(heading(QStringLiteral("📧 ตรวจสอบอีเมลของคุณ")), 1);
    mailRows->addLayout(mailHead);
    auto *sent = new QLabel(QStringLiteral("ระบบได้ส่งข้อมูลการเข้าใช้งานไปยัง ") + email + QStringLiteral(" แล้ว"));
    sent->setWordWrap(true);
    mailRows->addWidget(sent);
    auto *spam = new QLabel(QStringLiteral(
        "⚠️ หากไม่พบอีเมล กรุณาตรวจสอบในกล่อง "
        "Spam/Junk"));
    spam->setWordWrap(true);
    spam->setStyleSheet(QStringLiteral("color: #795548; font-size: 12px;"));
    mailRows->addWidget(spam);

    auto *closing = new QLabel(QStringLiteral("💡 ร้านค้าพร้อมใช้งานแล้ว! สามารถ Login ได้ทันที"));
    closing->setWordWrap(true);

    auto *button = new QPushButton(QStringLiteral("ไปหน้า Login"));
    button->setObjectName(QStringLiteral("shop_created_login_button"));
    button->setIcon(QIcon(CustomIcons::materialIcon(QStringLiteral("login"), 20, Qt::white)));
    button->setMinimumHeight(44);
    // accept() does not pass through reject(), so the button still closes the dialog although
    // reject() does nothing.
    connect(button, &QPushButton::clicked, this, &QDialog::accept);

    // Installing the layout on the dialog reparents every widget added below, including the panels
    // with their rows; until here they had no owner.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addWidget(shopPanel);
    layout->addWidget(loginPanel);
    layout->addWidget(mailPanel);
    layout->addWidget(closing);
    layout->addWidget(button);
}

// QDialog routes both the Escape key and a close event to this virtual method. Calling the base
// version here would hide the dialog with a Rejected result.
void ShopCreatedDialog::reject()
{
    // Escape and the window's close button do nothing: the shop exists, the user goes on to log in.
}
