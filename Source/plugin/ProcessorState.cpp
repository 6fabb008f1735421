#include "ProcessorState.h"
#include "EditorZoomRange.h"
#include "ParameterLayout.h"
#include "SettingSet.h"
#include "UntrustedXml.h"

#include <cmath>

namespace
{
    namespace Tree = ParameterLayout::Tree;

    const juce::Identifier autoGainEnabledProperty { "autoGainEnabled" };
    const juce::Identifier oversamplingModeProperty { "oversamplingMode" };
    const juce::Identifier editorZoomProperty { "editorZoom" };
    const juce::Identifier presetNameProperty { "presetName" };
    const juce::Identifier presetModifiedProperty { "presetModified" };
    const juce::Identifier activeSlotProperty { "activeSlot" };
    const juce::Identifier inactiveSlotType { "InactiveSlot" };

    void writeInactiveSlot (const EngineSettings& settings, juce::XmlElement& root)
    {
        if (settings.slotBActive)
            root.setAttribute (activeSlotProperty, "B");

        if (! settings.inactiveSlot.has_value())
            return;

        auto* slot = root.createNewChildElement (inactiveSlotType.toString());

        if (settings.inactiveSlot->presetName.isNotEmpty())
        {
            slot->setAttribute (presetNameProperty, settings.inactiveSlot->presetName);
            slot->setAttribute (presetModifiedProperty, settings.inactiveSlot->presetModified ? 1 : 0);
        }

        writeSettings (settings.inactiveSlot->settings, *slot);
    }

    // The slot is taken out of the tree before the parameters see it, so the live tree never
    // carries an old one into the next save.
    void takeOutInactiveSlot (juce::ValueTree& state)
    {
        state.removeProperty (activeSlotProperty, nullptr);
        state.removeChild (state.getChildWithName (inactiveSlotType), nullptr);
    }

    // Read once the parameters are restored: what the slot leaves out is as the active one has it.
    void readInactiveSlot (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters, RestoredSettings& restored)
    {
        restored.slotBActive = root.getStringAttribute (activeSlotProperty) == "B";
        const auto* slot = root.getChildByName (inactiveSlotType);

        if (slot == nullptr)
            return;

        if (const auto settings = readSettings (*slot, captureSettings (parameters)))
            restored.inactiveSlot = SavedSlot { *settings, slot->getStringAttribute (presetNameProperty),
                                                slot->getBoolAttribute (presetModifiedProperty) };
    }

    // Replacing the tree resets every parameter without a child to its default, and hands a
    // value that is not a number on as it is (the framework only brings numbers into range),
    // which would leave the audio path computing with it. A state that does not mention a
    // parameter, or gives it no number, leaves that parameter at its present value.
    void keepParametersTheStateLeavesOut (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
    {
        for (auto* parameter : parameters.processor.getParameters())
        {
            const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
            const auto present = parameters.getRawParameterValue (id)->load();
            auto child = state.getChildWithProperty (Tree::idProperty, id);
            const auto leftOut = ! child.isValid();
            const auto notANumber = child.hasProperty (Tree::valueProperty) && std::isnan ((double) child[Tree::valueProperty]);

            if (leftOut)
            {
                child = juce::ValueTree (Tree::parameterType);
                child.setProperty (Tree::idProperty, id, nullptr);
                state.appendChild (child, nullptr);
            }

            if (leftOut || notANumber)
                child.setProperty (Tree::valueProperty, present, nullptr);
        }
    }
}

void writeState (juce::AudioProcessorValueTreeState& parameters, EngineSettings settings, juce::MemoryBlock& destination)
{
    // A copy, so the two settings never reach the live tree through saving.
    auto state = parameters.copyState();
    state.setProperty (autoGainEnabledProperty, settings.autoGainEnabled, nullptr);
    state.setProperty (oversamplingModeProperty, settings.oversamplingMode, nullptr);

    if (settings.editorZoom > 0.0f)
        state.setProperty (editorZoomProperty, settings.editorZoom, nullptr);
    // The live tree may still carry a restored session's preset attributes.
    state.removeProperty (presetNameProperty, nullptr);
    state.removeProperty (presetModifiedProperty, nullptr);

    if (settings.presetName.isNotEmpty())
    {
        state.setProperty (presetNameProperty, settings.presetName, nullptr);
        state.setProperty (presetModifiedProperty, settings.presetModified, nullptr);
    }

    if (const auto xml = state.createXml())
    {
        writeInactiveSlot (settings, *xml);
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
    }
}

std::optional<RestoredSettings> readState (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters)
{
    const auto xml = UntrustedXml::parseStateBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return std::nullopt;

    auto state = juce::ValueTree::fromXml (*xml);
    RestoredSettings restored;

    if (state.hasProperty (oversamplingModeProperty))
        restored.oversamplingMode = juce::jlimit (0, 2, (int) state[oversamplingModeProperty]);

    if (state.hasProperty (autoGainEnabledProperty))
        restored.autoGainEnabled = (bool) state[autoGainEnabledProperty];

    if (state.hasProperty (editorZoomProperty))
        restored.editorZoom = EditorZoom::limited ((float) state[editorZoomProperty]);
    restored.presetName = state[presetNameProperty].toString();
    restored.presetModified = (bool) state[presetModifiedProperty];

    takeOutInactiveSlot (state);
    keepParametersTheStateLeavesOut (state, parameters);
    parameters.replaceState (state);
    readInactiveSlot (*xml, parameters, restored);
    return restored;
}
