/*
 * Builds the plug-in window at 735 by 504 pixels: eleven rotary knobs bound to the processor's
 * parameters, four section panels, a gain-match toggle, a reset button and a hidden settings
 * overlay opened by the gear. The knobs draw no text themselves; paint draws every label and value
 * from the knobs' bounds, so it depends on resized having placed them. For the same reason, each
 * value change repaints the whole editor. setUpKnobs pairs one description table with its slider
 * list by position, and resized reapplies each knob's colour and bipolar flag.
 */
#include "PluginEditor.h"

#include "ParameterLayout.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/FontLoader.h"
#include "QuorinAudio/Fonts.h"

#include <cmath>

namespace
{
using namespace QuorinAudio;

// This is the size setSize gives the editor. resized anchors the right-hand controls and the panel
// widths to getWidth, so the layout follows this width.
constexpr int editorWidth = 735;
constexpr int editorHeight = 504;

// The text colour on a lit (teal or mint) button.
const juce::Colour litButtonText { 0xff080e14 };

// parameterId refers to the static ID strings; the colour and bipolar flag are copied into
// knobConfigs for resized to apply.
struct KnobDescription
{
    const juce::String& parameterId;
    juce::Colour colour;
    bool bipolar;
    const char* tooltip;
};

// In member order: top row, then each section's large and small knob.
const std::array<KnobDescription, 11>& knobDescriptions()
{
    namespace IDs = ParameterLayout::IDs;
    // Built once, on the first call. setUpKnobs pairs entry i with knobs[i], so reordering either
    // list moves tooltips, colours and parameter bindings onto other knobs.
    static const std::array<KnobDescription, 11> descriptions { {
        { IDs::inputGain, Colors::teal, true, "Input gain - adjust the level going into the processing chain" },
        { IDs::outputGain, Colors::teal, true, "Output gain - adjust the final output level" },
        { IDs::mix, Colors::teal, false, "Dry/Wet mix - blend between unprocessed and processed signal" },
        { IDs::warmth, Colors::warm, false, "Warmth - adds harmonic saturation and analog character" },
        { IDs::character, Colors::warm, true, "Character type - shapes the tonal character from subtle to aggressive" },
        { IDs::transientSoftness, Colors::rose, false, "Softness - smooths transient peaks for a rounder sound" },
        { IDs::attackSmooth, Colors::rose, false, "Attack - controls how the transient envelope is shaped" },
        { IDs::spectralTilt, Colors::teal, true, "Spectral tilt - tilts the frequency balance darker or brighter" },
        { IDs::presence, Colors::teal, true, "Presence - boosts or cuts mid-high frequencies for clarity" },
        { IDs::cohesion, Colors::mint, false, "Cohesion - gentle glue compression that binds the mix together" },
        { IDs::stereoFocus, Colors::mint, true, "Stereo focus - narrows or widens the stereo image" },
    } };
    return descriptions;
}

// Takes the knob's horizontal centre with integer division. For example, a knob at x 20 that is 62
// wide has centre 51, so halfWidth 40 gives a box from x 11 to 91.
juce::Rectangle<float> centredBox (const juce::Rectangle<int>& knob, int halfWidth, int y, int height)
{
    const auto cx = knob.getX() + knob.getWidth() / 2;
    return juce::Rectangle<int> (cx - halfWidth, y, 2 * halfWidth, height).toFloat();
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
               const juce::Font& font, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    // The final true lets text that is too wide for the area end in an ellipsis rather than
    // overflow.
    g.drawText (text, area, justification, true);
}

void drawBackground (juce::Graphics& g, float w, float h)
{
    // The gradient runs top to bottom: top colour, then the mid colour at 60 % of the height, then
    // the bottom colour.
    juce::ColourGradient background (Colors::bgShellTop, 0.0f, 0.0f, Colors::bgShellBottom, 0.0f, h, false);
    background.addColour (0.6, Colors::bgShellMid);
    g.setGradientFill (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 12.0f);

    g.setColour (Colors::borderShell);
    // The border is inset by half a pixel so that its 1 px stroke falls on whole pixels, and jmax
    // keeps the size from going negative on a window under 1 px.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 12.0f, 1.0f);

    g.setColour (Colors::borderHeader);
    // This line closes the 40 px header band that drawLogo and the brand text centre on.
    g.drawLine (0.0f, 40.0f, w, 40.0f, 1.0f);
}

// Ten bars of a level meter, centred on the header's middle line.
void drawLogo (juce::Graphics& g)
{
    constexpr float barHeights[] = { 0.20f, 0.35f, 0.55f, 0.75f, 0.65f, 0.45f, 0.60f, 0.40f, 0.25f, 0.15f };
    g.setColour (Colors::logoFill);

    for (size_t i = 0; i < std::size (barHeights); ++i)
    {
        // Each bar's height is a fraction of 23.75 px, and the bars are centred on y 20. For
        // example, 0.20 gives 4.75 px, drawn from y 17.625. The bars step 3.1 px apart, each 1.705
        // px wide.
        const auto height = 23.75f * barHeights[i];
        g.fillRoundedRectangle (20.465f + 3.1f * (float) i, 20.0f - height / 2.0f, 1.705f, height, 0.558f);
    }
}

// The version follows the title 10 px after its last visible glyph, however wide it is.
float versionX (const juce::String& title, const juce::Font& titleFont)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (titleFont, title, 0.0f, 0.0f);
    // The false excludes trailing whitespace from the measured width. The width is truncated to
    // whole pixels, and adding 30 covers the title's x of 20 plus the 10 px gap.
    return (float) (int) glyphs.getBoundingBox (0, -1, false).getWidth() + 30.0f;
}

void drawHeader (juce::Graphics& g)
{
    drawLogo (g);
    drawText (g, "QUORIN AUDIO", { 60.0f, 0.0f, 160.0f, 40.0f }, Colors::textBrand, Fonts::brand(), juce::Justification::centredLeft);

    const juce::String title = "Norvane";
    const auto titleFont = Fonts::title();
    drawText (g, title, { 20.0f, 56.0f, 300.0f, 24.0f }, Colors::textTitle, titleFont, juce::Justification::centredLeft);
    // The version sits 6 px lower than the 24 px title box and is 14 px tall.
    drawText (g, "v1.0", { versionX (title, titleFont), 62.0f, 60.0f, 14.0f }, Colors::textMuted, Fonts::version(),
              juce::Justification::centredLeft);
}

// A rule between the top row and the sections that fades in from both ends.
void drawSectionDivider (juce::Graphics& g, float w)
{
    // The gradient is fully transparent at x 20 and at w - 20, and has the full divider colour
    // between 35 % and 65 % of that span. The 1 px rule at y 209.5 lies between the top row and
    // the panels, which start at y 228.
    juce::ColourGradient fade (juce::Colours::transparentBlack, 20.0f, 209.5f, juce::Colours::transparentBlack, w - 20.0f, 209.5f, false);
    fade.addColour (0.35, Colors::borderDivider);
    fade.addColour (0.65, Colors::borderDivider);
    g.setGradientFill (fade);
    g.fillRect (juce::Rectangle<float> (20.0f, 209.5f, w - 40.0f, 1.0f));
}

void drawFooter (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;
    g.setColour (Colors::bgShellMid);
    g.drawLine (0.0f, h - 15.0f, w, h - 15.0f, 1.0f);

    // The centre is halved in integers. The offsets -18, -5 and 8, each with a 10 px width, span m
    // - 18 to m + 18, so the pills are symmetric about it.
    const auto m = (float) (width / 2);
    g.setColour (juce::Colour (0xff121c26));
    for (const auto offset : { -18.0f, -5.0f, 8.0f })
        g.fillRoundedRectangle (m + offset, h - 8.75f, 10.0f, 1.5f, 1.0f);
}
} // namespace

NorvaneEditor::NorvaneEditor (NorvaneProcessor& p)
    : AudioProcessorEditor (p),
      norvaneProcessor (p),
      sectionPanels { QuorinAudio::SectionPanel { "Character", Colors::warm },
                      QuorinAudio::SectionPanel { "Transient", Colors::rose },
                      QuorinAudio::SectionPanel { "Spectral", Colors::teal },
                      QuorinAudio::SectionPanel { "Cohesion", Colors::mint } }
{
    // The look and feel is set before any child is added.
    setLookAndFeel (&lookAndFeel);
    setUpKnobs();
    setUpGainMatchButton();

    for (auto& panel : sectionPanels)
        addAndMakeVisible (panel);

    // The gear only shows the overlay. addChildComponent leaves the overlay hidden until then, and
    // resized makes it cover the whole editor.
    gearButton.onClick = [this] { settingsOverlay.setVisible (true); };
    addAndMakeVisible (gearButton);

    setUpResetButton();
    setUpSettingsOverlay();

    // setSize comes last because it lays the editor out through resized, which reads the
    // knobConfigs and panels set up above.
    setSize (editorWidth, editorHeight);
}

NorvaneEditor::~NorvaneEditor()
{
    // The member lookAndFeel is destroyed with the editor, so it is detached here first.
    setLookAndFeel (nullptr);
}

void NorvaneEditor::setUpKnobs()
{
    // This order must match knobDescriptions entry for entry.
    juce::Slider* const knobs[] = { &inputGainSlider, &outputGainSlider, &mixSlider, &warmthSlider, &characterSlider,
                                    &transientSoftnessSlider, &attackSmoothSlider, &spectralTiltSlider, &presenceSlider,
                                    &cohesionSlider, &stereoFocusSlider };
    const auto& descriptions = knobDescriptions();

    for (auto* knob : knobs)
    {
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // With no text box, the values shown are the ones paint draws through knobValueText and
        // mixValueText.
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->setColour (juce::Slider::textBoxTextColourId, Colors::textValue);
        knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*knob);
    }

    for (size_t i = 0; i < descriptions.size(); ++i)
        knobs[i]->setTooltip (descriptions[i].tooltip);

    // Colour and "bipolar" are applied in every layout pass, not here.
    for (size_t i = 0; i < descriptions.size(); ++i)
    {
        auto* knob = knobs[i];
        knobConfigs.push_back ({ knob, descriptions[i].colour, descriptions[i].bipolar });
        // The whole editor is repainted as well as the knob, because the value text under each
        // knob belongs to the editor's paint.
        knob->onValueChange = [this, knob]
        {
            knob->repaint();
            repaint();
        };
    }

    // Knob i is bound to the parameter of descriptions[i]; the attachment keeps the slider and the
    // parameter in step.
    for (size_t i = 0; i < descriptions.size(); ++i)
        sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            norvaneProcessor.apvts, descriptions[i].parameterId, *knobs[i]);
}

void NorvaneEditor::setUpGainMatchButton()
{
    gainMatchButton.setButtonText ("GAIN MATCH");
    gainMatchButton.setClickingTogglesState (true);
    // The toggle is not a parameter, so it reads the processor's flag directly;
    // dontSendNotification keeps onClick from firing. The processor's getStateInformation stores
    // this flag with the session.
    gainMatchButton.setToggleState (norvaneProcessor.autoGainEnabled.load (std::memory_order_relaxed), juce::dontSendNotification);
    gainMatchButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    gainMatchButton.setColour (juce::TextButton::buttonOnColourId, Colors::mint);
    gainMatchButton.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    gainMatchButton.setColour (juce::TextButton::textColourOnId, litButtonText);
    // process reads this flag once for each chunk on the audio thread.
    gainMatchButton.onClick = [this]
    { norvaneProcessor.autoGainEnabled.store (gainMatchButton.getToggleState(), std::memory_order_relaxed); };
    addAndMakeVisible (gainMatchButton);
}

void NorvaneEditor::setUpResetButton()
{
    resetButton.setColour (juce::TextButton::buttonColourId, Colors::bgShellMid);
    resetButton.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    resetButton.setTooltip ("Reset all parameters to default");
    // The header reset and the overlay's reset-all button share resetAllParameters.
    resetButton.onClick = [this] { resetAllParameters(); };
    addAndMakeVisible (resetButton);
}

void NorvaneEditor::setUpSettingsOverlay()
{
    settingsOverlay.productName = "Norvane";
    settingsOverlay.resetAllButton.onClick = [this] { resetAllParameters(); };
    addChildComponent (settingsOverlay);
    // The combo box drives the oversampling choice parameter; followOversamplingChoice then
    // switches the mode on the audio thread.
    oversamplingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        norvaneProcessor.apvts, ParameterLayout::IDs::oversampling, settingsOverlay.oversamplingBox);
}

void NorvaneEditor::resetAllParameters()
{
    // Every ranged parameter goes to its layout default and the host is told, including
    // oversampling, which goes back to Off. Gain match is not a parameter, so it keeps its state.
    for (auto* parameter : norvaneProcessor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
}

// Values within 0.05 of zero read as 0, values within 0.05 of a whole number show as that integer,
// and all others show one decimal. For example, -0.03 gives "0", 3.02 gives "3" and 2.4 gives
// "2.4".
juce::String NorvaneEditor::knobValueText (double value)
{
    const auto v = std::abs (value) < 0.05 ? 0.0 : value;
    const auto nearestWhole = std::round (v);

    if (std::abs (v - nearestWhole) < 0.05)
        return juce::String ((int) nearestWhole);

    return juce::String (v, 1);
}

juce::String NorvaneEditor::mixValueText (double value)
{
    // The value is rounded to a whole percent, so 99.6 reads "100%".
    return juce::String ((int) std::round (value)) + "%";
}

void NorvaneEditor::resized()
{
    const auto w = getWidth();

    // The input knob is anchored left and the output and mix knobs right. At width 735, they sit
    // at x 579 and 653.
    inputGainSlider.setBounds (20, 106, 62, 62);
    outputGainSlider.setBounds (w - 156, 106, 62, 62);
    mixSlider.setBounds (w - 82, 106, 62, 62);
    // The button is 72 wide and centred under the mix knob: 653 + 31 - 36 gives x 648.
    gainMatchButton.setBounds (mixSlider.getX() + mixSlider.getWidth() / 2 - 36, 188, 72, 16);
    resetButton.setBounds (w - 104, 8, 48, 24);
    gearButton.setBounds (w - 42, 9, 22, 22);

    // Four panels with 8 px gaps and a 14 px left margin. At width 735, (735 - 52) / 4 gives 170,
    // so the panels start at 14, 192, 370 and 548, and the last ends at 718.
    const auto panelWidth = (w - 52) / 4;
    const std::array<std::pair<juce::Slider*, juce::Slider*>, 4> sectionKnobs { {
        { &warmthSlider, &characterSlider },
        { &transientSoftnessSlider, &attackSmoothSlider },
        { &spectralTiltSlider, &presenceSlider },
        { &cohesionSlider, &stereoFocusSlider },
    } };

    for (size_t i = 0; i < sectionPanels.size(); ++i)
    {
        auto& panel = sectionPanels[i];
        panel.setBounds (14 + (int) i * (panelWidth + 8), 228, panelWidth, 245);

        const auto cx = panel.getX() + panel.getWidth() / 2;
        auto& [large, small] = sectionKnobs[i];
        // The large knob is 84 px, 32 px below the panel's top, and the small knob is 48 px, 45 px
        // below it. With a panel at y 228, they span 260 to 344 and 389 to 437.
        large->setBounds (cx - 42, panel.getY() + 32, 84, 84);
        small->setBounds (cx - 24, large->getBottom() + 45, 48, 48);
    }

    settingsOverlay.setBounds (getLocalBounds());

    for (const auto& config : knobConfigs)
    {
        config.slider->setColour (juce::Slider::rotarySliderFillColourId, config.colour);
        // The bipolar flag travels as the slider property "bipolar".
        config.slider->getProperties().set ("bipolar", config.bipolar);
    }
}

void NorvaneEditor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    drawBackground (g, w, h);
    drawHeader (g);
    drawSectionDivider (g, w);

    // Each label box is 80 wide and sits 16 px above its knob.
    const std::pair<juce::Slider*, const char*> topRow[] = { { &inputGainSlider, "In" }, { &outputGainSlider, "Out" }, { &mixSlider, "Dry / Wet" } };
    for (const auto& [knob, label] : topRow)
        drawText (g, juce::String (label).toUpperCase(), centredBox (knob->getBounds(), 40, knob->getY() - 16, 12),
                  Colors::textLabel, Fonts::label(), juce::Justification::centred);

    // In the top row, only the mix knob gets a value line, 2 px below it.
    drawText (g, mixValueText (mixSlider.getValue()), centredBox (mixSlider.getBounds(), 30, mixSlider.getBottom() + 2, 13),
              Colors::textValue, Fonts::value(), juce::Justification::centred);

    // The large knob of each section passes true and the small knob false.
    drawKnobValueAndLabel (g, warmthSlider, "Warmth", true);
    drawKnobValueAndLabel (g, characterSlider, "Type", false);
    drawKnobValueAndLabel (g, transientSoftnessSlider, "Softness", true);
    drawKnobValueAndLabel (g, attackSmoothSlider, "Attack", false);
    drawKnobValueAndLabel (g, spectralTiltSlider, "Tilt", true);
    drawKnobValueAndLabel (g, presenceSlider, "Presence", false);
    drawKnobValueAndLabel (g, cohesionSlider, "Cohesion", true);
    drawKnobValueAndLabel (g, stereoFocusSlider, "Stereo", false);

    // This list must follow the order of sectionPanels, since both are indexed by i.
    const juce::Slider* const largeKnobs[] = { &warmthSlider, &transientSoftnessSlider, &spectralTiltSlider, &cohesionSlider };
    g.setColour (Colors::dividerInner);
    for (size_t i = 0; i < sectionPanels.size(); ++i)
    {
        const auto& panel = sectionPanels[i];
        // A 40 px rule centred in the panel, 32 px below the large knob. For example, a knob
        // bottom of 344 puts it at y 376, where the large label ends and above the small knob at
        // 389.
        g.fillRoundedRectangle ((float) (panel.getX() + panel.getWidth() / 2 - 20), (float) (largeKnobs[i]->getBottom() + 32),
                                40.0f, 1.0f, 0.5f);
    }

    // The footer is painted last, over the background.
    drawFooter (g, getWidth(), getHeight());
}

void NorvaneEditor::drawKnobValueAndLabel (juce::Graphics& g, juce::Slider& knob, const juce::String& label, bool isLarge)
{
    const auto bounds = knob.getBounds();
    // The value sits 4 px below a large knob and 2 px below a small one. For a large knob ending
    // at 344, the value spans 348 to 363 and the label 365 to 376.
    const auto valueTop = bounds.getBottom() + (isLarge ? 4 : 2);

    drawText (g, knobValueText (knob.getValue()), centredBox (bounds, 30, valueTop, isLarge ? 15 : 13), Colors::textValue,
              isLarge ? Fonts::valueLarge() : Fonts::value(), juce::Justification::centred);

    // Large labels use a font built from the loaded DM Sans typeface at 13 px; small ones use the
    // shared label font.
    const auto labelFont = isLarge ? Fonts::fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.12f) : Fonts::label();
    drawText (g, label.toUpperCase(), centredBox (bounds, 40, valueTop + (isLarge ? 17 : 15), 11), Colors::textLabel,
              labelFont, juce::Justification::centred);
}
