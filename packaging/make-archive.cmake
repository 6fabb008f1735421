# Run by cpack's External generator on the staged, stripped installation: lays it out as the
# portable archive Norvane-<version>-linux-<processor>.tar.gz, with install.sh and INSTALL at its top.

set (staged "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set (name "${CPACK_NORVANE_ARCHIVE_NAME}")
set (work "${CPACK_TOPLEVEL_DIRECTORY}/archive")
set (top "${work}/${name}")

if (NOT EXISTS "${staged}/bin/norvane-render")
    message (FATAL_ERROR "no staged installation in ${staged}")
endif()

file (REMOVE_RECURSE "${work}")
file (MAKE_DIRECTORY "${top}/bin" "${top}/share")

file (COPY "${staged}/lib/lv2/Norvane.lv2" "${staged}/lib/vst3/Norvane.vst3" DESTINATION "${top}")
file (COPY "${staged}/bin/norvane" "${staged}/bin/norvane-render" DESTINATION "${top}/bin")
file (COPY "${staged}/share/man" "${staged}/share/applications" "${staged}/share/icons" DESTINATION "${top}/share")
file (COPY "${staged}/share/doc/norvane/copyright" "${CPACK_NORVANE_SOURCE_DIR}/docs/manual.md" DESTINATION "${top}")

set (NORVANE_VERSION "${CPACK_PACKAGE_VERSION}")
set (NORVANE_PROCESSOR "${CPACK_NORVANE_PROCESSOR_NAME}")
configure_file ("${CPACK_NORVANE_PACKAGING_DIR}/install.sh.in" "${top}/install.sh" @ONLY
                FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file ("${CPACK_NORVANE_PACKAGING_DIR}/INSTALL" "${top}/INSTALL" @ONLY)

# Owned by root, sorted and compressed without a time stamp, so that the listing does not depend
# on who built it or where.
set (archive "${CPACK_TOPLEVEL_DIRECTORY}/${name}.tar.gz")
execute_process (COMMAND tar --create --file "${archive}" --use-compress-program "gzip -9n"
                             --owner=0 --group=0 --numeric-owner --sort=name --directory "${work}" "${name}"
                 COMMAND_ERROR_IS_FATAL ANY)

set (CPACK_EXTERNAL_BUILT_PACKAGES "${archive}")
