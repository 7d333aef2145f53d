#pragma once
// The pieces the counting and goods-document pages and dialogs share: a status chip (white text on
// a tone), a grey caption with its value in a card's row, and the window size a dialog is made
// from.
#include "widgets/list_page_kit.h"

#include <QDateTime>
#include <QSize>
#include <QString>

struct Document;
class PageScaffold;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace countinglook {

// A filled pill with `text` in white; `tone` is a badge tone of the theme ("warning", "success",
// "primary", "error", "purple", "neutral").
QFrame *statusChip(const QString &text, const QString &tone, const QString &objectName, QWidget *parent);
// A row of an icon, a grey caption and the value as plain text (named `valueName`).
QWidget *infoRow(
    const QString &icon, const QString &caption, const QString &value, const QString &valueName, QWidget *parent);
// A document's reference: its number, else its type, " #" and its id.
QString documentReference(const Document &document);
// The tone of a document's status chip: pending orange, processed green, linked blue; confirmed
// purple where `confirmedPurple` (the detail), grey otherwise.
QString documentStatusTone(int status, bool confirmedPurple);
// "dd/MM/yyyy HH:mm" of the time as it was read.
QString dateTimeText(const QDateTime &time);

// A page that tells a failed load: a large red icon, the text (named `name` + "Error") and a
// retry button ("ลองอีกครั้ง", named `name` + "Retry").
struct FailurePage
{
    QWidget *page = nullptr;
    QLabel *text = nullptr;
    QPushButton *retry = nullptr;
};
FailurePage failurePage(QWidget *parent, const QString &name);

// The body of the counting and goods-document lists: the rows and their faces (the failure's
// button "ลองอีกครั้ง", the empty page `emptyIcon` over `emptyText`; object names `name` + "Error",
// "Retry", and `name` + "Empty" for the empty text), filling the page's body.
struct ListBody
{
    listpage::RowsArea rows;
    listpage::StateFaces faces;
};
ListBody addListBody(PageScaffold *scaffold, const QString &name, const QString &emptyIcon, const QString &emptyText);

// The size of the window `widget` is shown in (the screen's when it has none).
QSize windowSize(const QWidget *widget);

} // namespace countinglook
