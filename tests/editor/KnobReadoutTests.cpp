#include "EditorTestUtils.h"
#include "QuorinAudio/Colors.h"

namespace
{
namespace IDs = ParameterLayout::IDs;

using KnobReadout = EditorTest;

// A drag from the knob's centre, straight up by `pixels`, with the given keys held. The press
// reaches the knob and then the knob panel, which listens to its knobs, as the framework routes it.
void dragUp (KnobPanel& panel, Knob& knob, float pixels, juce::ModifierKeys::Flags keys)
{
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier | keys);
    const auto press = EditorTestInput::mouseEvent (knob, centre, held);
    knob.mouseDown (press);
    static_cast<juce::MouseListener&> (panel).mouseDown (press);

    for (float moved = 4.0f; moved <= pixels; moved += 4.0f)
    {
        const auto now = juce::Time::getCurrentTime();
        knob.mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre.translated (0.0f, -moved), held,
                                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                          juce::MouseInputSource::defaultTiltY, &knob, &knob, now, centre, now, 1, true));
    }

    knob.mouseUp (EditorTestInput::mouseEvent (knob, centre.translated (0.0f, -pixels), juce::ModifierKeys()));
}
} // namespace

// What a knob reads while the pointer rests on it or drags it: the parameter's own text, the
// one hosts show, with its unit and, where the value can go either way, its sign.
TEST_F (KnobReadout, ShowsTheParametersOwnTextWithUnitAndSign)
{
    struct Case
    {
        const juce::String& id;
        float value;
        const char* reading;
    };

    const Case cases[] {
        { IDs::inputGain, -3.5f, "-3.5 dB" },     { IDs::outputGain, 2.0f, "+2.0 dB" }, { IDs::presence, 2.0f, "+2.0 dB" },
        { IDs::presence, 0.0f, "0.0 dB" },        { IDs::warmth, 61.0f, "61 %" },       { IDs::mix, 100.0f, "100 %" },
        { IDs::character, -40.0f, "-40" },        { IDs::stereoFocus, 25.0f, "+25" },   { IDs::spectralTilt, 0.0f, "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id + " " + juce::String (c.value));
        setFromHost (c.id, c.value);
        auto& knob = ui().knob (c.id);

        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), c.reading);
        const auto unit = parameter (c.id).getLabel();
        EXPECT_EQ (parameter (c.id).getCurrentValueAsText() + (unit.isEmpty() ? "" : " " + unit), c.reading)
            << "a host shows the same text and unit";
    }

    // Every knob, the IN and OUT gains included, shows the readout from the moment it is pressed.
    for (const auto& description : knobTable())
    {
        auto& knob = ui().knob (description.parameterId);
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (EditorTestInput::mouseEvent (knob, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        EXPECT_NE (knob.getCurrentPopupDisplay(), nullptr) << description.parameterId;
        knob.mouseUp (EditorTestInput::mouseEvent (knob, centre, juce::ModifierKeys()));
    }
}

// Beside the top row's knobs lie the meters and their scales: those knobs' readouts open below
// them, inside the editor, and cover no part of the meters.
TEST_F (KnobReadout, TopRowReadoutsLeaveTheMetersClear)
{
    for (const auto& description : knobTable())
    {
        if (description.group != KnobGroup::topRow)
            continue;

        auto& knob = ui().knob (description.parameterId);
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (EditorTestInput::mouseEvent (knob, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        const auto* readout = knob.getCurrentPopupDisplay();
        ASSERT_NE (readout, nullptr) << description.parameterId;

        const auto bounds = readout->getBounds();
        EXPECT_FALSE (bounds.intersects (ui().meters().getBounds())) << description.parameterId << " " << bounds.toString();
        EXPECT_GE (bounds.getY(), knob.getBottom() - 10) << description.parameterId << " opens below its knob";
        EXPECT_TRUE (editor->getLocalBounds().contains (bounds)) << description.parameterId << " " << bounds.toString();
        knob.mouseUp (EditorTestInput::mouseEvent (knob, centre, juce::ModifierKeys()));
    }
}

TEST_F (KnobReadout, ShiftOrCtrlDragMovesInFineSteps)
{
    for (const auto keys : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier })
    {
        auto& knob = ui().knob (IDs::warmth);
        setFromHost (IDs::warmth, 50.0f);
        dragUp (ui().knobs(), knob, 40.0f, juce::ModifierKeys::noModifiers);
        const auto coarse = plainValue (IDs::warmth) - 50.0f;

        setFromHost (IDs::warmth, 50.0f);
        dragUp (ui().knobs(), knob, 40.0f, keys);
        const auto fine = plainValue (IDs::warmth) - 50.0f;

        EXPECT_GT (coarse, 5.0f) << coarse;
        EXPECT_GT (fine, 0.0f) << "a fine drag still moves";
        SCOPED_TRACE ("coarse " + std::to_string (coarse) + ", fine " + std::to_string (fine));
        EXPECT_LT (fine, coarse / 3.0f);
    }
}

// A typed value is taken as a host's would be: clamped to the range and snapped to its steps.
// Text that is not a number, or Escape, leaves the value as it was.
TEST_F (KnobReadout, TypedValueIsClampedAndSnappedAndNonsenseChangesNothing)
{
    struct Case
    {
        const juce::String& id;
        juce::String typed;
        float expected;
    };

    const Case cases[] {
        { IDs::inputGain, "-3.5 dB", -3.5f }, { IDs::inputGain, "-3.5", -3.5f },
        { IDs::inputGain, juce::String::fromUTF8 ("\xe2\x88\x92" "3.5 dB"), -3.5f },
        { IDs::inputGain, "99", 12.0f },      { IDs::presence, "+2.34", 2.3f },     { IDs::warmth, "61 %", 61.0f },
        { IDs::warmth, "abc", 20.0f },        { IDs::warmth, "", 20.0f },           { IDs::warmth, "12 apples", 20.0f },
        { IDs::character, "-40", -40.0f },    { IDs::inputGain, "-3,5", -3.5f },    { IDs::presence, "+2,34 dB", 2.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.id + " typed " + c.typed).toStdString());
        setFromHost (IDs::warmth, 20.0f);
        setFromHost (IDs::inputGain, 0.0f);
        auto& knob = ui().knob (c.id);

        ui().chooseFromKnobMenu (knob, KnobValueEntry::typeValueItem);
        ASSERT_TRUE (ui().valueEntry().isVisible());
        EXPECT_EQ (ui().valueEntry().getText(), parameter (c.id).getCurrentValueAsText());
        EXPECT_EQ (ui().valueEntry().findColour (juce::TextEditor::backgroundColourId), QuorinAudio::Colors::bgInput)
            << "the entry takes the editor's colours";

        ui().valueEntry().setText (c.typed);
        ui().valueEntry().onReturnKey();

        EXPECT_NEAR (plainValue (c.id), c.expected, 1.0e-4f);
        EXPECT_FALSE (ui().valueEntry().isVisible());
    }

    ui().chooseFromKnobMenu (ui().knob (IDs::warmth), KnobValueEntry::typeValueItem);
    ui().valueEntry().setText ("80");
    ui().valueEntry().onEscapeKey();
    EXPECT_FLOAT_EQ (plainValue (IDs::warmth), 20.0f) << "Escape leaves the value";
}

TEST_F (KnobReadout, MenuResetsToDefaultAndDoubleClickStillDoes)
{
    auto& knob = ui().knob (IDs::mix);
    setFromHost (IDs::mix, 30.0f);
    ui().chooseFromKnobMenu (knob, KnobValueEntry::resetToDefaultItem);
    EXPECT_FLOAT_EQ (plainValue (IDs::mix), 100.0f);

    for (const auto& description : knobTable())
    {
        auto& each = ui().knob (description.parameterId);
        EXPECT_TRUE (each.isDoubleClickReturnEnabled()) << description.parameterId;
        EXPECT_DOUBLE_EQ (each.getDoubleClickReturnValue(), parameter (description.parameterId).convertFrom0to1 (parameter (description.parameterId).getDefaultValue()));
    }
}
