# Read by cpack before each generator runs (CPACK_PROJECT_CONFIG_FILE).

# The changelog shipped in the package must begin with the version being packaged.
file (STRINGS "${CPACK_NORVANE_PACKAGING_DIR}/changelog" norvane_changelog_head LIMIT_COUNT 1)
if (NOT norvane_changelog_head MATCHES "^norvane \\(([^)]+)\\) ")
    message (FATAL_ERROR "packaging/changelog must begin with an entry \"norvane (<version>) ...\"")
endif()
if (NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
    message (FATAL_ERROR "packaging/changelog's newest entry is ${CMAKE_MATCH_1}, the project's version is "
                         "${CPACK_PACKAGE_VERSION}: add an entry for ${CPACK_PACKAGE_VERSION}")
endif()

# JUCE opens the X11 libraries with dlopen() when a window opens, so dpkg-shlibdeps, which reads
# only the linked libraries, cannot see them. The sonames the program names but does not link are
# looked up in the dpkg database of the build machine and recommended: a plug-in host always has
# them, the Standalone needs them for its window, the renderer never.
if (CPACK_GENERATOR STREQUAL "DEB")
    include ("${CPACK_NORVANE_BUILT_FILES}")

    file (STRINGS "${NORVANE_BUILT_STANDALONE}" named_libraries REGEX "^lib[A-Za-z0-9_+-]+\\.so\\.[0-9]+$")
    list (REMOVE_DUPLICATES named_libraries)

    execute_process (COMMAND readelf -d "${NORVANE_BUILT_STANDALONE}" OUTPUT_VARIABLE dynamic_section COMMAND_ERROR_IS_FATAL ANY)
    execute_process (COMMAND /sbin/ldconfig -p OUTPUT_VARIABLE library_cache COMMAND_ERROR_IS_FATAL ANY)

    set (recommended "")
    foreach (soname IN LISTS named_libraries)
        string (FIND "${dynamic_section}" "[${soname}]" linked)
        if (NOT linked EQUAL -1)
            continue()
        endif()

        if (NOT library_cache MATCHES "\t${soname} \\(libc6,x86-64\\) => ([^\n]+)")
            message (FATAL_ERROR "${soname}, which the Standalone opens at run time, is not installed on this machine")
        endif()

        # With /usr merged, the dpkg database names a library by the path its package ships,
        # under /lib or /usr/lib: ask for both, for the link and for the file it points to.
        set (library_link "${CMAKE_MATCH_1}")
        file (REAL_PATH "${library_link}" library_file)
        set (candidates "")
        foreach (path IN ITEMS "${library_link}" "${library_file}")
            string (REGEX REPLACE "^/usr/" "/" shorter "${path}")
            list (APPEND candidates "${path}" "${shorter}" "/usr${shorter}")
        endforeach()
        list (REMOVE_DUPLICATES candidates)

        set (owner "")
        foreach (path IN LISTS candidates)
            execute_process (COMMAND dpkg-query --search "${path}" OUTPUT_VARIABLE found RESULT_VARIABLE status ERROR_QUIET)
            if (status EQUAL 0 AND found MATCHES "^([a-z0-9.+-]+)[:,]")
                set (owner "${CMAKE_MATCH_1}")
                break()
            endif()
        endforeach()

        if (NOT owner)
            message (FATAL_ERROR "no Debian package holds ${library_link} (${soname})")
        endif()
        list (APPEND recommended "${owner}")
    endforeach()

    list (REMOVE_DUPLICATES recommended)
    list (SORT recommended)
    list (JOIN recommended ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
endif()
