#include "utils/money.h"
#include "screens/order_screen.h" // upward
