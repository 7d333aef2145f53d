#include "wait_for.h"

#include <QTest>

namespace testsupport {

bool waitFor(const std::function<bool()> &predicate, int timeoutMs)
{
    return QTest::qWaitFor([&predicate] { return predicate(); }, timeoutMs);
}

} // namespace testsupport
