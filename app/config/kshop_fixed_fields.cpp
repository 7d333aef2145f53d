/*
 * Takes the fields from EnvConfig, trimmed, so a blank one counts as missing in isComplete().
 */
#include "config/kshop_fixed_fields.h"

#include "config/env_config.h"

KShopFixedFields KShopFixedFields::fromEnv()
{
    auto read = [](const char *key) { return EnvConfig::value(QString::fromLatin1(key)).trimmed(); };
    // The values are matched to the members by position, so this order must follow the declaration
    // order in the struct.
    return KShopFixedFields { read("KSHOP_FIELD_02"), read("KSHOP_FIELD_04"), read("KSHOP_FIELD_15"),
        read("KSHOP_FIELD_51"), read("KSHOP_FIELD_52"), read("KSHOP_FIELD_60"), read("KSHOP_FIELD_62") };
}

bool KShopFixedFields::isComplete() const
{
    for (const QString *field : { &field02, &field04, &field15, &field51, &field52, &field60, &field62 })
        if (field->isEmpty())
            return false;
    return true;
}
