#pragma once
#include "utils/money.h"
