# JUCE's LV2 wrapper leaves activate() and deactivate() empty, so an instance keeps what it
# processed before: LV2 hosts activate a plug-in to start it from rest (Ardour runs a fresh
# instance once to read its latency, then restores the session's state into it and activates
# it), and the restored settings would otherwise be glided to from the defaults. LV2 calls both
# functions outside the audio thread, never during run(), so activation may prepare the
# processor again, as a VST3 host's activation does through JUCE's VST3 wrapper.
#
# The LV2 target compiles a copy of the wrapper whose activate() prepares the processor and
# whose deactivate() releases it; the module's own wrapper source is left out of every target
# of this folder (in the other formats' targets it compiles to nothing). A JUCE whose wrapper
# no longer has the empty functions is left as it is.
function (norvane_patch_lv2_activation target juce_modules_dir)
    set (client_dir "${juce_modules_dir}/juce_audio_plugin_client")
    set (wrapper "${client_dir}/juce_audio_plugin_client_LV2.cpp")
    set (client "${client_dir}/LV2/juce_LV2_Client.cpp")

    file (READ "${client}" text)
    set (empty_activate "    void activate() {}\n")
    set (empty_deactivate "    void deactivate() {}\n")
    string (FIND "${text}" "${empty_activate}" activate_found)
    string (FIND "${text}" "${empty_deactivate}" deactivate_found)

    if (activate_found EQUAL -1 AND deactivate_found EQUAL -1)
        message (STATUS "LV2 wrapper: activation left as this JUCE has it (no empty activate/deactivate)")
        return()
    endif()

    if (activate_found EQUAL -1 OR deactivate_found EQUAL -1)
        message (FATAL_ERROR "juce_LV2_Client.cpp holds only one of the empty activate()/deactivate(); check the patch against this JUCE")
    endif()

    string (REPLACE "${empty_activate}"
            "    void activate() { prepare (processor->getSampleRate(), processor->getBlockSize()); }\n"
            text "${text}")
    string (REPLACE "${empty_deactivate}"
            "    void deactivate() { processor->releaseResources(); }\n"
            text "${text}")

    set (patched_dir "${CMAKE_BINARY_DIR}/juce-patches/juce_audio_plugin_client")
    file (WRITE "${patched_dir}/LV2/juce_LV2_Client.cpp.new" "${text}")
    file (COPY_FILE "${patched_dir}/LV2/juce_LV2_Client.cpp.new" "${patched_dir}/LV2/juce_LV2_Client.cpp" ONLY_IF_DIFFERENT)
    # The wrapper includes the client by a path relative to itself: its copy finds the patched one.
    file (COPY_FILE "${wrapper}" "${patched_dir}/juce_audio_plugin_client_LV2.cpp" ONLY_IF_DIFFERENT)

    set_source_files_properties ("${wrapper}" PROPERTIES HEADER_FILE_ONLY ON)
    target_sources (${target} PRIVATE "${patched_dir}/juce_audio_plugin_client_LV2.cpp")
    message (STATUS "LV2 wrapper: activation prepares the processor afresh (patched juce_LV2_Client.cpp)")
endfunction()
