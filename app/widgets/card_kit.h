#pragma once
// The cards the pages are built of: a frame in the theme's card look with a padded column. Every
// card is given its look and column here, so they all look alike.
#include <QString>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace cardkit {

// The room a card's column leaves around its items: the theme's card padding, or the style's own
// margins for the few dense cards (the detail pages' sections, the database page) drawn with them.
enum class Padding { card, style };

// Gives `card` the theme's card look and a column with that padding, its items `spacing` pixels
// apart (the style's spacing when negative).
QVBoxLayout *column(QFrame *card, int spacing, Padding padding = Padding::card);
// A new card over `parent` with such a column, its items the theme's gap apart; named
// `objectName` when given. `rows` takes the column when asked.
QFrame *card(QWidget *parent, const QString &objectName = QString(), QVBoxLayout **rows = nullptr);
// The same card opening with `title` in bold.
QFrame *titled(
    const QString &title, QWidget *parent, const QString &objectName = QString(), QVBoxLayout **rows = nullptr);

} // namespace cardkit
