# A cross build's programs run on this machine through the emulator its toolchain file names
# (qemu-user, Wine). norvane-render-here starts the built renderer that way, for the cross-build
# script's null check and for tests that start the renderer as a child process.
if (CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    list (JOIN CMAKE_CROSSCOMPILING_EMULATOR " " norvane_emulator)
    set (NORVANE_RENDER_HERE "${PROJECT_BINARY_DIR}/norvane-render-here")
    file (GENERATE OUTPUT "${NORVANE_RENDER_HERE}"
          CONTENT "#!/bin/sh\nexec ${norvane_emulator} \"$<TARGET_FILE:norvane-render>\" \"$@\"\n"
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
