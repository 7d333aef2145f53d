#pragma once
// An hour and minute as a setting writes them (no range check: "25:70" stays 25 and 70). A value
// type shared by the settings holder, the working hours and the booking time steps.

struct TimeOfDay final
{
    int hour = 0;
    int minute = 0;

    friend bool operator==(const TimeOfDay &, const TimeOfDay &) = default;
};
