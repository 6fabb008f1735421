/*
 * Finds the editor's controls by type and optional component ID through EditorParts::find, and
 * throws when one is missing, so the test that asked fails instead of going on with a null
 * pointer. Each accessor is a one-line call to part with a fixed type. The plain text buttons also
 * pass a fixed ID from EditorParts, since several of them share one type. Section panels are
 * gathered from the knob panel's direct children in child order. The menu helper looks up the
 * processor's parameter for a knob and hands it to the value-entry component, as a right-click
 * choice does. The driver holds only a reference, so the editor must outlive it.
 */
#pragma once

#include "editor/EditorParts.h"
#include "editor/PluginEditor.h"

#include <stdexcept>
#include <vector>

// The editor's controls as a user finds them: in its component tree. A control that is not
// there fails the test that asks for it.
class EditorDriver
{
public:
    explicit EditorDriver (NorvaneEditor& editorToDrive) : editor (editorToDrive) {}

    // The part is looked up again on every call rather than cached, so a control replaced after
    // the driver was made is still found.
    template <typename T>
    T& part (const juce::String& componentId = {}) const
    {
        if (auto* found = EditorParts::find<T> (editor, componentId))
            return *found;

        // The message joins the implementation-defined typeid name with the requested ID, so
        // GoogleTest's report shows which lookup failed.
        throw std::runtime_error (("the editor has no " + juce::String (typeid (T).name()) + " " + componentId).toStdString());
    }

    KnobPanel& knobs() const { return part<KnobPanel>(); }
    Knob& knob (const juce::String& parameterId) const { return part<Knob> (parameterId); }
    KnobValueEntry& valueEntry() const { return part<KnobValueEntry>(); }
    // TextButtons cannot be told apart by type, so gainMatch, reset, bypass and delta each pass
    // the component ID that EditorParts gives them.
    juce::TextButton& gainMatch() const { return part<juce::TextButton> (EditorParts::gainMatch); }
    juce::TextButton& reset() const { return part<juce::TextButton> (EditorParts::reset); }
    SettingsOverlay& overlay() const { return part<SettingsOverlay>(); }
    PresetBar& presetBar() const { return part<PresetBar>(); }
    CompareBar& compareBar() const { return part<CompareBar>(); }
    juce::TextButton& bypass() const { return part<juce::TextButton> (EditorParts::bypass); }
    juce::TextButton& delta() const { return part<juce::TextButton> (EditorParts::delta); }
    GearButton& gear() const { return part<GearButton>(); }
    StageMeters& meters() const { return part<StageMeters>(); }
    ZoomCorner& zoomCorner() const { return part<ZoomCorner>(); }
    juce::TooltipWindow& tooltips() const { return part<juce::TooltipWindow>(); }

    // The section panels, left to right.
    std::vector<QuorinAudio::SectionPanel*> sectionPanels() const
    {
        std::vector<QuorinAudio::SectionPanel*> panels;
        // Only direct children of the knob panel are scanned, and the left-to-right order rests on
        // their child order. Knobs and the value entry sharing that list are dropped by the cast.
        for (auto* child : knobs().getChildren())
            if (auto* panel = dynamic_cast<QuorinAudio::SectionPanel*> (child))
                panels.push_back (panel);
        return panels;
    }

    // at throws std::out_of_range for an index past the last panel, so a bad index fails the test
    // instead of reading past the vector.
    QuorinAudio::SectionPanel& sectionPanel (size_t index) const { return *sectionPanels().at (index); }

    // An item of a knob's right-click menu, as if the user had chosen it.
    void chooseFromKnobMenu (Knob& knob, KnobValueEntry::MenuItem item) const
    {
        // The reference form of dynamic_cast throws std::bad_cast if the editor's processor is of
        // another type.
        auto& processor = dynamic_cast<NorvaneProcessor&> (editor.processor);
        // The knob's component ID is used as the parameter ID when fetching the parameter the menu
        // acts on.
        valueEntry().menuChosen (knob, *processor.apvts.getParameter (knob.getComponentID()), item);
    }

private:
    NorvaneEditor& editor;
};
