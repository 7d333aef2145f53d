// circle
#pragma once
#include "models/order_line.h"
#include "services/order_service.h" // upward
#include "utils/money.h"
