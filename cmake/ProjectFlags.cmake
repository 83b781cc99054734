# House flags shared by every target: the language standard, warnings, Qt defines and the sanitizer switch.
add_library(movira_flags INTERFACE)
target_compile_features(movira_flags INTERFACE cxx_std_20)
target_compile_options(movira_flags INTERFACE
    -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor
    # Source locations in the log are relative to the repository root.
    "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
target_compile_definitions(movira_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS QT_NO_FOREACH QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)
if(MOVIRA_WERROR)
    target_compile_options(movira_flags INTERFACE -Werror)
endif()
if(MOVIRA_SANITIZE)
    target_compile_options(movira_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(movira_flags INTERFACE -fsanitize=address,undefined)
endif()

if(MOVIRA_TSAN)
    # ThreadSanitizer cannot share a process with ASan, and the fuzz targets carry ASan.
    if(MOVIRA_SANITIZE OR MOVIRA_FUZZ)
        message(FATAL_ERROR "MOVIRA_TSAN excludes MOVIRA_SANITIZE and MOVIRA_FUZZ: use a build folder of its own")
    endif()
    target_compile_options(movira_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(movira_flags INTERFACE -fsanitize=thread)
endif()

if(MOVIRA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "MOVIRA_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
    endif()
    target_compile_options(movira_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(movira_flags INTERFACE -fsanitize=address,undefined)
endif()

# A layer library: static when it has sources, an empty interface library until then.
function(movira_add_layer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    set(compiled ${ARG_SOURCES})
    list(FILTER compiled INCLUDE REGEX "\\.(c|cpp|qrc)$")
    if(compiled)
        add_library(${name} STATIC ${ARG_SOURCES})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC movira_flags ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE movira_flags ${ARG_PUBLIC_LIBS})
    endif()
endfunction()
