#pragma once
// One test's device with a scripted central service (the directory, the staff code check, the
// sign-up) that the program is pointed at. Destroyed in reverse: the server, then the device.
#include "../auth/auth_test_support.h"

#include "config/api_config.h"
#include "scripted_http_server.h"

namespace logintest {

struct CentralWorld
{
    CentralWorld() { ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString()); }

    authtest::DeviceWorld device;
    testsupport::ScriptedHttpServer central;
};

} // namespace logintest
