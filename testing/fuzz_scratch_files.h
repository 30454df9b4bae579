#pragma once
// Fuzz support: readers that take a path read the input from a scratch file,
// and what they write back goes to a second one. Both are made once per
// fuzzer process and removed when it ends.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

class fuzz_scratch_files_c {
public:
    explicit fuzz_scratch_files_c(const char* name) : in_path(make(name)), out_path(make(name)) {}
    fuzz_scratch_files_c(const fuzz_scratch_files_c&) = delete;
    fuzz_scratch_files_c& operator=(const fuzz_scratch_files_c&) = delete;
    ~fuzz_scratch_files_c() {
        std::remove(in_path.c_str());
        std::remove(out_path.c_str());
    }

    // The input's bytes, as the file at in_path.
    void write_input(const uint8_t* data, size_t size) const {
        std::FILE* file = std::fopen(in_path.c_str(), "wb");
        if (!file) abort();
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }

    const std::string in_path;
    const std::string out_path;

private:
    static std::string make(const char* name) {
        std::string path = std::string("/tmp/lvx_") + name + "_XXXXXX";
        const int fd = mkstemp(path.data());
        if (fd < 0) abort();
        ::close(fd);
        return path;
    }
};
