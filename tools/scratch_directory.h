#pragma once
// Save files are read and written in the working directory, so a test, the
// soak and the fuzzer each work in a fresh empty directory of their own and
// leave no trace.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class ScratchDirectory {
public:
    // Under the given parent, by default the temporary directory; its name starts with the prefix.
    explicit ScratchDirectory(const std::filesystem::path& parent = std::filesystem::temp_directory_path(),
                              std::string_view prefix = "gravemire-test")
        : previous_(std::filesystem::current_path()) {
        std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The names of the entries in the directory, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Memory-backed where the machine has it: a run that syncs thousands of
    // times then costs no disk time.
    static std::filesystem::path inMemory() {
        std::error_code ignored;
        const std::filesystem::path shm = "/dev/shm";
        return std::filesystem::is_directory(shm, ignored) && ::access(shm.c_str(), W_OK) == 0
                   ? shm
                   : std::filesystem::temp_directory_path();
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The whole of a file; empty when there is none. Read in one piece: tests read
// the 1.2 MB level file hundreds of times, in builds without optimisation too.
inline std::vector<char> fileBytes(const char* path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}
