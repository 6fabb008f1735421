/*
 * Turns the plug-in's saved state into one XML block and back. writeState puts the session's
 * switches, zoom, preset and bypass as attributes of the root. It writes the parameters as PARAM
 * children sorted by id and the unused A/B slot as an InactiveSlot child, then packs the block
 * with the framework's binary wrapper. readState parses a block and builds the parameters in three
 * layers: the present values, then the old oversampling attribute, then the PARAM children. It
 * reads the slot against those restored parameters, and session fields the block lacks fall back
 * to the present session or to fixed values.
 */
#include "ProcessorState.h"
#include "EditorZoomRange.h"
#include "ParameterLayout.h"
#include "UntrustedXml.h"


namespace
{
    namespace Tree = ParameterLayout::Tree;

    // Attribute and child names of the saved state; the readers below look blocks up by exactly
    // these names.
    const juce::Identifier autoGainEnabledProperty { "autoGainEnabled" };
    const juce::Identifier oversamplingModeProperty { "oversamplingMode" };
    const juce::Identifier bypassedProperty { "bypassed" };
    const juce::Identifier renderOversamplingProperty { "renderOversampling" };
    const juce::Identifier saturationProperty { "saturation" };
    const juce::String cleanSaturationValue { "clean" };
    const juce::Identifier editorZoomProperty { "editorZoom" };
    const juce::Identifier presetNameProperty { "presetName" };
    const juce::Identifier presetModifiedProperty { "presetModified" };
    const juce::Identifier activeSlotProperty { "activeSlot" };
    const juce::Identifier inactiveSlotType { "InactiveSlot" };

    // A preset's name and mark, written only while a preset is current.
    void writePreset (const PresetStatus& preset, juce::XmlElement& element)
    {
        // An empty name means no preset is current, so neither attribute is written; readPreset
        // then gives an empty name with the mark false.
        if (preset.name.isEmpty())
            return;

        element.setAttribute (presetNameProperty, preset.name);
        element.setAttribute (presetModifiedProperty, preset.modified ? 1 : 0);
    }

    PresetStatus readPreset (const juce::XmlElement& element)
    {
        // Missing attributes read as an empty name and false, the same as PresetStatus's own
        // defaults.
        return { element.getStringAttribute (presetNameProperty), element.getBoolAttribute (presetModifiedProperty) };
    }

    void writeSlots (const SlotState& slots, juce::XmlElement& root)
    {
        // Slot A is the default and is left unwritten; readSlots takes any value other than "B" as
        // A.
        if (slots.bActive)
            root.setAttribute (activeSlotProperty, "B");

        // With no inactive contents the two slots have not been told apart, so no child is
        // written.
        if (! slots.inactive.has_value())
            return;

        auto* slot = root.createNewChildElement (inactiveSlotType.toString());
        writePreset (slots.inactive->preset, *slot);
        writeSettings (slots.inactive->settings, *slot);
    }

    // What the slot leaves out is as the active one has it. The slot's own values are kept as
    // written, as they always were; a switch to the slot sets them as the parameters hold them.
    SlotState readSlots (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters, const SettingSet& active)
    {
        // The comparison is case-sensitive, so "b" reads as slot A.
        SlotState slots { root.getStringAttribute (activeSlotProperty) == "B", std::nullopt };

        // A slot child that names no known parameter is dropped, which leaves the slots undivided.
        // Its value-less PARAM children take the defaults, and the parameters it leaves out take
        // the active set's values.
        if (const auto* slot = root.getChildByName (inactiveSlotType))
            if (const auto reading = readSettings (*slot, active, defaultSettings (parameters)); reading.namesAParameter)
                slots.inactive = SlotContents { reading.settings, readPreset (*slot) };

        return slots;
    }

    // A state of the first release may carry the oversampling mode only as an attribute.
    void readOversamplingAttribute (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters, SettingSet& settings)
    {
        // The round trip through the normalised range clamps and snaps the stored integer as the
        // parameter would hold it, so an out-of-range number lands on the nearest end of the
        // range.
        const auto index = (size_t) settingIndexOf (ParameterLayout::IDs::oversampling);
        auto* parameter = parameters.getParameter (ParameterLayout::IDs::oversampling);

        if (root.hasAttribute (oversamplingModeProperty.toString()))
            settings.values[index] = parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) root.getIntAttribute (oversamplingModeProperty)));
    }

    // The parameters as the block sets them, by the rule every reader of settings follows; nothing
    // when it sets none, as a block that holds only the session's other settings.
    std::optional<SettingSet> restoredParameters (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters)
    {
        // The order matters: present values first, then the old attribute, then PARAM children, so
        // when a block carries both, the PARAM child has the last word on oversampling.
        auto base = captureSettings (parameters);
        const auto namesTheMode = root.hasAttribute (oversamplingModeProperty.toString());
        readOversamplingAttribute (root, parameters, base);
        const auto reading = readSettings (root, base, defaultSettings (parameters));

        // A block with neither PARAM children nor the mode attribute, such as one holding only a
        // zoom, leaves the parameters as they are.
        if (! reading.namesAParameter && ! namesTheMode)
            return std::nullopt;

        // Clamped and snapped, so a caller can compare the result directly with captured values.
        return settingsAsHeld (parameters, reading.settings);
    }

    SessionSwitches readSwitches (const juce::XmlElement& root, const SessionSwitches& present)
    {
        SessionSwitches switches;
        // When absent, only the gain-match switch keeps its present state; a missing render
        // quality reads 0, and a missing saturation reads as the classic one.
        switches.gainMatch = root.getBoolAttribute (autoGainEnabledProperty, present.gainMatch);
        // Clamped to the three choices, so a stored 5 becomes 2 and -1 becomes 0.
        switches.renderOversampling = juce::jlimit (0, 2, root.getIntAttribute (renderOversamplingProperty));
        switches.cleanSaturation = root.getStringAttribute (saturationProperty) == cleanSaturationValue;
        return switches;
    }
}

void writeState (const SettingSet& parameters, bool bypassed, const SessionSettings& session, juce::MemoryBlock& destination)
{
    juce::XmlElement root (Tree::type);
    root.setAttribute (autoGainEnabledProperty, session.switches.gainMatch ? 1 : 0);
    // The float is truncated to an int for the first release's readers; the same value is also
    // written as a PARAM child below.
    root.setAttribute (oversamplingModeProperty, (int) parameters.values[(size_t) settingIndexOf (ParameterLayout::IDs::oversampling)]);

    if (bypassed)
        root.setAttribute (bypassedProperty, 1);
    if (session.switches.renderOversampling > 0)
        root.setAttribute (renderOversamplingProperty, session.switches.renderOversampling);
    if (session.switches.cleanSaturation)
        root.setAttribute (saturationProperty, cleanSaturationValue);

    // Zero means no zoom was chosen, so nothing is written and a later read keeps the present
    // zoom.
    if (session.editorZoom > 0.0f)
        root.setAttribute (editorZoomProperty, session.editorZoom);

    writePreset (session.preset, root);
    // Written in id order, as the first releases' parameter tree wrote them.
    writeSettings (parameters, root, SettingOrder::byId);
    writeSlots (session.slots, root);
    juce::AudioProcessor::copyXmlToBinary (root, destination);
}

std::optional<RestoredState> readState (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters,
                                        const SessionSettings& present)
{
    const auto xml = UntrustedXml::parseStateBlock (data, sizeInBytes);

    // The tag name is compared without regard to case. A block that fails to parse or has another
    // root gives nothing back, and the caller then changes nothing.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (Tree::type.toString()))
        return std::nullopt;

    RestoredState restored;
    restored.parameters = restoredParameters (*xml, parameters);
    restored.bypassed = xml->getBoolAttribute (bypassedProperty, false);

    auto& session = restored.session;
    session.switches = readSwitches (*xml, present.switches);
    // A stored zoom is brought into the editor's allowed range; with none stored, the present zoom
    // stays.
    session.editorZoom = xml->hasAttribute (editorZoomProperty.toString())
                             ? EditorZoom::limited ((float) xml->getDoubleAttribute (editorZoomProperty))
                             : present.editorZoom;
    session.preset = readPreset (*xml);
    // The slot is read against the restored parameters when the block had any, and against the
    // present ones otherwise. Either way, the values the slot leaves out match what will be active
    // after the restore.
    session.slots = readSlots (*xml, parameters, restored.parameters.value_or (captureSettings (parameters)));
    return restored;
}
