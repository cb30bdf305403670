# Shared build rules: every library is the .cpp files of its folder, so adding a file needs no
# edit here. Text inside the program is Windows-1252, so literals are compiled into that set.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(VORN_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=CP1252)
else()
    set(VORN_CHARSET_FLAGS "")
endif()
# Every build warns with the strict set; the CI build (VORN_STRICT) stops at any warning.
set(VORN_WARN_FLAGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND VORN_WARN_FLAGS -Wshadow=local)
endif()
list(APPEND VORN_WARN_FLAGS -Wold-style-cast -Wnon-virtual-dtor -Wconversion)
option(VORN_STRICT "Every warning stops the build" OFF)
if(VORN_STRICT)
    list(APPEND VORN_WARN_FLAGS -Werror)
endif()
# The engines read outside bytes: they also warn on every change of sign (vorn_engine_flags).
set(VORN_ENGINE_WARN_FLAGS -Wsign-conversion)
function(vorn_engine_flags target)
    target_compile_options(${target} PRIVATE ${VORN_ENGINE_WARN_FLAGS})
endfunction()

# The sanitizer and fuzz builds check the parsers' assertions (VORN_ASSERT, platform/checked.h).
if(VORN_SANITIZE OR VORN_FUZZ)
    add_compile_definitions(VORN_CHECKED=1)
endif()

# A second build folder for the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer;
# every report ends the program, so a finding fails its test.
if(VORN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

function(vorn_apply_flags target)
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    target_compile_options(${target} PRIVATE ${VORN_WARN_FLAGS} ${VORN_CHARSET_FLAGS})
endfunction()

# vorn_library(NAME [RECURSE] [DEPS lib...] [EXCLUDE subdir...])
# A static library from the .cpp files of the current folder (with RECURSE, of its subfolders too,
# except the EXCLUDE ones and any ui/ folder, which only the Qt targets compile).
function(vorn_library name)
    cmake_parse_arguments(V "RECURSE" "" "DEPS;EXCLUDE" ${ARGN})
    if(V_RECURSE)
        file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    else()
        file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    list(FILTER _src EXCLUDE REGEX "/ui/")
    foreach(_ex IN LISTS V_EXCLUDE)
        list(FILTER _src EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${_ex}/")
    endforeach()
    if(_src)
        add_library(${name} STATIC ${_src})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${V_DEPS})
        vorn_apply_flags(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${V_DEPS})
    endif()
endfunction()

# vorn_tests(NAME DIR [LIBS lib...] [WAITS filter]): one GoogleTest program from tests/DIR/*.cpp,
# linked with the shared test support (tests/support), registered with CTest test by test.
# WAITS is a GoogleTest filter ("A.*:B.*") of its tests that mostly wait for the real program
# (under libfaketime, or killed and started again); they carry the CTest label "waits".
function(vorn_tests name dir)
    cmake_parse_arguments(V "" "WAITS" "LIBS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    if(NOT _src)
        return()
    endif()
    add_executable(${name} ${_src})
    target_link_libraries(${name} PRIVATE ${V_LIBS} vorn_test_support GTest::gtest GTest::gmock)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/main.cpp)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        VORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VORN_BINARY_DIR="${PROJECT_BINARY_DIR}")
    vorn_apply_flags(${name})
    set(_env "VORN_SOURCE_DIR=${PROJECT_SOURCE_DIR};VORN_BINARY_DIR=${PROJECT_BINARY_DIR}")
    if(V_WAITS)
        gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 TEST_FILTER "${V_WAITS}"
            TEST_LIST ${name}_WAITING PROPERTIES ENVIRONMENT "${_env}")
        gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 TEST_FILTER "-${V_WAITS}"
            PROPERTIES ENVIRONMENT "${_env}")
        # The label is set by a script of its own that CTest reads after the discovered tests:
        # gtest_discover_tests spreads a list value (the ENVIRONMENT above) over the properties
        # that follow it.
        set(_label "${CMAKE_CURRENT_BINARY_DIR}/${name}_waits_label.cmake")
        file(WRITE "${_label}" "if(${name}_WAITING)\n"
             "  set_tests_properties(\${${name}_WAITING} PROPERTIES LABELS waits)\n"
             "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_label}")
    else()
        gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "${_env}")
    endif()
endfunction()
