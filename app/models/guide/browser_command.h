#pragma once
// A program and its argument list that opens an address in the computer's browser; the address
// is always one argument of the list, never pasted into a command line.
#include <QString>
#include <QStringList>

struct BrowserCommand
{
    QString program;
    QStringList arguments;
    friend bool operator==(const BrowserCommand &, const BrowserCommand &) = default;
};
