#pragma once
// The page ("/dotmatrix-settings") on which an administrator or manager lays out the shop's
// pre-printed dot-matrix form: positions and widths typed in the "Manual" tab, which items print
// in the "Visibility" tab, and boxes placed over a picture of the form in the "Visual Editor"
// tab. Every tab edits one working layout held by the page's state; only a save stores it in the
// shop setting. Owned by the navigator.
#include "core/test_access.h"
#include "providers/dotmatrix/dot_matrix_settings_state.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

namespace core {
class AppScope;
}
class DotMatrixVisualEditor;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class ToggleSwitch;

class DotMatrixSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DotMatrixSettingsScreen)

public:
    explicit DotMatrixSettingsScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~DotMatrixSettingsScreen() override;

    DotMatrixSettingsState &state() { return m_state; }

private:
    friend struct testseam::Access<DotMatrixSettingsScreen>;

    // The question before the built-in layout replaces the working one, and the reset after a yes.
    QCoro::Task<void> _resetToDefault();
    QCoro::Task<void> _saveConfig();

    QWidget *buildManualTab();
    QWidget *buildVisibilityTab();
    QPushButton *addSaveButton(QWidget *parent, const QString &name);
    void sync();

    DotMatrixSettingsState m_state;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_loadError = nullptr;
    QTabWidget *m_tabs = nullptr;
    QToolButton *m_reset = nullptr;
    QToolButton *m_menu = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, ToggleSwitch *> m_switches;
    QList<QPushButton *> m_saveButtons;
    DotMatrixVisualEditor *m_editor = nullptr;
};
