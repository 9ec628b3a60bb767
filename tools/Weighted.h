#pragma once

#include <vector>

// Tables whose entries carry a `weight`: how often an entry occurs, relative to
// the others.

template <typename Entry> int totalWeight(const std::vector<Entry> &entries)
{
    int total = 0;
    for (const Entry &entry : entries)
        total += entry.weight;
    return total;
}

// The entry that a roll from 0 to totalWeight() - 1 falls on.
template <typename Entry> const Entry &entryAt(const std::vector<Entry> &entries, int roll)
{
    for (const Entry &entry : entries) {
        if (roll < entry.weight)
            return entry;
        roll -= entry.weight;
    }
    return entries.back();
}
