#pragma once

#include <limits>

// The model's shared id counter. Ids run from 1 to RecordIds::Last; a
// counter past Last has none left to give, and an add that needs one is
// refused (it returns 0), so the counter never wraps round to negative or
// used ids.
namespace RecordIds {

constexpr int Last = std::numeric_limits<int>::max() - 1;

// The next id, with the counter moved past it; 0 when none is left.
inline int take(int &nextId)
{
    if (nextId < 1 || nextId > Last)
        return 0;
    return nextId++;
}

// Keeps the counter above an id a record brought along.
inline void keepAbove(int &nextId, int id)
{
    if (id >= nextId)
        nextId = id < Last ? id + 1 : Last + 1;
}

// The id a record is saved under: its own, with the counter kept above
// it, or the next one when it has none (0 when none is left).
inline int ownOrTake(int &nextId, int id)
{
    if (id == 0)
        return take(nextId);
    keepAbove(nextId, id);
    return id;
}

// Whether `count` more ids can be taken.
inline bool haveRoom(int nextId, int count)
{
    return nextId >= 1 && nextId <= Last && Last - nextId >= count - 1;
}

} // namespace RecordIds
