#pragma once
// Two requests of one route answered out of order through a ForwardingProxy: the older request's
// answer is held back until the newer one's is shown, then given back. A list that takes
// whichever answer arrives last shows the older one's afterwards.
#include "forwarding_proxy.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace testsupport {

struct OutOfOrder
{
    QByteArray method = QByteArrayLiteral("GET");
    QByteArray path; // as the proxy matches it: exact, without the query
    std::function<void()> askOlder;
    std::function<void()> askNewer;
    std::function<bool()> showsNewer;
};

// Empty when the newer answer is shown and still shown after the older one arrived; otherwise
// what went wrong.
QString answerOutOfOrder(ForwardingProxy &proxy, const OutOfOrder &run);

} // namespace testsupport
