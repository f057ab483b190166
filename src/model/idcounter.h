#pragma once

// The model's one id counter. Internal: include only from the model's own
// .cpp files.

#include <limits>

namespace IdCounter {

// A record stored under an id of its own moves the counter past that id,
// so the next new record cannot be handed the same id.
inline void keepPast(int &nextId, int id)
{
    if (id >= nextId && id < std::numeric_limits<int>::max())
        nextId = id + 1;
}

} // namespace IdCounter
