#pragma once
// One login-screen test's world: a private device (stores, console capture, short time-outs), an
// application scope holding the session holder, and a test window with a navigator and snack
// bars. Helpers type into entries, click buttons and find the dialogs a screen opened.
#include "../auth/auth_test_support.h"
#include "../common/screen_host.h"

#include "core/app_scope.h"
#include "providers/login/auth_provider.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <memory>

namespace logintest {

// The device's local-mode record, as the local-mode console stores it.
inline void storeLocalModeRecord(const QString &apiBaseUrl, const QString &databaseName)
{
    QJsonObject record;
    record.insert(QStringLiteral("api_base_url"), apiBaseUrl);
    record.insert(QStringLiteral("database_name"), databaseName);
    PreferenceStore::setValue(StorageService::Keys::localModeData, record);
}

// Destroyed in reverse: the window (and the screens in it) first, then the scope, then the device.
struct World
{
    World()
    {
        scope.registerFactory<AuthProvider>(
            QStringLiteral("AuthProvider"), [](core::AppScope &) { return std::make_unique<AuthProvider>(); });
        host = std::make_unique<screentest::ScreenHost>();
    }
    ~World()
    {
        host.reset();
        scope.clear();
    }
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    AuthProvider &auth() { return scope.get<AuthProvider>(); }
    QString snackText() const { return host->snackBars->isShowing() ? host->snackBars->currentText() : QString(); }

    authtest::DeviceWorld device;
    core::AppScope scope;
    std::unique_ptr<screentest::ScreenHost> host;
};

template <class T> T *child(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// The visible dialog of that type over the window, or null.
template <class T> T *openDialog(const World &world)
{
    for (T *dialog : world.host->window.findChildren<T *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Types the text key by key; text beyond ASCII, which key clicks cannot make, is inserted whole.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->clear();
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

inline void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace logintest
