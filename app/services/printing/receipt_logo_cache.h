#pragma once
// The shop's logo for printed receipts: downloaded once per address (no token, the usual
// same-origin redirect rule, a size limit and deadline) and kept in memory for the program's
// life, so every receipt after the first prints without waiting for the network. Only pictures
// that decoded are kept; a failure is tried again at the next receipt.
#include <QCoroTask>
#include <QImage>
#include <QString>

class ReceiptLogoCache final
{
public:
    ReceiptLogoCache() = delete;

    // The largest logo answer accepted.
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    // The logo at an absolute "http(s)://" address; a null picture when it cannot be had.
    static QCoro::Task<QImage> load(QString url);
    static void clear();
};
