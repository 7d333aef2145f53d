#pragma once
// The settings page's card for the customer display's idle media: after how many seconds without
// a change the second monitor shows a picture, and which picture. A newly picked picture is
// uploaded first; after a successful save the open display window is told to reload. Only an
// admin or a manager can change it. Owned by the settings page.
#include "widgets/dialogs/picture_picker.h"

#include <QCoroTask>
#include <QFrame>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class SettingsCardHost;
class SettingsPictureView;

class SettingsCustomerDisplayCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsCustomerDisplayCard)

public:
    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
    // The window the customer display runs in when it is the first one opened beside this one.
    static constexpr int kDisplayWindowId = 1;

    explicit SettingsCustomerDisplayCard(SettingsCardHost &host, QWidget *parent = nullptr);

    // Fills the idle time and the picture's address from the stored setting.
    void fill(int seconds, const QString &url);
    QString pictureAddress() const { return m_address; }
    const std::optional<PickedPicture> &pickedPicture() const { return m_picked; }
    bool isUploading() const { return m_busy; }
    QString timeError() const;

    void redraw();
    void submit();

private:
    QCoro::Task<void> _selectMediaImage();
    QCoro::Task<void> _saveCustomerScreenConfig();
    static void _notifyCustomerDisplayToReloadConfig();
    bool validate();

    SettingsCardHost &m_host;
    QString m_address;
    std::optional<PickedPicture> m_picked;
    bool m_busy = false;

    QLineEdit *m_time = nullptr;
    QLabel *m_timeMessage = nullptr;
    QWidget *m_pictureArea = nullptr;
    SettingsPictureView *m_picture = nullptr;
    QLabel *m_badge = nullptr;
    QPushButton *m_select = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_notice = nullptr;
};
