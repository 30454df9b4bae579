#pragma once
// A process-wide unique id for objects that need a stable identity (and a
// stable random colour). Ids are handed out by a plain counter: objects
// with ids are created on one thread at a time.

#include <cstdint>

class cuid_c {
public:
    cuid_c();  // the next id; the first ever is 1
    cuid_c(const cuid_c&) = delete;
    cuid_c& operator=(const cuid_c&) = delete;
    virtual ~cuid_c() = default;

    void renew();  // a new id, larger than every id handed out so far
    // A unit vector spread over directions by the id's hash; (0, 0, 1) when
    // the hash lands on the centre of its cube.
    void hash_to_unit_vector(float* out) const;

    int32_t id;
};
