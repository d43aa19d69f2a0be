#pragma once

namespace tarku {

// The graphics programs of the two venue dressings, registered with the
// renderer's shader library on first use (text only, no GL needed): the gym's
// light beams, floor pool, LED boards and camera flashes, and the beach's sea
// and beach balls. Each is one compiled program shared by all its materials.
class VenuePrograms {
public:
    static void register_gym();
    static void register_beach();
};

}  // namespace tarku
