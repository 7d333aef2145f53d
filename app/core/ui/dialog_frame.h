#pragma once
// The frame every dialog is built in, so none repeats it: a header row with the title (an icon
// before it and a close button after it where the dialog has them), the column the dialog fills
// below it, an optional reason field with its rule, and a footer row of action buttons at the end
// (a cancel button there rejects the dialog). The widgets belong to the dialog; the frame is a
// small handle the dialog may keep or drop once it is built.
//
//     core::DialogFrame frame(this, QStringLiteral("เพิ่มส่วนลด"));
//     frame.column()->addWidget(...);
//     m_cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("cancelButton"));
//     m_save = frame.addAction(QStringLiteral("บันทึก"), QStringLiteral("saveButton"));
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace core {

// A reason the user types for an action: a few lines kept to a character limit with its counter,
// a hint beside the counter, and the rule's error below, shown when the field is validated.
class ReasonField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReasonField)

public:
    // The error for a reason text, none when it may be posted.
    using Rule = std::function<std::optional<QString>(const QString &text)>;

    struct Options
    {
        QString label; // above the field; none when empty
        QString hint; // beside the counter
        QString name; // the parts are named <name>Field, <name>Counter and <name>Error
        int limit = 200;
        Rule rule;
    };

    explicit ReasonField(Options options, QWidget *parent = nullptr);

    QPlainTextEdit *edit() const { return m_edit; }
    QLabel *counter() const { return m_counter; }
    QLabel *errorLabel() const { return m_error; }
    // The text as typed (posting trims it).
    QString text() const;
    // Shows the rule's error (or hides it); true when the reason may be posted.
    bool validate();

private:
    void keepToLimit();

    Options m_options;
    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_error = nullptr;
};

class DialogFrame final
{
public:
    // Lays out `dialog`: its column with the header row at the top, the title shown as plain text
    // in `titleVariant`.
    explicit DialogFrame(QDialog *dialog, const QString &title, const QString &titleVariant = QStringLiteral("title"));
    // Lays out `dialog` with no header row, for a dialog whose window title is its only title: the
    // column and the footer (header() and title() are null, and nothing may be added to them).
    explicit DialogFrame(QDialog *dialog);

    // The header as a coloured band across the top (its object name, which the theme colours,
    // and its icon), the column without margins below it, and a close button on the band.
    struct Band
    {
        QString name;
        QString icon;
        QString closeName;
    };
    DialogFrame(QDialog *dialog, const QString &title, const Band &band);

    QVBoxLayout *column() const { return m_column; }
    QHBoxLayout *header() const { return m_header; }
    QLabel *title() const { return m_title; }

    // An icon before the title.
    QLabel *setIcon(const QString &icon, const QColor &color, int size);
    // A line under the title (its variant styles it), the two standing as one column in the header.
    QLabel *addSubtitle(const QString &text, const QString &variant = QStringLiteral("muted"));
    // A close button at the end of the header row; it rejects the dialog. Its icon is the title
    // bar's size unless `iconSize` is given; a `raised` button is drawn as a button, not only its icon.
    QToolButton *addCloseButton(const QString &objectName, int iconSize = 0, bool raised = false);
    ReasonField *addReason(ReasonField::Options options);

    // The footer row, added to the end of the column when first asked for: its buttons stand at
    // its right end unless `stretch` is false (then they share the row).
    QHBoxLayout *footer(bool stretch = true);
    // A footer button that rejects the dialog.
    QPushButton *addCancel(
        const QString &text, const QString &objectName, const QString &variant = QStringLiteral("text"));
    // A footer button; the dialog connects it.
    QPushButton *addAction(const QString &text, const QString &objectName, const QString &variant = QString());

private:
    QToolButton *closeButton(QWidget *parent, const QString &objectName, const QColor &color, int iconSize);

    QDialog *m_dialog = nullptr;
    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_header = nullptr;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_footer = nullptr;
};

} // namespace core
