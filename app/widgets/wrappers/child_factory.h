#pragma once
// How a route hands its screen to its guards: a function that builds the guarded screen, called
// only when a guard admits it (and again after a guard dropped it and admits it once more). An
// empty factory stands for a guard that wraps no screen and only redirects.
#include <functional>

class QWidget;

using ChildFactory = std::function<QWidget *()>;
