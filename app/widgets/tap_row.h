#pragma once
// A framed row of a form that reports a click, for rows that open a picker (a time, a colour).
// Dressed as the theme's tap field. Owned by its form.
#include "widgets/tap_frame.h"

class TapRow final : public TapFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapRow)

public:
    TapRow(std::function<void()> onTap, QWidget *parent);
};
