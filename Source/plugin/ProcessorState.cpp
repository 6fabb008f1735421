/*
 * Turns the processor's state into a binary XML block and back. writeState starts from the
 * parameter tree's XML and adds attributes for the session: gain matching, oversampling mode,
 * optional bypass, render and saturation flags, zoom and the current preset. It then adds one
 * child element for the inactive A/B slot. readState parses the untrusted data and rejects a root
 * whose tag is not the tree's type. It begins from the present session and rebuilds the live
 * parameter tree only when the block sets a parameter or the mode. The inactive slot is read last.
 */
#include "ProcessorState.h"
#include "EditorZoomRange.h"
#include "ParameterLayout.h"
#include "UntrustedXml.h"


namespace
{
    namespace Tree = ParameterLayout::Tree;

    // These names are the stored format; renaming one stops older saved sessions from reading
    // back.
    const juce::Identifier autoGainEnabledProperty { "autoGainEnabled" };
    const juce::Identifier oversamplingModeProperty { "oversamplingMode" };
    const juce::Identifier bypassedProperty { "bypassed" };
    const juce::Identifier renderOversamplingProperty { "renderOversampling" };
    const juce::Identifier saturationProperty { "saturation" };
    // Only this exact string reads back as clean saturation; any other value, or none, reads as
    // not clean.
    const juce::String cleanSaturationValue { "clean" };
    const juce::Identifier editorZoomProperty { "editorZoom" };
    const juce::Identifier presetNameProperty { "presetName" };
    const juce::Identifier presetModifiedProperty { "presetModified" };
    const juce::Identifier activeSlotProperty { "activeSlot" };
    const juce::Identifier inactiveSlotType { "InactiveSlot" };

    // A preset's name and mark, written only while a preset is current.
    void writePreset (const PresetStatus& preset, juce::XmlElement& element)
    {
        // Removed first, so a preset-less write leaves no name or mark from an earlier write on
        // the same element.
        element.removeAttribute (presetNameProperty);
        element.removeAttribute (presetModifiedProperty);

        if (preset.name.isEmpty())
            return;

        element.setAttribute (presetNameProperty, preset.name);
        element.setAttribute (presetModifiedProperty, preset.modified ? 1 : 0);
    }

    PresetStatus readPreset (const juce::XmlElement& element)
    {
        // A block without these attributes reads as an empty name that is not modified, which is
        // the same as no current preset.
        return { element.getStringAttribute (presetNameProperty), element.getBoolAttribute (presetModifiedProperty) };
    }

    void writeSlots (const SessionSettings& session, juce::XmlElement& root)
    {
        // Slot A is the default and is never written; on reading, anything but "B" means A.
        if (session.slotBActive)
            root.setAttribute (activeSlotProperty, "B");

        if (! session.inactiveSlot.has_value())
            return;

        // The child carries the inactive slot's own preset mark and settings, separate from the
        // root's.
        auto* slot = root.createNewChildElement (inactiveSlotType.toString());
        writePreset (session.inactiveSlot->preset, *slot);
        writeSettings (session.inactiveSlot->settings, *slot);
    }

    // What the slot leaves out is as the active one has it.
    void readSlots (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters, SessionSettings& session)
    {
        session.slotBActive = root.getStringAttribute (activeSlotProperty) == "B";
        session.inactiveSlot.reset();

        // A slot child that names no parameter is dropped, leaving no inactive slot.
        if (const auto* slot = root.getChildByName (inactiveSlotType))
            if (const auto reading = readSettings (*slot, captureSettings (parameters), defaultSettings (parameters)); reading.namesAParameter)
                session.inactiveSlot = SlotContents { reading.settings, readPreset (*slot) };
    }

    // A state of the first release may carry the oversampling mode only as an attribute.
    void readOversamplingAttribute (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters, SettingSet& settings)
    {
        const auto index = (size_t) settingIndexOf (ParameterLayout::IDs::oversampling);
        auto* parameter = parameters.getParameter (ParameterLayout::IDs::oversampling);

        // Passing through the normalised range hands back a value the parameter can hold, not the
        // raw integer as stored.
        if (root.hasAttribute (oversamplingModeProperty.toString()))
            settings.values[index] = parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) root.getIntAttribute (oversamplingModeProperty)));
    }

    // The parameters as the block sets them, by the rule every reader of settings follows; nothing
    // when it sets none, as a block that holds only the session's other settings.
    std::optional<SettingSet> restoredParameters (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters)
    {
        auto base = captureSettings (parameters);
        // Asked before the attribute is read, because a block that names only the mode must still
        // count as setting parameters.
        const auto namesTheMode = root.hasAttribute (oversamplingModeProperty.toString());
        // The attribute goes into the base before the block is read, so it is the prior value
        // readSettings starts from.
        readOversamplingAttribute (root, parameters, base);
        const auto reading = readSettings (root, base, defaultSettings (parameters));

        // Such a block leaves the live parameters untouched.
        if (! reading.namesAParameter && ! namesTheMode)
            return std::nullopt;

        return settingsAsHeld (parameters, reading.settings);
    }

    // The live tree gets one child per parameter, in the order the framework keeps them, with the
    // value that reader found: the framework would reset a parameter without a child to its
    // default and pass on a value that is no number as it is.
    juce::ValueTree parameterTree (const juce::XmlElement& root, juce::AudioProcessorValueTreeState& parameters,
                                   const SettingSet& settings)
    {
        juce::ValueTree tree (root.getTagName());

        // Parameters without a setting index get no child.
        for (const auto& child : parameters.copyState())
            if (const auto index = settingIndexOf (child[Tree::idProperty].toString()); index >= 0)
                tree.appendChild (juce::ValueTree (Tree::parameterType, { { Tree::idProperty, child[Tree::idProperty] },
                                                                          { Tree::valueProperty, (double) settings.values[(size_t) index] } }),
                                  nullptr);

        return tree;
    }
}

void writeState (juce::AudioProcessorValueTreeState& parameters, const SessionSettings& session, juce::MemoryBlock& destination)
{
    auto xml = parameters.copyState().createXml();

    // On failure the destination is left as it was.
    if (xml == nullptr)
        return;

    xml->setAttribute (autoGainEnabledProperty, session.gainMatch ? 1 : 0);
    // The float parameter value is truncated to an int.
    xml->setAttribute (oversamplingModeProperty, (int) parameters.getRawParameterValue (ParameterLayout::IDs::oversampling)->load());

    // These are written only when they differ from what readState assumes for a missing attribute,
    // so the block stays the same for default settings.
    if (session.bypassed)
        xml->setAttribute (bypassedProperty, 1);
    if (session.renderOversampling > 0)
        xml->setAttribute (renderOversamplingProperty, session.renderOversampling);
    if (session.cleanSaturation)
        xml->setAttribute (saturationProperty, cleanSaturationValue);

    if (session.editorZoom > 0.0f)
        xml->setAttribute (editorZoomProperty, session.editorZoom);

    writePreset (session.preset, *xml);
    writeSlots (session, *xml);
    juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::optional<SessionSettings> readState (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters,
                                          const SessionSettings& present)
{
    const auto xml = UntrustedXml::parseStateBlock (data, sizeInBytes);

    // The tag is compared case-insensitively; a mismatch or unparsable data returns nothing and
    // changes nothing.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return std::nullopt;

    // Gain matching and editor zoom keep their present values when their attributes are missing.
    auto session = present;
    session.gainMatch = xml->getBoolAttribute (autoGainEnabledProperty, present.gainMatch);
    session.bypassed = xml->getBoolAttribute (bypassedProperty, false);
    // Out-of-range values are clamped: 5 reads as 2 and -1 reads as 0.
    session.renderOversampling = juce::jlimit (0, 2, xml->getIntAttribute (renderOversamplingProperty));
    session.cleanSaturation = xml->getStringAttribute (saturationProperty) == cleanSaturationValue;

    if (xml->hasAttribute (editorZoomProperty.toString()))
        session.editorZoom = EditorZoom::limited ((float) xml->getDoubleAttribute (editorZoomProperty));

    session.preset = readPreset (*xml);
    if (const auto restored = restoredParameters (*xml, parameters))
        parameters.replaceState (parameterTree (*xml, parameters, *restored));

    // Runs after replaceState, so the inactive slot's missing values come from the newly restored
    // active parameters.
    readSlots (*xml, parameters, session);
    return session;
}
