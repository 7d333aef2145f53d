#pragma once
// What the debt screens draw alike: the tones of the debt records as theme colours, a tone
// badge, a card, a label-and-value row, the page shown while a page loads or failed, and a
// button that shows a date and opens the calendar.
#include "models/debts/debt_records.h"
#include "providers/shared/outcome.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QList>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QFrame;
class QObject;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace debtview {

QColor colorOf(debts::Tone tone);
// A small bold text in the tone's colour on its 10 % tint, outlined in it.
QLabel *badge(const QString &text, debts::Tone tone, QWidget *parent);
// A white card with a vertical layout.
QFrame *card(QWidget *parent, QVBoxLayout **layout);
// A grey label on the left, the value on the right (named "debtValue", its accessible name the
// label); `color` when given.
QWidget *row(const QString &label, const QString &value, QWidget *parent, std::optional<QColor> color = std::nullopt,
    bool strong = false, int pointSize = 0);
QFrame *divider(QWidget *parent);
QLabel *text(const QString &value, const QString &variant, QWidget *parent);
// Plain text in a colour, bold when asked, at a size when given.
QLabel *colored(const QString &value, const QColor &color, bool bold, QWidget *parent, int pixelSize = 0);

// A debt payment behind the modal payment progress ("debtPaymentProgress"); once it ends, its
// message in a green or red snack bar over `page`, unless the page went meanwhile or the payment
// did not start (no message).
QCoro::Task<void> payBehindProgress(QWidget *page, QCoro::Task<Outcome> payment);

// A PDF made by `making` and offered to save as `fileName`: the snack bar shown before is taken
// down once it is made; a failure goes to the console (`logLead` and the failure, as `owner`)
// and to a red snack (`failed` and the failure), a written file to a green one (`done`).
// `finish` runs once the making failed or the save dialog answered; nothing but `finish` runs
// once the page went.
struct PdfWords
{
    QString logLead;
    QString done;
    QString failed;
};
QCoro::Task<void> savePdf(QWidget *page, QCoro::Task<QByteArray> making, QString fileName, PdfWords words,
    std::function<void()> finish, QString owner);

// The failure face of a page: a red icon, the text and "ลองใหม่" (named `name` + "Retry").
QWidget *errorFace(const QString &text, const QString &name, QWidget *parent, QPushButton **retry);
QWidget *centred(const QString &text, const QString &iconName, QWidget *parent);
QWidget *spinner(QWidget *parent);

// The four faces of a page that loads, in the order of the state objects' faces: the spinner,
// the failure (its text named `name` + "Error", its button `name` + "Retry"), the text shown
// without data (named "debtEmptyText") and a scrolling column for the content.
struct PageFaces
{
    QStackedWidget *stack = nullptr;
    QLabel *errorText = nullptr;
    QPushButton *retry = nullptr;
    QLabel *emptyText = nullptr;
    QVBoxLayout *rows = nullptr;

    void show(int face, const std::optional<QString> &error) const;
};
PageFaces pageFaces(QWidget *parent, const QString &name, const QString &emptyText, const QString &emptyIcon);

// A list's count line: the count in bold taking the free width (named `countName`), then the page
// in grey (named `pageName`).
QWidget *countLine(const QString &countText, const QString &countName, const QString &pageText, const QString &pageName,
    QWidget *parent);

// Lays out a list's paging bar on `bar`: `previous`, the page text and `next` centred, each
// button enabled while there is a page that way from `page`; a button runs `step` (in `context`)
// with -1 or +1.
void layPagingBar(QWidget *bar, QToolButton *previous, QToolButton *next, const QString &pageText, int page,
    int totalPages, QObject *context, std::function<void(int)> step);

// A filter's chip: its text and a cross, named `name`.
QPushButton *filterChip(const QString &text, const QString &name, QWidget *parent);
// Adds to `row` a chip for each of `chips` (children of `parent`); a chip's click runs `clear`
// (in `context`) with its filter.
template <typename Chip>
void addFilterChips(QHBoxLayout *row, const QList<std::pair<Chip, QString>> &chips, const QString &name,
    QWidget *parent, QObject *context, std::function<void(Chip)> clear)
{
    for (const auto &[chip, text] : chips) {
        QPushButton *button = filterChip(text, name, parent);
        const Chip which = chip;
        QObject::connect(button, &QPushButton::clicked, context, [clear, which] { clear(which); });
        row->addWidget(button);
    }
}

} // namespace debtview
