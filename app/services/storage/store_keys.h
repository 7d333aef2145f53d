/*
 * Fixes the exact text under which values are stored, as shared constants that StorageService
 * re-exports as Keys. The members fall into a preference-store part and an encrypted-store part,
 * but all are plain QStrings, so the compiler does not notice a key handed to the wrong store. The
 * text is the only link to data already on a device: change it and the old value stays behind,
 * unread, under its former name.
 */
#pragma once
// Every key the application keeps in either local store. "P" is the preference store, "E" the
// encrypted store; owners that write a key directly use these names (StorageService::Keys).
#include <QString>

// Static inline constants need no definition in a .cpp, and all translation units share one object
// per key. Two members with the same text in one store would overwrite each other's value, so
// check a new text against the whole list.
struct StoreKeys final
{
    // P: cached lists (JSON texts of arrays) and their save times (ms since the epoch).
    static inline const QString products = QStringLiteral("products");
    // Under the 24-hour rule a save at 1,000,000,000 ms is still fresh at 1,086,399,999 and stale
    // from 1,086,400,000, when the 24th whole hour is complete.
    static inline const QString productsTimestamp = QStringLiteral("products_timestamp");
    static inline const QString productGroups = QStringLiteral("product_groups");
    static inline const QString productGroupsTimestamp = QStringLiteral("product_groups_timestamp");
    static inline const QString productPins = QStringLiteral("product_pins");
    static inline const QString productPinsTimestamp = QStringLiteral("product_pins_timestamp");
    static inline const QString workers = QStringLiteral("workers");
    static inline const QString workersTimestamp = QStringLiteral("workers_timestamp");
    static inline const QString stockLocations = QStringLiteral("stock_locations");
    static inline const QString stockLocationsTimestamp = QStringLiteral("stock_locations_timestamp");
    static inline const QString pricelists = QStringLiteral("pricelists");
    static inline const QString pricelistsTimestamp = QStringLiteral("pricelists_timestamp");
    static inline const QString paymentMethods = QStringLiteral("payment_methods");
    static inline const QString paymentMethodsTimestamp = QStringLiteral("payment_methods_timestamp");
    // Dates a list kept in the other store: the settings themselves are under shopSettings in the
    // encrypted store, so clearing the family has to reach both.
    static inline const QString shopSettingsTimestamp = QStringLiteral("shop_settings_timestamp");
    // This key and the two after it have no timestamp key beside them; for categories and
    // promotions StorageService offers presence checks instead of an expiry test.
    static inline const QString categories = QStringLiteral("categories");
    static inline const QString promotions = QStringLiteral("promotions");
    static inline const QString heldBills = QStringLiteral("held_bills");
    // P: single values.
    static inline const QString nextHoldNumber = QStringLiteral("next_hold_number");
    static inline const QString packageUsageTemp = QStringLiteral("package_usage_temp");
    static inline const QString packageUsageUnsent = QStringLiteral("package_usage_unsent");
    static inline const QString labelPrinterSettings = QStringLiteral("label_printer_settings");
    static inline const QString successAccessShift = QStringLiteral("success_access_shift");
    static inline const QString accessShiftId = QStringLiteral("access_shift_id");
    static inline const QString logoUrlCache = QStringLiteral("logo_url_cache");
    static inline const QString logoTimestamp = QStringLiteral("logo_timestamp");
    // From here to resourceTimers StorageService declares no operation of its own, so the format
    // of each value is a matter for the owner that writes it.
    static inline const QString localModeData = QStringLiteral("local_mode_data");
    static inline const QString lastSelectedMenuSection = QStringLiteral("last_selected_menu_section");
    static inline const QString activePrinter = QStringLiteral("active_printer");
    static inline const QString printSettings = QStringLiteral("print_settings");
    static inline const QString weightScaleConfig = QStringLiteral("weight_scale_config");
    static inline const QString countingCache = QStringLiteral("counting_cache");
    static inline const QString productNotesCache = QStringLiteral("product_notes_cache");
    // Ends in "_time", not "_timestamp" like the packaging cache's key below, so a time key cannot
    // be derived by adding a fixed suffix to the cache's key.
    static inline const QString productNotesCacheTime = QStringLiteral("product_notes_cache_time");
    static inline const QString productPackagingCache = QStringLiteral("product_packaging_cache");
    static inline const QString productPackagingCacheTimestamp = QStringLiteral("product_packaging_cache_timestamp");
    static inline const QString resourceTimers = QStringLiteral("resource_timers");
    // E: secrets and caches that can carry them.
    static inline const QString shopSettings = QStringLiteral("shop_settings");
    static inline const QString authToken = QStringLiteral("auth_token");
    static inline const QString userData = QStringLiteral("user_data");
    static inline const QString shopInfoName = QStringLiteral("shop_info_name");
    // Saved together with shopInfoName; a failed save removes whichever of the two was written, so
    // a name is not left with another shop's address.
    static inline const QString shopInfoServerIp = QStringLiteral("shop_info_server_ip");
    static inline const QString staffPassword = QStringLiteral("staff_password");
    // Goes with staffPassword, which is valid for 5400 seconds: a password saved at 10:00 lapses
    // at 11:30.
    static inline const QString staffPasswordExpiration = QStringLiteral("staff_password_expiration");
    static inline const QString currentShift = QStringLiteral("current_shift");
    static inline const QString shiftStatus = QStringLiteral("shift_status");
    static inline const QString userTerminal = QStringLiteral("user_terminal");
    static inline const QString blockingUsername = QStringLiteral("blocking_username");
    static inline const QString lastUpdated = QStringLiteral("last_updated");
    static inline const QString stockQuantities = QStringLiteral("stock_quantities");
};
