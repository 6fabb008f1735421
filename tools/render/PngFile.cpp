/*
 * Checks the paths of pictures and writes images as PNG files. checkPngTarget only reads the name
 * and probes the folder, so a bad path is reported before any costly work. writePng encodes into a
 * temporary file beside the target and swaps it in only after a complete, error-free write. If
 * anything fails, the target is left untouched.
 */
#include "PngFile.h"

juce::Result checkPngName (const juce::File& png)
{
    if (! png.hasFileExtension ("png"))
        return juce::Result::fail ("pictures are written as PNG: use a .png name, not " + png.getFileName());

    return juce::Result::ok();
}

juce::Result checkPngTarget (const juce::File& png)
{
    if (auto result = checkPngName (png); result.failed())
        return result;

    const auto folder = png.getParentDirectory();
    if (! folder.isDirectory())
        return juce::Result::fail ("cannot write to " + folder.getFullPathName() + ": no such folder");

    // Asked of the file system itself: permissions alone do not tell for every user and mount.
    juce::TemporaryFile probe (png);
    // The probe sits beside the target and is deleted when it goes out of scope.
    if (probe.getFile().create().failed())
        return juce::Result::fail ("cannot write to " + folder.getFullPathName());

    return juce::Result::ok();
}

juce::Result writePng (const juce::Image& image, const juce::File& png)
{
    if (auto result = checkPngName (png); result.failed())
        return result;

    juce::TemporaryFile temporary (png);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return juce::Result::fail ("cannot write to " + png.getParentDirectory().getFullPathName());

        juce::PNGImageFormat format;
        const auto written = format.writeImageToStream (image, *stream);
        // Flushed before the status is read, so that a failed write to disk shows in getStatus.
        stream->flush();
        if (! written || stream->getStatus().failed())
            return juce::Result::fail ("writing " + png.getFileName() + " failed");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + png.getFullPathName());

    return juce::Result::ok();
}
