// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>

// A set of the values of an enum numbered 0 .. Last, kept as bits: the value
// n is bit n, so the bits can be stored and read back as a number.
template <typename E, E Last> class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            m_bits |= bit(v);
    }
    // Bits past Last are dropped.
    static constexpr TEnumSet fromBits(unsigned bits)
    {
        TEnumSet s;
        s.m_bits = bits & All;
        return s;
    }
    constexpr unsigned bits() const { return m_bits; }
    constexpr bool contains(E v) const { return m_bits & bit(v); }
    constexpr TEnumSet with(E v) const { return fromBits(m_bits | bit(v)); }
    constexpr TEnumSet without(E v) const { return fromBits(m_bits & ~bit(v)); }
    constexpr bool operator==(const TEnumSet &) const = default;

private:
    static constexpr unsigned bit(E v) { return 1u << unsigned(v); }
    static constexpr unsigned All = (2u << unsigned(Last)) - 1;

    unsigned m_bits = 0;
};
