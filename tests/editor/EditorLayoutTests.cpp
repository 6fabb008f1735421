/*
 * Pins the fixed-size layout of the editor that the EditorTest fixture opens: exact bounds of
 * knobs, buttons, panels and overlay widgets, their colours, tooltips and texts, child stacking
 * order, and which component a press lands on. Controls are reached only through the EditorDriver
 * from ui(), so a missing one throws and fails its test. The knobBounds table is indexed in step
 * with knobTable(), and a static_assert keeps the two the same length. Two tests also set every
 * parameter through setFromHost and read the values back from the knobs, which ties each knob to
 * its own parameter.
 */
#include "EditorTestUtils.h"
#include "QuorinAudio/Colors.h"

#include <algorithm>

namespace
{
using namespace QuorinAudio;
using Bounds = juce::Rectangle<int>;

using Group = KnobGroup;

// Where the layout puts each knob at the editor's size, in table order.
const Bounds knobBounds[] = {
    { 20, 106, 62, 62 },  { 579, 106, 62, 62 }, { 653, 106, 62, 62 }, // In, Out, Dry / Wet
    { 57, 260, 84, 84 },  { 75, 389, 48, 48 },                         // Character
    { 235, 260, 84, 84 }, { 253, 389, 48, 48 },                        // Transient
    { 413, 260, 84, 84 }, { 431, 389, 48, 48 },                        // Spectral
    { 591, 260, 84, 84 }, { 609, 389, 48, 48 },                        // Cohesion
};

// Compares the entry count with the static size of knobTable()'s return type, so adding a knob to
// the table without a bounds row fails to compile. Sizes are 62 for the top row, 84 for a large
// section knob and 48 for a small one, and both knobs of a section share a centre x: 57 + 42 = 99
// and 75 + 24 = 99.
static_assert (std::size (knobBounds) == std::tuple_size_v<std::decay_t<decltype (knobTable())>>);

using EditorLayout = EditorTest;

TEST_F (EditorLayout, ProcessorCreatesThisEditorAtItsFixedSize)
{
    // createEditor hands over ownership of a second editor. It is held here only to check its
    // dynamic type and is destroyed at scope end; the size checks read the fixture's editor.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    EXPECT_NE (dynamic_cast<NorvaneEditor*> (created.get()), nullptr);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (editor->getWidth(), 735);
    EXPECT_EQ (editor->getHeight(), 504);
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (EditorLayout, KnobsSitWhereTheLayoutPutsThemWithTheirAccentAndPolarity)
{
    // Index i walks knobTable() and knobBounds together, which the static_assert keeps the same
    // length.
    for (size_t i = 0; i < knobTable().size(); ++i)
    {
        const auto& knob = knobTable()[i];
        auto& slider = ui().knob (knob.parameterId);
        EXPECT_EQ (slider.getBounds(), knobBounds[i]) << knob.parameterId;
        // The table's size field, cast to int, must equal the width in pixels, so a knob's
        // declared size and its laid-out bounds cannot drift apart.
        EXPECT_EQ (slider.getWidth(), (int) knob.size) << knob.parameterId;
        EXPECT_EQ (slider.findColour (juce::Slider::rotarySliderFillColourId), knob.colour) << knob.parameterId;
        // The bipolar flag lives in the component's property set. A property that was never set
        // converts to false.
        EXPECT_EQ ((bool) slider.getProperties()["bipolar"], knob.bipolar) << knob.parameterId;
        EXPECT_EQ (slider.getTooltip(), knob.tooltip) << knob.parameterId;
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << knob.parameterId;
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox) << knob.parameterId;
    }
}

// A section knob lies inside its group's panel and carries the panel's accent; the top row lies
// above the panels, in teal. Each knob follows the parameter of its own row.
TEST_F (EditorLayout, EveryKnobSitsInItsGroupAndDrivesItsOwnParameter)
{
    for (size_t i = 0; i < knobTable().size(); ++i)
    {
        const auto& knob = knobTable()[i];
        const auto& slider = ui().knob (knob.parameterId);

        if (knob.group == Group::topRow)
        {
            // Panel 0 stands in for all four here, since every panel starts at the same y (228).
            EXPECT_LT (slider.getBottom(), ui().sectionPanel (0).getY()) << knob.parameterId;
            EXPECT_EQ (knob.colour, Colors::teal) << knob.parameterId;
        }
        else
        {
            // Relies on the section groups following character in the enum in panel order, so that
            // character maps to panel 0, the next group to panel 1, and so on.
            const auto& panel = ui().sectionPanel ((size_t) knob.group - (size_t) Group::character);
            EXPECT_TRUE (panel.getBounds().contains (slider.getBounds())) << knob.parameterId;
            EXPECT_EQ (knob.colour, panel.accent) << knob.parameterId;
        }

        // A different fraction of its range for every parameter, so that no two knobs agree by chance.
        const auto range = parameter (knob.parameterId).getNormalisableRange();
        // With 11 knobs, i + 1 runs from 1 to 11 over 13ths, so every value stays strictly inside
        // its range. For example, the first knob gets start plus 1/13 of the span.
        setFromHost (knob.parameterId, range.start + (float) (i + 1) / 13.0f * (range.end - range.start));
    }

    // The values are read only after all knobs are set, so a knob wired to another parameter shows
    // that parameter's fraction. The 1e-4 margin absorbs the conversion between the slider's
    // double and the stored float.
    for (const auto& knob : knobTable())
        EXPECT_NEAR ((ui().knob (knob.parameterId)).getValue(), plainValue (knob.parameterId), 1.0e-4) << knob.parameterId;
}

// The knobs as the product's layout gives them, written out here rather than read from the
// table the editor is built from, so that a wrong entry there cannot pass: each knob's
// parameter, the panel it sits in (none for the top row), its accent and whether it is bipolar.
TEST_F (EditorLayout, EveryKnobHasItsDesignedParameterGroupAccentAndPolarity)
{
    struct DesignedKnob
    {
        const char* parameterId;
        const char* panel;
        juce::Colour accent;
        bool bipolar;
    };

    const DesignedKnob knobs[] = {
        { "inputGain", nullptr, Colors::teal, true },
        { "outputGain", nullptr, Colors::teal, true },
        { "mix", nullptr, Colors::teal, false },
        { "warmth", "Character", Colors::warm, false },
        { "character", "Character", Colors::warm, true },
        { "transientSoftness", "Transient", Colors::rose, false },
        { "attackSmooth", "Transient", Colors::rose, false },
        { "spectralTilt", "Spectral", Colors::teal, true },
        { "presence", "Spectral", Colors::teal, true },
        { "cohesion", "Cohesion", Colors::mint, false },
        { "stereoFocus", "Cohesion", Colors::mint, true },
    };

    for (size_t i = 0; i < std::size (knobs); ++i)
    {
        const auto& knob = knobs[i];
        SCOPED_TRACE (knob.parameterId);
        auto& slider = ui().knob (knob.parameterId);

        EXPECT_EQ (slider.findColour (juce::Slider::rotarySliderFillColourId), knob.accent);
        EXPECT_EQ ((bool) slider.getProperties()["bipolar"], knob.bipolar);

        if (knob.panel == nullptr)
        {
            EXPECT_LT (slider.getBottom(), ui().sectionPanel (0).getY()) << "in the top row";
        }
        else
        {
            const auto panels = ui().sectionPanels();
            // The panel is found by containment rather than by index, so this check does not
            // depend on the group enum's order the way the table-driven test does.
            const auto panel = std::find_if (panels.begin(), panels.end(), [&] (const auto* p) { return p->getBounds().contains (slider.getBounds()); });
            // ASSERT returns from the test body, so end() is never dereferenced below.
            ASSERT_NE (panel, panels.end()) << "inside no panel";
            EXPECT_EQ ((*panel)->title, knob.panel);
        }

        // A different fraction of its range for every parameter, so that no knob follows another's.
        const auto range = parameter (knob.parameterId).getNormalisableRange();
        setFromHost (knob.parameterId, range.start + (float) (i + 1) / 13.0f * (range.end - range.start));
    }

    for (const auto& knob : knobs)
        EXPECT_NEAR ((ui().knob (knob.parameterId)).getValue(), plainValue (knob.parameterId), 1.0e-4) << knob.parameterId;
}

TEST_F (EditorLayout, EveryLayoutPassAppliesTheKnobAccentsAgain)
{
    // Spoils warmth's colour and bipolar flag by hand, then calls the knob panel's resized()
    // directly. The test passes only if every layout pass re-applies accent and flag, not just
    // construction.
    auto& warmth = ui().knob (ParameterLayout::IDs::warmth);
    warmth.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    warmth.getProperties().set ("bipolar", true);
    ui().knobs().resized();
    EXPECT_EQ (warmth.findColour (juce::Slider::rotarySliderFillColourId), Colors::warm);
    EXPECT_FALSE ((bool) warmth.getProperties()["bipolar"]);
}

TEST_F (EditorLayout, ButtonsPanelsAndGearSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ (ui().gainMatch().getBounds(), Bounds (648, 188, 72, 16));
    EXPECT_EQ (ui().reset().getBounds(), Bounds (631, 8, 48, 24));
    EXPECT_EQ (ui().gear().getBounds(), Bounds (693, 9, 22, 22));

    // Panels are 170 wide with 8-unit gaps: 14 + 170 + 8 = 192, then 370 and 548. The last ends at
    // 548 + 170 = 718, and all of them end at 228 + 245 = 473, which the last two checks restate.
    const Bounds panels[] = { { 14, 228, 170, 245 }, { 192, 228, 170, 245 }, { 370, 228, 170, 245 }, { 548, 228, 170, 245 } };
    const juce::String titles[] = { "Character", "Transient", "Spectral", "Cohesion" };
    const juce::Colour accents[] = { Colors::warm, Colors::rose, Colors::teal, Colors::mint };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (ui().sectionPanel (i).getBounds(), panels[i]);
        EXPECT_EQ (ui().sectionPanel (i).title, titles[i]);
        EXPECT_EQ (ui().sectionPanel (i).accent, accents[i]);
    }

    EXPECT_EQ (ui().sectionPanel (0).getBottom(), 473);
    EXPECT_EQ (ui().sectionPanel (3).getRight(), 718);
}

TEST_F (EditorLayout, OverlayCoversTheEditorWithItsPanelCentred)
{
    const auto& overlay = ui().overlay();
    EXPECT_EQ (overlay.getBounds(), editor->getLocalBounds());
    // The 320 x 356 panel is centred in 735 x 504: (735 − 320) / 2 = 207.5 truncates to 207, and
    // (504 − 356) / 2 = 74.
    EXPECT_EQ (overlay.getPanelBounds(), Bounds (207, 74, 320, 356));
    // The close button sits 8 in from the panel's top-right corner: 207 + 320 − 8 − 22 = 497, and
    // 74 + 8 = 82.
    EXPECT_EQ (overlay.closeButton.getBounds(), Bounds (497, 82, 22, 22));
    // Rows are 30 apart from y 124. Labels start 24 into the panel at 231, and boxes start after a
    // 110-wide label plus 6: 231 + 110 + 6 = 347.
    EXPECT_EQ (overlay.oversamplingLabel.getBounds(), Bounds (231, 124, 110, 24));
    EXPECT_EQ (overlay.oversamplingBox.getBounds(), Bounds (347, 124, 140, 24));
    EXPECT_EQ (overlay.renderLabel.getBounds(), Bounds (231, 154, 110, 24));
    EXPECT_EQ (overlay.renderBox.getBounds(), Bounds (347, 154, 140, 24));
    EXPECT_EQ (overlay.saturationLabel.getBounds(), Bounds (231, 184, 110, 24));
    EXPECT_EQ (overlay.saturationBox.getBounds(), Bounds (347, 184, 140, 24));
    // Centred across the panel: 207 + (320 − 190) / 2 = 272.
    EXPECT_EQ (overlay.resetAllButton.getBounds(), Bounds (272, 250, 190, 30));
}

TEST_F (EditorLayout, ChildrenStackFromKnobsAtTheBackToTheOverlayInFront)
{
    auto& panel = ui().knobs();
    std::vector<juce::Component*> expectedInPanel;
    // The expected order inside the knob panel is every knob in table order, then the four section
    // panels, then the value entry. In JUCE, later children are painted over earlier ones, so the
    // panels lie above the knobs.
    for (const auto& knob : knobTable())
        expectedInPanel.push_back (&ui().knob (knob.parameterId));
    for (auto* section : ui().sectionPanels())
        expectedInPanel.push_back (section);
    expectedInPanel.push_back (&ui().valueEntry());
    EXPECT_EQ (std::vector<juce::Component*> (panel.getChildren().begin(), panel.getChildren().end()), expectedInPanel);
    EXPECT_EQ (ui().sectionPanels().size(), 4u);
    EXPECT_EQ (panel.getBounds(), editor->getLocalBounds()) << "the knobs lie in the editor's own coordinates";

    const std::vector<juce::Component*> expected { &panel, &ui().gainMatch(), &ui().meters(), &ui().gear(), &ui().presetBar(),
                                                   &ui().compareBar(), &ui().part<ListeningSwitches>(), &ui().reset(), &ui().zoomCorner(),
                                                   &ui().overlay() };

    std::vector<juce::Component*> actual;
    // The tooltip window is left out of this list and checked on its own as the last child.
    for (auto* child : editor->getChildren())
        if (child != &ui().tooltips())
            actual.push_back (child);

    EXPECT_EQ (actual, expected);
    EXPECT_EQ (editor->getChildren().getLast(), &ui().tooltips()) << "tooltips must stay above everything";
}

TEST_F (EditorLayout, ButtonTextsAndTooltips)
{
    EXPECT_EQ (ui().gainMatch().getButtonText(), "GAIN MATCH");
    EXPECT_TRUE (ui().gainMatch().getClickingTogglesState());
    EXPECT_TRUE (ui().gainMatch().getTooltip().isEmpty());
    EXPECT_EQ (ui().reset().getName(), "RESET");
    EXPECT_EQ (ui().reset().getButtonText(), "RESET");
    EXPECT_EQ (ui().reset().getTooltip(), "Reset all parameters to default");
    // A panel that is not a TooltipClient cannot offer a tooltip of its own over the knobs it
    // holds.
    for (auto* panel : ui().sectionPanels())
        EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (panel), nullptr);
}

// Controls whose colours differ from the look-and-feel's table carry their own.
TEST_F (EditorLayout, ControlsCarryTheirOwnColours)
{
    const juce::Colour litButtonText { 0xff080e14 };
    auto& overlay = ui().overlay();

    struct Entry
    {
        juce::Component& component;
        int colourId;
        juce::Colour colour;
    };

    const Entry entries[] = {
        { ui().gainMatch(), juce::TextButton::buttonColourId, juce::Colours::transparentBlack },
        { ui().gainMatch(), juce::TextButton::buttonOnColourId, Colors::mint },
        { ui().gainMatch(), juce::TextButton::textColourOffId, Colors::textLabel },
        { ui().gainMatch(), juce::TextButton::textColourOnId, litButtonText },
        { ui().reset(), juce::TextButton::buttonColourId, Colors::bgShellMid },
        { ui().reset(), juce::TextButton::textColourOffId, Colors::textLabel },
        { overlay.closeButton, juce::TextButton::buttonColourId, juce::Colours::transparentBlack },
        { overlay.closeButton, juce::TextButton::textColourOffId, Colors::textLabel },
        { overlay.oversamplingLabel, juce::Label::textColourId, Colors::textValue },
        { overlay.resetAllButton, juce::TextButton::buttonColourId, Colors::bgInput },
        { overlay.resetAllButton, juce::TextButton::textColourOffId, Colors::textLabel },
        { overlay.resetAllButton, juce::TextButton::buttonOnColourId, Colors::teal },
        { overlay.resetAllButton, juce::TextButton::textColourOnId, litButtonText },
    };

    for (const auto& entry : entries)
    {
        // Several entries share one component, so each failure is labelled with the component's
        // name, its ID and the colour ID in hex.
        const auto what = entry.component.getName() + " / " + entry.component.getComponentID() + " colour ID 0x"
                        + juce::String::toHexString (entry.colourId);
        // isColourSpecified proves the colour is set on the component itself, not merely resolved
        // from the look-and-feel to an equal value.
        EXPECT_TRUE (entry.component.isColourSpecified (entry.colourId)) << what;
        EXPECT_EQ (entry.component.findColour (entry.colourId), entry.colour) << what;
    }

    // The oversampling box has nothing of its own: the look-and-feel's combo-box colours are its.
    const std::pair<int, juce::Colour> boxColours[] = { { juce::ComboBox::backgroundColourId, Colors::bgInput },
                                                        { juce::ComboBox::textColourId, Colors::textValue },
                                                        { juce::ComboBox::outlineColourId, Colors::borderButton },
                                                        { juce::ComboBox::arrowColourId, Colors::teal } };
    for (const auto& [colourId, colour] : boxColours)
    {
        // The reverse of the check above: nothing is set on the box, and findColour still resolves
        // each ID to the palette colour through the look-and-feel.
        EXPECT_FALSE (overlay.oversamplingBox.isColourSpecified (colourId)) << juce::String::toHexString (colourId);
        EXPECT_EQ (overlay.oversamplingBox.findColour (colourId), colour) << juce::String::toHexString (colourId);
    }

    for (const auto& knob : knobTable())
    {
        auto& slider = ui().knob (knob.parameterId);
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId), Colors::textValue) << knob.parameterId;
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack) << knob.parameterId;
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colours::transparentBlack) << knob.parameterId;
    }
}

// Point (30, 240) lies inside the first panel (x 14 to 184, y 228 to 473) but above its large knob
// at y 260. The expected hit is the editor, so neither the section panel nor the editor-sized knob
// panel may claim the press.
TEST_F (EditorLayout, PressesInsideSectionPanelsReachTheKnobsUnderThem)
{
    for (size_t i = 0; i < knobTable().size(); ++i)
    {
        const auto& knob = knobTable()[i];
        // The centre of each designed bound must hit the knob itself, even though the section
        // panels are stacked above the knobs in the knob panel.
        EXPECT_EQ (editor->getComponentAt (knobBounds[i].getCentre()), &(ui().knob (knob.parameterId))) << knob.parameterId;
    }

    // Inside a panel but on no knob, the press goes to the editor itself, not the panel.
    EXPECT_EQ (editor->getComponentAt (juce::Point<int> (30, 240)), editor.get());
}

TEST_F (EditorLayout, SettingsOverlayStartsHiddenAndSaysWhatItIs)
{
    const auto& overlay = ui().overlay();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.productName, "Norvane");
    EXPECT_EQ (overlay.closeButton.getButtonText(), juce::String::fromUTF8 ("\xc3\x97"));
    EXPECT_EQ (overlay.oversamplingLabel.getText(), "Oversampling");
    EXPECT_EQ (overlay.resetAllButton.getButtonText(), "Reset All Parameters");
    // ASSERT stops the test before the loop reads items past a shorter list.
    ASSERT_EQ (overlay.oversamplingBox.getNumItems(), 3);
    const char* items[] = { "Off", "2x", "4x" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (overlay.oversamplingBox.getItemText (i), items[i]);
        // Item IDs run one above the index, starting at 1; JUCE's ComboBox treats ID 0 as no
        // selection.
        EXPECT_EQ (overlay.oversamplingBox.getItemId (i), i + 1);
    }
}
} // namespace
