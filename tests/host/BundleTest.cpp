/*
 * One empty test, which passes whenever the host test program runs.
 */
#include <gtest/gtest.h>
TEST (Bundle, Placeholder) {}
