#include "write_once_sale.h"

#include <QTest>

void WriteOnceSale::placeholder()
{
    QVERIFY(true);
}
