#pragma once
// Fills the process-wide configs (ApiConfig, LocalModeConfig) from the device's stores at start-up
// and keeps the local-mode record for the next start. Stateless; the configs stay plain values
// that every layer may read, while the stores they come from live here.
#include "config/local_mode_config.h"

#include <optional>

class ConfigStore final
{
public:
    ConfigStore() = delete;

    // Reads the shop server address from the encrypted store into ApiConfig; a loopback name found
    // there is removed from the store. A store failure is printed, the address left as it was.
    static void loadShopServerIp();

    // Reads the stored local-mode record into LocalModeConfig, when there is one; a failure is
    // printed, the mode left as it was.
    static void loadLocalMode();
    // The stored record; none when none is stored. Throws when the store cannot be read or the
    // value is no object (or JSON text of one) with both texts.
    static std::optional<LocalModeConfig::Record> localModeRecord();
    // Keeps the record for the next start; throws when the store cannot write it.
    static void storeLocalModeRecord(const LocalModeConfig::Record &record);
    // Switches LocalModeConfig to what the store holds: the stored record's server (its record
    // given back), or general mode when none is stored. Throws as localModeRecord does, the mode
    // left as it was.
    static std::optional<LocalModeConfig::Record> switchLocalModeToStored();
};
