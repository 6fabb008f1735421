# Installation into the folders Linux hosts scan, and the two release artefacts built from it by
# `cmake --build build --target package` (scripts/package.sh):
#
#   norvane_<version>_amd64.deb             the Debian package (CPack's DEB generator)
#   Norvane-<version>-linux-x86_64.tar.gz   a portable archive with install.sh (packaging/make-archive.cmake)
#
# A cross build for arm64 (scripts/cross-build.sh arm64) makes the archive for its processor:
# Norvane-<version>-linux-aarch64.tar.gz.
#
# Both are made from the same staged installation, stripped. The version is the project's.

if (APPLE OR WIN32 OR NOT TARGET Norvane_VST3 OR NOT TARGET Norvane_LV2 OR NOT TARGET Norvane_Standalone)
    return()
endif()

include (GNUInstallDirs)

set (NORVANE_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set (NORVANE_PACKAGING_BUILD_DIR "${PROJECT_BINARY_DIR}/packaging")

# Hosts look in <prefix>/lib/lv2 and <prefix>/lib/vst3, never in a multiarch folder. A VST3
# bundle names the processor's folder as the VST3 SDK does: x86_64-linux, aarch64-linux.
set (NORVANE_LINUX_PROCESSOR "${CMAKE_SYSTEM_PROCESSOR}")
set (NORVANE_LV2_DESTINATION lib/lv2)
set (NORVANE_VST3_DESTINATION lib/vst3)

# Directories the installation creates are world-readable whatever the builder's umask.
set (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Plug-in objects are loaded, never run: not executable, as Debian wants shared objects.
set (NORVANE_SHARED_OBJECT_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The bundles: the shared objects as targets (so that --strip and CPack strip them), the rest of
# each bundle (Turtle files, resources a later JUCE may add) as it was built.
install (TARGETS Norvane_LV2
         LIBRARY DESTINATION "${NORVANE_LV2_DESTINATION}/Norvane.lv2"
         PERMISSIONS ${NORVANE_SHARED_OBJECT_PERMISSIONS})
install (DIRECTORY "$<TARGET_FILE_DIR:Norvane_LV2>/"
         DESTINATION "${NORVANE_LV2_DESTINATION}/Norvane.lv2"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         PATTERN "*.so" EXCLUDE)

install (TARGETS Norvane_VST3
         LIBRARY DESTINATION "${NORVANE_VST3_DESTINATION}/Norvane.vst3/Contents/${NORVANE_LINUX_PROCESSOR}-linux"
         PERMISSIONS ${NORVANE_SHARED_OBJECT_PERMISSIONS})
install (DIRECTORY "$<TARGET_FILE_DIR:Norvane_VST3>/../../"
         DESTINATION "${NORVANE_VST3_DESTINATION}/Norvane.vst3"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         PATTERN "*.so" EXCLUDE)

# The Standalone is installed as `norvane`: lower case, as commands are. install(TARGETS) cannot
# rename, so it is copied as a program and stripped here when the installation strips.
install (PROGRAMS "$<TARGET_FILE:Norvane_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME norvane)
install (CODE "
    if (CMAKE_INSTALL_DO_STRIP)
        execute_process (COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/norvane\"
                         COMMAND_ERROR_IS_FATAL ANY)
    endif()")

install (TARGETS norvane-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The man pages carry the project's version.
foreach (page IN ITEMS norvane-render.1 norvane.1)
    configure_file ("${NORVANE_PACKAGING_DIR}/${page}.in" "${NORVANE_PACKAGING_BUILD_DIR}/${page}" @ONLY)
endforeach()

# Man pages and documents are compressed the way Debian installs them (gzip -9, no name or time
# stamp, so the same source gives the same bytes).
set (NORVANE_COMPRESSED_FILES
    "${NORVANE_PACKAGING_BUILD_DIR}/norvane-render.1"
    "${NORVANE_PACKAGING_BUILD_DIR}/norvane.1"
    "${NORVANE_PACKAGING_DIR}/changelog"
    "${PROJECT_SOURCE_DIR}/README.md"
    "${PROJECT_SOURCE_DIR}/docs/manual.md")

set (norvane_compressed_outputs "")
foreach (source IN LISTS NORVANE_COMPRESSED_FILES)
    get_filename_component (name "${source}" NAME)
    set (output "${NORVANE_PACKAGING_BUILD_DIR}/${name}.gz")
    add_custom_command (OUTPUT "${output}"
                        COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${source}" "${output}"
                        DEPENDS "${source}"
                        VERBATIM)
    list (APPEND norvane_compressed_outputs "${output}")
endforeach()
add_custom_target (NorvanePackagingFiles ALL DEPENDS ${norvane_compressed_outputs})

install (FILES "${NORVANE_PACKAGING_BUILD_DIR}/norvane-render.1.gz" "${NORVANE_PACKAGING_BUILD_DIR}/norvane.1.gz"
         DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install (FILES "${NORVANE_PACKAGING_DIR}/norvane.desktop" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
install (FILES "${NORVANE_PACKAGING_DIR}/norvane.svg" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps")
install (FILES "${NORVANE_PACKAGING_DIR}/copyright"
               "${NORVANE_PACKAGING_BUILD_DIR}/changelog.gz"
               "${NORVANE_PACKAGING_BUILD_DIR}/README.md.gz"
               "${NORVANE_PACKAGING_BUILD_DIR}/manual.md.gz"
         DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/norvane")

# The package and the archive.
set (CPACK_GENERATOR DEB External)
set (CPACK_PACKAGE_NAME norvane)
set (CPACK_PACKAGE_VENDOR QuorinAudio)
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_CONTACT "QuorinAudio <support@quorinaudio.com>")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "warmth effect plug-in (LV2, VST3 and standalone)")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set (CPACK_STRIP_FILES ON)
set (CPACK_THREADS 0)

set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorinaudio.com")
set (CPACK_DEBIAN_COMPRESSION_TYPE xz)
set (CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Depends is what dpkg-shlibdeps finds the shipped objects linked against.
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary above this as the synopsis line.
set (CPACK_DEBIAN_PACKAGE_DESCRIPTION "Norvane adds warmth to a mono or stereo signal through a fixed chain of
five tone stages: a transient softener, a warmth compressor with
saturation, a spectral tilt with presence, a three-band cohesion glue and
a mid/side stereo focus. Input and output gain, a latency-compensated
dry/wet mix, optional 2x and 4x oversampling and automatic gain matching
complete it; sixteen factory presets are included.
.
This package holds the LV2 and VST3 plug-ins, which every LV2 and VST3
host on the system finds, the standalone program (norvane) and
norvane-render, which renders audio files through the effect without a
host.")

set (CPACK_EXTERNAL_ENABLE_STAGING ON)
set (CPACK_EXTERNAL_PACKAGE_SCRIPT "${NORVANE_PACKAGING_DIR}/make-archive.cmake")
set (CPACK_NORVANE_PACKAGING_DIR "${NORVANE_PACKAGING_DIR}")
set (CPACK_NORVANE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set (CPACK_NORVANE_ARCHIVE_NAME "Norvane-${PROJECT_VERSION}-linux-${NORVANE_LINUX_PROCESSOR}")
# As users name their processor in INSTALL.
if (NORVANE_LINUX_PROCESSOR STREQUAL "aarch64")
    set (CPACK_NORVANE_PROCESSOR_NAME arm64)
else()
    set (CPACK_NORVANE_PROCESSOR_NAME x86-64)
endif()
# cpack reads the built Standalone (for the libraries it opens at run time) from here.
file (GENERATE OUTPUT "${NORVANE_PACKAGING_BUILD_DIR}/built-files.cmake"
      CONTENT "set (NORVANE_BUILT_STANDALONE \"$<TARGET_FILE:Norvane_Standalone>\")\n")
set (CPACK_NORVANE_BUILT_FILES "${NORVANE_PACKAGING_BUILD_DIR}/built-files.cmake")

# Read by cpack for each generator: the changelog must name the version being packaged, and the
# run-time needs dpkg-shlibdeps cannot see become recommendations.
set (CPACK_PROJECT_CONFIG_FILE "${NORVANE_PACKAGING_DIR}/cpack-project.cmake")

include (CPack)
