#pragma once
// Where the outside barcode database lives: a setting with a built-in default (the local
// stand-in); ORDELO_BARCODE_LOOKUP_URL overrides it for tests and the demo. The address ends in
// "/api" and has no trailing slash.
#include <QString>
#include <chrono>

class BarcodeLookupConfig final
{
public:
    BarcodeLookupConfig() = delete;

    static QString baseUrl(); // default "http://127.0.0.1:8080/barcode-db/api"
    // How long a search (30 s) and a registration (10 s) may take.
    static std::chrono::milliseconds searchTimeout();
    static std::chrono::milliseconds addTimeout();

    // Tests: an empty text returns to the environment or the default; zero limits to 30 s and 10 s.
    static void setForTests(const QString &baseUrl, std::chrono::milliseconds searchTimeout = {},
        std::chrono::milliseconds addTimeout = {});
};
