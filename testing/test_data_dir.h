#pragma once
// The tree's fixture folder (testdata/), given by the build in a file of its
// own.

extern const char lvx_test_data_dir[];
