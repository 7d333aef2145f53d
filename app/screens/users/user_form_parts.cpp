/*
 * Builds the shared pieces of a form page and runs the visible side of a submission. A page first
 * creates the title indicator and the column, fills the column, and adds the buttons last. It then
 * calls showSubmitting before and after its request and passes the outcome to reportSubmission,
 * which either pops the page or leaves it open with a message. Qt parents own the widgets, so the
 * returned pointers are valid only while the page's widgets live.
 */
#include "screens/users/user_form_parts.h"

#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "screens/users/user_display.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace userform {

namespace {

// A small running bar in white, for blue title bars and filled buttons.
QProgressBar *busyBar(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    // Equal minimum and maximum put a QProgressBar into its busy mode, which shows movement
    // without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(AppTheme::kGapXLarge + AppTheme::kGapSmall);
    AppTheme::setVariant(bar, QStringLiteral("onPrimary"));
    // An explicit hide is remembered by Qt, so showing the page does not reveal the bar along with
    // its siblings; it takes a setVisible(true).
    bar->hide();
    return bar;
}

} // namespace

QProgressBar *addTitleProgress(PageScaffold *scaffold)
{
    // The title bar is reached through the menu button's parent, so this depends on that button
    // sitting directly in the bar.
    QWidget *bar = scaffold->menuButton()->parentWidget();
    QProgressBar *progress = busyBar(bar);
    progress->setObjectName(QStringLiteral("titleProgress"));
    // Inserting at the menu button's own index places the indicator just before it. With another
    // kind of layout the indicator is still created and returned, but no layout positions it.
    if (auto *row = qobject_cast<QHBoxLayout *>(bar->layout()))
        row->insertWidget(row->indexOf(scaffold->menuButton()), progress);
    return progress;
}

QWidget *scrollingColumn(PageScaffold *scaffold)
{
    auto *scroll = new QScrollArea(scaffold->body());
    // Lets the holder follow the width of the viewport; without it the holder would keep its own
    // size and the centring below would have no spare width to share out.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, AppTheme::kGapLarge);
    auto *content = new QFrame(holder);
    content->setObjectName(QStringLiteral("formCard"));
    AppTheme::setVariant(content, QStringLiteral("card"));
    content->setMaximumWidth(640);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge);
    column->setSpacing(AppTheme::kGapLarge);
    // The stretches share the width 1:4:1. Spacing and minimum sizes aside, 600 pixels give the
    // card 400, and from 960 on the card reaches its limit of 640 and the sides take the rest.
    centre->addStretch(1);
    centre->addWidget(content, 4);
    centre->addStretch(1);
    scroll->setWidget(holder);
    scaffold->bodyLayout()->addWidget(scroll, 1);
    // The card is returned instead of the scroll area, because callers add their fields to the
    // card's layout.
    return content;
}

QWidget *heading(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("formHeading"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, AppTheme::kGap);
    row->setSpacing(AppTheme::kGapMedium);
    auto *picture = new QLabel(box);
    picture->setPixmap(CustomIcons::materialIcon(icon, AppTheme::kTouchTarget, QColor::fromRgb(AppTheme::kPrimary)));
    row->addWidget(picture, 0, Qt::AlignTop);
    // Created without a parent; addLayout below hands it to the row, which then owns it.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, box);
    titleLabel->setObjectName(QStringLiteral("formHeadingTitle"));
    AppTheme::setVariant(titleLabel, QStringLiteral("title"));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, box);
        sub->setObjectName(QStringLiteral("formHeadingSubtitle"));
        AppTheme::setVariant(sub, QStringLiteral("muted"));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    return box;
}

QProgressBar *buttonProgress(QPushButton *button)
{
    QProgressBar *progress = busyBar(button);
    progress->setObjectName(QStringLiteral("buttonProgress"));
    // The layout keeps the indicator centred as the button resizes. A widget holds one layout at a
    // time, so call this once per button, and on a button without a layout.
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    return progress;
}

FormButtons addFormButtons(QVBoxLayout *column, QWidget *content, const QString &prefix, const QString &submitText)
{
    FormButtons buttons;
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::kGapMedium);
    buttons.cancel = new QPushButton(QStringLiteral("ยกเลิก"), content);
    buttons.cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    AppTheme::setVariant(buttons.cancel, QStringLiteral("secondary"));
    // Using content as the context ends the connection when the form is destroyed. The navigator
    // is looked up at the click, so the form can be built before it is placed under one.
    QObject::connect(buttons.cancel, &QPushButton::clicked, content, [content] {
        if (auto *nav = core::Navigator::of(content))
            nav->pop();
    });
    buttons.submit = new QPushButton(submitText, content);
    buttons.submit->setObjectName(prefix + QStringLiteral("Submit"));
    buttons.progress = buttonProgress(buttons.submit);
    // Equal stretch factors share the row evenly, whatever the length of the two texts.
    row->addWidget(buttons.cancel, 1);
    row->addWidget(buttons.submit, 1);
    column->addLayout(row);
    return buttons;
}

void showSubmitting(const FormButtons &buttons, QProgressBar *titleProgress, bool submitting, const QString &idleText)
{
    buttons.cancel->setEnabled(!submitting);
    buttons.submit->setEnabled(!submitting);
    // The indicator lies over the button's face and does not displace the text, so the text is
    // emptied while it runs and has to be supplied again afterwards.
    buttons.submit->setText(submitting ? QString() : idleText);
    buttons.progress->setVisible(submitting);
    titleProgress->setVisible(submitting);
}

void closeWithSuccess(QWidget *page, const QString &text)
{
    // The host is found first: once popped, the page is no longer under the window.
    core::SnackBarHost *host = core::SnackBarHost::of(page);
    // The true result lets whoever opened the page tell a completed submission from a cancel,
    // which pops without a value. The page is not used after this point.
    if (auto *nav = core::Navigator::of(page))
        nav->pop(true);
    if (host)
        host->show(text, core::SnackBarHost::Kind::Success);
}

void reportSubmitFailure(QWidget *page, const std::exception_ptr &failure,
    const std::function<void(QMap<QString, QStringList>)> &applyFieldErrors)
{
    // Rethrowing is how the type inside an exception_ptr is examined. The pointer must not be
    // null, which reportSubmission ensures by testing it first.
    try {
        std::rethrow_exception(failure);
    } catch (const ValidationException &refusal) {
        // The fields receive their messages before the snack bar appears. If this callback throws,
        // the exception leaves the function, because the catch-all beside it does not cover this
        // handler.
        applyFieldErrors(refusal.fieldErrors());
        core::showSnack(page, refusal.errorMessage(), core::SnackBarHost::Kind::Warning);
    } catch (...) {
        core::showSnack(page, QStringLiteral("เกิดข้อผิดพลาด: ") + userdisplay::failureText(std::current_exception()),
            core::SnackBarHost::Kind::Error);
    }
}

void reportSubmission(QWidget *page, const std::exception_ptr &failure, const QString &successText,
    const std::function<void(QMap<QString, QStringList>)> &applyFieldErrors)
{
    // A null pointer is the sign of success, so a caller has to keep any exception it caught to
    // have it reported.
    if (failure)
        reportSubmitFailure(page, failure, applyFieldErrors);
    else
        closeWithSuccess(page, successText);
}

} // namespace userform
