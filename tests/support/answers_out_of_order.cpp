#include "answers_out_of_order.h"

#include "wait_for.h"

namespace testsupport {

QString answerOutOfOrder(ForwardingProxy &proxy, const OutOfOrder &run)
{
    const int held = proxy.heldCount(run.method, run.path);
    proxy.enqueue(run.method, run.path, ForwardingProxy::Action::hold());
    run.askOlder();
    if (!waitFor([&] { return proxy.heldCount(run.method, run.path) == held + 1; }))
        return QStringLiteral("the older request never reached the server");
    run.askNewer();
    if (!waitFor(run.showsNewer))
        return QStringLiteral("the newer request's answer was never shown");
    if (proxy.releaseHeld(run.method, run.path) != held + 1)
        return QStringLiteral("the older request's answer could not be given back");
    // The older answer is on its way; a list that takes it shows it within moments.
    if (!holdsFor(run.showsNewer, 2000))
        return QStringLiteral("the older request's late answer replaced the newer one");
    return {};
}

} // namespace testsupport
