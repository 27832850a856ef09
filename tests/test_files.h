// Files and folders for tests: a fresh temporary folder per test, removed
// afterwards, and paths in the platform's own form.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sstream>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace testfiles {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A path of the build tree in the platform's form: under Wine, drive Z: is
// the Unix root.
inline std::string NativePath(const std::string& unixPath) {
#ifdef _WIN32
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
#else
    return unixPath;
#endif
}

inline bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The bytes of a regular file; "" when there is no file, or anything else in
// its place (a folder, or a FIFO, which would block the reading test).
inline std::string ReadFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return "";
    std::ifstream in(path, std::ios::binary);
    try {
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return "";
    }
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The rows of a tab-separated manifest, each as its fields, padded with ""
// to at least `columns`; blank lines and lines starting with '#' are left
// out. No rows when there is no file.
inline std::vector<std::vector<std::string>> ReadTsvRows(const std::string& path,
                                                         std::size_t columns) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream text(line);
        for (std::string field; std::getline(text, field, '\t');) fields.push_back(field);
        if (fields.size() < columns) fields.resize(columns);
        rows.push_back(fields);
    }
    return rows;
}

// The folder of the running test program, ending in the separator: the host
// folder that the library's default paths are formed from.
inline std::string HostFolder() {
#ifdef _WIN32
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string exe(path, length);
#else
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
#endif
    return exe.substr(0, exe.rfind(kSeparator) + 1);
}

class TempDir {
public:
    TempDir() {
        static std::atomic<unsigned> counter{0};
        std::random_device entropy;
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string name = "palvix-test-" + std::to_string(entropy()) + "-" +
                           std::to_string(stamp % 1000000) + "-" + std::to_string(counter++);
        path_ = (std::filesystem::temp_directory_path() / name).string();
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder itself, ending in the separator, as the reader wants it.
    std::string Folder() const { return path_ + kSeparator; }
    std::string Path(const std::string& name) const { return Folder() + name; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string path = Path(name);
        WriteFile(path, bytes);
        return path;
    }

private:
    std::string path_;
};

}  // namespace testfiles
