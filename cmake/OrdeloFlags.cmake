# House flags every target links.
add_library(ordelo_flags INTERFACE)
target_compile_features(ordelo_flags INTERFACE cxx_std_20)
target_compile_options(ordelo_flags INTERFACE -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-fcoroutines>
  -fdebug-prefix-map=${CMAKE_SOURCE_DIR}=. -fdebug-prefix-map=${CMAKE_BINARY_DIR}=build)
target_compile_definitions(ordelo_flags INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER)
