#include "KnobPanel.h"

#include "QuorinAudio/Colors.h"
#include "QuorinAudio/Fonts.h"

namespace
{
using namespace QuorinAudio;

// Pixels of drag for a knob's whole range; a fine drag takes ten times as many.
constexpr int normalDragPixels = 250;
constexpr int fineDragPixels = 2500;

int pixels (KnobSize size)
{
    return (int) size;
}

juce::Rectangle<float> centredBox (const juce::Rectangle<int>& knob, int halfWidth, int y, int height)
{
    const auto cx = knob.getX() + knob.getWidth() / 2;
    return juce::Rectangle<int> (cx - halfWidth, y, 2 * halfWidth, height).toFloat();
}
} // namespace

KnobPanel::KnobPanel (juce::AudioProcessorValueTreeState& apvts, EditSession& editSession, juce::Component& layer)
    : parameters (apvts),
      session (editSession),
      popupLayer (layer),
      sectionPanels { SectionPanel { "Character", Colors::warm }, SectionPanel { "Transient", Colors::rose },
                      SectionPanel { "Spectral", Colors::teal }, SectionPanel { "Cohesion", Colors::mint } }
{
    setInterceptsMouseClicks (false, true);

    for (size_t i = 0; i < knobCount; ++i)
        setUpKnob (knobs[i], knobTable()[i]);

    for (auto& panel : sectionPanels)
        addAndMakeVisible (panel);

    addChildComponent (valueEntry);
    bindKnobs();
}

KnobPanel::~KnobPanel()
{
    finishWheelBurst();
}

Knob& KnobPanel::knobOf (const KnobDescription& description)
{
    return knobs[(size_t) (&description - knobTable().data())];
}

Knob& KnobPanel::knobFor (const juce::String& parameterId)
{
    for (const auto& description : knobTable())
        if (description.parameterId == parameterId)
            return knobOf (description);

    jassertfalse;
    return knobs.front();
}

juce::RangedAudioParameter& KnobPanel::parameterOf (const juce::Slider& knob)
{
    for (size_t i = 0; i < knobCount; ++i)
        if (&knobs[i] == &knob)
            return *parameters.getParameter (knobTable()[i].parameterId);

    jassertfalse;
    return *parameters.getParameter (knobTable().front().parameterId);
}

void KnobPanel::setUpKnob (Knob& knob, const KnobDescription& description)
{
    knob.setComponentID (description.parameterId);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setColour (juce::Slider::textBoxTextColourId, Colors::textValue);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    knob.setTooltip (description.tooltip);
    // The value with its unit while the pointer rests on a knob or drags it. Shift or the command
    // key (ctrl; cmd on macOS) drags in fine steps (mouseDown), so neither may swap the knob into
    // velocity mode.
    knob.setPopupDisplayEnabled (true, true, &popupLayer, 2000);
    knob.getProperties().set ("readoutBelow", description.group == KnobGroup::topRow); // beside them lie the meters
    knob.setVelocityModeParameters (1.0, 1, 0.0, false);
    knob.addMouseListener (this, false);
    recordEdits (knob);
    addAndMakeVisible (knob);

    knob.onValueChange = [this, &knob]
    {
        knob.repaint();
        repaint();
    };
}

// After the set-up, so that the first value each attachment sets repaints the panel. The
// attachment gives the knob the parameter's own text; the unit follows it.
void KnobPanel::bindKnobs()
{
    for (size_t i = 0; i < knobCount; ++i)
    {
        auto& knob = knobs[i];
        attachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, knobTable()[i].parameterId, knob);
        const auto unit = parameterOf (knob).getLabel();
        knob.setTextValueSuffix (unit.isEmpty() ? juce::String() : " " + unit);
    }
}

void KnobPanel::WheelBurst::timerCallback()
{
    stopTimer();

    if (onEnd != nullptr)
        onEnd();
}

void KnobPanel::finishWheelBurst()
{
    if (wheelBurst.isTimerRunning())
        wheelBurst.timerCallback();
}

// A whole drag, a double-click, and a burst of wheel steps each make one undo step.
void KnobPanel::recordEdits (Knob& knob)
{
    knob.onDragStart = [this] { session.beginEdit(); };
    knob.onDragEnd = [this] { session.endEdit(); };
    knob.onWheel = [this]
    {
        if (! wheelBurst.isTimerRunning())
            session.beginEdit();

        wheelBurst.startTimer (wheelRestMilliseconds);
    };
    wheelBurst.onEnd = [this] { session.endEdit(); };
}

void KnobPanel::mouseDown (const juce::MouseEvent& event)
{
    auto* knob = dynamic_cast<juce::Slider*> (event.eventComponent);

    if (knob == nullptr)
        return;

    if (event.mods.isPopupMenu())
        valueEntry.showMenu (*knob, parameterOf (*knob), popupLayer);
    else
        knob->setMouseDragSensitivity (event.mods.isShiftDown() || event.mods.isCommandDown() ? fineDragPixels : normalDragPixels);
}

juce::String KnobPanel::valueText (juce::Slider& knob)
{
    return knob.getTextFromValue (knob.getValue()).replace ("-", juce::String::fromUTF8 ("\xe2\x88\x92"));
}

// The first knob of the top row stands alone at the left; the others sit 12 px apart at the right.
void KnobPanel::layOutTopRow()
{
    constexpr int margin = 20, gap = 12, y = 106;
    std::vector<const KnobDescription*> row;
    for (const auto& description : knobTable())
        if (description.group == KnobGroup::topRow)
            row.push_back (&description);

    auto right = getWidth() - margin;
    for (auto knob = row.rbegin(); knob != std::prev (row.rend()); ++knob)
    {
        const auto size = pixels ((*knob)->size);
        knobOf (**knob).setBounds (right - size, y, size, size);
        right -= size + gap;
    }

    const auto size = pixels (row.front()->size);
    knobOf (*row.front()).setBounds (margin, y, size, size);
}

// Four panels side by side; each stacks its knobs on its centre line, the first 32 px below
// its top and each further one 45 px below the one before.
void KnobPanel::layOutSections()
{
    const auto panelWidth = (getWidth() - 52) / 4;
    std::array<int, sectionCount> nextKnobTop {};

    for (size_t i = 0; i < sectionCount; ++i)
    {
        sectionPanels[i].setBounds (14 + (int) i * (panelWidth + 8), 228, panelWidth, 245);
        nextKnobTop[i] = sectionPanels[i].getY() + 32;
    }

    for (const auto& description : knobTable())
    {
        if (description.group == KnobGroup::topRow)
            continue;

        const auto section = sectionIndex (description.group);
        const auto& panel = sectionPanels[section];
        const auto size = pixels (description.size);
        const auto cx = panel.getX() + panel.getWidth() / 2;
        knobOf (description).setBounds (cx - size / 2, nextKnobTop[section], size, size);
        nextKnobTop[section] += size + 45;
    }
}

// Colour and "bipolar" are applied in every layout pass, so that nothing else can change them
// for good.
void KnobPanel::resized()
{
    layOutTopRow();
    layOutSections();

    for (const auto& description : knobTable())
    {
        auto& knob = knobOf (description);
        knob.setColour (juce::Slider::rotarySliderFillColourId, description.colour);
        knob.getProperties().set ("bipolar", description.bipolar);
    }
}

void KnobPanel::paint (juce::Graphics& g)
{
    for (const auto& box : drawnTexts())
    {
        g.setColour (box.colour);
        g.setFont (box.font);
        g.drawText (box.text, box.area, juce::Justification::centred, true);
    }

    drawSectionDividers (g);
}

// The top row's labels above the knobs and values below them; each section knob's value and
// label below it.
std::vector<KnobPanel::TextBox> KnobPanel::drawnTexts()
{
    std::vector<TextBox> boxes;

    for (const auto& description : knobTable())
    {
        auto& knob = knobOf (description);
        const auto bounds = knob.getBounds();
        const auto label = juce::String (description.label).toUpperCase();

        if (description.group == KnobGroup::topRow)
        {
            boxes.push_back ({ label, centredBox (bounds, 40, bounds.getY() - 16, 12), Fonts::label(), Colors::textLabel });
            boxes.push_back ({ valueText (knob), centredBox (bounds, 36, bounds.getBottom() + 2, 13), Fonts::value(), Colors::textValue });
            continue;
        }

        const auto isLarge = description.size == KnobSize::large;
        const auto valueTop = bounds.getBottom() + (isLarge ? 4 : 2);
        boxes.push_back ({ valueText (knob), centredBox (bounds, 36, valueTop, isLarge ? 15 : 13),
                           isLarge ? Fonts::valueLarge() : Fonts::value(), Colors::textValue });
        boxes.push_back ({ label, centredBox (bounds, 40, valueTop + (isLarge ? 17 : 15), 11),
                           isLarge ? Fonts::labelLarge() : Fonts::label(), Colors::textLabel });
    }

    return boxes;
}

// A short rule under each section's large knob and its label.
void KnobPanel::drawSectionDividers (juce::Graphics& g)
{
    g.setColour (Colors::dividerInner);

    for (const auto& description : knobTable())
        if (description.size == KnobSize::large)
        {
            const auto& panel = sectionPanels[sectionIndex (description.group)];
            g.fillRoundedRectangle ((float) (panel.getX() + panel.getWidth() / 2 - 20), (float) (knobOf (description).getBottom() + 32),
                                    40.0f, 1.0f, 0.5f);
        }
}
