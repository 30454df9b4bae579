#include "foundation/mat4.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

template <typename T>
void transpose(T* m) {
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) std::swap(m[4 * r + c], m[4 * c + r]);
}

template <typename T>
bool invert(T* m) {
    T work[4][8];
    T* row[4];
    T scale[4];
    for (int r = 0; r < 4; ++r) {
        scale[r] = 0;
        for (int c = 0; c < 4; ++c) {
            work[r][c] = m[4 * r + c];
            work[r][c + 4] = r == c ? T(1) : T(0);
            scale[r] = std::max(scale[r], std::fabs(work[r][c]));
        }
        if (scale[r] == 0) return false;
        row[r] = work[r];
    }

    for (int i = 0; i < 4; ++i) {
        int pivot = i;
        T best = std::fabs(row[i][i]) / scale[i];
        for (int r = i + 1; r < 4; ++r) {
            const T quotient = std::fabs(row[r][i]) / scale[r];
            if (quotient > best) {  // ties keep the upper row
                best = quotient;
                pivot = r;
            }
        }
        std::swap(row[i], row[pivot]);
        std::swap(scale[i], scale[pivot]);
        // Every column needs a pivot: a zero one anywhere means singular.
        if (row[i][i] == 0) return false;
        for (int r = i + 1; r < 4; ++r) {
            const T f = row[r][i] / row[i][i];
            row[r][i] = 0;
            for (int c = i + 1; c < 8; ++c) row[r][c] -= f * row[i][c];
        }
    }

    // Rows are now upper triangular; clear above the diagonal from the bottom
    // up, so each row holds only its diagonal before it is normalised.
    for (int i = 3; i >= 0; --i) {
        const T d = row[i][i];
        row[i][i] = 1;
        for (int c = 4; c < 8; ++c) row[i][c] /= d;
        for (int r = 0; r < i; ++r) {
            const T f = row[r][i];
            row[r][i] = 0;
            for (int c = 4; c < 8; ++c) row[r][c] -= f * row[i][c];
        }
    }

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[4 * r + c] = row[r][c + 4];
    return true;
}

}  // namespace

void mat4_transpose(float* m) { transpose(m); }
void mat4d_transpose(double* m) { transpose(m); }
bool mat4_invert(float* m) { return invert(m); }
bool mat4d_invert(double* m) { return invert(m); }
