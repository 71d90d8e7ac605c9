#pragma once
// Save files are read and written in the working directory, so a test that
// touches them works in a fresh empty directory of its own and leaves no trace.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

class ScratchDirectory {
public:
    // Under the given parent, by default the temporary directory.
    explicit ScratchDirectory(const std::filesystem::path& parent = std::filesystem::temp_directory_path())
        : previous_(std::filesystem::current_path()) {
        std::string pattern = (parent / "gravemire-test-XXXXXX").string();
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

    // The names of the entries in the directory, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Memory-backed where the machine has it: a test that syncs thousands of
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
