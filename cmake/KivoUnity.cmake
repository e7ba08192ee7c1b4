# Unity builds: the sources of a folder are compiled as one translation unit,
# so the Qt headers and the templates they instantiate are compiled once per
# folder instead of once per file (several times less compile time). A
# folder with fewer than four sources joins its parent folder's unit.
#
# File-local names (anonymous namespace, static, namespace-scope constants,
# namespace aliases) must not clash within a unit: a clash breaks the build,
# or worse, lets a call in one file pick another file's overload.
# scripts/check_unity.sh (the `unity` test) names every clash; a file whose
# names clash is listed in the SKIP of its kivo_unity() or
# kivo_test_programs() call and compiled on its own.
option(KIVO_UNITY_BUILD "Compile each folder's sources as one translation unit" ON)
set(KIVO_TEST_UNITY_SIZE 8 CACHE STRING "Most test files compiled in one unity unit")

# Sets <out> to the unity group of each of the sources, in order: a
# C identifier naming the source's folder, or the folder's parent when the
# folder holds fewer than four of the sources.
function(kivo_unity_groups out)
  foreach(src ${ARGN})
    get_filename_component(dir ${src} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${dir}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR count_${key} "${count_${key}} + 1")
  endforeach()
  set(groups "")
  foreach(src ${ARGN})
    get_filename_component(dir ${src} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${dir}" key)
    if(count_${key} LESS 4)
      get_filename_component(dir ${dir} DIRECTORY)
    endif()
    file(RELATIVE_PATH group ${PROJECT_SOURCE_DIR} ${dir})
    string(MAKE_C_IDENTIFIER "${group}" group)
    list(APPEND groups ${group})
  endforeach()
  set(${out} ${groups} PARENT_SCOPE)
endfunction()

# GCC takes every file a unity unit includes for a header, and warns when a
# type there (a coroutine's frame, say) holds one from an anonymous
# namespace; in a source file that is fine.
function(kivo_unity_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Compiles a library's sources folder by folder, except the SKIP files.
function(kivo_unity target)
  cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
  if(NOT KIVO_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(FILTER sources INCLUDE REGEX "^${PROJECT_SOURCE_DIR}/")
  list(FILTER sources EXCLUDE REGEX "^${PROJECT_BINARY_DIR}/")
  kivo_unity_groups(groups ${sources})
  foreach(src group IN ZIP_LISTS sources groups)
    set_property(SOURCE ${src} PROPERTY UNITY_GROUP ${group})
  endforeach()
  foreach(src ${ARG_SKIP})
    set_property(SOURCE ${src} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  kivo_unity_warnings(${target})
endfunction()

# Sets <out> to a key per Q_DECLARE_METATYPE in <file>.
function(kivo_metatype_keys out file)
  file(STRINGS ${file} decls REGEX "^[ \t]*Q_DECLARE_METATYPE[ \t]*\\(")
  set(keys "")
  foreach(decl IN LISTS decls)
    string(REGEX REPLACE "[ \t]" "" decl "${decl}")
    string(MAKE_C_IDENTIFIER "${decl}" key)
    list(APPEND keys ${key})
  endforeach()
  set(${out} ${keys} PARENT_SCOPE)
endfunction()

# One test program per test file, named by <names> (parallel to <sources>),
# each linking <support>, whose precompiled header it reuses. A test file
# includes its own moc output (test_<name>.moc), made by moc from the file
# alone. In the unity build the test files of a folder are compiled together,
# in units of up to KIVO_TEST_UNITY_SIZE files, with each file's main renamed
# after its program; each program is then its unit's object and a two-line
# main that calls its own.
function(kivo_test_programs)
  cmake_parse_arguments(ARG "" "SUPPORT" "SOURCES;NAMES;SKIP" ${ARGN})
  set(units "")
  if(KIVO_UNITY_BUILD)
    set(grouped ${ARG_SOURCES})
    if(ARG_SKIP)
      list(REMOVE_ITEM grouped ${ARG_SKIP})
    endif()
    kivo_unity_groups(groups ${grouped})
    foreach(src group IN ZIP_LISTS grouped groups)
      list(APPEND members_${group} ${src})
      list(APPEND units ${group})
    endforeach()
    list(REMOVE_DUPLICATES units)
  endif()

  foreach(src target IN ZIP_LISTS ARG_SOURCES ARG_NAMES)
    get_filename_component(base ${src} NAME_WE)
    set(moc_dir_${target} ${CMAKE_CURRENT_BINARY_DIR}/moc/${target})
    set(moc_${target} ${moc_dir_${target}}/${base}.moc)
    add_custom_command(OUTPUT ${moc_${target}}
      COMMAND Qt6::moc -o ${moc_${target}} ${src}
      DEPENDS ${src} Qt6::moc
      COMMENT "moc ${base}.cpp" VERBATIM)
    set_source_files_properties(${moc_${target}} PROPERTIES HEADER_FILE_ONLY ON)
    set(source_${target} ${src})
    set(alone_${target} ON)
  endforeach()

  foreach(group ${units})
    # Files go into the group's first unit with room where none of their
    # metatypes is declared yet: a type's Q_DECLARE_METATYPE may stand once
    # per unit. A file's own declarations clash with any in the unit; those
    # of the shared test headers it includes (once per unit) only with
    # another file's own.
    set(chunks 0)
    foreach(src ${members_${group}})
      kivo_metatype_keys(own ${src})
      set(shared "")
      file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" header "${line}")
        if(EXISTS ${PROJECT_SOURCE_DIR}/tests/${header})
          kivo_metatype_keys(keys ${PROJECT_SOURCE_DIR}/tests/${header})
          list(APPEND shared ${keys})
        endif()
      endforeach()
      set(placed OFF)
      set(at 0)
      while(at LESS chunks AND NOT placed)
        list(LENGTH chunk_${at} size)
        set(fits ON)
        if(NOT size LESS KIVO_TEST_UNITY_SIZE)
          set(fits OFF)
        endif()
        foreach(key ${own})
          if(key IN_LIST own_${at} OR key IN_LIST shared_${at})
            set(fits OFF)
          endif()
        endforeach()
        foreach(key ${shared})
          if(key IN_LIST own_${at})
            set(fits OFF)
          endif()
        endforeach()
        if(fits)
          list(APPEND chunk_${at} ${src})
          list(APPEND own_${at} ${own})
          list(APPEND shared_${at} ${shared})
          set(placed ON)
        endif()
        math(EXPR at "${at} + 1")
      endwhile()
      if(NOT placed)
        set(chunk_${chunks} ${src})
        set(own_${chunks} ${own})
        set(shared_${chunks} ${shared})
        math(EXPR chunks "${chunks} + 1")
      endif()
    endforeach()

    set(at 0)
    while(at LESS chunks)
      set(chunk ${chunk_${at}})
      unset(chunk_${at})
      unset(own_${at})
      unset(shared_${at})
      math(EXPR at "${at} + 1")
      list(LENGTH chunk left)
      if(left LESS 2)
        continue()
      endif()
      set(index ${at})
      # Named by folder and place, so that a new test file renames no
      # other folder's unit.
      set(unit kivo_test_unit_${group}_${index})
      set(file ${CMAKE_CURRENT_BINARY_DIR}/Unity/unity_${group}_${index}.cxx)
      set(content "/* generated: the test files of ${group}, each main renamed */\n")
      set(mocs "")
      set(dirs "")
      foreach(src ${chunk})
        list(FIND ARG_SOURCES ${src} pos)
        list(GET ARG_NAMES ${pos} target)
        string(APPEND content "\n#define main kivo_test_main_${target}\n#include \"${src}\"\n#undef main\n")
        list(APPEND mocs ${moc_${target}})
        list(APPEND dirs ${moc_dir_${target}})
        set(alone_${target} OFF)
        set(unit_${target} ${unit})
      endforeach()
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
      add_library(${unit} OBJECT ${file} ${mocs})
      set_target_properties(${unit} PROPERTIES AUTOMOC OFF)
      target_include_directories(${unit} PRIVATE ${dirs})
      target_link_libraries(${unit} PUBLIC ${ARG_SUPPORT})
      target_compile_options(${unit} PRIVATE ${KIVO_WARNINGS})
      kivo_unity_warnings(${unit})
      if(NOT KIVO_NO_PCH)
        target_precompile_headers(${unit} REUSE_FROM ${ARG_SUPPORT})
      endif()
    endwhile()
  endforeach()

  foreach(target ${ARG_NAMES})
    if(alone_${target})
      add_executable(${target} ${source_${target}} ${moc_${target}})
      target_include_directories(${target} PRIVATE ${moc_dir_${target}})
      target_compile_options(${target} PRIVATE ${KIVO_WARNINGS})
      if(NOT KIVO_NO_PCH)
        target_precompile_headers(${target} REUSE_FROM ${ARG_SUPPORT})
      endif()
    else()
      set(stub ${CMAKE_CURRENT_BINARY_DIR}/main/${target}.cpp)
      file(CONFIGURE OUTPUT ${stub} CONTENT
        "int kivo_test_main_${target}(int argc, char *argv[]);\n\nint main(int argc, char *argv[]) { return kivo_test_main_${target}(argc, argv); }\n"
        @ONLY)
      add_executable(${target} ${stub})
      target_link_libraries(${target} PRIVATE ${unit_${target}})
    endif()
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${target} PRIVATE ${ARG_SUPPORT})
  endforeach()
endfunction()
