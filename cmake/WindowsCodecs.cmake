# Debian's JUCE takes zlib, PNG, JPEG, FLAC, Ogg and Vorbis from the system instead of its own
# copies. For Windows they are static libraries built from Debian's sources
# (scripts/cross-build.sh windows), found through the toolchain's search root.

# A static library links before those it uses.
set (NORVANE_WINDOWS_CODEC_LIBRARIES FLAC vorbisenc vorbisfile vorbis ogg png16 jpeg z)
foreach (library IN LISTS NORVANE_WINDOWS_CODEC_LIBRARIES)
    find_library (NORVANE_CODEC_${library} NAMES ${library} REQUIRED)
endforeach()
find_path (NORVANE_CODEC_HEADERS FLAC/all.h REQUIRED)
# Debian's JUCE links zlib by name (-lz), which the linker looks for along the search path.
get_filename_component (NORVANE_CODEC_LIBRARY_DIR "${NORVANE_CODEC_z}" DIRECTORY)

# A target that compiles the framework's modules: the codecs' headers, the static libraries,
# and the static FLAC's declarations rather than its DLL's.
function (norvane_link_windows_codecs target)
    target_include_directories (${target} SYSTEM PRIVATE "${NORVANE_CODEC_HEADERS}")
    target_link_directories (${target} PUBLIC "${NORVANE_CODEC_LIBRARY_DIR}")
    foreach (library IN LISTS NORVANE_WINDOWS_CODEC_LIBRARIES)
        target_link_libraries (${target} PRIVATE "${NORVANE_CODEC_${library}}")
    endforeach()
    target_compile_definitions (${target} PRIVATE FLAC__NO_DLL)
endfunction()

norvane_link_windows_codecs (Norvane)
# expat's static library, not its DLL's declarations.
target_compile_definitions (Norvane PRIVATE XML_STATIC)
