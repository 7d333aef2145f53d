/*
 * Builds the widgets and strings that the counting and goods-document pages would otherwise each
 * build for themselves. The functions keep no state: a page hands in a parent, which owns the
 * result through Qt's object tree, and gets back either one widget or a small struct of pointers
 * to fill and connect later. Object names are made from the name the caller passes, so two pages
 * using the same helper still have distinct names. Colours come from theme tones rather than from
 * the callers.
 */
#include "screens/counting/counting_look.h"

#include "models/counting/document.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace countinglook {

QFrame *statusChip(const QString &text, const QString &tone, const QString &objectName, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(objectName);
    AppTheme::setVariant(chip, QStringLiteral("badge"), tone);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *label = detailkit::line(text, QStringLiteral("badge"), chip);
    // The inner label gets its own name, so "documentStatusChip" holds a label called
    // "documentStatusChipText".
    label->setObjectName(objectName + QStringLiteral("Text"));
    row->addWidget(label);
    // Maximum width stops the chip from growing beyond its text when a row has space to spare.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

QWidget *infoRow(
    const QString &icon, const QString &caption, const QString &value, const QString &valueName, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(detailkit::iconLabel(icon, 16, AppTheme::kTextHint, row));
    layout->addWidget(detailkit::line(caption, QStringLiteral("muted"), row));
    QLabel *shown = detailkit::plain(value, QString(), row);
    shown->setObjectName(valueName);
    layout->addWidget(shown, 1);
    return row;
}

QString documentReference(const Document &document)
{
    // Only a missing number falls through to the type and id: type "X" with id 12 gives "X #12".
    if (document.referenceNumber)
        return *document.referenceNumber;
    return document.referenceType + QStringLiteral(" #") + QString::number(document.referenceId);
}

QString documentStatusTone(int status, bool confirmedPurple)
{
    switch (status) {
    case Document::Pending:
        return QStringLiteral("warning");
    case Document::Processed:
        return QStringLiteral("success");
    case Document::LinkedToCounting:
        return QStringLiteral("primary");
    case Document::Confirmed:
        return confirmedPurple ? QStringLiteral("purple") : QStringLiteral("neutral");
    // A status outside the four known ones still gets a chip, in grey.
    default:
        return QStringLiteral("neutral");
    }
}

QString dateTimeText(const QDateTime &time)
{
    // No time zone is converted here, and an invalid time gives an empty string.
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

FailurePage failurePage(QWidget *parent, const QString &name)
{
    FailurePage failed;
    failed.page = new QWidget(parent);
    auto *column = new QVBoxLayout(failed.page);
    // This stretch and the equal one at the end hold the icon, text and button in the vertical
    // middle.
    column->addStretch(1);
    column->addWidget(
        detailkit::iconLabel(QStringLiteral("error_outline"), 56, AppTheme::kDanger, failed.page), 0, Qt::AlignCenter);
    // The text starts empty; the page sets it before it turns to this failure page.
    failed.text = detailkit::plain(QString(), QStringLiteral("errorBody"), failed.page);
    failed.text->setObjectName(name + QStringLiteral("Error"));
    failed.text->setAlignment(Qt::AlignCenter);
    column->addWidget(failed.text);
    failed.retry = new QPushButton(QStringLiteral("ลองอีกครั้ง"), failed.page);
    failed.retry->setObjectName(name + QStringLiteral("Retry"));
    column->addWidget(failed.retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return failed;
}

ListBody addListBody(PageScaffold *scaffold, const QString &name, const QString &emptyIcon, const QString &emptyText)
{
    QWidget *body = scaffold->body();
    ListBody list;
    list.rows = listpage::makeRowsArea(body);
    list.faces = listpage::makeStateFaces(body, list.rows.scroll,
        listpage::StateTexts { name, {}, QStringLiteral("ลองอีกครั้ง"), {}, {} },
        emptypage::make(emptyIcon, emptyText, QString(), name + QStringLiteral("Empty"), body).page);
    scaffold->bodyLayout()->addWidget(list.faces.stack, 1);
    return list;
}

QSize windowSize(const QWidget *widget)
{
    // A widget without a parent is its own window, so the screen is asked only when `widget` is
    // null.
    if (widget && widget->window())
        return widget->window()->size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed size is returned, so dialog widths worked out from it stay
    // usable.
    return screen ? screen->availableSize() : QSize(1280, 720);
}

} // namespace countinglook
