#include "EditorZoom.h"

#include "PresetManager.h"

#include <cmath>

namespace EditorZoom
{
namespace
{
const juce::String zoomKey { "editorZoom" };

juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 0; // written at once: several instances share the file
    return options;
}
} // namespace

float limited (float zoom)
{
    if (! std::isfinite (zoom))
        return standard;

    return juce::jlimit (smallest, largest, zoom);
}

// In steps of 1/64, which scale the layout without rounding error: a window never gains a
// pixel from a zoom a hair above the size it was dragged to.
float forWindowSize (juce::Point<float> windowSize, float hostScale)
{
    constexpr float steps = 64.0f;
    const auto ratio = juce::jmax (windowSize.x / (float) designWidth, windowSize.y / (float) designHeight);
    return limited (std::round (ratio / hostScale * steps) / steps);
}

juce::String displayText (float zoom)
{
    return juce::String (juce::roundToInt (zoom * 100.0f)) + " %";
}

juce::File userSettingsFile()
{
    return PresetManager::getPresetDirectory().getParentDirectory().getChildFile ("Settings.xml");
}

float remembered()
{
    juce::PropertiesFile settings (userSettingsFile(), settingsFileOptions());
    return limited ((float) settings.getDoubleValue (zoomKey, standard));
}

void remember (float zoom)
{
    userSettingsFile().getParentDirectory().createDirectory();
    juce::PropertiesFile settings (userSettingsFile(), settingsFileOptions());
    settings.setValue (zoomKey, limited (zoom));
}
} // namespace EditorZoom
