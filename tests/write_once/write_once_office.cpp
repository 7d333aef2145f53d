#include "write_once_office.h"

#include <QTest>

void WriteOnceOffice::placeholder()
{
    QVERIFY(true);
}
