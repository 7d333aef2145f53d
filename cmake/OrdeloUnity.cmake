# Sources are compiled in batches: one compiler run reads the Qt headers (or the precompiled
# header) once for a batch of files instead of once per file, which is most of a clean build's
# time. A batch is one translation unit, so two files of a batch must not define one name in their
# unnamed namespaces. The names nearly every file gives itself (`kLog`, `kOwner`, `kContext`) are
# spelled as the file's own by the code around each file of a batch; a file that defines another
# name an earlier file of its target defines, or that sets a macro before its includes, is
# compiled on its own (`ordelo_unity_build` finds them when the build is configured).
# ORDELO_UNITY_BUILD=OFF builds every file on its own (a quicker rebuild while one file changes).
option(ORDELO_UNITY_BUILD "Compile the large libraries' sources in batches" ON)

set(ORDELO_UNITY_BEFORE [=[
#define ORDELO_UNIT_JOIN2(a, b) a##b
#define ORDELO_UNIT_JOIN(a, b) ORDELO_UNIT_JOIN2(a, b)
#define kLog ORDELO_UNIT_JOIN(kLog_, ORDELO_UNIT_ID)
#define kOwner ORDELO_UNIT_JOIN(kOwner_, ORDELO_UNIT_ID)
#define kContext ORDELO_UNIT_JOIN(kContext_, ORDELO_UNIT_ID)
]=])
set(ORDELO_UNITY_AFTER [=[
#undef kLog
#undef kOwner
#undef kContext
]=])

# The names that `file` defines at the top of its unnamed namespaces (constants, functions,
# types and aliases written at the start of a line, as the house format writes them), in `out`.
# Sets `out_alone` when the file defines a macro before its first include, and lists each alias
# declaration, spaces removed, in `out_aliases`: one alias declared alike in two files of a batch
# is a redeclaration C++ allows.
function(_ordelo_unnamed_names file out)
  file(STRINGS ${file} lines)
  set(names)
  set(aliases)
  set(inside FALSE)
  set(alone FALSE)
  set(seen_include FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include")
      set(seen_include TRUE)
    elseif(line MATCHES "^#define" AND NOT seen_include)
      set(alone TRUE)
    endif()
    if(line MATCHES "^namespace {")
      set(inside TRUE)
    elseif(inside AND line MATCHES "^} // namespace$")
      set(inside FALSE)
    elseif(inside)
      if(line MATCHES "^(struct|class|union|enum class|enum) ([A-Za-z_][A-Za-z0-9_]*)")
        list(APPEND names ${CMAKE_MATCH_2})
      elseif(line MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) =")
        list(APPEND names ${CMAKE_MATCH_1})
        string(REPLACE " " "" alias "${line}")
        list(APPEND aliases "${alias}")
      elseif(line MATCHES "^[A-Za-z_][^=({;]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *[=({;[]")
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  list(REMOVE_ITEM names kLog kOwner kContext)
  set(${out} ${names} PARENT_SCOPE)
  set(${out}_alone ${alone} PARENT_SCOPE)
  set(${out}_aliases ${aliases} PARENT_SCOPE)
endfunction()

# Builds `target`'s sources in batches of 16, each file's `kLog` spelled as its own.
function(ordelo_unity_build target)
  if(ORDELO_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE 16
      UNITY_BUILD_UNIQUE_ID ORDELO_UNIT_ID
      UNITY_BUILD_CODE_BEFORE_INCLUDE "${ORDELO_UNITY_BEFORE}"
      UNITY_BUILD_CODE_AFTER_INCLUDE "${ORDELO_UNITY_AFTER}")
    # In a batch every file is an included one, so GCC takes a coroutine frame or class that
    # holds a type of the file's unnamed namespace for one declared in a header and warns about
    # its linkage.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(taken)
    set(taken_aliases)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      _ordelo_unnamed_names(${source} names)
      set(clash FALSE)
      foreach(name IN LISTS names)
        if(name IN_LIST taken)
          set(clash TRUE)
          foreach(alias IN LISTS names_aliases)
            if(alias MATCHES "^using${name}=" AND alias IN_LIST taken_aliases)
              set(clash FALSE)
            endif()
          endforeach()
          if(clash)
            break()
          endif()
        endif()
      endforeach()
      if(clash OR names_alone)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      else()
        list(APPEND taken ${names})
        list(APPEND taken_aliases ${names_aliases})
      endif()
    endforeach()
  endif()
endfunction()

