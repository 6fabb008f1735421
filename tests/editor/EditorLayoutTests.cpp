#include "EditorTestUtils.h"
#include "QuorinAudio/Colors.h"

#include <algorithm>

namespace
{
using namespace QuorinAudio;
using Bounds = juce::Rectangle<int>;

using Group = NorvaneEditor::KnobGroup;

const auto& knobTable = NorvaneEditor::knobTable();

// Where the layout puts each knob at the editor's size, in table order.
const Bounds knobBounds[] = {
    { 20, 106, 62, 62 },  { 579, 106, 62, 62 }, { 653, 106, 62, 62 }, // In, Out, Dry / Wet
    { 57, 260, 84, 84 },  { 75, 389, 48, 48 },                         // Character
    { 235, 260, 84, 84 }, { 253, 389, 48, 48 },                        // Transient
    { 413, 260, 84, 84 }, { 431, 389, 48, 48 },                        // Spectral
    { 591, 260, 84, 84 }, { 609, 389, 48, 48 },                        // Cohesion
};

static_assert (std::size (knobBounds) == std::tuple_size_v<std::decay_t<decltype (NorvaneEditor::knobTable())>>);

using EditorLayout = EditorTest;

TEST_F (EditorLayout, ProcessorCreatesThisEditorAtItsFixedSize)
{
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    EXPECT_NE (dynamic_cast<NorvaneEditor*> (created.get()), nullptr);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (editor->getWidth(), 735);
    EXPECT_EQ (editor->getHeight(), 504);
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (EditorLayout, KnobsSitWhereTheLayoutPutsThemWithTheirAccentAndPolarity)
{
    for (size_t i = 0; i < knobTable.size(); ++i)
    {
        const auto& knob = knobTable[i];
        auto& slider = (*editor).*knob.slider;
        EXPECT_EQ (slider.getBounds(), knobBounds[i]) << knob.parameterId;
        EXPECT_EQ (slider.getWidth(), (int) knob.size) << knob.parameterId;
        EXPECT_EQ (slider.findColour (juce::Slider::rotarySliderFillColourId), knob.colour) << knob.parameterId;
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
    for (size_t i = 0; i < knobTable.size(); ++i)
    {
        const auto& knob = knobTable[i];
        const auto& slider = (*editor).*knob.slider;

        if (knob.group == Group::topRow)
        {
            EXPECT_LT (slider.getBottom(), editor->sectionPanels[0].getY()) << knob.parameterId;
            EXPECT_EQ (knob.colour, Colors::teal) << knob.parameterId;
        }
        else
        {
            const auto& panel = editor->sectionPanels[(size_t) knob.group - (size_t) Group::character];
            EXPECT_TRUE (panel.getBounds().contains (slider.getBounds())) << knob.parameterId;
            EXPECT_EQ (knob.colour, panel.accent) << knob.parameterId;
        }

        // A different fraction of its range for every parameter, so that no two knobs agree by chance.
        const auto range = parameter (knob.parameterId).getNormalisableRange();
        setFromHost (knob.parameterId, range.start + (float) (i + 1) / 13.0f * (range.end - range.start));
    }

    for (const auto& knob : knobTable)
        EXPECT_NEAR (((*editor).*knob.slider).getValue(), plainValue (knob.parameterId), 1.0e-4) << knob.parameterId;
}

// The knobs as the product's layout gives them, written out here rather than read from the
// table the editor is built from, so that a wrong entry there cannot pass: each knob's
// parameter, the panel it sits in (none for the top row), its accent and whether it is bipolar.
TEST_F (EditorLayout, EveryKnobHasItsDesignedParameterGroupAccentAndPolarity)
{
    struct DesignedKnob
    {
        ::Knob NorvaneEditor::*slider;
        const char* parameterId;
        const char* panel;
        juce::Colour accent;
        bool bipolar;
    };

    const DesignedKnob knobs[] = {
        { &NorvaneEditor::inputGainSlider, "inputGain", nullptr, Colors::teal, true },
        { &NorvaneEditor::outputGainSlider, "outputGain", nullptr, Colors::teal, true },
        { &NorvaneEditor::mixSlider, "mix", nullptr, Colors::teal, false },
        { &NorvaneEditor::warmthSlider, "warmth", "Character", Colors::warm, false },
        { &NorvaneEditor::characterSlider, "character", "Character", Colors::warm, true },
        { &NorvaneEditor::transientSoftnessSlider, "transientSoftness", "Transient", Colors::rose, false },
        { &NorvaneEditor::attackSmoothSlider, "attackSmooth", "Transient", Colors::rose, false },
        { &NorvaneEditor::spectralTiltSlider, "spectralTilt", "Spectral", Colors::teal, true },
        { &NorvaneEditor::presenceSlider, "presence", "Spectral", Colors::teal, true },
        { &NorvaneEditor::cohesionSlider, "cohesion", "Cohesion", Colors::mint, false },
        { &NorvaneEditor::stereoFocusSlider, "stereoFocus", "Cohesion", Colors::mint, true },
    };

    for (size_t i = 0; i < std::size (knobs); ++i)
    {
        const auto& knob = knobs[i];
        SCOPED_TRACE (knob.parameterId);
        auto& slider = (*editor).*knob.slider;

        EXPECT_EQ (slider.findColour (juce::Slider::rotarySliderFillColourId), knob.accent);
        EXPECT_EQ ((bool) slider.getProperties()["bipolar"], knob.bipolar);

        if (knob.panel == nullptr)
        {
            EXPECT_LT (slider.getBottom(), editor->sectionPanels[0].getY()) << "in the top row";
        }
        else
        {
            const auto panel = std::find_if (editor->sectionPanels.begin(), editor->sectionPanels.end(),
                                             [&] (const auto& p) { return p.getBounds().contains (slider.getBounds()); });
            ASSERT_NE (panel, editor->sectionPanels.end()) << "inside no panel";
            EXPECT_EQ (panel->title, knob.panel);
        }

        // A different fraction of its range for every parameter, so that no knob follows another's.
        const auto range = parameter (knob.parameterId).getNormalisableRange();
        setFromHost (knob.parameterId, range.start + (float) (i + 1) / 13.0f * (range.end - range.start));
    }

    for (const auto& knob : knobs)
        EXPECT_NEAR (((*editor).*knob.slider).getValue(), plainValue (knob.parameterId), 1.0e-4) << knob.parameterId;
}

TEST_F (EditorLayout, EveryLayoutPassAppliesTheKnobAccentsAgain)
{
    editor->warmthSlider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    editor->warmthSlider.getProperties().set ("bipolar", true);
    editor->resized();
    EXPECT_EQ (editor->warmthSlider.findColour (juce::Slider::rotarySliderFillColourId), Colors::warm);
    EXPECT_FALSE ((bool) editor->warmthSlider.getProperties()["bipolar"]);
}

TEST_F (EditorLayout, ButtonsPanelsAndGearSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ (editor->gainMatchButton.getBounds(), Bounds (648, 188, 72, 16));
    EXPECT_EQ (editor->resetButton.getBounds(), Bounds (631, 8, 48, 24));
    EXPECT_EQ (editor->gearButton.getBounds(), Bounds (693, 9, 22, 22));

    const Bounds panels[] = { { 14, 228, 170, 245 }, { 192, 228, 170, 245 }, { 370, 228, 170, 245 }, { 548, 228, 170, 245 } };
    const juce::String titles[] = { "Character", "Transient", "Spectral", "Cohesion" };
    const juce::Colour accents[] = { Colors::warm, Colors::rose, Colors::teal, Colors::mint };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (editor->sectionPanels[i].getBounds(), panels[i]);
        EXPECT_EQ (editor->sectionPanels[i].title, titles[i]);
        EXPECT_EQ (editor->sectionPanels[i].accent, accents[i]);
    }

    EXPECT_EQ (editor->sectionPanels[0].getBottom(), 473);
    EXPECT_EQ (editor->sectionPanels[3].getRight(), 718);
}

TEST_F (EditorLayout, OverlayCoversTheEditorWithItsPanelCentred)
{
    const auto& overlay = editor->settingsOverlay;
    EXPECT_EQ (overlay.getBounds(), editor->getLocalBounds());
    EXPECT_EQ (overlay.getPanelBounds(), Bounds (207, 112, 320, 280));
    EXPECT_EQ (overlay.closeButton.getBounds(), Bounds (497, 120, 22, 22));
    EXPECT_EQ (overlay.oversamplingLabel.getBounds(), Bounds (231, 162, 110, 24));
    EXPECT_EQ (overlay.oversamplingBox.getBounds(), Bounds (347, 162, 140, 24));
    EXPECT_EQ (overlay.resetAllButton.getBounds(), Bounds (272, 212, 190, 30));
}

TEST_F (EditorLayout, ChildrenStackFromKnobsAtTheBackToTheOverlayInFront)
{
    std::vector<juce::Component*> expected;
    for (const auto& knob : knobTable)
        expected.push_back (&((*editor).*knob.slider));
    expected.push_back (&editor->gainMatchButton);
    expected.push_back (&editor->stageMeters);
    for (auto& panel : editor->sectionPanels)
        expected.push_back (&panel);
    expected.push_back (&editor->gearButton);
    expected.push_back (&editor->presetBar);
    expected.push_back (&editor->compareBar);
    expected.push_back (&editor->resetButton);
    expected.push_back (&editor->valueEntry);
    expected.push_back (&editor->zoomCorner);
    expected.push_back (&editor->settingsOverlay);

    std::vector<juce::Component*> actual;
    for (auto* child : editor->getChildren())
        if (child != &editor->tooltipWindow)
            actual.push_back (child);

    EXPECT_EQ (actual, expected);
    EXPECT_EQ (editor->getChildren().getLast(), &editor->tooltipWindow) << "tooltips must stay above everything";
}

TEST_F (EditorLayout, ButtonTextsAndTooltips)
{
    EXPECT_EQ (editor->gainMatchButton.getButtonText(), "GAIN MATCH");
    EXPECT_TRUE (editor->gainMatchButton.getClickingTogglesState());
    EXPECT_TRUE (editor->gainMatchButton.getTooltip().isEmpty());
    EXPECT_EQ (editor->resetButton.getName(), "RESET");
    EXPECT_EQ (editor->resetButton.getButtonText(), "RESET");
    EXPECT_EQ (editor->resetButton.getTooltip(), "Reset all parameters to default");
    for (auto& panel : editor->sectionPanels)
        EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (&panel), nullptr);
}

// Controls whose colours differ from the look-and-feel's table carry their own.
TEST_F (EditorLayout, ControlsCarryTheirOwnColours)
{
    const juce::Colour litButtonText { 0xff080e14 };
    auto& overlay = editor->settingsOverlay;

    struct Entry
    {
        juce::Component& component;
        int colourId;
        juce::Colour colour;
    };

    const Entry entries[] = {
        { editor->gainMatchButton, juce::TextButton::buttonColourId, juce::Colours::transparentBlack },
        { editor->gainMatchButton, juce::TextButton::buttonOnColourId, Colors::mint },
        { editor->gainMatchButton, juce::TextButton::textColourOffId, Colors::textLabel },
        { editor->gainMatchButton, juce::TextButton::textColourOnId, litButtonText },
        { editor->resetButton, juce::TextButton::buttonColourId, Colors::bgShellMid },
        { editor->resetButton, juce::TextButton::textColourOffId, Colors::textLabel },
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
        const auto what = entry.component.getName() + " / " + entry.component.getComponentID() + " colour ID 0x"
                        + juce::String::toHexString (entry.colourId);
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
        EXPECT_FALSE (overlay.oversamplingBox.isColourSpecified (colourId)) << juce::String::toHexString (colourId);
        EXPECT_EQ (overlay.oversamplingBox.findColour (colourId), colour) << juce::String::toHexString (colourId);
    }

    for (const auto& knob : knobTable)
    {
        auto& slider = (*editor).*knob.slider;
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId), Colors::textValue) << knob.parameterId;
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack) << knob.parameterId;
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colours::transparentBlack) << knob.parameterId;
    }
}

TEST_F (EditorLayout, PressesInsideSectionPanelsReachTheKnobsUnderThem)
{
    for (size_t i = 0; i < knobTable.size(); ++i)
    {
        const auto& knob = knobTable[i];
        EXPECT_EQ (editor->getComponentAt (knobBounds[i].getCentre()), &((*editor).*knob.slider)) << knob.parameterId;
    }

    // Inside a panel but on no knob, the press goes to the editor itself, not the panel.
    EXPECT_EQ (editor->getComponentAt (juce::Point<int> (30, 240)), editor.get());
}

TEST_F (EditorLayout, SettingsOverlayStartsHiddenAndSaysWhatItIs)
{
    const auto& overlay = editor->settingsOverlay;
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.productName, "Norvane");
    EXPECT_EQ (overlay.closeButton.getButtonText(), juce::String::fromUTF8 ("\xc3\x97"));
    EXPECT_EQ (overlay.oversamplingLabel.getText(), "Oversampling");
    EXPECT_EQ (overlay.resetAllButton.getButtonText(), "Reset All Parameters");
    ASSERT_EQ (overlay.oversamplingBox.getNumItems(), 3);
    const char* items[] = { "Off", "2x", "4x" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (overlay.oversamplingBox.getItemText (i), items[i]);
        EXPECT_EQ (overlay.oversamplingBox.getItemId (i), i + 1);
    }
}
} // namespace
