/*
 * Checks the conversions between a control's number and its text, in both directions, with tables
 * of values and expected results. Numbers become readouts, the unit is taken off for editing, and
 * what is typed is read back as a number.
 */
#include "editor/ValueEntry.h"

#include <gtest/gtest.h>

#include <limits>

TEST (ValueEntry, ReadoutsShowOneDecimalForDecibelsAndWholeNumbersOtherwise)
{
    struct Case
    {
        double value;
        const char* suffix;
        const char* expected;
    };
    // A decibel value above zero gets a plus sign. Without decibels the number is whole and any
    // other suffix is left out, and halves go to the even neighbour: 50.5 gives 50, 51.5 gives 52.
    const Case cases[] = {
        { 0.0, " dB", "0.0 dB" },
        { 0.1, " dB", "+0.1 dB" },
        { -12.0, " dB", "-12.0 dB" },
        { -1.0, " dB", "-1.0 dB" },
        { 3.5, " dB", "+3.5 dB" },
        { 12.0, " dB", "+12.0 dB" },
        { 50.5, "", "50" },
        { 51.5, "", "52" },
        { 49.9, "", "50" },
        { 0.0, "", "0" },
        { 100.0, "", "100" },
        { 7.0, " %", "7" },
        // Values that round to zero carry no sign, whichever side of zero they lie on.
        { -0.04, " dB", "0.0 dB" },
        { 0.04, " dB", "0.0 dB" },
        { -1.0e-7, " dB", "0.0 dB" },
        { -0.0, " dB", "0.0 dB" },
        { -0.3, "", "0" },
        { -0.06, " dB", "-0.1 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ValueEntry::knobReadout (c.value, c.suffix), c.expected) << c.value << " '" << c.suffix << "'";

    EXPECT_EQ (ValueEntry::oneDecimal (-0.04), "0.0");
    EXPECT_EQ (ValueEntry::oneDecimal (-0.0), "0.0");
    EXPECT_EQ (ValueEntry::oneDecimal (-2.5), "-2.5");
    // Unlike the knob's readout, this form puts no plus sign before a positive number.
    EXPECT_EQ (ValueEntry::oneDecimal (6.0), "6.0");
}

TEST (ValueEntry, EditableTextDropsTheUnitAndTypedTextGivesItsLeadingNumber)
{
    EXPECT_EQ (ValueEntry::withoutUnit ("+3.5 dB", " dB"), "+3.5");
    EXPECT_EQ (ValueEntry::withoutUnit ("-12.0 dB", " dB"), "-12.0");
    EXPECT_EQ (ValueEntry::withoutUnit ("50", ""), "50");
    // A unit that is not in the text changes nothing.
    EXPECT_EQ (ValueEntry::withoutUnit ("7", " %"), "7");

    struct Case
    {
        const char* typed;
        double expected;
    };
    // The number must come first, so "dB 3" gives 0. Text that reads as no finite number,
    // including one too large for a double, gives 0 too.
    const Case cases[] = { { "3 dB", 3.0 },    { "-30", -30.0 }, { "+2.5", 2.5 }, { "  4.25xyz", 4.25 },
                           { "letters", 0.0 }, { "", 0.0 },      { "nan", 0.0 },  { "-inf", 0.0 },
                           { "1e999", 0.0 },   { "dB 3", 0.0 } };
    for (const auto& c : cases)
        EXPECT_EQ (ValueEntry::typedNumber (c.typed), c.expected) << c.typed;
}
