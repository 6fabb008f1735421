# JUCE 7.0.5's VST3 wrapper copies each bus's channel mapping by value on every processed block
# (juce_VST3Common.h: `const auto mapping = map[busIndex];`), so the shipped VST3 allocates and
# frees on the audio thread in every host. Later JUCE versions take a reference there. For that
# one version, the VST3 target compiles a copy of the header with the reference instead; the
# wrapper includes it by module path, so the copy, found first, stands in for the original.
function (norvane_patch_vst3_common target juce_modules_dir juce_version)
    if (NOT juce_version VERSION_EQUAL 7.0.5)
        return()
    endif()

    set (original "${juce_modules_dir}/juce_audio_processors/format_types/juce_VST3Common.h")
    set (patched_root "${CMAKE_BINARY_DIR}/juce-patches")
    set (patched "${patched_root}/juce_audio_processors/format_types/juce_VST3Common.h")

    file (READ "${original}" text)
    set (by_value "const auto mapping = map[busIndex];")
    string (FIND "${text}" "${by_value}" found)

    if (found EQUAL -1)
        message (FATAL_ERROR "juce_VST3Common.h no longer holds the line the patch replaces; check the patch against this JUCE")
    endif()

    string (REPLACE "${by_value}" "const auto& mapping = map[busIndex];" text "${text}")
    file (WRITE "${patched}.new" "${text}")
    file (COPY_FILE "${patched}.new" "${patched}" ONLY_IF_DIFFERENT)
    target_include_directories (${target} BEFORE PRIVATE "${patched_root}")
    message (STATUS "VST3 wrapper: channel mappings taken by reference (patched juce_VST3Common.h for JUCE ${juce_version})")
endfunction()
