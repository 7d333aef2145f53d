/*
 * Asks for a reason and then opens the cash drawer, keeping the cashier informed of how it ended.
 * The button starts _openDrawer as a detached coroutine, which checks the reason, switches the
 * dialog to its busy state through setOpening and waits for draweropening::open. Success closes
 * the dialog, while the other endings leave it ready for another try. The dialog may be gone when
 * the wait ends, so what is needed later is gathered beforehand.
 */
#include "screens/selling/open_drawer_dialog.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/selling/counter_tool_rules.h"
#include "providers/selling/drawer_opening.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "theme/app_theme.h"
#include "widgets/shift_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

OpenDrawerDialog::OpenDrawerDialog(core::AppScope &scope, QWidget *parent)
    : QDialog(parent)
    , m_shifts(scope.get<ShiftProvider>())
    , m_dubiousLogs(scope.get<DubiousLogProvider>())
    , m_settings(scope.get<SettingsProvider>())
{
    // The dialog deletes itself on closing, so it must be created with new and not on the stack.
    setObjectName(QStringLiteral("OpenDrawerDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("เปิดลิ้นชัก"));
    setMinimumWidth(420);
    core::DialogFrame frame(this, QStringLiteral("เปิดลิ้นชัก"));
    frame.setIcon(QStringLiteral("inbox"), QColor(AppTheme::kPrimary), AppTheme::kBarIconSize);
    QVBoxLayout *column = frame.column();
    column->setSpacing(AppTheme::kGapMedium);
    column->addWidget(shiftui::label(QStringLiteral("กรุณาระบุเหตุผลในการเปิดลิ้นชัก"), QString(), this));
    auto *label = new QHBoxLayout;
    auto *comment = new QLabel(this);
    comment->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("comment"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    label->addWidget(comment);
    label->addWidget(shiftui::label(QStringLiteral("เหตุผล"), QStringLiteral("fieldLabel"), this), 1);
    column->addLayout(label);
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("drawerReasonField"));
    m_reason->setPlaceholderText(QStringLiteral("เช่น ตรวจสอบเงิน, นับเงิน"));
    m_reason->setTabChangesFocus(true);
    // Room for two lines of text and a gap above and below: with a line spacing of 18 and a gap of
    // 12 this gives 2 * 18 + 2 * 12 = 60 pixels.
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 2 + 2 * AppTheme::kGapMedium);
    column->addWidget(m_reason);
    m_error = shiftui::label(QString(), QStringLiteral("error"), this);
    m_error->setObjectName(QStringLiteral("drawerReasonError"));
    m_error->hide();
    column->addWidget(m_error);

    m_cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("cancelButton"), QStringLiteral("secondary"));
    // The caption is left empty because setOpening supplies both the text and the icon.
    m_open = frame.addAction(QString(), QStringLiteral("openDrawerButton"));
    connect(m_open, &QPushButton::clicked, this,
        [this] { core::runDetached(_openDrawer(), QStringLiteral("OpenDrawerDialog")); });
    // Must come after both buttons are made, as it writes to them.
    setOpening(false);
    // Focus is given on the next turn of the event loop, after the caller has had the chance to
    // open the dialog. With the field as context, the call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(0, m_reason, [reason = m_reason] { reason->setFocus(); });
}

// Returns at once, before the cashier has answered. The pointer is good only until the dialog
// closes, so a caller that keeps it needs a QPointer.
OpenDrawerDialog *OpenDrawerDialog::show(core::AppScope &scope, QWidget *parent)
{
    auto *dialog = new OpenDrawerDialog(scope, parent);
    dialog->open();
    return dialog;
}

// Changes the flag, both buttons and the caption together, so the flag that _openDrawer tests
// agrees with what the cashier sees.
void OpenDrawerDialog::setOpening(bool opening)
{
    m_opening = opening;
    m_open->setEnabled(!opening);
    m_cancel->setEnabled(!opening);
    m_open->setText(opening ? QStringLiteral("กำลังเปิด...") : QStringLiteral("เปิดลิ้นชัก"));
    m_open->setIcon(opening ? QIcon()
                            : QIcon(CustomIcons::materialIcon(
                                QStringLiteral("inbox"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
}

QCoro::Task<void> OpenDrawerDialog::_openDrawer()
{
    // A second call while the first still waits ends here, so one press cannot send the drawer
    // command twice.
    if (m_opening)
        co_return;
    const std::optional<QString> error = counterrules::drawerReasonError(m_reason->toPlainText());
    // Runs for a good reason too, which clears the error left by an earlier try.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    AppTheme::setError(m_reason, error.has_value());
    if (error)
        co_return;
    setOpening(true);
    // Everything the record needs is taken now: it is written even if the dialog goes meanwhile.
    const QString note = counterrules::drawerOpeningNote(m_reason->toPlainText());
    // The links point to the providers and not to the dialog, and the message host is found now,
    // while the dialog is surely there to look it up from.
    const QPointer<OpenDrawerDialog> alive(this);
    const QPointer<core::SnackBarHost> bar(core::SnackBarHost::of(this));
    const draweropening::Links links { &m_shifts, &m_dubiousLogs, &m_settings };
    const draweropening::OpeningOutcome outcome = co_await draweropening::open(links, note);
    if (!alive)
        co_return;
    switch (outcome.ending) {
    case draweropening::Ending::notOpened:
        if (bar)
            bar->show(
                QStringLiteral(
                    "⚠️ ไม่สามารถเปิดลิ้นชักได้ กรุณาตรวจสอบการเชื่อมต่อ Printer"),
                core::SnackBarHost::Kind::Warning, 3000);
        setOpening(false);
        break;
    case draweropening::Ending::opened:
        // The message goes through the local bar after the dialog has been accepted, so it does
        // not need the dialog any more.
        accept();
        if (bar)
            bar->show(QStringLiteral("✅ เปิดลิ้นชักสำเร็จ"), core::SnackBarHost::Kind::Success, 2000);
        break;
    case draweropening::Ending::failed:
        if (bar)
            bar->show(QStringLiteral("❌ เกิดข้อผิดพลาด: ") + outcome.message, core::SnackBarHost::Kind::Error, 3000);
        // The buttons come back and the typed reason is kept, so the cashier can try again without
        // writing it anew.
        setOpening(false);
        break;
    }
}
