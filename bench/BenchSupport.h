#pragma once
// Small pieces several benchmarks share: a scratch folder of their own, and the resident
// memory of the process with a high-water mark that can start again.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

// A fresh folder under the temporary directory, made once per process.
inline std::filesystem::path benchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// "VmHWM" or "VmRSS" of this process, in bytes; 0 when unreadable.
inline double statusBytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024;
    }
    return 0;
}

// Makes the high-water mark start again from the present resident size.
inline bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace bench
