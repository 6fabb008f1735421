#include "EditorZoom.h"

#include "presets/PresetFolder.h"
#include "settings/UntrustedXml.h"

#include <cmath>

namespace EditorZoom
{
namespace
{
const juce::String zoomKey { "editorZoom" };

// The settings file keeps the framework's properties layout (<PROPERTIES><VALUE name= val=/>),
// but is read with the reader for untrusted XML: anyone can write into the user's folder.
const juce::String settingsTag { "PROPERTIES" };
const juce::String entryTag { "VALUE" };
constexpr juce::int64 largestSettingsFile = 64 * 1024;

std::unique_ptr<juce::XmlElement> readSettings()
{
    const auto file = userSettingsFile();
    juce::MemoryBlock bytes;

    if (file.getSize() <= largestSettingsFile && file.loadFileAsData (bytes))
        if (auto settings = UntrustedXml::parse (static_cast<const char*> (bytes.getData()), bytes.getSize());
            settings != nullptr && settings->hasTagName (settingsTag))
            return settings;

    return std::make_unique<juce::XmlElement> (settingsTag);
}
} // namespace

// In steps of 1/64, which scale the layout without rounding error: a window never gains a
// pixel from a zoom a hair above the size it was dragged to.
float forWindowSize (juce::Point<float> windowSize, float hostScale)
{
    constexpr float steps = 64.0f;
    const auto ratio = juce::jmax (windowSize.x / (float) designWidth, windowSize.y / (float) designHeight);
    return limited (std::round (ratio / hostScale * steps) / steps);
}

juce::Point<int> topLeftKeepingOnScreen (juce::Rectangle<int> window, juce::Rectangle<int> usableArea)
{
    const auto keep = [] (int position, int size, int start, int end)
    { return juce::jmax (start, juce::jmin (position, end - size)); };

    return { keep (window.getX(), window.getWidth(), usableArea.getX(), usableArea.getRight()),
             keep (window.getY(), window.getHeight(), usableArea.getY(), usableArea.getBottom()) };
}

juce::String displayText (float zoom)
{
    return juce::String (juce::roundToInt (zoom * 100.0f)) + " %";
}

juce::File userSettingsFile()
{
    return presetFolder().getParentDirectory().getChildFile ("Settings.xml");
}

float remembered()
{
    const auto settings = readSettings();
    const auto* entry = settings->getChildByAttribute ("name", zoomKey);
    return limited (entry != nullptr ? (float) entry->getDoubleAttribute ("val", standard) : standard);
}

// Written at once: several instances share the file.
void remember (float zoom)
{
    auto settings = readSettings();
    auto* entry = settings->getChildByAttribute ("name", zoomKey);

    if (entry == nullptr)
    {
        entry = settings->createNewChildElement (entryTag);
        entry->setAttribute ("name", zoomKey);
    }

    entry->setAttribute ("val", (double) limited (zoom));
    userSettingsFile().getParentDirectory().createDirectory();
    settings->writeTo (userSettingsFile());
}
} // namespace EditorZoom
