# House flags every target links.
add_library(ordelo_flags INTERFACE)
target_compile_features(ordelo_flags INTERFACE cxx_std_20)
target_compile_options(ordelo_flags INTERFACE -Wall -Wextra -fcoroutines
  -fdebug-prefix-map=${CMAKE_SOURCE_DIR}=. -fdebug-prefix-map=${CMAKE_BINARY_DIR}=build)
target_compile_definitions(ordelo_flags INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER)

# Debug builds keep their debug info beside the objects (.dwo) instead of in every test binary:
# each test links both static halves, and carrying their full debug info made the test folder
# several gigabytes and most of a warm build's time the linker's.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gsplit-dwarf ORDELO_HAVE_SPLIT_DWARF)
if(ORDELO_HAVE_SPLIT_DWARF)
  target_compile_options(ordelo_flags INTERFACE $<$<CONFIG:Debug>:-gsplit-dwarf>)
endif()
