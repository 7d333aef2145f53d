// Runs the write-once tables: the sale and its after-effects, then the back office's writes.
#include "write_once_office.h"
#include "write_once_sale.h"

#include <QApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    {
        WriteOnceSale sale;
        failures += QTest::qExec(&sale, argc, argv);
    }
    {
        WriteOnceOffice office;
        failures += QTest::qExec(&office, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
