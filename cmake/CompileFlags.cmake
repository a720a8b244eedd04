# The compile flags shared by the programs, the fuzz targets and the benchmark
# tools, each a project of its own that includes this file.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The interpreter's output is compared byte for byte with an independent model:
# plain IEEE doubles, no fused multiply-add, no x87 or host-specific code.
add_compile_options(-Wall -Wextra -ffp-contract=off)
