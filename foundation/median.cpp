/*
 * Partially sorts count elements of size bytes each by quickselect. Afterwards the element at
 * index (count - 1) / 2 is the one a full sort would put there, with nothing greater before it and
 * nothing smaller after it, and that index is returned. For four elements it is index 1, the lower
 * of the two middle ones.
 */
#include "foundation/median.h"

#include <algorithm>
#include <cstring>

namespace {

struct elements_t {
    unsigned char* base;
    size_t size;
    int (*compare)(const void*, const void*);

    const void* at(int i) const { return base + size_t(i) * size; }
    // The test is strictly greater, so elements equal to the pivot stop both scans and are swapped
    // rather than skipped.
    bool after(int a, int b) const { return compare(at(a), at(b)) > 0; }

    // Through a small stack buffer in pieces, so any element size works.
    void swap(int a, int b) const {
        if (a == b) return;
        unsigned char* pa = base + size_t(a) * size;
        unsigned char* pb = base + size_t(b) * size;
        unsigned char buffer[256];
        for (size_t done = 0; done < size; done += sizeof buffer) {
            const size_t n = std::min(sizeof buffer, size - done);
            std::memcpy(buffer, pa + done, n);
            std::memcpy(pa + done, pb + done, n);
            std::memcpy(pb + done, buffer, n);
        }
    }
};

}  // namespace

int median_select(void* array, int count, size_t size, int (*compare)(const void* a, const void* b)) {
    const elements_t e{static_cast<unsigned char*>(array), size, compare};
    int low = 0, high = count - 1;
    const int median = high / 2;
    for (;;) {
        // With count 0 or 1, high <= low holds at once, and 0 is returned without any comparison.
        if (high <= low) return median;
        if (high == low + 1) {
            if (e.after(low, high)) e.swap(low, high);
            return median;
        }

        // Median of three to low, the smallest of them to low + 1 as a sentinel.
        const int middle = (low + high) / 2;
        // These three steps leave a[middle] <= a[low] <= a[high]. The following swap puts the
        // smallest of the three at low + 1, so the scans below stop at low + 1 and at high without
        // bounds checks.
        if (e.after(middle, high)) e.swap(middle, high);
        if (e.after(low, high)) e.swap(low, high);
        if (e.after(middle, low)) e.swap(middle, low);
        e.swap(middle, low + 1);

        int ll = low + 1, hh = high;
        for (;;) {
            do ++ll;
            while (e.after(low, ll));
            do --hh;
            while (e.after(hh, low));
            if (hh < ll) break;
            e.swap(ll, hh);
        }

        e.swap(low, hh);
        // Only the side that holds the median is kept; when hh equals median both lines run, high
        // falls below low, and the next pass returns. For example, {3, 1, 2} becomes {2, 1, 3},
        // the scans cross at hh = 1, and the final swap leaves {1, 2, 3} with median 1.
        if (hh <= median) low = ll;
        if (hh >= median) high = hh - 1;
    }
}
