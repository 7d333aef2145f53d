/*
 * Builds one form field and runs its check. A Choice field gets a drop-down and a progress bar,
 * the other kinds a line edit with a prefix and a suffix label inside it, so one of m_lineEdit and
 * m_comboBox is null in any field. validate() asks the bound server messages first and the rule
 * second, and setErrorText() shows the result under the editor. A user's edit drops the server
 * message and the shown one before edited() goes out; a text set by code does neither.
 */
#include "widgets/form_field.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFormFieldIconPx = AppTheme::kIconSize;

QColor secondaryText()
{
    return QColor::fromRgb(AppTheme::kTextSecondary);
}

} // namespace

// The icon, note and error labels are made for each kind but start hidden. A layout gives a hidden
// widget no space, so an unused one leaves no gap.
FormField::FormField(Kind kind, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGapSmall);

    auto *caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("formFieldLabel"));
    AppTheme::setVariant(caption, QStringLiteral("fieldLabel"));
    column->addWidget(caption);

    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::kGap);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kFormFieldIconPx, kFormFieldIconPx);
    m_icon->hide();
    row->addWidget(m_icon);

    if (kind == Kind::Choice) {
        m_comboBox = new QComboBox(this);
        m_comboBox->setObjectName(QStringLiteral("formFieldChoice"));
        caption->setBuddy(m_comboBox);
        row->addWidget(m_comboBox, 1);
        // activated fires for the user's choice only, not for setCurrentIndex(), so filling the
        // list does not count as an edit.
        connect(m_comboBox, &QComboBox::activated, this, &FormField::onUserEdit);
        m_progress = new QProgressBar(this);
        // A range of 0 to 0 makes the bar run on without a percentage.
        m_progress->setRange(0, 0);
        m_progress->setTextVisible(false);
        m_progress->setFixedWidth(AppTheme::kGapXLarge);
        m_progress->hide();
        row->addWidget(m_progress);
    } else {
        m_lineEdit = new QLineEdit(this);
        m_lineEdit->setObjectName(QStringLiteral("formFieldEdit"));
        caption->setBuddy(m_lineEdit);
        row->addWidget(m_lineEdit, 1);
        // The affixes are drawn inside the entry's border, as part of the field.
        m_prefix = new QLabel(m_lineEdit);
        m_prefix->setObjectName(QStringLiteral("formFieldPrefix"));
        m_prefix->setTextFormat(Qt::PlainText);
        // Clicks on an affix fall through to the entry under it.
        m_prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_prefix->hide();
        m_suffix = new QLabel(m_lineEdit);
        m_suffix->setObjectName(QStringLiteral("formFieldSuffix"));
        m_suffix->setTextFormat(Qt::PlainText);
        m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_suffix->hide();
        // Installed once both affixes exist: placeAffixes() tests only the entry before it uses
        // them.
        m_lineEdit->installEventFilter(this);
        // textEdited, unlike textChanged, is silent when setText() changes the text.
        connect(m_lineEdit, &QLineEdit::textEdited, this, &FormField::onUserEdit);
        if (kind == Kind::Password) {
            m_lineEdit->setEchoMode(QLineEdit::Password);
            m_eye = new QToolButton(this);
            m_eye->setObjectName(QStringLiteral("formFieldEye"));
            m_eye->setAutoRaise(true);
            AppTheme::setVariant(m_eye, QStringLiteral("icon"));
            m_eye->setCursor(Qt::PointingHandCursor);
            m_eye->setIconSize(QSize(kFormFieldIconPx, kFormFieldIconPx));
            m_eye->setIcon(CustomIcons::materialIcon(QStringLiteral("visibility"), kFormFieldIconPx, secondaryText()));
            connect(m_eye, &QToolButton::clicked, this, &FormField::toggleVisibility);
            row->addWidget(m_eye);
        }
    }
    column->addLayout(row);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("formFieldNote"));
    AppTheme::setVariant(m_note, QStringLiteral("caption"));
    m_note->hide();
    column->addWidget(m_note);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("formFieldError"));
    AppTheme::setVariant(m_error, QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
}

void FormField::setIcon(const QString &materialName)
{
    m_icon->setPixmap(CustomIcons::materialIcon(materialName, kFormFieldIconPx, secondaryText()));
    m_icon->show();
}

void FormField::setNote(const QString &note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

// Does nothing on a drop-down, which has no affixes. They are placed again because their widths
// set the entry's text margins.
void FormField::setAffixes(const QString &prefix, const QString &suffix)
{
    if (!m_prefix)
        return;
    m_prefix->setText(prefix);
    m_prefix->setVisible(!prefix.isEmpty());
    m_suffix->setText(suffix);
    m_suffix->setVisible(!suffix.isEmpty());
    placeAffixes();
}

// Watches the entry without consuming its events: a resize moves the suffix, and a new style or
// font changes the measured widths and the frame.
bool FormField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit
        && (event->type() == QEvent::Resize || event->type() == QEvent::Polish || event->type() == QEvent::StyleChange
            || event->type() == QEvent::FontChange))
        placeAffixes();
    return QWidget::eventFilter(watched, event);
}

void FormField::placeAffixes()
{
    if (!m_lineEdit)
        return;
    // An empty affix measures 0 and so gets no margin either. A text 12 pixels wide gives 14, and
    // its side's margin is 14 plus kGapSmall.
    const auto width = [](QLabel *affix) {
        return affix->text().isEmpty() ? 0 : affix->fontMetrics().horizontalAdvance(affix->text()) + 2;
    };
    const int before = width(m_prefix);
    const int after = width(m_suffix);
    m_lineEdit->setTextMargins(
        before ? before + AppTheme::kGapSmall : 0, 0, after ? after + AppTheme::kGapSmall : 0, 0);
    // The entry's content without the margins just given: where the typed text would start.
    QStyleOptionFrame option;
    // QLineEdit::initStyleOption() is protected, so the option is filled by hand with what the
    // style needs to find the contents.
    option.initFrom(m_lineEdit);
    option.lineWidth = m_lineEdit->hasFrame() ? m_lineEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QRect content = m_lineEdit->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_lineEdit);
    m_prefix->setGeometry(content.left(), content.top(), before, content.height());
    // QRect::right() is the last pixel inside, hence the + 1: for content from 4 to 203 and a
    // suffix of 20, it starts at 184 and ends at 203.
    m_suffix->setGeometry(content.right() + 1 - after, content.top(), after, content.height());
}

// `errors` is kept as a plain pointer and used by later checks and edits, so it must outlive them.
void FormField::bindServerErrors(ServerFieldErrors *errors, const QString &serverField)
{
    m_serverErrors = errors;
    m_serverField = serverField;
}

// The rule is not run while a server message stands, so the field keeps failing until that message
// is removed, for instance by an edit. With neither a message nor a rule, any value passes.
bool FormField::validate()
{
    std::optional<QString> message;
    if (m_serverErrors)
        message = m_serverErrors->first(m_serverField);
    if (!message && m_rule)
        message = m_rule(value());
    setErrorText(message);
    return !message.has_value();
}

// What counts is whether there is a message, not its text: an empty one still marks the editor as
// wrong.
void FormField::setErrorText(const std::optional<QString> &message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    QWidget *editor = m_lineEdit ? static_cast<QWidget *>(m_lineEdit) : static_cast<QWidget *>(m_comboBox);
    AppTheme::setError(editor, message.has_value());
}

std::optional<QString> FormField::errorText() const
{
    // isHidden() rather than !isVisible(): a label whose form is not on screen yet is not visible,
    // though its error has been set.
    if (m_error->isHidden())
        return std::nullopt;
    return m_error->text();
}

// A drop-down with nothing chosen has no current data and gives an empty string.
QString FormField::value() const
{
    if (m_comboBox)
        return m_comboBox->currentData().toString();
    return m_lineEdit->text();
}

void FormField::setText(const QString &text)
{
    if (m_lineEdit)
        m_lineEdit->setText(text);
}

// On a text entry only the flag changes; nothing is disabled there.
void FormField::setBusy(bool busy)
{
    m_busy = busy;
    if (m_progress)
        m_progress->setVisible(busy);
    if (m_comboBox)
        m_comboBox->setEnabled(!busy);
}

// The messages are cleared before the signal, so a slot that calls validate() at once is not
// answered with the old server message.
void FormField::onUserEdit()
{
    if (m_serverErrors)
        m_serverErrors->remove(m_serverField);
    setErrorText(std::nullopt);
    Q_EMIT edited();
}

// Needs a field with a text entry. m_shown and the echo mode are reset too, as the text may be in
// the clear when the button goes. A second call deletes null, which does nothing.
void FormField::removeVisibilityButton()
{
    delete m_eye;
    m_eye = nullptr;
    m_shown = false;
    m_lineEdit->setEchoMode(QLineEdit::Password);
}

// Reached only from the eye button, so both it and the entry exist. The icon names what the next
// click does, not the present state.
void FormField::toggleVisibility()
{
    m_shown = !m_shown;
    m_lineEdit->setEchoMode(m_shown ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setIcon(CustomIcons::materialIcon(
        m_shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), kFormFieldIconPx, secondaryText()));
}
