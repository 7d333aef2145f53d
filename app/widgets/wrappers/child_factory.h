#pragma once
#include <QWidget>
#include <functional>
// Builds a guarded screen only once its guard admits it.
using ChildFactory = std::function<QWidget *()>;
