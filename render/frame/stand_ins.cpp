#include "render/frame/stand_ins.h"

#include "foundation/thread.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t no_row = std::numeric_limits<uint32_t>::max();

// Down columns first..end - 1: each pixel gets the row of the nearest
// counted pixel at or above it in its column (no_row when there is none).
// Row after row, so the frame is read in its order; without branches on
// the pixels, which are counted at random. Returns how many were counted.
size_t nearest_rows_above(const uint32_t* counts, int32_t w, int32_t h, int32_t first, int32_t end,
                          uint32_t* rows) {
    std::vector<uint32_t> last(static_cast<size_t>(end - first), no_row);
    size_t counted = 0;
    for (int32_t y = 0; y < h; ++y) {
        const size_t row = size_t(y) * size_t(w);
        for (int32_t x = first; x < end; ++x) {
            const bool own = std::atomic_ref<uint32_t>(const_cast<uint32_t&>(counts[row + size_t(x)])).load(std::memory_order_relaxed) > 0;
            const uint32_t nearest = own ? uint32_t(y) : last[size_t(x - first)];
            last[size_t(x - first)] = nearest;
            rows[row + size_t(x)] = nearest;
            counted += own;
        }
    }
    return counted;
}

// Up columns first..end - 1: the nearer of the counted rows above and
// below (above on a tie, a pixel with a count itself).
void nearest_rows(int32_t w, int32_t h, int32_t first, int32_t end, uint32_t* rows) {
    std::vector<uint32_t> next(static_cast<size_t>(end - first), no_row);
    for (int32_t y = h - 1; y >= 0; --y) {
        uint32_t* row = rows + size_t(y) * size_t(w);
        for (int32_t x = first; x < end; ++x) {
            const uint32_t above = row[x];
            const uint32_t below = above == uint32_t(y) ? above : next[size_t(x - first)];
            next[size_t(x - first)] = below;
            const int64_t up = above == no_row ? INT64_MAX : int64_t(y) - int64_t(above);
            const int64_t down = below == no_row ? INT64_MAX : int64_t(below) - int64_t(y);
            row[x] = down < up ? below : above;
        }
    }
}

// Along a row whose pixels hold their column's nearest counted row, the
// distance to the pixel of column c is (x - c)^2 + f(c), f(c) the squared
// distance to that row: the lower envelope of these parabolas names the
// nearest column for every x. Where two parabolas cross is a fraction kept
// as its numerator and (positive) denominator, compared by cross products:
// exact in 64 bits for sides up to 65536, and no division per pixel.
class row_envelope_c {
public:
    explicit row_envelope_c(int32_t w)
        : w(w), column_row(size_t(w)), lifted(size_t(w)), parabola(size_t(w)), from_num(size_t(w)), from_den(size_t(w)) {}

    // Turns the row's nearest counted rows into the nearest counted pixels.
    void resolve(uint32_t* row, int32_t y) {
        int32_t k = -1;  // the envelope's last parabola; the first starts at minus infinity
        for (int32_t c = 0; c < w; ++c) {
            column_row[size_t(c)] = row[c];
            if (row[c] == no_row) continue;
            const int64_t d = int64_t(y) - int64_t(row[c]);
            lifted[size_t(c)] = d * d + int64_t(c) * c;
            int64_t num = 0, den = 1;
            while (k >= 0) {
                const int32_t p = parabola[size_t(k)];
                num = lifted[size_t(c)] - lifted[size_t(p)];
                den = 2 * int64_t(c - p);
                // Past where the last one starts: it keeps a stretch.
                if (k == 0 || num * from_den[size_t(k)] > from_num[size_t(k)] * den) break;
                --k;
            }
            ++k;
            parabola[size_t(k)] = c;
            from_num[size_t(k)] = num;
            from_den[size_t(k)] = den;
        }
        // Some column has a counted pixel: k >= 0.
        int32_t j = 0;
        for (int32_t x = 0; x < w; ++x) {
            while (j < k && from_num[size_t(j) + 1] < int64_t(x) * from_den[size_t(j) + 1]) ++j;
            const int32_t c = parabola[size_t(j)];
            row[x] = uint32_t(c) | column_row[size_t(c)] << 16;
        }
    }

private:
    int32_t w;
    std::vector<uint32_t> column_row;
    std::vector<int64_t> lifted;  // f(c) + c^2
    std::vector<int32_t> parabola;
    std::vector<int64_t> from_num, from_den;
};

}  // namespace

size_t find_stand_ins(const uint32_t* counts, int32_t w, int32_t h, uint32_t* out, int32_t threads) {
    if (w < 1 || h < 1) return 0;
    // Columns, then rows, in shares of their own on the threads.
    size_t counted_by[most_shares] = {};
    run_shares(w, threads, [&](int32_t first, int32_t end, int32_t share) {
        counted_by[share] = nearest_rows_above(counts, w, h, first, end, out);
    });
    size_t counted = 0;
    for (const size_t n : counted_by) counted += n;
    if (counted == 0 || counted == size_t(w) * size_t(h)) return counted;
    run_shares(w, threads, [&](int32_t first, int32_t end, int32_t) { nearest_rows(w, h, first, end, out); });
    run_shares(h, threads, [&](int32_t first, int32_t end, int32_t) {
        row_envelope_c envelope(w);
        for (int32_t y = first; y < end; ++y) envelope.resolve(out + size_t(y) * size_t(w), y);
    });
    return counted;
}
