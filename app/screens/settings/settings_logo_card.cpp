/*
 * Draws the shop logo from a few fields: busy, a waiting pick, a stored address, or none of these.
 * The button actions change those fields and ask the host to redraw; redraw() then works out the
 * picture and the buttons from them. Picking, uploading and deleting run as detached coroutines,
 * and each checks an alive guard after a wait before it touches the card again. Uploading and
 * deleting share endBusy(), which has to run before either result is applied.
 */
#include "screens/settings/settings_logo_card.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/settings/settings_page_state.h"
#include "screens/settings/settings_card_host.h"
#include "screens/settings/settings_card_widgets.h"
#include "screens/settings/settings_picture_view.h"
#include "theme/app_theme.h"
#include "utils/image_url_helper.h"
#include "utils/translation_provider.h"
#include "widgets/question_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using TE = TranslationExtension;
using Kind = core::SnackBarHost::Kind;

namespace {
const core::Logger kLog { QStringLiteral("SettingsScreen") };
} // namespace

// Widgets are created with empty texts; the closing redraw() fills them in and picks what is
// visible, so it has to come after the last widget.
SettingsLogoCard::SettingsLogoCard(SettingsCardHost &host, QWidget *parent)
    : QFrame(parent)
    , m_host(host)
{
    auto *layout = settingsui::cardLayout(this, QStringLiteral("logoCard"));

    m_heading = settingsui::heading(QString(), AppTheme::kSubtitlePx, this);
    layout->addWidget(m_heading);
    m_description = settingsui::note(QString(), AppTheme::kBodyPx, this);
    layout->addWidget(m_description);

    // This view and the "no logo" box below share one spot: redraw() shows exactly one of them.
    m_picture = new SettingsPictureView(this);
    m_picture->setObjectName(QStringLiteral("logoPicture"));
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);

    m_noLogo = new QFrame(this);
    m_noLogo->setObjectName(QStringLiteral("noLogoBox"));
    m_noLogo->setFixedSize(150, 150);
    AppTheme::setVariant(m_noLogo, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *noLogoLayout = new QVBoxLayout(m_noLogo);
    noLogoLayout->addStretch();
    noLogoLayout->addWidget(
        settingsui::iconLabel(QStringLiteral("hide_image"), 48, QColor(AppTheme::kTextHint), m_noLogo), 0,
        Qt::AlignCenter);
    m_noLogoText = new QLabel(m_noLogo);
    m_noLogoText->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(m_noLogoText, QStringLiteral("muted"));
    noLogoLayout->addWidget(m_noLogoText);
    noLogoLayout->addStretch();
    layout->addWidget(m_noLogo, 0, Qt::AlignHCenter);

    m_select = settingsui::wideButton(QString(), QString(), this, QStringLiteral("logoSelect"));
    connect(m_select, &QPushButton::clicked, this, [this] { core::runDetached(_selectLogo(), kLog.className()); });
    layout->addWidget(m_select);
    m_delete = settingsui::wideButton(QString(), QString(), this, QStringLiteral("logoDelete"));
    AppTheme::setVariant(m_delete, QStringLiteral("danger-outlined"));
    m_delete->setIcon(
        CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
    connect(m_delete, &QPushButton::clicked, this, [this] { core::runDetached(_deleteLogo(), kLog.className()); });
    layout->addWidget(m_delete);

    // Cancel and save sit in one row widget, so redraw() can swap the pair for the select and
    // delete buttons with a single call.
    m_waitingRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_waitingRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_cancel = settingsui::wideButton(QString(), QString(), m_waitingRow, QStringLiteral("logoCancel"));
    AppTheme::setVariant(m_cancel, QStringLiteral("secondary"));
    m_cancel->setIcon(
        CustomIcons::materialIcon(QStringLiteral("cancel"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(m_cancel, &QPushButton::clicked, this, &SettingsLogoCard::_cancelLogoChange);
    m_save = settingsui::wideButton(QString(), QStringLiteral("save"), m_waitingRow, QStringLiteral("logoSave"));
    connect(m_save, &QPushButton::clicked, this, [this] { core::runDetached(_saveLogo(), kLog.className()); });
    row->addWidget(m_cancel, 1);
    row->addWidget(m_save, 2);
    layout->addWidget(m_waitingRow);
    redraw();
}

// Only reads the card's fields and sets every text again, so a changed language shows with the
// next redraw.
void SettingsLogoCard::redraw()
{
    m_heading->setText(TE::tr(QStringLiteral("logo_picture_url")));
    m_description->setText(TE::tr(QStringLiteral("shop_logo_description")));
    m_noLogoText->setText(TE::tr(QStringLiteral("no_logo")));

    const bool hasAddress = m_logoAddress && !m_logoAddress->isEmpty();
    bool showNoLogo = false;
    // The order of the cases decides what wins. Busy comes first, so the progress bar covers a
    // pick or a stored logo. A pick beats the address: with a logo stored and a new picture
    // picked, the pick is previewed in the warning frame.
    if (m_busy) {
        // The frame is set before the content: setFrame() draws a picture the view still holds,
        // which would replace the progress bar if showBusy() had run first.
        m_picture->setFrame(QSize(200, 200));
        m_picture->showBusy();
    } else if (m_picked) {
        m_picture->setFrame(QSize(200, 200), QStringLiteral("warning"));
        m_picture->setFallback(QStringLiteral("image"), QString());
        m_picture->showBytes(m_picked->bytes);
    } else if (hasAddress) {
        m_picture->setFrame(QSize(200, 200));
        m_picture->setFallback(QStringLiteral("broken_image"), TE::tr(QStringLiteral("cannot_load_image")));
        m_picture->showAddress(ImageUrlHelper::getFullImageUrl(*m_logoAddress));
    } else {
        m_picture->clear();
        showNoLogo = true;
    }
    m_picture->setVisible(!showNoLogo);
    m_noLogo->setVisible(showNoLogo);

    const bool waiting = isNewLogoWaiting();
    m_select->setVisible(!waiting);
    m_delete->setVisible(!waiting && hasAddress);
    m_waitingRow->setVisible(waiting);
    if (!m_logoAddress) {
        m_select->setText(TE::tr(QStringLiteral("upload")));
        m_select->setIcon(
            CustomIcons::materialIcon(QStringLiteral("upload"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    } else {
        m_select->setText(TE::tr(QStringLiteral("change")));
        m_select->setIcon(
            CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    }
    m_select->setEnabled(!m_busy);
    m_delete->setText(TE::tr(QStringLiteral("delete_logo")));
    m_delete->setEnabled(!m_busy);
    m_cancel->setText(TE::tr(QStringLiteral("cancel")));
    m_save->setText(TE::tr(QStringLiteral("save")));
    m_save->setEnabled(!m_busy);
}

// A missing address leaves the card as it is, and a failure goes to the log without a snack bar.
// The catch block uses only the file's logger, so it needs no alive check.
QCoro::Task<void> SettingsLogoCard::_loadLogo()
{
    auto alive = core::aliveGuard(this);
    try {
        const std::optional<QString> address = co_await m_host.pageState().loadLogoAddress();
        if (!alive)
            co_return;
        if (address) {
            m_logoAddress = *address;
            m_host.redraw();
        }
    } catch (const std::exception &e) {
        kLog.given(QStringLiteral("Error loading logo: ") + settingsui::failureText(e));
    }
}

// A pick is only remembered here; nothing is uploaded until _saveLogo() runs. When the picker
// returns nothing or the file is too large, an earlier pick stays.
QCoro::Task<void> SettingsLogoCard::_selectLogo()
{
    auto alive = core::aliveGuard(this);
    const QString errorPrefix = TE::tr(QStringLiteral("error"));
    try {
        const std::optional<PickedPicture> picked
            = co_await PicturePicker::pickImage(this, PicturePicker::Limits { 1024, 1024, 85 });
        if (!alive || !picked)
            co_return;
        // The limit itself is allowed: 5 * 1024 * 1024 = 5242880 bytes pass, 5242881 are refused.
        if (picked->size > kMaxBytes) {
            core::showSnack(this, TE::tr(QStringLiteral("file_size_too_large")), Kind::Error);
            co_return;
        }
        m_picked = *picked;
        m_newLogo = true;
        m_host.redraw();
    } catch (const std::exception &e) {
        if (alive)
            core::showSnack(this, errorPrefix + QStringLiteral(": ") + settingsui::failureText(e), Kind::Error);
    }
}

QCoro::Task<void> SettingsLogoCard::_saveLogo()
{
    // m_busy is set before the first wait, so a second call during the upload ends here instead of
    // starting another one.
    if (!m_picked || m_busy)
        co_return;
    auto alive = core::aliveGuard(this);
    // The texts of this action stay in the language it started in.
    const QString successText = TE::tr(QStringLiteral("logo_upload_success"));
    const QString errorPrefix = TE::tr(QStringLiteral("error"));
    const PickedFile file = m_picked->toPickedFile();
    m_busy = true;
    m_host.redraw();

    std::optional<QString> stored;
    std::optional<QString> failure;
    try {
        stored = co_await m_host.pageState().uploadLogo(file);
    } catch (const std::exception &e) {
        failure = settingsui::failureText(e);
    }
    if (!alive)
        co_return;
    // A failed upload keeps the pick, so the user can try again or cancel.
    if (!endBusy(failure, errorPrefix))
        co_return;
    // An upload can end without an exception and without an address. The pick is then not cleared
    // and no snack bar appears, but the redraw is still needed because endBusy() redraws only
    // after a failure.
    if (!stored) {
        m_host.redraw();
        co_return;
    }
    // The fields change before the redraw; with m_picked still set, redraw() would go on
    // previewing the pick instead of the stored address.
    m_logoAddress = *stored;
    m_picked.reset();
    m_newLogo = false;
    m_host.redraw();
    core::showSnack(this, successText, Kind::Success);
}

// The caller must have checked its alive guard first. On success nothing is redrawn here, because
// the caller still has to apply its result and a redraw now would show the old state.
bool SettingsLogoCard::endBusy(const std::optional<QString> &failure, const QString &errorPrefix)
{
    m_busy = false;
    if (!failure)
        return true;
    m_host.redraw();
    core::showSnack(this, errorPrefix + QStringLiteral(": ") + *failure, Kind::Error);
    return false;
}

void SettingsLogoCard::_cancelLogoChange()
{
    m_picked.reset();
    m_newLogo = false;
    m_host.redraw();
}

QCoro::Task<void> SettingsLogoCard::_deleteLogo()
{
    // The guarded pointer becomes null by itself when the dialog is destroyed. A second click
    // therefore stops while the dialog exists, and a later one can ask again.
    if (m_deleteDialog)
        co_return;
    questionkit::Question question
        = questionkit::confirmQuestion(QStringLiteral("deleteLogoDialog"), TE::tr(QStringLiteral("delete_logo")),
            TE::tr(QStringLiteral("delete_logo_confirmation")), TE::tr(QStringLiteral("delete")));
    question.cancelLabel = TE::tr(QStringLiteral("cancel"));
    question.cancelObjectName = QStringLiteral("deleteLogoCancel");
    question.confirmObjectName = QStringLiteral("deleteLogoConfirm");
    auto alive = core::aliveGuard(this);
    auto *dialog = new QuestionDialog(question, this);
    m_deleteDialog = dialog;
    // Only the red button answers yes; any other way of closing counts as no.
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    if (alive && yes)
        co_await _performDelete();
}

// m_logoAddress is reset only after the removal succeeded, so on a failure the redraw in endBusy()
// brings the old logo back.
QCoro::Task<void> SettingsLogoCard::_performDelete()
{
    auto alive = core::aliveGuard(this);
    const QString successText = TE::tr(QStringLiteral("logo_delete_success"));
    const QString errorPrefix = TE::tr(QStringLiteral("error"));
    m_busy = true;
    m_host.redraw();
    std::optional<QString> failure;
    try {
        co_await m_host.pageState().deleteLogo();
    } catch (const std::exception &e) {
        failure = settingsui::failureText(e);
    }
    if (!alive)
        co_return;
    if (!endBusy(failure, errorPrefix))
        co_return;
    m_logoAddress.reset();
    m_host.redraw();
    core::showSnack(this, successText, Kind::Success);
}
