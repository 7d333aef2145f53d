/*
 * Runs three data commands from one page: saving a backup, restoring from a ZIP file and clearing
 * the sales data. A button press leads to a coroutine that marks its command busy, awaits the work
 * in m_state and reports the outcome in a snack bar; restore and reset put questions first and
 * show a notice after success. Each command has its own busy flag, changed together with its
 * button's look. The page can be deleted during a wait, so a coroutine tests its guard before it
 * touches the page again. The name and time of the last backup are kept in members and shown in a
 * card.
 */
#include "screens/settings/database_management_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/settings/database_management_state.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

// Its class name is also what the page's detached coroutines are started under.
const core::Logger kLog { QStringLiteral("DatabaseManagementScreen") };
const QColor kRed(AppTheme::kDanger);
const QColor kGreen(AppTheme::kSuccessText);

// One of the page's dense cards: the card look with a column in the style's own margins and
// spacing. `frame` takes the card.
QVBoxLayout *databaseCard(QWidget *parent, const QString &name, QFrame **frame)
{
    *frame = new QFrame(parent);
    (*frame)->setObjectName(name);
    return cardkit::column(*frame, -1, cardkit::Padding::style);
}

// The returned row has no parent yet, so the caller must add it to a layout, which then owns it.
// The icon and the title already belong to `parent`. The title takes the spare width and keeps the
// icon at the left.
QHBoxLayout *cardTitle(const QString &iconName, const QColor &color, const QString &text, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(parent);
    icon->setPixmap(CustomIcons::materialIcon(iconName, 28, color));
    row->addWidget(icon);
    auto *title = new QLabel(text, parent);
    AppTheme::setVariant(title, QStringLiteral("title"));
    row->addWidget(title, 1);
    return row;
}

// With an empty `variant` the label keeps the plain look, since no variant is set at all.
QLabel *wrapped(const QString &text, QWidget *parent, const QString &variant = {})
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (!variant.isEmpty())
        AppTheme::setVariant(label, variant);
    return label;
}

// A tinted box in `tone` ("warning", "error") with a bold first line and the lines under it.
QFrame *borderedBox(
    QWidget *parent, const QString &name, const QString &tone, const QString &headline, const QString &lines)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    AppTheme::setVariant(box, QStringLiteral("panel"), tone);
    auto *layout = new QVBoxLayout(box);
    // The headline's variant is derived from the tone: "warning" gives "warningStrong" and "error"
    // gives "errorStrong". A new tone therefore needs a matching variant with that ending in the
    // theme.
    layout->addWidget(wrapped(headline, box, tone + QStringLiteral("Strong")));
    layout->addWidget(wrapped(lines, box));
    return box;
}

// Drawn in the theme's colour for content on a filled background, because these icons sit on
// filled buttons.
QIcon whiteIcon(const QString &iconName)
{
    return QIcon(CustomIcons::materialIcon(iconName, AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
}

// A filled button of the theme's `variant` ("" for blue, "warning", "danger").
QPushButton *commandButton(
    const QString &name, const QString &iconName, const QString &text, const QString &variant, QWidget *parent)
{
    auto *button = new QPushButton(whiteIcon(iconName), text, parent);
    button->setObjectName(name);
    if (!variant.isEmpty())
        AppTheme::setVariant(button, variant);
    return button;
}

// Switches a command button between its two looks. `iconName` and `idle` must be the same values
// the button was built with, or it would come back from its first run looking different. While
// busy it is disabled, which stops further clicks, and its icon gives way to an hourglass.
void setBusyLook(QPushButton *button, bool busy, const QString &iconName, const QString &idle, const QString &working)
{
    button->setEnabled(!busy);
    button->setText(busy ? working : idle);
    button->setIcon(whiteIcon(busy ? QStringLiteral("hourglass_top") : iconName));
}

// The green notice that a command is done, with "เข้าใจแล้ว".
QuestionDialog *databaseDoneNotice(
    QWidget *parent, const QString &objectName, const QString &title, const QString &text)
{
    questionkit::Question notice;
    notice.objectName = objectName;
    notice.iconColor = kGreen;
    notice.title = title;
    notice.text = text;
    // A notice has nothing to refuse, so the cancel label is left empty and only the confirming
    // answer gets a text.
    notice.cancelLabel = QString();
    notice.confirmLabel = QStringLiteral("เข้าใจแล้ว");
    notice.confirmVariant = QStringLiteral("success");
    // Only built here; the caller opens it and waits for it to close.
    return new QuestionDialog(notice, parent);
}

} // namespace

DatabaseManagementScreen::DatabaseManagementScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(scope) // the page reaches no application-wide holder
    setObjectName(QStringLiteral("databaseManagementScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการข้อมูล"));
    scaffold->setBarTone(QStringLiteral("danger"));
    // The drawer button gets a name of its own for this page, so it can be found apart from the
    // other named widgets.
    listpage::addMenus(scaffold, this).drawerButton->setObjectName(QStringLiteral("databaseDrawerButton"));

    QVBoxLayout *layout = scaffold->addScrollingColumn().layout;
    // The general warning comes first, then the commands from the harmless one to the one that
    // clears data, then the record of the last backup.
    layout->addWidget(_buildWarningBanner());
    layout->addWidget(_buildBackupSection());
    layout->addWidget(_buildRestoreSection());
    layout->addWidget(_buildResetSection());
    layout->addWidget(_buildLastBackupInfo());
    layout->addStretch(1);
    // Has to follow _buildLastBackupInfo, which creates the card and the label used here. It hides
    // the card as long as no backup has been recorded.
    refreshLastBackup();
}

DatabaseManagementScreen::~DatabaseManagementScreen() = default;

// ---------------------------------------------------------------------------------------------
// Builders

QWidget *DatabaseManagementScreen::_buildWarningBanner()
{
    // Put together by hand rather than with borderedBox, because a large icon stands beside the
    // texts. It shares the "error" panel tone with the reset section's box.
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("warningBanner"));
    AppTheme::setVariant(banner, QStringLiteral("panel"), QStringLiteral("error"));
    auto *row = new QHBoxLayout(banner);
    auto *icon = new QLabel(banner);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("warning"), 32, kRed));
    // Aligned to the top, so the icon stays beside the headline when the text below wraps over
    // more lines.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(
        wrapped(QStringLiteral("⚠️ คำเตือนสำคัญ"), banner, QStringLiteral("errorStrong")));
    texts->addWidget(wrapped(QStringLiteral("การดำเนินการในหน้านี้อาจส่งผลกระทบต่อข้อมูลทั้งหมด\n"
                                            "กรุณาใช้ความระมัดระวัง และสำรองข้อมูลก่อนทุกครั้ง"),
        banner));
    row->addLayout(texts, 1);
    return banner;
}

QWidget *DatabaseManagementScreen::_buildBackupSection()
{
    QFrame *section = nullptr;
    QVBoxLayout *layout = databaseCard(this, QStringLiteral("backupCard"), &section);
    layout->addLayout(cardTitle(
        QStringLiteral("backup"), QColor(AppTheme::kPrimaryDark), QStringLiteral("สำรองข้อมูล (Backup)"), section));
    layout->addWidget(wrapped(QStringLiteral("สร้างไฟล์สำรองข้อมูลที่มี:\n✅ ฐานข้อมูลทั้งหมด (SQL)\n"
                                             "✅ รูปภาพและไฟล์ที่อัปโหลด\n✅ ผลลัพธ์เป็นไฟล์ ZIP"),
        section));
    // Kept in a member because setBackupBusy changes its text, icon and enabled state. The icon
    // name and caption are repeated there and must be changed in both places.
    m_backupButton = commandButton(QStringLiteral("backupButton"), QStringLiteral("download"),
        QStringLiteral("สำรองข้อมูลเดี๋ยวนี้"), QString(), section);
    // _performBackup is an ordinary function that starts the coroutine itself, so it can be
    // connected directly.
    connect(m_backupButton, &QPushButton::clicked, this, &DatabaseManagementScreen::_performBackup);
    layout->addWidget(m_backupButton);
    return section;
}

QWidget *DatabaseManagementScreen::_buildRestoreSection()
{
    QFrame *section = nullptr;
    QVBoxLayout *layout = databaseCard(this, QStringLiteral("restoreCard"), &section);
    layout->addLayout(
        cardTitle(QStringLiteral("restore"), QColor(AppTheme::kWarning), QStringLiteral("กู้คืนข้อมูล (Restore)"), section));
    // The consequences are spelled out on the page already, before the button is pressed; the
    // confirmation dialog repeats them.
    layout->addWidget(borderedBox(section, QStringLiteral("restoreWarning"), QStringLiteral("warning"),
        QStringLiteral("⚠️ "
                       "การกู้คืนจะลบข้อมูลปัจจุบันทั้งหมด!"),
        QStringLiteral("🔥 ฐานข้อมูลปัจจุบันจะถูกลบและแทนที่ด้วยข้อมูลจากไฟล์สำรอง\n🔥 ไฟล์อัปโหลดทั้งหมดจะถูกลบและแทนที่\n"
                       "🚫 การดำเนินการนี้ไม่สามารถย้อนกลับได้")));
    m_restoreButton = commandButton(QStringLiteral("restoreButton"), QStringLiteral("upload_file"),
        QStringLiteral("เลือกไฟล์สำรองเพื่อกู้คืน"), QStringLiteral("warning"), section);
    // _performRestore returns a task instead of running as a plain slot, so the click hands that
    // task to runDetached.
    connect(m_restoreButton, &QPushButton::clicked, this,
        [this] { core::runDetached(_performRestore(), kLog.className()); });
    layout->addWidget(m_restoreButton);
    return section;
}

QWidget *DatabaseManagementScreen::_buildResetSection()
{
    QFrame *section = nullptr;
    QVBoxLayout *layout = databaseCard(this, QStringLiteral("resetCard"), &section);
    // Red here, orange for the restore and blue for the backup: the title colours grade the
    // commands by how much they can destroy.
    layout->addLayout(cardTitle(QStringLiteral("delete_forever"), kRed, QStringLiteral("ล้างข้อมูลขาย (Reset)"), section));
    layout->addWidget(borderedBox(section, QStringLiteral("resetWarning"), QStringLiteral("error"),
        QStringLiteral("🔥 อันตราย! การดำเนินการนี้ไม่สามารถย้อนกลับได้"),
        QStringLiteral(
            "จะลบข้อมูลดังนี้:\n🗑️ ข้อมูลการขายทั้งหมด\n🗑️ "
            "ข้อมูลการซื้อและสต็อก\n🗑️ "
            "กะการทำงาน, "
            "การจอง\n"
            "🗑️ ประวัติแต้มและเครดิตลูกค้า\n\nจะคงไว้:\n✅ ข้อมูลสินค้า, "
            "หมวดหมู่\n✅ "
            "ข้อมูลลูกค้า, "
            "ผู้ใช้งาน\n"
            "✅ การตั้งค่าระบบ")));
    // Its icon name and caption must match those in setResetBusy, which puts them back after a
    // run.
    m_resetButton = commandButton(QStringLiteral("resetButton"), QStringLiteral("cleaning_services"),
        QStringLiteral("ล้างข้อมูลขายทั้งหมด"), QStringLiteral("danger"), section);
    connect(
        m_resetButton, &QPushButton::clicked, this, [this] { core::runDetached(_performReset(), kLog.className()); });
    layout->addWidget(m_resetButton);
    return section;
}

QWidget *DatabaseManagementScreen::_buildLastBackupInfo()
{
    // databaseCard writes the new card straight into the member, since refreshLastBackup shows and
    // hides it later.
    QVBoxLayout *column = databaseCard(this, QStringLiteral("lastBackupCard"), &m_lastBackupCard);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    auto *icon = new QLabel(m_lastBackupCard);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("check_circle"), 28, kGreen));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(wrapped(QStringLiteral("สำรองข้อมูลล่าสุด"), m_lastBackupCard, QStringLiteral("strong")));
    // Starts out empty; refreshLastBackup fills it once there is a backup to describe.
    m_lastBackupLabel = wrapped(QString(), m_lastBackupCard);
    m_lastBackupLabel->setObjectName(QStringLiteral("lastBackupText"));
    texts->addWidget(m_lastBackupLabel);
    row->addLayout(texts, 1);
    return m_lastBackupCard;
}

// Day and month have no leading zero, while the hour runs from 00 to 23 and, like the minute, has
// two digits. The fifth of March at seven past nine in the morning starts with "5/3/" and ends
// with "09:07". An invalid time gives an empty string.
QString DatabaseManagementScreen::formatBackupTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("d/M/yyyy HH:mm"));
}

QString DatabaseManagementScreen::lastBackupText() const
{
    // isHidden() tells whether the card itself was hidden, while isVisible() would also be false
    // whenever the page around it is not on screen. The answer is therefore right before the page
    // is first shown too.
    return m_lastBackupCard->isHidden() ? QString() : m_lastBackupLabel->text();
}

void DatabaseManagementScreen::refreshLastBackup()
{
    // Both values are needed: the text below dereferences the two without a further test.
    // runBackup sets them together.
    const bool shown = m_lastBackupName && m_lastBackupTime;
    // When the card is hidden the label keeps its old text, which does no harm because
    // lastBackupText looks at the card first.
    m_lastBackupCard->setVisible(shown);
    if (shown) {
        m_lastBackupLabel->setText(QStringLiteral("ไฟล์: ") + *m_lastBackupName + QStringLiteral("\nเวลา: ")
            + formatBackupTime(*m_lastBackupTime));
    }
}

// The flag and the button change together here, so that the guard in _performBackup and what the
// user sees cannot drift apart.
void DatabaseManagementScreen::setBackupBusy(bool busy)
{
    m_backupBusy = busy;
    setBusyLook(m_backupButton, busy, QStringLiteral("download"), QStringLiteral("สำรองข้อมูลเดี๋ยวนี้"),
        QStringLiteral("กำลังสำรองข้อมูล..."));
}

// The flag set here is read in two places: before the confirmation is asked and again when a file
// has been picked.
void DatabaseManagementScreen::setRestoreBusy(bool busy)
{
    m_restoreBusy = busy;
    setBusyLook(m_restoreButton, busy, QStringLiteral("upload_file"), QStringLiteral("เลือกไฟล์สำรองเพื่อกู้คืน"),
        QStringLiteral("กำลังกู้คืนข้อมูล..."));
}

// Set only once the reset really starts; while the questions are open the flag is still false,
// which is why _performReset tests it twice.
void DatabaseManagementScreen::setResetBusy(bool busy)
{
    m_resetBusy = busy;
    setBusyLook(m_resetButton, busy, QStringLiteral("cleaning_services"), QStringLiteral("ล้างข้อมูลขายทั้งหมด"),
        QStringLiteral("กำลังล้างข้อมูล..."));
}

// ---------------------------------------------------------------------------------------------
// Backup

void DatabaseManagementScreen::_performBackup()
{
    // The disabled button already blocks clicks during a run; this also drops a call that reaches
    // the function in another way.
    if (m_backupBusy)
        return;
    core::runDetached(runBackup(), kLog.className());
}

QCoro::Task<void> DatabaseManagementScreen::runBackup()
{
    // Taken before the first wait, because afterwards it is the only way to learn whether the page
    // still exists.
    auto alive = core::aliveGuard(this);
    setBackupBusy(true);
    const DatabaseManagementState::Backup backup = co_await m_state.backup();
    // Nothing of the page may be touched once it is gone, not even to clear the busy flag.
    if (!alive)
        co_return;
    // A saved name means success; without one, `failure` holds the text to show. On failure the
    // record of an earlier backup stays as it was, so the card goes on showing the last one that
    // worked.
    if (backup.savedName) {
        m_lastBackupName = backup.savedName;
        // The moment the result arrived, read from the application's clock, not a time reported
        // with the backup. A long backup is therefore recorded with its end, not its start.
        m_lastBackupTime = core::Clock::now();
        refreshLastBackup();
        core::showSnack(this, QStringLiteral("✅ สำรองข้อมูลสำเร็จ: ") + *backup.savedName, Kind::Success, 4000);
    } else {
        core::showSnack(this, QStringLiteral("❌ สำรองข้อมูลล้มเหลว: ") + backup.failure, Kind::Error, 5000);
    }
    // Reached after success and after failure, so the button becomes usable again in both cases.
    setBackupBusy(false);
}

// ---------------------------------------------------------------------------------------------
// Restore

QCoro::Task<void> DatabaseManagementScreen::_performRestore()
{
    // Tested before the dialog is built. The flag is not yet set while the question or the file
    // picker is open, so the picker's handler tests it once more.
    if (m_restoreBusy)
        co_return;
    auto self = core::aliveGuard(this);
    auto *dialog = new QuestionDialog(
        questionkit::confirmQuestion(QStringLiteral("confirmRestoreDialog"), QStringLiteral("ยืนยันการกู้คืนข้อมูล"),
            QStringLiteral("⚠️ คำเตือนสำคัญ!\n\nการกู้คืนจะ:\n🔥 "
                           "ลบฐานข้อมูลปัจจุบันทั้งหมด\n🔥 "
                           "ลบไฟล์อัปโหลดทั้งหมด\n"
                           "🔥 แทนที่ด้วยข้อมูลจากไฟล์สำรอง\n\n🚫 การดำเนินการนี้ไม่สามารถย้อนกลับได้!\n\n"
                           "คุณแน่ใจหรือไม่ว่าต้องการกู้คืนข้อมูล?"),
            QStringLiteral("ยืนยัน กู้คืนข้อมูล")),
        this);
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (self && yes)
        chooseRestoreFile();
}

void DatabaseManagementScreen::chooseRestoreFile()
{
    auto *picker = new QFileDialog(this, QStringLiteral("เลือกไฟล์สำรองข้อมูล (ZIP)"));
    picker->setObjectName(QStringLiteral("restoreFileDialog"));
    // The picker deletes itself after closing, so the page keeps no pointer to it and each restore
    // begins with a fresh one.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setAcceptMode(QFileDialog::AcceptOpen);
    picker->setNameFilter(QStringLiteral("ZIP (*.zip)"));
    // The page is the context object of this connection, so the handler is dropped if the page is
    // deleted first.
    connect(picker, &QFileDialog::finished, this, [this, picker](int result) {
        const QStringList files = picker->selectedFiles();
        // Stops when the picker was cancelled, when it gave no usable path, or when another
        // restore began while it was open. The list is tested for being empty before first() is
        // called, which needs at least one entry.
        if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty() || m_restoreBusy)
            return;
        const QString path = files.first();
        // The full path and the bare file name are passed on separately: a path ending in
        // "/backups/shop.zip" gives the name "shop.zip".
        core::runDetached(runRestore(path, QFileInfo(path).fileName()), kLog.className());
    });
    // Returns at once instead of blocking, so the rest of the restore continues from the handler
    // above.
    picker->open();
}

// Both strings are taken by value because the coroutine goes on after the handler that started it
// has returned. References to that handler's local strings would be dangling after the first wait.
QCoro::Task<void> DatabaseManagementScreen::runRestore(QString path, QString name)
{
    auto alive = core::aliveGuard(this);
    setRestoreBusy(true);
    const DatabaseManagementState::Restore restore = co_await m_state.restore(path, name);
    if (!alive)
        co_return;
    // Without a result there is nothing to format and no notice to show: the reason goes to the
    // snack bar and the button is released at once.
    if (!restore.result) {
        core::showSnack(this, QStringLiteral("❌ กู้คืนข้อมูลล้มเหลว: ") + restore.failure, Kind::Error, 5000);
        setRestoreBusy(false);
        co_return;
    }
    // Dereferencing is allowed here because the branch above has already left on an empty result.
    core::showSnack(this, DatabaseManagementState::restoredText(*restore.result), Kind::Success, 6000);
    QuestionDialog *done = databaseDoneNotice(this, QStringLiteral("restoreDoneDialog"), QStringLiteral("กู้คืนสำเร็จ"),
        QStringLiteral("✅ กู้คืนข้อมูลเสร็จสมบูรณ์\n\nกรุณาออกจากระบบ แล้วเข้าสู่ระบบใหม่\nเพื่อให้ข้อมูลอัปเดตอย่างถูกต้อง"));
    // The command ends when the notice is closed.
    co_await core::askDialog(done);
    // Tested again, since the page can also go away while the notice is open. Until then the
    // button stays disabled, so no second restore can start from it behind the notice.
    if (alive)
        setRestoreBusy(false);
}

// ---------------------------------------------------------------------------------------------
// Reset

QCoro::Task<void> DatabaseManagementScreen::_performReset()
{
    // First of two tests of the flag; this one spares the user the questions while a reset is
    // running.
    if (m_resetBusy)
        co_return;
    auto self = core::aliveGuard(this);
    auto *dialog = new QuestionDialog(
        questionkit::confirmQuestion(QStringLiteral("confirmResetDialog"), QStringLiteral("ยืนยันการล้างข้อมูล"),
            QStringLiteral("🔥 อันตราย! คำเตือนสำคัญ!\n\nการล้างข้อมูลจะลบ:\n• ข้อมูลการขายทั้งหมด\n• ข้อมูลการซื้อและสต็อก\n"
                           "• กะการทำงาน, การจอง\n• ประวัติแต้มและเครดิตลูกค้า\n\n🚫 การดำเนินการนี้ไม่สามารถย้อนกลับได้!\n\n"
                           "คุณแน่ใจหรือไม่ว่าต้องการล้างข้อมูลขายทั้งหมด?"),
            QStringLiteral("ยืนยัน ล้างข้อมูล")),
        this);
    const std::optional<bool> warned = co_await core::askDialog(dialog);
    if (!self || !warned)
        co_return;
    // The second step asks for typing, not just another click, so that pressing the same spot
    // twice out of habit does not clear the data.
    const bool typed = co_await _askResetPhrase();
    // The flag is tested again because the questions leave it unset: two runs could both have
    // passed the first test, and the one that answers later must not start a second reset.
    // runReset does not test the flag itself.
    if (self && typed && !m_resetBusy)
        co_await runReset();
}

QCoro::Task<bool> DatabaseManagementScreen::_askResetPhrase()
{
    // The phrase shown and the check of what is typed both come from DatabaseManagementState, so a
    // change of the phrase there reaches both.
    const QString phrase = DatabaseManagementState::resetPhrase();
    auto *dialog = new QuestionDialog(
        questionkit::confirmQuestion(QStringLiteral("resetPhraseDialog"), QStringLiteral("ยืนยันครั้งสุดท้าย"),
            QStringLiteral("กรุณาพิมพ์ข้อความด้านล่างเพื่อยืนยัน:\n"), QStringLiteral("ยืนยัน ล้างข้อมูล")),
        this);

    // The phrase gets a label of its own in a bold fixed-width font, where similar characters are
    // easier to tell apart. It can be selected with the mouse.
    auto *phraseBox = new QLabel(phrase, dialog);
    phraseBox->setObjectName(QStringLiteral("resetPhraseText"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setBold(true);
    phraseBox->setFont(fixed);
    phraseBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppTheme::setVariant(phraseBox, QStringLiteral("code"));
    dialog->contentLayout()->addWidget(phraseBox);

    auto *entry = new QLineEdit(dialog);
    entry->setObjectName(QStringLiteral("resetPhraseInput"));
    dialog->contentLayout()->addWidget(entry);
    // Disabled by hand because the entry starts empty and sends no textChanged until its text
    // changes; otherwise the dialog could be confirmed without typing.
    dialog->confirmButton()->setEnabled(false);
    // Runs on each change of the text, so the button is switched off again when a matching phrase
    // is edited further. With the dialog as context, the connection ends together with it.
    connect(entry, &QLineEdit::textChanged, dialog, [dialog](const QString &text) {
        dialog->confirmButton()->setEnabled(DatabaseManagementState::isResetPhrase(text));
    });
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    // Closing the dialog without an answer counts as a refusal, so the caller gets a plain yes or
    // no.
    co_return yes.value_or(false);
}

// Expects its caller to have asked the questions and tested the busy flag; from here the reset
// goes ahead without further confirmation.
QCoro::Task<void> DatabaseManagementScreen::runReset()
{
    auto alive = core::aliveGuard(this);
    setResetBusy(true);
    const DatabaseManagementState::Reset reset = co_await m_state.reset();
    if (!alive)
        co_return;
    // As in runRestore, a failure skips the notice and gives the button back right away.
    if (!reset.result) {
        core::showSnack(this, QStringLiteral("❌ ล้างข้อมูลล้มเหลว: ") + reset.failure, Kind::Error, 5000);
        setResetBusy(false);
        co_return;
    }
    core::showSnack(this, DatabaseManagementState::resetText(*reset.result), Kind::Success, 5000);
    QuestionDialog *done = databaseDoneNotice(this, QStringLiteral("resetDoneDialog"), QStringLiteral("ล้างข้อมูลสำเร็จ"),
        QStringLiteral("✅ ล้างข้อมูลขายทั้งหมดเรียบร้อยแล้ว\n\nข้อมูลสินค้า ลูกค้า และการตั้งค่ายังคงอยู่"));
    // Unlike the restore's notice, this one also closes on a press beside it.
    questionkit::openClosingOnTapBeside(done);
    co_await core::askDialog(done);
    // The wait for the notice may have outlived the page, so the guard is tested before the button
    // is released.
    if (alive)
        setResetBusy(false);
}
