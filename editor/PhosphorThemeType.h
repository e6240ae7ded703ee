#pragma once

// The two phosphors of the display; the preferences store the value as an int.
enum class PhosphorThemeType : int
{
    amber = 0,
    green = 1
};
