/*
 * Builds the dialog that confirms a newly created shop and shows how to log in to it. The
 * constructor does all the work: small helpers make the panels, headings and label-value rows,
 * which are filled from the shop's JSON record and the phone number and e-mail passed in, then
 * stacked in the dialog frame's column. The login button accepts the dialog, and reject() is
 * overridden to do nothing, so that button is the way out offered to the user.
 */
#include "screens/login/shop_created_dialog.h"

#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One fixed width for all row labels makes the values start at the same position in every panel.
constexpr int kRowLabelWidth = 110;

// A value of the shop record as text; a missing one shows "-".
QString shopValue(const QJsonObject &shop, const QString &key)
{
    // A missing key gives an undefined value, which is neither string nor number and so falls
    // through to "-". An empty string, a null and a boolean end there too.
    const QJsonValue value = shop.value(key);
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    // JSON numbers arrive as doubles; QString::number drops a needless fraction, so 3.0 is shown
    // as "3".
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QStringLiteral("-");
}

// The frame is made without a parent and gets one when it is added to the dialog's layout. `tone`
// selects the panel's colouring in the theme, while `name` identifies it as an object.
QFrame *shopCreatedPanel(const QString &name, const QString &tone)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    AppTheme::setVariant(frame, QStringLiteral("panel"), tone);
    return frame;
}

QLabel *shopCreatedHeading(const QString &text)
{
    auto *label = new QLabel(text);
    AppTheme::setVariant(label, QStringLiteral("strong"));
    return label;
}

// A grey label in a 110-unit column followed by its value.
QWidget *row(const QString &label, const QString &value, bool bold = false)
{
    // The labels below need no explicit parent: the layout is installed on `line`, so adding them
    // makes them its children.
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(label);
    name->setFixedWidth(kRowLabelWidth);
    AppTheme::setVariant(name, QStringLiteral("muted"));
    auto *text = new QLabel(value);
    // Lets the user select and copy a value, such as the login data, with the mouse.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (bold)
        AppTheme::setVariant(text, QStringLiteral("strong"));
    layout->addWidget(name);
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

    // The header: a large tick centred above the title, which is centred too.
    core::DialogFrame frame(this, QStringLiteral("สร้างร้านค้าสำเร็จ!"));
    // The alignment can be set only for a widget already in that layout, so the frame must have
    // placed its title before this.
    frame.header()->setAlignment(frame.title(), Qt::AlignHCenter);
    auto *icon = new QLabel(this);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("check_circle"), 64, QColor(AppTheme::kAccentGreen)));
    QVBoxLayout *layout = frame.column();
    // Index 0 puts the tick above everything the frame has already added to the column.
    layout->insertWidget(0, icon, 0, Qt::AlignHCenter);
    layout->setSpacing(AppTheme::kGapMedium);

    // The service's message is preferred; the fixed text keeps the line from being blank when
    // there is none.
    auto *text = new QLabel(message.isEmpty() ? QStringLiteral("Shop created successfully") : message);
    text->setObjectName(QStringLiteral("shop_created_message"));
    text->setWordWrap(true);

    // Read once because both the shop panel and the login panel show it, so the two cannot differ.
    const QString shopName = shopValue(shop, QStringLiteral("shop_name"));
    auto *shopPanel = shopCreatedPanel(QStringLiteral("shopCreatedShopPanel"), QStringLiteral("success"));
    auto *shopRows = new QVBoxLayout(shopPanel);
    shopRows->addWidget(shopCreatedHeading(QStringLiteral("✅ ข้อมูลร้านค้า")));
    shopRows->addWidget(row(QStringLiteral("ชื่อร้าน:"), shopName));
    shopRows->addWidget(row(QStringLiteral("สถานะ:"), shopValue(shop, QStringLiteral("status_name"))));

    auto *loginPanel = shopCreatedPanel(QStringLiteral("shopCreatedLoginPanel"), QStringLiteral("info"));
    auto *loginRows = new QVBoxLayout(loginPanel);
    loginRows->addWidget(shopCreatedHeading(QStringLiteral("ข้อมูลสำหรับ Login")));
    loginRows->addWidget(row(QStringLiteral("Shop Name:"), shopName));
    // The user name is a fixed text and the next row shows the phone number passed to the
    // constructor; neither is looked up in the shop record. Both are bold to stand out from the
    // shop name.
    loginRows->addWidget(row(QStringLiteral("Username:"), QStringLiteral("admin"), true));
    loginRows->addWidget(row(QStringLiteral("Password:"), phoneNumber, true));

    auto *mailPanel = shopCreatedPanel(QStringLiteral("shopCreatedMailPanel"), QStringLiteral("warning"));
    auto *mailRows = new QVBoxLayout(mailPanel);
    auto *mailHead = new QHBoxLayout;
    auto *mailIcon = new QLabel;
    mailIcon->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("email"), AppTheme::kIconSize, QColor(AppTheme::kAccentAmber)));
    mailHead->addWidget(mailIcon);
    mailHead->addWidget(shopCreatedHeading(QStringLiteral("📧 ตรวจสอบอีเมลของคุณ")), 1);
    mailRows->addLayout(mailHead);
    auto *sent = new QLabel(QStringLiteral("ระบบได้ส่งข้อมูลการเข้าใช้งานไปยัง ") + email + QStringLiteral(" แล้ว"));
    sent->setWordWrap(true);
    mailRows->addWidget(sent);
    auto *spam = new QLabel(QStringLiteral(
        "⚠️ หากไม่พบอีเมล กรุณาตรวจสอบในกล่อง "
        "Spam/Junk"));
    spam->setWordWrap(true);
    AppTheme::setVariant(spam, QStringLiteral("caption"));
    mailRows->addWidget(spam);

    auto *closing = new QLabel(QStringLiteral("💡 ร้านค้าพร้อมใช้งานแล้ว! สามารถ Login ได้ทันที"));
    closing->setWordWrap(true);

    // The order of these calls is the order on screen, below the header. Adding the widgets also
    // hands them to the dialog, which deletes them with itself.
    layout->addWidget(text);
    layout->addWidget(shopPanel);
    layout->addWidget(loginPanel);
    layout->addWidget(mailPanel);
    layout->addWidget(closing);

    // The one way on is the login button, across the whole footer.
    frame.footer(false);
    QPushButton *button = frame.addAction(QStringLiteral("ไปหน้า Login"), QStringLiteral("shop_created_login_button"));
    button->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("login"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    // accept() closes the dialog without passing through reject(), so the empty override below
    // does not stop it.
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
}

// QDialog sends both Escape and a close request through reject(), and ignores the close event if
// the dialog is still visible afterwards. Calling the base class here would let both dismiss the
// dialog.
void ShopCreatedDialog::reject()
{
    // Escape and the window's close button do nothing: the shop exists, the user goes on to log in.
}
