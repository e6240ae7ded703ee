# Shared build settings. The plug-in's shared-code target (Q58Dravo, made by juce_add_plugin)
# compiles the JUCE modules once; the subsystem libraries are object libraries folded into it,
# compiled against the same JUCE headers and definitions.

set(Q58_PLUGIN_TARGET Q58Dravo)

# Definitions every binary of the project compiles JUCE with.
set(Q58_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Give an object library (or a test) the plug-in's JUCE headers and definitions without compiling
# the JUCE sources a second time.
function(q58_use_plugin_headers target)
    target_include_directories(${target} PRIVATE
        "${PROJECT_SOURCE_DIR}"
        $<TARGET_PROPERTY:${Q58_PLUGIN_TARGET},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:${Q58_PLUGIN_TARGET},COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE
        $<TARGET_PROPERTY:${Q58_PLUGIN_TARGET},COMPILE_OPTIONS>)
    target_compile_features(${target} PRIVATE cxx_std_20)
endfunction()

# The project's own warning set (JUCE's recommended warnings), applied to our code only.
function(q58_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
endfunction()

# An object library of one subsystem: every .cpp below its folder.
function(q58_add_subsystem target)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_library(${target} OBJECT ${sources})
    q58_use_plugin_headers(${target})
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:juce::juce_recommended_warning_flags,INTERFACE_COMPILE_OPTIONS>)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_sources(${Q58_PLUGIN_TARGET} PRIVATE $<TARGET_OBJECTS:${target}>)
    add_dependencies(${target} Q58DravoFonts)
endfunction()

# Sanitizer builds, with clang in a build folder of their own: Q58_SANITIZE=address,undefined or
# thread instruments every binary the build compiles, JUCE's modules included, and Q58_FUZZ adds
# the coverage the libFuzzer targets steer by. The code under test is the same in all of them.
set(Q58_SANITIZE "" CACHE STRING "Sanitizers for every binary of this build (address,undefined or thread); empty for none")
option(Q58_FUZZ "Build the libFuzzer targets (clang, together with Q58_SANITIZE=address,undefined)" OFF)

if(Q58_SANITIZE OR Q58_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "Q58_SANITIZE and Q58_FUZZ need clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()
endif()
if(Q58_SANITIZE)
    # Every report is fatal, so a test or a fuzz run that meets one fails.
    add_compile_options(-fsanitize=${Q58_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${Q58_SANITIZE})
    if(Q58_SANITIZE MATCHES "undefined")
        add_compile_options("-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/sanitizers/ubsan-ignorelist.txt")
    endif()
endif()
if(Q58_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A module built with a sanitizer gets its runtime from the host executable that loads it, so
# its sanitizer symbols stay unresolved at link time.
function(q58_allow_sanitizer_runtime_from_host target)
    if(Q58_SANITIZE OR Q58_FUZZ)
        target_link_options(${target} PRIVATE "-Wl,-z,undefs")
    endif()
endfunction()
