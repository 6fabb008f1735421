# Debian's JUCE takes zlib, PNG, JPEG, FLAC, Ogg and Vorbis from the system instead of its own
# copies. For Windows they are static libraries built from Debian's sources
# (scripts/cross-build.sh windows), found through the toolchain's search root.

# A static library links before those it uses. zlib's own build names its static library
# zlibstatic on Windows.
set (NORVANE_WINDOWS_CODEC_LIBRARIES FLAC vorbisenc vorbisfile vorbis ogg png16 jpeg zlibstatic)
foreach (library IN LISTS NORVANE_WINDOWS_CODEC_LIBRARIES)
    find_library (NORVANE_CODEC_${library} NAMES ${library} REQUIRED)
    target_link_libraries (Norvane PRIVATE "${NORVANE_CODEC_${library}}")
endforeach()

find_path (NORVANE_CODEC_HEADERS FLAC/all.h REQUIRED)
target_include_directories (Norvane SYSTEM PRIVATE "${NORVANE_CODEC_HEADERS}")

# The static FLAC and expat, not their DLL import declarations.
target_compile_definitions (Norvane PRIVATE FLAC__NO_DLL XML_STATIC)
