/*
 * Builds yes/no questions as plain values, turns one into a dialog and brings back the answer. The
 * builder functions only fill fields, so a caller can still alter a question before the
 * QuestionDialog constructor resolves the empty ones to defaults. ask() shows a question and
 * awaits it through core::askDialog, while openClosingOnTapBeside() shows a given dialog
 * non-modally, with a barrier widget over the owner's window to catch presses beside it.
 */
#include "widgets/question_dialog.h"

#include "core/ui/dialog_frame.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only "success" gets the tick; an empty or unknown variant falls back to the warning sign.
QString questionIcon(const questionkit::Question &question)
{
    if (!question.icon.isEmpty())
        return question.icon;
    return question.confirmVariant == u"success" ? QStringLiteral("check_circle") : QStringLiteral("warning");
}

// Resolved apart from the icon, so a question with its own icon but no colour is still coloured by
// its variant. A default-constructed QColor is invalid, which is how "not given" is told; variants
// other than the two tested come out red.
QColor questionIconColor(const questionkit::Question &question)
{
    if (question.iconColor.isValid())
        return question.iconColor;
    if (question.confirmVariant == u"warning")
        return QColor(AppTheme::kWarning);
    if (question.confirmVariant == u"success")
        return QColor(AppTheme::kSuccess);
    return QColor(AppTheme::kDanger);
}

QString nameOr(const QString &given, const QString &usual)
{
    return given.isEmpty() ? usual : given;
}

// A clear cover over the window under a dialog: it keeps the page from being pressed while the
// dialog is up, and a press on it (beside the dialog) rejects the dialog. Goes with the dialog.
class TapBesideBarrier final : public QWidget
{
public:
    TapBesideBarrier(QDialog *dialog, QWidget *window)
        : QWidget(window)
        , m_dialog(dialog)
    {
        setObjectName(QStringLiteral("tapBesideBarrier"));
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        window->installEventFilter(this);
        // finished covers a normal close, destroyed a dialog deleted without finishing. When both
        // arrive, the second deleteLater() changes nothing.
        QObject::connect(dialog, &QDialog::finished, this, &QObject::deleteLater);
        QObject::connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
        // A child added to a window already on screen stays hidden until it is shown explicitly.
        show();
        raise();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // An ignored press would travel on to the parent window.
        event->accept();
        // The barrier goes only when the event loop handles deleteLater(), so it can briefly
        // outlive the dialog; the QPointer is null by then.
        if (m_dialog)
            m_dialog->reject();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<QDialog> m_dialog;
};

} // namespace

namespace questionkit {

Question deleteQuestion(const QString &objectName, const QString &title, const QString &name)
{
    Question question;
    question.objectName = objectName;
    question.title = title;
    // The name goes in as given; the dialog's label shows plain text, so markup in a name appears
    // literally.
    question.text = QStringLiteral("Are you sure you want to delete \"") + name + QStringLiteral("\"?");
    question.cancelLabel = QStringLiteral("Cancel");
    question.confirmLabel = QStringLiteral("Delete");
    return question;
}

// The cancel label and the variant keep the struct's defaults, so the result has a cancel button
// and a "danger" confirming one.
Question confirmQuestion(
    const QString &objectName, const QString &title, const QString &text, const QString &confirmLabel)
{
    Question question;
    question.objectName = objectName;
    question.title = title;
    question.text = text;
    question.confirmLabel = confirmLabel;
    return question;
}

Question confirmDelete(const QString &objectName, const QString &text)
{
    return confirmQuestion(objectName, QStringLiteral("ยืนยันการลบ"), text, QStringLiteral("ลบ"));
}

void openClosingOnTapBeside(QDialog *dialog)
{
    QWidget *owner = dialog->parentWidget();
    QWidget *window = owner ? owner->window() : nullptr;
    // With no window to cover there can be no barrier, so the dialog opens modally and a press
    // beside it does not close it.
    if (!window) {
        dialog->open();
        return;
    }
    // Not modal in the toolkit's sense, which would swallow the press beside it: the barrier
    // holds the page instead and hears that press.
    new TapBesideBarrier(dialog, window);
    // Undoes the setModal(true) of the QuestionDialog constructor. It must come before show(),
    // since Qt does not apply a new modality to a visible window.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// The question is taken by value because the coroutine can outlive the caller's temporary.
QCoro::Task<bool> ask(QWidget *parent, Question question)
{
    auto *dialog = new QuestionDialog(question, parent ? parent->window() : nullptr);
    const std::optional<bool> answer = co_await core::askDialog(dialog);
    // No answer counts as no. The dialog deletes itself on closing, so it must not be touched
    // after the await.
    co_return answer.value_or(false);
}

} // namespace questionkit

QuestionDialog::QuestionDialog(const questionkit::Question &question, QWidget *parent)
    : core::AnswerDialog(parent)
{
    setObjectName(question.objectName);
    setWindowTitle(question.title);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);

    core::DialogFrame frame(this, question.title);
    frame.setIcon(questionIcon(question), questionIconColor(question), 32);
    frame.title()->setObjectName(QStringLiteral("dialogTitle"));
    frame.title()->setWordWrap(true);
    QVBoxLayout *layout = frame.column();
    layout->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapLarge);
    layout->setSpacing(AppTheme::kGapMedium);

    auto *text = new QLabel(question.text, this);
    text->setObjectName(nameOr(question.textObjectName, QStringLiteral("dialogText")));
    // Without this, Qt would guess the format and could render a text with tags in it as rich
    // text.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);

    if (!question.notice.isEmpty()) {
        auto *notice = new QLabel(QStringLiteral("⚠ ") + question.notice, this);
        notice->setObjectName(QStringLiteral("questionNotice"));
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        AppTheme::setVariant(notice, QStringLiteral("warning"));
        layout->addWidget(notice);
    }

    // Created even when nothing is added, so contentLayout() is usable as soon as the constructor
    // returns.
    m_content = new QVBoxLayout;
    layout->addLayout(m_content);

    if (!question.cancelLabel.isEmpty())
        frame.addCancel(question.cancelLabel, nameOr(question.cancelObjectName, QStringLiteral("cancelButton")));
    m_confirm = frame.addAction(question.confirmLabel,
        nameOr(question.confirmObjectName, QStringLiteral("confirmButton")), question.confirmVariant);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
}
