#pragma once
// The server's field refusals live with the form states in the core; the form fields bind to them.
#include "models/shared/server_field_errors.h"
