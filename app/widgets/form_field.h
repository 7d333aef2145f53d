#pragma once
// One labelled field of a back-office form: a text entry (optionally hidden, with an eye button)
// or a drop-down, a leading icon, a note under it and the message of its last check. Its check
// shows the server's message for its field first (see ServerFieldErrors), then its own rule;
// editing the field forgets that server message and the message shown. Owned by its form.
#include "widgets/server_field_errors.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

class FormField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormField)

public:
    enum class Kind { Text, Password, Choice };
    // The field's own rule: a message for a value it refuses, none for one it accepts.
    using Rule = std::function<std::optional<QString>(const QString &value)>;

    FormField(Kind kind, const QString &label, QWidget *parent = nullptr);

    void setIcon(const QString &materialName);
    void setNote(const QString &note);
    // Fixed texts inside a text entry's border, before and after what is typed, such as "฿ "
    // before an amount or "ชิ้น" after a count; they stay while typing (an empty text hides its side).
    void setAffixes(const QString &prefix, const QString &suffix);
    void setRule(Rule rule) { m_rule = std::move(rule); }
    // Ties the field to the form's server messages under `serverField`.
    void bindServerErrors(ServerFieldErrors *errors, const QString &serverField);

    // Runs the check and shows its message (or clears it); true when the value passes.
    bool validate();
    void setErrorText(const std::optional<QString> &message);
    std::optional<QString> errorText() const;

    // The value checked: the text (not trimmed), or the chosen entry's data as text.
    QString value() const;
    void setText(const QString &text);

    // A small progress indicator at the end of a drop-down that cannot be opened meanwhile.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    Kind kind() const { return m_kind; }
    QLineEdit *lineEdit() const { return m_lineEdit; }
    QComboBox *comboBox() const { return m_comboBox; }
    // A password field whose text must never be shown in the clear: the eye button goes.
    void removeVisibilityButton();

Q_SIGNALS:
    // The user typed in the field or chose an entry.
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onUserEdit();
    // Sets the entry's text margins to the affixes' widths and puts them at its content's ends.
    void placeAffixes();
    void toggleVisibility();

    Kind m_kind;
    QLabel *m_icon = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QComboBox *m_comboBox = nullptr;
    QToolButton *m_eye = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_prefix = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_error = nullptr;
    Rule m_rule;
    ServerFieldErrors *m_serverErrors = nullptr;
    QString m_serverField;
    bool m_busy = false;
    bool m_shown = false;
};
