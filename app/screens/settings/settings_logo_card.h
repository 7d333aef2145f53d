#pragma once
// The settings page's card for the shop logo: shows the current logo, picks a new picture,
// uploads it, cancels the pick or deletes the logo. It talks to the page's own settings client
// directly (which keeps the device's logo cache in step), not through the settings holder.
// Owned by the settings page.
#include "widgets/dialogs/picture_picker.h"

#include <QCoroTask>
#include <QFrame>
#include <QPointer>
#include <optional>

class QLabel;
class QuestionDialog;
class QPushButton;
class SettingsCardHost;
class SettingsPictureView;

class SettingsLogoCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsLogoCard)

public:
    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;

    explicit SettingsLogoCard(SettingsCardHost &host, QWidget *parent = nullptr);

    const std::optional<QString> &logoAddress() const { return m_logoAddress; }
    const std::optional<PickedPicture> &pickedFile() const { return m_picked; }
    bool isBusy() const { return m_busy; }
    // A picked picture waits for its upload.
    bool isNewLogoWaiting() const { return m_newLogo && m_picked.has_value(); }

    void redraw();

private:
    // The page starts the first read of the logo, beside its own load of the list.
    friend class SettingsScreen;

    // Reads the current logo once (from the device's cache when it holds one).
    QCoro::Task<void> _loadLogo();
    // The buttons' actions.
    QCoro::Task<void> _selectLogo();
    QCoro::Task<void> _saveLogo();
    void _cancelLogoChange();
    QCoro::Task<void> _deleteLogo();

    QCoro::Task<void> _performDelete();
    // Ends an upload's or removal's busy time; a failure redraws and shows its snack bar (false).
    bool endBusy(const std::optional<QString> &failure, const QString &errorPrefix);

    SettingsCardHost &m_host;
    std::optional<QString> m_logoAddress;
    std::optional<PickedPicture> m_picked;
    bool m_newLogo = false;
    bool m_busy = false;

    QLabel *m_heading = nullptr;
    QLabel *m_description = nullptr;
    SettingsPictureView *m_picture = nullptr;
    QWidget *m_noLogo = nullptr;
    QLabel *m_noLogoText = nullptr;
    QPushButton *m_select = nullptr;
    QPushButton *m_delete = nullptr;
    QWidget *m_waitingRow = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    QPointer<QuestionDialog> m_deleteDialog;
};
