/*
 * Tells the outcome first, then pops the form.
 */
#include "screens/stock/stock_form_steps.h"

#include "core/ui/navigator.h"

namespace stocklook {

void closePage(QWidget *page)
{
    core::Navigator *nav = core::Navigator::of(page);
    // A page with another one on top must not pop that one instead.
    if (nav && nav->currentPage() == page)
        nav->pop();
}

void endAction(QWidget *form, const ClosingOutcome &outcome)
{
    tell(form, outcome.message, outcome.ok);
    if (outcome.closes)
        closePage(form);
}

} // namespace stocklook
