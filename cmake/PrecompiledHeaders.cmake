# Precompiled headers: the standard library and fmt, which nearly every file includes and
# which never change. Measured on a sample of files of every library (ASan debug build),
# this set cut their compile time by about a quarter; adding the project's own most-used
# headers (foundation/Value.h, ui/View.h ...) made them slower again (a larger header to
# load), and would let a file compile without the #include it needs. So none is listed.
#
# GCC takes a precompiled header only when the macros match, so one header is built per
# set of flags and the other targets with those flags reuse it (REUSE_FROM): the platform
# libraries and the client share platform_foundation's, the tests share the test
# support's. Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to check that every file
# includes what it uses.
set(TOLVANE_PRECOMPILED_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdlib> <filesystem>
  <functional> <map> <memory> <mutex> <optional> <set> <string> <string_view>
  <unordered_map> <utility> <variant> <vector>
  <fmt/format.h>)
