#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread while a scope is open (the unit-test binary
// replaces the global operator new).
namespace AllocationCounter
{
std::size_t allocationsOnThisThread() noexcept;

class Scope
{
public:
    Scope() noexcept;
    ~Scope();
    std::size_t count() const noexcept;

private:
    std::size_t start;
};
} // namespace AllocationCounter
