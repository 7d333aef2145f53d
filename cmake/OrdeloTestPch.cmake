# Precompiled headers for the tests. Most of a test's compile is the Qt, Qt Test and QCoro headers;
# they are compiled once per kind of test and the header is reused by every test of that kind.
#
# GCC takes a precompiled header only into a compile whose flags, and whose definitions of the
# macros the headers test, are the ones it was made with; otherwise -Winvalid-pch warns and the
# headers are read as text. The Qt module definitions (QT_WIDGETS_LIB, QT_GUI_LIB, ...) come from
# the libraries a test links and are tested by Qt Test's own headers, so a kind is the set of
# those libraries: a donor target linking exactly them makes the header with the same definitions.
# Definitions a test adds itself (ORDELO_SCREENSHOT_DIR, ...) appear in no precompiled header.
# Off by default: with GCC 12 and the tests compiled without debug information, loading a
# kind's header (about 190 MB) cost as much as reading its headers as text (a test's compile:
# 8.0-9.3 s with the header, 7.7-8.0 s without), and the 13 headers themselves cost more job time
# than they saved. Worth trying again with another compiler or smaller headers.
option(ORDELO_TEST_PCH "Compile the tests with precompiled headers shared by each kind of test" OFF)

set(ORDELO_TEST_PCH_HEADERS
  <QTest> <QSignalSpy> <QObject> <QString> <QStringList> <QList> <QHash> <QJsonObject> <QJsonArray>
  <QJsonValue> <QJsonDocument> <QDateTime> <QPointer> <QTemporaryDir> <QDir> <QFile>)
set(ORDELO_TEST_PCH_CORE_HEADERS <QCoroTask> <QCoroTimer> <QCoroSignal>)
set(ORDELO_TEST_PCH_GUI_HEADERS <QWidget> <QPushButton> <QLabel> <QLineEdit>)
set(ORDELO_TEST_PCH_STANDIN_HEADERS <QSqlDatabase> <QSqlQuery> <QHostAddress> <QUrl>)

# The libraries of `libs` that decide a test's definitions, in a fixed order, in `out`.
function(_ordelo_test_pch_kind libs out)
  set(kind)
  foreach(lib ordelo_gui ordelo_core ordelo_host standin_lib Qt6::Pdf)
    if(lib IN_LIST libs)
      list(APPEND kind ${lib})
    endif()
  endforeach()
  # The screens carry the core's definitions.
  if(ordelo_gui IN_LIST kind)
    list(REMOVE_ITEM kind ordelo_core)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# The donor target for the kind of `libs` (made on first use), in `out`.
function(_ordelo_test_pch_donor libs out)
  _ordelo_test_pch_kind("${libs}" kind)
  if(kind)
    string(JOIN "_" donor test_pch ${kind})
  else()
    set(donor test_pch_plain)
  endif()
  string(REGEX REPLACE "[^A-Za-z0-9_]" "_" donor ${donor})
  if(NOT TARGET ${donor})
    set(source ${CMAKE_BINARY_DIR}/tests/${donor}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// Compiles the tests' precompiled header of one kind.\n")
    endif()
    add_library(${donor} OBJECT ${source})
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    if(NOT ORDELO_TEST_DEBUG_INFO)
      target_compile_options(${donor} PRIVATE -g0)
    endif()
    # What the test support library carries, without linking it: the support library itself
    # compiles with the plain kind's header.
    target_link_libraries(${donor} PRIVATE ordelo_flags Qt6::Core Qt6::Network Qt6::WebSockets Qt6::Test ${kind})
    set(headers ${ORDELO_TEST_PCH_HEADERS})
    if(ordelo_core IN_LIST kind OR ordelo_gui IN_LIST kind)
      list(APPEND headers ${ORDELO_TEST_PCH_CORE_HEADERS})
    endif()
    if(ordelo_gui IN_LIST kind OR ordelo_host IN_LIST kind)
      list(APPEND headers ${ORDELO_TEST_PCH_GUI_HEADERS})
    endif()
    if(standin_lib IN_LIST kind)
      list(APPEND headers ${ORDELO_TEST_PCH_STANDIN_HEADERS})
    endif()
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

# Compiles `target` with the precompiled header of the tests that link `libs`.
function(ordelo_test_pch target libs)
  if(ORDELO_TEST_PCH)
    _ordelo_test_pch_donor("${libs}" donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
    # Most tests include their moc output themselves, which leaves the generated moc source
    # empty: loading the header would be its whole compile.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
