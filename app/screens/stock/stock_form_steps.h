#pragma once
// How the count-sheet and transfer forms end an action: the outcome told in a snack bar and the
// form closed when the outcome says so, after a yes to the action's question where it has one.
#include "providers/shared/outcome.h"
#include "screens/stock/stock_look.h"
#include "widgets/question_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace stocklook {

// Pops `page` when it is the page the navigator shows.
void closePage(QWidget *page);

// Tells `outcome` (its message, green when ok) and closes `form` when the outcome says so.
void endAction(QWidget *form, const ClosingOutcome &outcome);

// Asks `question` when there is one, then awaits the action `start()` begins and ends it as
// endAction does; nothing more after a no, or when the form went meanwhile.
template <typename Start>
QCoro::Task<void> askThenAct(QWidget *form, std::optional<questionkit::Question> question, Start start)
{
    const QPointer<QWidget> alive(form);
    if (question) {
        const bool yes = co_await questionkit::ask(form, *question);
        if (!alive || !yes)
            co_return;
    }
    const auto outcome = co_await start();
    if (!alive)
        co_return;
    endAction(form, outcome);
}

} // namespace stocklook
