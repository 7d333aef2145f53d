/*
 * Builds the common parts of a dialog as widgets and layouts owned by that dialog. One of three
 * constructors sets up the main column, with a plain header, a coloured band or no header; later
 * calls add to that header, the column or a footer made on demand. Close and cancel buttons end in
 * the dialog's reject(), while other actions are left for the dialog to connect. The reason field
 * keeps its own text within a limit and runs its rule only when asked to validate.
 */
#include "core/ui/dialog_frame.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *frameLabel(const QString &text, const QString &variant, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!variant.isEmpty())
        AppTheme::setVariant(label, variant);
    return label;
}

} // namespace

namespace core {

ReasonField::ReasonField(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGapMedium);
    if (!m_options.label.isEmpty())
        column->addWidget(frameLabel(m_options.label, QStringLiteral("fieldLabel"), this));
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(m_options.name + QStringLiteral("Field"));
    // Room for three lines of text plus a gap above and below, computed from the field's font at
    // construction.
    m_edit->setFixedHeight(m_edit->fontMetrics().lineSpacing() * 3 + 2 * AppTheme::kGapMedium);
    column->addWidget(m_edit);
    auto *row = new QHBoxLayout;
    row->addWidget(frameLabel(m_options.hint, QStringLiteral("hint"), this), 1);
    m_counter = frameLabel(QStringLiteral("0/") + QString::number(m_options.limit), QStringLiteral("hint"), this);
    m_counter->setObjectName(m_options.name + QStringLiteral("Counter"));
    row->addWidget(m_counter);
    column->addLayout(row);
    m_error = frameLabel(QString(), QStringLiteral("error"), this);
    m_error->setObjectName(m_options.name + QStringLiteral("Error"));
    m_error->hide();
    column->addWidget(m_error);
    // Connected last, since the slot writes to the counter, which must exist by then.
    connect(m_edit, &QPlainTextEdit::textChanged, this, &ReasonField::keepToLimit);
}

QString ReasonField::text() const
{
    return m_edit->toPlainText();
}

bool ReasonField::validate()
{
    // Without a rule there is never an error, so any text, even an empty one, validates.
    const std::optional<QString> error = m_options.rule ? m_options.rule(text()) : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    AppTheme::setError(m_edit, error.has_value());
    return !error;
}

// Cuts the text after each change instead of blocking keys, so pasted text is limited too. With a
// limit of 200, pasting 205 characters into an empty field first shows 205; this keeps the first
// 200 and the counter reads 200/200.
void ReasonField::keepToLimit()
{
    QString typed = m_edit->toPlainText();
    if (typed.size() > m_options.limit) {
        typed.truncate(m_options.limit);
        // Setting the text emits textChanged and enters this method again; the shortened text now
        // fits, so the nested call only updates the counter and the recursion stops there.
        m_edit->setPlainText(typed);
        // Replacing the text puts the cursor at the start, so it is moved back to where typing
        // goes on.
        m_edit->moveCursor(QTextCursor::End);
    }
    m_counter->setText(QString::number(typed.size()) + u'/' + QString::number(m_options.limit));
}

DialogFrame::DialogFrame(QDialog *dialog, const QString &title, const QString &titleVariant)
    : m_dialog(dialog)
{
    m_column = new QVBoxLayout(dialog);
    m_header = new QHBoxLayout;
    m_title = frameLabel(title, titleVariant, dialog);
    m_header->addWidget(m_title, 1);
    m_column->addLayout(m_header);
}

DialogFrame::DialogFrame(QDialog *dialog)
    : m_dialog(dialog)
    , m_column(new QVBoxLayout(dialog))
{
}

DialogFrame::DialogFrame(QDialog *dialog, const QString &title, const Band &band)
    : m_dialog(dialog)
{
    m_column = new QVBoxLayout(dialog);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *strip = new QWidget(dialog);
    strip->setObjectName(band.name);
    // A plain QWidget does not paint a style sheet background without this attribute.
    strip->setAttribute(Qt::WA_StyledBackground, true);
    m_header = new QHBoxLayout(strip);
    m_header->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGap, AppTheme::kGap, AppTheme::kGap);
    auto *mark = new QLabel(strip);
    mark->setPixmap(CustomIcons::materialIcon(band.icon, AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    m_header->addWidget(mark);
    m_title = frameLabel(title, QStringLiteral("bandTitle"), strip);
    m_header->addWidget(m_title, 1);
    // The title's stretch of 1 takes the spare width and pushes this button to the band's end.
    m_header->addWidget(closeButton(strip, band.closeName, QColor(AppTheme::kOnPrimary), AppTheme::kBarIconSize));
    m_column->addWidget(strip);
}

// Needs a header, so not for a frame built without one. Each icon goes in at index 0, so a second
// call would stand before the first one's icon.
QLabel *DialogFrame::setIcon(const QString &icon, const QColor &color, int size)
{
    auto *mark = new QLabel(m_dialog);
    mark->setPixmap(CustomIcons::materialIcon(icon, size, color));
    m_header->insertWidget(0, mark);
    return mark;
}

QLabel *DialogFrame::addSubtitle(const QString &text, const QString &variant)
{
    // The title's place is read before it is taken out, so the new column goes back to the same
    // spot. With an icon at 0 and the title at 1, the titles return at 1 and a close button after
    // them keeps its side.
    const int at = m_header->indexOf(m_title);
    m_header->removeWidget(m_title);
    auto *titles = new QVBoxLayout;
    titles->addWidget(m_title);
    // The title's parent is the dialog or the band, so the subtitle lands on the same surface as
    // the title.
    QLabel *subtitle = frameLabel(text, variant, m_title->parentWidget());
    titles->addWidget(subtitle);
    m_header->insertLayout(at, titles, 1);
    return subtitle;
}

QToolButton *DialogFrame::addCloseButton(const QString &objectName, int iconSize, bool raised)
{
    QToolButton *close = closeButton(
        m_dialog, objectName, QColor(AppTheme::kTextMedium), iconSize > 0 ? iconSize : AppTheme::kBarIconSize);
    close->setAutoRaise(!raised);
    close->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    m_header->addWidget(close);
    return close;
}

QToolButton *DialogFrame::closeButton(QWidget *parent, const QString &objectName, const QColor &color, int iconSize)
{
    auto *close = new QToolButton(parent);
    close->setObjectName(objectName);
    close->setIcon(CustomIcons::materialIcon(QStringLiteral("close"), iconSize, color));
    close->setAutoRaise(true);
    // reject() is virtual, so a dialog that overrides it, as AnswerDialog does to refuse while
    // busy, keeps its say over this button.
    QObject::connect(close, &QToolButton::clicked, m_dialog, &QDialog::reject);
    return close;
}

ReasonField *DialogFrame::addReason(ReasonField::Options options)
{
    auto *reason = new ReasonField(std::move(options), m_dialog);
    m_column->addWidget(reason);
    return reason;
}

// Only the first call decides the stretch; later calls return the existing row whatever they pass.
// Since addAction and addCancel ask for the default, a dialog whose buttons share the row must
// call footer(false) before adding one. The row also goes below whatever the column holds at that
// moment.
QHBoxLayout *DialogFrame::footer(bool stretch)
{
    if (!m_footer) {
        m_footer = new QHBoxLayout;
        if (stretch)
            m_footer->addStretch(1);
        m_column->addLayout(m_footer);
    }
    return m_footer;
}

QPushButton *DialogFrame::addCancel(const QString &text, const QString &objectName, const QString &variant)
{
    QPushButton *cancel = addAction(text, objectName, variant);
    QObject::connect(cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
    return cancel;
}

QPushButton *DialogFrame::addAction(const QString &text, const QString &objectName, const QString &variant)
{
    auto *button = new QPushButton(text, m_dialog);
    button->setObjectName(objectName);
    if (!variant.isEmpty())
        AppTheme::setVariant(button, variant);
    // Buttons stand from left to right in the order they are added.
    footer()->addWidget(button);
    return button;
}

} // namespace core
