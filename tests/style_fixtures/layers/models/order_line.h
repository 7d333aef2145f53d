// circle
#pragma once
#include "models/order.h"
