#pragma once
// A modal question with an icon, a title, a text and two buttons: a plain one that answers no and
// a filled one (red, or the theme's button variant named) that answers yes (accepted). With only a confirm label it is
// a notice with one button. Opened with open(); callers await finished() or read the result; deletes itself when
// closed. Tests find it by object name among the top-level widgets and click "confirmButton" or
// "cancelButton".
#include "theme/app_theme.h"

#include <QColor>
#include <QDialog>
#include <QString>

class QPushButton;
class QVBoxLayout;

class WarningConfirmDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WarningConfirmDialog)

public:
    struct Content
    {
        QString objectName;
        QString iconName = QStringLiteral("warning");
        QColor iconColor = QColor(AppTheme::kDanger);
        QString title;
        QString text;
        QString cancelLabel; // empty: no cancel button
        QString confirmLabel;
        QString confirmVariant = QStringLiteral("danger"); // a button variant of AppTheme
    };

    explicit WarningConfirmDialog(const Content &content, QWidget *parent = nullptr);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Room between the text and the buttons for extra content (the typed phrase).
    QVBoxLayout *contentLayout() const { return m_content; }

private:
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QVBoxLayout *m_content = nullptr;
};
