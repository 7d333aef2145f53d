/*
 * Supplies the shared building blocks of the debt screens: labels, rows and badges in the theme's
 * colours, a stack of four page faces, paging and count lines, and two coroutines that see a
 * payment or a PDF through to its snack bar. The builders return widgets parented to what the
 * caller passes in, so Qt's parent tree owns them. Object names matter as well as looks, because
 * pageFaces finds some of its labels by name. The coroutines hold the page in a QPointer, since it
 * may be destroyed while they wait.
 */
#include "screens/debts/debt_view_kit.h"

#include "core/console_log.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/shared/kept_write_text.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/pdf_save_dialog.h"
#include "widgets/empty_page.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A label drawn on its colour's tint, outlined in the colour.
class DebtBadgeLabel final : public QLabel
{
public:
    DebtBadgeLabel(const QString &text, const QColor &color, QWidget *parent)
        : QLabel(text, parent)
        , m_color(color)
    {
        // Plain text keeps Qt from reading markup into whatever string the badge is given.
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(AppTheme::kGap, 2, AppTheme::kGap, 2);
        QFont face = font();
        face.setBold(true);
        face.setPixelSize(AppTheme::kSmallPx);
        setFont(face);
        AppTheme::setTextColor(this, color);
        // Maximum stops a layout from stretching the label past its size hint, so the tint hugs
        // the text even in a wide header row.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    }

protected:
    // Paints the tinted box first and lets QLabel draw the text on top; the other way round, the
    // tint would lie over the letters.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = m_color;
        tint.setAlphaF(0.1);
        painter.setBrush(tint);
        painter.setPen(QPen(m_color, 1));
        // A pen 1 wide is centred on the outline, so the box is inset by half a pixel. For a label
        // of 60 by 20 the outline runs from 0.5 to 59.5 across, and the stroke fills the columns 0
        // to 1 and 59 to 60 without being clipped.
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::kCardRadius, AppTheme::kCardRadius);
        // QLabel::paintEvent opens its own painter on this widget, and Qt allows only one active
        // painter per device, so this one must end first.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor m_color;
};

} // namespace

// Tone::none falls through to the ordinary text colour. With no default case, a compiler that
// checks enum switches can point out a newly added tone.
QColor debtview::colorOf(debts::Tone tone)
{
    switch (tone) {
    case debts::Tone::red:
        return QColor(AppTheme::kDanger);
    case debts::Tone::orange:
        return QColor(AppTheme::kWarning);
    case debts::Tone::green:
        return QColor(AppTheme::kSuccess);
    case debts::Tone::blue:
        return QColor(AppTheme::kPrimaryDark);
    case debts::Tone::purple:
        return QColor(AppTheme::kAccentPurple);
    case debts::Tone::grey:
        return QColor(AppTheme::kTextHint);
    case debts::Tone::none:
        break;
    }
    return QColor(AppTheme::kText);
}

QLabel *debtview::badge(const QString &text, debts::Tone tone, QWidget *parent)
{
    return new DebtBadgeLabel(text, colorOf(tone), parent);
}

QFrame *debtview::card(QWidget *parent, QVBoxLayout **layout)
{
    auto *frame = new QFrame(parent);
    QVBoxLayout *column = cardkit::column(frame, AppTheme::kGap);
    // The layout pointer is optional; pass null when the card's column is not needed.
    if (layout)
        *layout = column;
    return frame;
}

QLabel *debtview::text(const QString &value, const QString &variant, QWidget *parent)
{
    return detailkit::plain(value, variant, parent);
}

QLabel *debtview::colored(const QString &value, const QColor &color, bool bold, QWidget *parent, int pixelSize)
{
    auto *label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    QFont face = label->font();
    face.setBold(bold);
    // A size of 0 or less keeps the size of the label's own font.
    if (pixelSize > 0)
        face.setPixelSize(pixelSize);
    label->setFont(face);
    AppTheme::setTextColor(label, color);
    return label;
}

// The value takes the theme's strong look unless a colour, strong or a size is given; any one of
// these switches it to colored. With only a size of 18, for example, it is drawn in kText, not
// bold, at 18 pixels: pointSize is passed on as a pixel size.
QWidget *debtview::row(const QString &label, const QString &value, QWidget *parent, std::optional<QColor> color,
    bool strong, int pointSize)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text(label, QStringLiteral("muted"), line), 1);
    QLabel *shown = color || strong || pointSize > 0
        ? colored(value, color.value_or(QColor(AppTheme::kText)), strong, line, pointSize)
        : text(value, QStringLiteral("strong"), line);
    shown->setObjectName(QStringLiteral("debtValue"));
    // Each value label has the same object name, so the accessible name, taken from the row's
    // label, is what tells them apart.
    shown->setAccessibleName(label);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(shown);
    return line;
}

QFrame *debtview::divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    AppTheme::setVariant(line, QStringLiteral("divider"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

// The object names grow from the given name: debtList yields debtListError and debtListRetry.
// pageFaces looks the label up by that suffix, so change both together. The button comes back
// unconnected through retry, which may be null.
QWidget *debtview::errorFace(const QString &message, const QString &name, QWidget *parent, QPushButton **retry)
{
    auto *face = new QWidget(parent);
    auto *column = new QVBoxLayout(face);
    column->addStretch();
    auto *icon = new QLabel(face);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("error_outline"), 64, QColor(AppTheme::kDanger)));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel *shown = text(message, QString(), face);
    shown->setObjectName(name + QStringLiteral("Error"));
    shown->setAlignment(Qt::AlignCenter);
    column->addWidget(shown);
    auto *button = new QPushButton(QStringLiteral("ลองใหม่"), face);
    button->setObjectName(name + QStringLiteral("Retry"));
    button->setIcon(QIcon(CustomIcons::materialIcon(QStringLiteral("refresh"), AppTheme::kIconSize, Qt::white)));
    column->addWidget(button, 0, Qt::AlignCenter);
    column->addStretch();
    if (retry)
        *retry = button;
    return face;
}

QWidget *debtview::centred(const QString &message, const QString &iconName, QWidget *parent)
{
    const emptypage::Parts face = emptypage::make(iconName, QString(), message, QString(), parent);
    // The name is fixed rather than derived from a parameter, and pageFaces relies on it to find
    // the label whose text changes later.
    face.hint->setObjectName(QStringLiteral("debtEmptyText"));
    return face.page;
}

QWidget *debtview::spinner(QWidget *parent)
{
    auto *face = new QWidget(parent);
    auto *column = new QVBoxLayout(face);
    column->addStretch();
    column->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 36, face), 0, Qt::AlignCenter);
    column->addStretch();
    return face;
}

// The order of the addWidget calls is a contract: 0 spinner, 1 error, 2 empty, 3 scrolling rows,
// which are the indexes PageFaces::show receives. The caller connects retry and fills rows.
debtview::PageFaces debtview::pageFaces(
    QWidget *parent, const QString &name, const QString &emptyText, const QString &emptyIcon)
{
    PageFaces faces;
    faces.stack = new QStackedWidget(parent);
    faces.stack->addWidget(spinner(faces.stack));
    QWidget *failed = errorFace(QString(), name, faces.stack, &faces.retry);
    faces.errorText = failed->findChild<QLabel *>(name + QStringLiteral("Error"));
    faces.stack->addWidget(failed);
    QWidget *empty = centred(emptyText, emptyIcon, faces.stack);
    faces.emptyText = empty->findChild<QLabel *>(QStringLiteral("debtEmptyText"));
    faces.stack->addWidget(empty);
    auto *scroll = new QScrollArea(faces.stack);
    scroll->setObjectName(name + QStringLiteral("Scroll"));
    // Lets the content follow the viewport's width, so that the rows use the full width and reflow
    // when the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    AppTheme::setVariant(content, QStringLiteral("page"));
    faces.rows = new QVBoxLayout(content);
    faces.rows->setSpacing(AppTheme::kGapMedium);
    scroll->setWidget(content);
    faces.stack->addWidget(scroll);
    return faces;
}

void debtview::PageFaces::show(int face, const std::optional<QString> &error) const
{
    stack->setCurrentIndex(face);
    // Without an error the label is blanked, so an old message cannot reappear with a later
    // failure.
    errorText->setText(error.value_or(QString()));
}

// Keeps a progress dialog open while the payment runs, then reports its outcome on the page. The
// payment is awaited to its end even if the page is closed meanwhile; only the report is dropped.
QCoro::Task<void> debtview::payBehindProgress(QWidget *page, QCoro::Task<Outcome> payment)
{
    const QPointer<QWidget> alive(page);
    const QPointer<QDialog> progress = detailkit::openProgress(page, QStringLiteral("debtPaymentProgress"));
    const Outcome outcome = co_await std::move(payment);
    // Removed before the early return below, so the dialog goes away even when there is nothing to
    // tell. The QPointer covers the case where it was already destroyed.
    if (progress)
        progress->deleteLater();
    if (!alive || outcome.message.isEmpty())
        co_return;
    // Success is tested first, so the text is examined only when the payment is not ok: a message
    // that isAwaiting recognises becomes a warning, anything else an error.
    const core::SnackKind kind = outcome.ok      ? core::SnackKind::Success
        : keptwrite::isAwaiting(outcome.message) ? core::SnackKind::Warning
                                                 : core::SnackKind::Error;
    core::showSnack(page, outcome.message, kind);
}

// Waits for the PDF bytes, then offers them for saving. The strings, words and finish are taken by
// value because the coroutine outlives the call that started it. If the page is gone once the
// bytes are ready, it ends without calling finish.
QCoro::Task<void> debtview::savePdf(QWidget *page, QCoro::Task<QByteArray> making, QString fileName, PdfWords words,
    std::function<void()> finish, QString owner)
{
    const QPointer<QWidget> alive(page);
    QByteArray pdf;
    std::optional<QString> failure;
    try {
        pdf = co_await std::move(making);
    } catch (...) {
        // Must be called inside the handler, while the exception is still the current one. Keeping
        // the text lets success and failure share the page check below.
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    core::dismissSnack(page);
    if (failure) {
        core::Logger(owner).failure(words.logLead + *failure);
        core::showSnack(page, words.failed + *failure, core::SnackKind::Error, 3000);
        finish();
        co_return;
    }
    PdfSaveDialog::save(page, pdf, fileName, [alive, words, finish](std::optional<QString> path, QString error) {
        // Runs before the page check, so finish must itself cope with the page having been
        // destroyed. When neither a path nor an error comes back, no snack is shown.
        finish();
        if (!alive)
            return;
        // Told as done only when the file was written.
        if (path)
            core::showSnack(alive, words.done, core::SnackKind::Success, 2000);
        else if (!error.isEmpty())
            core::showSnack(alive, words.failed + error, core::SnackKind::Error, 3000);
    });
}

QWidget *debtview::countLine(const QString &countText, const QString &countName, const QString &pageText,
    const QString &pageName, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *count = text(countText, QStringLiteral("strong"), line);
    count->setObjectName(countName);
    QLabel *page = text(pageText, QStringLiteral("muted"), line);
    page->setObjectName(pageName);
    row->addWidget(count, 1);
    row->addWidget(page);
    return line;
}

// Pages count from 1. On page 1 of 3 only next is enabled, on page 3 of 3 only previous, and on a
// single page neither. The step handler gets -1 or 1 and is copied into both connections, which Qt
// drops when context is destroyed.
void debtview::layPagingBar(QWidget *bar, QToolButton *previous, QToolButton *next, const QString &pageText, int page,
    int totalPages, QObject *context, std::function<void(int)> step)
{
    auto *row = new QHBoxLayout(bar);
    previous->setEnabled(page >= 2);
    next->setEnabled(page < totalPages);
    QObject::connect(previous, &QToolButton::clicked, context, [step] { step(-1); });
    QObject::connect(next, &QToolButton::clicked, context, [step] { step(1); });
    row->addStretch();
    row->addWidget(previous);
    row->addWidget(text(pageText, QString(), bar));
    row->addWidget(next);
    row->addStretch();
}

// Only makes the button, with the cross as a hint that a click removes the filter; connecting the
// click is left to the caller.
QPushButton *debtview::filterChip(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text + QStringLiteral("  ✕"), parent);
    button->setObjectName(name);
    AppTheme::setVariant(button, QStringLiteral("neutral"));
    return button;
}
