#include "models/order.h"
#include "services/order_service.h"
