#pragma once
// The K SHOP payload's fixed fields (card-scheme merchant accounts, category, city and labels),
// held by the program's own configuration file (".env"), never by the shop settings and never
// built into the code. Empty until the deployment sets them; while any is empty K SHOP QR codes
// are not offered, so a customer is never shown a code that pays another merchant.
#include <QString>

struct KShopFixedFields final
{
    QString field02; // card-scheme merchant account, 16 digits
    QString field04; // card-scheme merchant account, 15 digits
    QString field15; // card-scheme merchant account, 31 digits
    QString field51; // template, 43 characters
    QString field52; // merchant category code, 4 digits
    QString field60; // merchant city, 4 characters
    QString field62; // template, 25 characters

    // "KSHOP_FIELD_02" … "KSHOP_FIELD_62" of the loaded configuration file.
    static KShopFixedFields fromEnv();
    // Every field has a value.
    bool isComplete() const;
};
