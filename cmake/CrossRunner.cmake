# A cross build's programs run on this machine through the emulator its toolchain file names
# (qemu-user, Wine). <name>-here starts a built program that way, for the cross-build script and
# for tests that start the renderer as a child process.
function (norvane_runner_script target name)
    if (CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
        list (JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
        file (GENERATE OUTPUT "${PROJECT_BINARY_DIR}/${name}-here"
              CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:${target}>\" \"$@\"\n"
              FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endfunction()

norvane_runner_script (norvane-render norvane-render)
if (CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    set (NORVANE_RENDER_HERE "${PROJECT_BINARY_DIR}/norvane-render-here")
endif()
