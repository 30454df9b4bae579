#pragma once
// 4 x 4 matrices stored as 16 consecutive values, element (row r, column c)
// at index 4r + c. Single precision unless the name says mat4d.

void mat4_transpose(float* m);
void mat4d_transpose(double* m);

// Inverts in place by Gauss-Jordan elimination with scaled partial pivoting.
// Returns false, leaving the matrix untouched, when it is found singular.
bool mat4_invert(float* m);
bool mat4d_invert(double* m);
